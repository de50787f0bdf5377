/*
 * Adds the game's behaviour on top of the platform's widgets. Each override of a platform handler
 * calls the base first, so click listeners and the slider's own release handling finish before the
 * sound or the end-of-change callback. The drag element owns no scrolling: it forwards begin, drag
 * and end to its scroll view and mutes its image in between.
 */
#include "ui/UIWidgets.h"

#include "audio/EffectsAudioMgr.h"

namespace DemoLogic {

std::string UIButton::ClickSound(const std::string& name) {
    // Exact names are tested first because they also contain "Button" and would otherwise get the
    // general sound. Matching is case-sensitive, so "button_ok" stays silent.
    if (name == "Button_Close" || name == "Button_NoThanks" || name == "Button_Home")
        return "Audio/1009";
    if (name.find("Button") != std::string::npos || name.find("Btn") != std::string::npos)
        return "Audio/1008";
    return {};
}

void UIButton::OnPointerClick(engine::PointerEventData& e) {
    Button::OnPointerClick(e);
    const std::string sound = ClickSound(gameObject() ? gameObject()->name() : std::string());
    if (sound.empty())
        return;
    if (EffectsAudioMgr* audio = EffectsAudioMgr::Instance())
        audio->Play(sound, false, 1.f, {});
}

void UISlider::OnPointerUp(engine::PointerEventData& e) {
    Slider::OnPointerUp(e);
    if (onValueChangeEnd)
        onValueChangeEnd(value());
}

void EmptyImage::AppendDrawItems(std::vector<engine::DrawItem>&, const engine::Affine&,
                                 engine::Color) const {}

void DragElement::OnBeginDrag(engine::PointerEventData& e) {
    if (ScrollRect)
        ScrollRect->OnBeginDrag(e);
    if (MyImage) {
        MyImage->raycastTarget = false;
        m_ImageBlocked = true;
    }
}

void DragElement::OnDrag(engine::PointerEventData& e) {
    if (ScrollRect)
        ScrollRect->OnDrag(e);
}

void DragElement::OnEndDrag(engine::PointerEventData& e) {
    if (ScrollRect)
        ScrollRect->OnEndDrag(e);
    if (MyImage)
        MyImage->raycastTarget = true;
    m_ImageBlocked = false;
}

void DragElement::OnDisable() {
    // A drag cut short by deactivation never sends its end; the image must
    // not stay deaf to touches.
    if (m_ImageBlocked && MyImage)
        MyImage->raycastTarget = true;
    m_ImageBlocked = false;
}

// Without this a clone would keep driving the original's scroll view and image.
void DragElement::RemapReferences(const engine::CloneMap& map) {
    ScrollRect = map.Remap(ScrollRect);
    MyImage = map.Remap(MyImage);
}

}  // namespace DemoLogic
