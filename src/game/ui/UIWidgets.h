#pragma once
// The game's own widgets: a button with a click sound, a slider that reports
// the lifted finger, an invisible touch area and a drag pass-through; and the
// small helpers the screens share.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Action.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/ScrollRect.h"
#include "ui/Widgets.h"

namespace DemoLogic {

/// A button that plays a click sound chosen by its object's name.
class UIButton : public engine::Cloneable<UIButton, engine::Button> {
  public:
    /// Set in the template; not read by code.
    int ID = 0;

    /// The sound a button of that name plays: "Audio/1009" for the close,
    /// no-thanks and home buttons, "Audio/1008" for any other name containing
    /// "Button" or "Btn", empty (none) otherwise.
    static std::string ClickSound(const std::string& name);

    /// Runs the click listeners, then plays the sound once at volume 1.
    void OnPointerClick(engine::PointerEventData& e) override;
};

/// A slider that also reports its value when the finger is lifted.
class UISlider : public engine::Cloneable<UISlider, engine::Slider> {
  public:
    /// Gets the value when the finger is lifted; may be empty.
    engine::Action<float> onValueChangeEnd;

    void OnPointerUp(engine::PointerEventData& e) override;
};

/// Draws nothing but catches touches like any image.
class EmptyImage : public engine::Cloneable<EmptyImage, engine::Image> {
  public:
    void AppendDrawItems(std::vector<engine::DrawItem>& out, const engine::Affine& toScreen,
                         engine::Color multiplier) const override;
    bool DrawsGeometry() const override { return false; }
};

/// Passes drags on to an enclosing scroll view; its image stops catching
/// touches while a drag runs.
class DragElement : public engine::Cloneable<DragElement>,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
  public:
    /// May be empty.
    engine::Ref<engine::ScrollRect> ScrollRect;
    /// May be empty.
    engine::Ref<engine::Image> MyImage;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void OnDisable() override;

  private:
    /// Set while this drag has turned the image's touches off.
    bool m_ImageBlocked = false;
};

/// Shows or hides the object (its whole subtree); null does nothing.
inline void SetShown(engine::GameObject* go, bool shown) {
    if (go)
        go->SetActive(shown);
}
/// Shows or hides the component's object; null does nothing.
inline void SetShown(engine::Component* c, bool shown) {
    if (c)
        SetShown(c->gameObject(), shown);
}

/// The colour "#RRGGBB" or "#RRGGBBAA" writes; white for other text.
inline engine::Color HexColor(std::string_view hex) {
    engine::Color c;
    engine::ParseHexColor(hex, c);
    return c;
}

/// The T of `go`: the object itself, its transform as a T, or its component
/// T; null when it has none (or for no object).
template <class T>
T* PickOn(engine::GameObject* go) {
    if (!go)
        return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return go;
    else if constexpr (std::is_base_of_v<engine::Transform, T>)
        return dynamic_cast<T*>(go->transform());
    else
        return go->GetComponent<T>();
}

}  // namespace DemoLogic
