#pragma once
// Interactive widgets: selectables with a colour tint, button, toggle, slider
// and a one-line input field.

#include <string>

#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Utf8.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace engine {

class Text;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class SelectableTransition { None, ColorTint };

/// Tints of a selectable's target graphic per state (multiplied with its colour).
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
};

/// Base of the widgets: interactable state and the press tint.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    /// Tinted by state; often the image on the same object.
    Ref<Graphic> targetGraphic;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool on);
    /// Interactable, enabled, and no canvas group above forbids it.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void RemapReferences(const CloneMap& map) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void ApplyTint();
    bool m_Pressed = false;
    bool m_Hovered = false;

  private:
    bool m_Interactable = true;
};

class Button : public Cloneable<Button, Selectable>, public IPointerClickHandler {
  public:
    /// Runs on a click while interactable.
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Cloneable<Toggle, Selectable>, public IPointerClickHandler {
  public:
    /// Shown while on (the check mark).
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return m_IsOn; }
    /// Calls onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;

  private:
    void ShowGraphic();
    bool m_IsOn = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Cloneable<Slider, Selectable>,
               public IInitializePotentialDragHandler,
               public IDragHandler {
  public:
    /// Stretched from the start to the value (or its fill amount, for a filled image).
    RectRef fillRect;
    /// Placed at the value.
    RectRef handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return m_Value; }
    /// Clamped (and rounded with wholeNumbers); calls onValueChanged on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(Vector2 screen);
    float m_Value = 0;
};

/// A one-line text field. It takes typed text (engine::Input's text of the
/// frame) while focused: a press on it focuses it, a press elsewhere or a
/// line end ("\n", "\r") ends the edit, "\b" deletes the last character.
/// The placeholder shows while the text is empty; the caret blinks after the
/// text while the field is focused.
class InputField : public Cloneable<InputField, Selectable> {
  public:
    /// Shows the text.
    Ref<Text> textComponent;
    /// Shown while the text is empty.
    Ref<Graphic> placeholder;
    /// Shown, blinking, at the end of the text while focused; its rectangle
    /// is moved along the text's left edge (a left-aligned label).
    Ref<Graphic> caret;
    /// Seconds of one blink (on, then off for as long).
    float caretBlinkSeconds = 0.5f;
    /// Most characters kept (0: no limit).
    int characterLimit = 0;
    Event<std::string> onValueChanged;
    /// The text when an edit ends.
    Event<std::string> onEndEdit;

    const std::string& text() const { return m_Text; }
    /// Cut to the limit; calls onValueChanged when the text changes.
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    bool isFocused() const { return m_Focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

    /// Applies typed text (the event system calls it for the focused field).
    void ProcessTyped(const std::string& typed);

    /// Whether the caret is drawn this frame.
    bool caretVisible() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    friend class EventSystem;
    void Set(const std::string& t, bool notify);
    void UpdateLabel();
    void UpdateCaret();
    std::string m_Text;
    bool m_Focused = false;
    /// Seconds since the caret last turned on (typing keeps it on).
    float m_CaretClock = 0;
};

/// Text pasted into a one-line field: line ends and tabs become spaces, other
/// control characters go.
std::string OneLineText(std::string_view pasted);

}  // namespace engine
