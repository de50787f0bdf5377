/*
 * Implements the widgets on top of Selectable, which turns hover, press and interactable state
 * into a tint on the target graphic. Pointer events arrive through the handler methods. Button,
 * Toggle, Slider and InputField then change their own value, and the last three update their
 * visuals before raising the change event, so handlers see a finished state. Silent setters take
 * the same path without the event. Overrides of OnEnable, OnDisable, LateUpdate and
 * RemapReferences must call the Selectable version, or the tint state and target reference are
 * missed.
 */
#include "ui/Widgets.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"

namespace engine {

std::string OneLineText(std::string_view pasted) {
    std::string out;
    out.reserve(pasted.size());
    for (size_t i = 0; i < pasted.size(); ++i) {
        // Compared as unsigned so that UTF-8 bytes from 0x80 up pass the control character test
        // below; as signed chars they could be negative and be dropped.
        const auto c = static_cast<unsigned char>(pasted[i]);
        // Skips the first half of a "\r\n" pair, so "a\r\nb" becomes "a b" with one space, while a
        // lone "\r" still gives a space.
        if (c == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r' || c == '\t')
            out += ' ';
        else if (c >= 0x20 && c != 0x7F)
            out += static_cast<char>(c);
    }
    return out;
}

namespace {

/// The first `limit` code points of `s`.
std::string Utf8Prefix(const std::string& s, int limit) {
    // The limit counts code points but substr needs bytes: two code points of "héllo" are three
    // bytes.
    return s.substr(0, Utf8PrefixBytes(s, limit));
}

// Alpha is scaled and clamped too: with a multiplier of 2, an alpha of 0.5 becomes 1.
Color Scaled(Color c, float k) {
    return {math::Clamp01(c.r * k), math::Clamp01(c.g * k), math::Clamp01(c.b * k),
            math::Clamp01(c.a * k)};
}

}  // namespace

// ---- Selectable -----------------------------------------------------------

void Selectable::SetInteractable(bool on) {
    if (m_Interactable == on)
        return;
    m_Interactable = on;
    // Forgets the press, so the widget doesn't come back looking pressed. Hover is kept, since
    // enter and exit go on tracking it.
    if (!on)
        m_Pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    if (!m_Interactable || !gameObject())
        return false;
    // Climbs from the widget's own object to the root. Disabled groups are skipped. A group's own
    // interactable flag is tested before ignoreParentGroups, so a group that ignores its parents
    // can still forbid its children. The widget's own enabled state isn't looked at here, which is
    // why click handlers also ask isActiveAndEnabled.
    for (const Transform* t = transform(); t; t = t->parent()) {
        const auto* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (!g || !g->enabled())
            continue;
        if (!g->interactable)
            return false;
        if (g->ignoreParentGroups)
            break;
    }
    return true;
}

// The order sets the priority: disabled beats pressed, and pressed beats hovered.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_Pressed)
        return SelectionState::Pressed;
    return m_Hovered ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g || transition != SelectableTransition::ColorTint)
        return;
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    // Sets the tint, not the graphic's own colour, which therefore survives every state change.
    g->SetTintColor(Scaled(c, colors.colorMultiplier));
}

void Selectable::Awake() {
    // Falls back to a graphic on the same object only if none was assigned.
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    m_Pressed = false;
    m_Hovered = false;
    // White leaves the graphic's own colour unchanged, so a disabled component leaves no tint
    // behind.
    if (Graphic* g = targetGraphic.Get(); g && transition == SelectableTransition::ColorTint)
        g->SetTintColor(Color::White());
}

// A canvas group may change without telling anyone.
void Selectable::LateUpdate() {
    ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable())
        return;
    m_Pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    m_Pressed = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_Hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_Hovered = false;
    ApplyTint();
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic = map.Remap(targetGraphic);
}

// ---- Button ---------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable() || !isActiveAndEnabled())
        return;
    onClick();
}

// ---- Toggle ---------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
    if (m_IsOn == on)
        return;
    // Stored before the event, so a handler that sets the same value again returns at once instead
    // of recursing.
    m_IsOn = on;
    ShowGraphic();
    onValueChanged(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) {
        // Hides the mark through its tint's alpha and keeps the other channels. The mark should
        // not be the targetGraphic as well: with ColorTint, ApplyTint would overwrite this alpha
        // every frame.
        Color c = g->tintColor();
        c.a = m_IsOn ? 1.f : 0.f;
        g->SetTintColor(c);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable() || !isActiveAndEnabled())
        return;
    SetIsOn(!m_IsOn);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic = map.Remap(graphic);
}

// ---- Slider ---------------------------------------------------------------

float Slider::normalizedValue() const {
    // Avoids dividing by zero on an empty range. A reversed range works: from 10 to 0, the value
    // 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue)
        return 0;
    return math::Clamp01((m_Value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(math::Lerp(minValue, maxValue, t));
}
void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // NaN and infinities are ignored and the old value stays.
    if (!std::isfinite(v))
        return;
    // minValue may be larger than maxValue, so the bounds are sorted for the clamp.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    // Compared after clamping and rounding, so dragging on past an end raises no further events.
    // The visuals are refreshed even without a change, which OnEnable relies on.
    const bool changed = v != m_Value;
    m_Value = v;
    UpdateVisuals();
    if (changed && notify)
        onValueChanged(v);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    // Works on a copy of the anchor and replaces one axis, leaving the other as laid out.
    auto set = [&](Vector2 v, int a, float x) {
        (a == 0 ? v.x : v.y) = x;
        return v;
    };
    if (RectTransform* fill = fillRect.Get()) {
        auto* image = fill->gameObject()->GetComponent<Image>();
        // A filled image shows the value by its fill amount and its anchors are left alone; the
        // slider's direction plays no part in it. Other fills are stretched by their anchors: at
        // 0.25 they span 0 to 0.25, or 0.75 to 1 when reversed.
        if (image && image->type == ImageType::Filled) {
            image->fillAmount = t;
        } else {
            fill->SetAnchorMin(set(fill->anchorMin(), axis, reversed ? 1 - t : 0));
            fill->SetAnchorMax(set(fill->anchorMax(), axis, reversed ? 1 : t));
        }
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Both anchors go to the same point on the axis, 0.25 or, reversed, 0.75 for a value at a
        // quarter.
        const float at = reversed ? 1 - t : t;
        handle->SetAnchorMin(set(handle->anchorMin(), axis, at));
        handle->SetAnchorMax(set(handle->anchorMax(), axis, at));
    }
}

void Slider::UpdateFromPointer(Vector2 screen) {
    // The handle moves inside its parent; without a handle, the fill's parent.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get())
        area = RectTransform::Of(h->parent() ? h->parent()->gameObject() : nullptr);
    if (!area)
        if (RectTransform* f = fillRect.Get())
            area = RectTransform::Of(f->parent() ? f->parent()->gameObject() : nullptr);
    if (!area)
        area = RectTransform::Of(this);
    if (!area)
        return;
    const Rect r = area->rect();
    const Vector2 local = area->ScreenToLocal(screen);
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float size = vertical ? r.height : r.width;
    // An area without size gives no position and would divide by zero.
    if (size <= 0)
        return;
    // Measured from the area's lower or left edge: with x -100, width 200 and a local x of -50, t
    // is 0.25, or 0.75 once reversed.
    float t = math::Clamp01(((vertical ? local.y - r.y : local.x - r.x)) / size);
    if (reversed)
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable())
        UpdateFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    // Lets the handle follow from the first movement instead of after the usual drag distance.
    e.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& e) {
    // Asked again on each drag, as the slider may be disabled in the middle of one.
    if (IsInteractable())
        UpdateFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Fits the stored value to the current limits, which are plain fields and may have changed
    // since, and draws it without an event.
    Set(m_Value, false);
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fillRect.Remap(map);
    handleRect.Remap(map);
}

// ---- InputField -----------------------------------------------------------

void InputField::SetText(const std::string& t) {
    Set(t, true);
}
void InputField::SetTextWithoutNotify(const std::string& t) {
    Set(t, false);
}

void InputField::Set(const std::string& t, bool notify) {
    const std::string next = characterLimit > 0 ? Utf8Prefix(t, characterLimit) : t;
    // Compared after the cut, so typing beyond the limit raises no event.
    const bool changed = next != m_Text;
    m_Text = next;
    UpdateLabel();
    if (changed && notify)
        onValueChanged(m_Text);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get())
        label->text = m_Text;
    if (Graphic* p = placeholder.Get())
        p->SetEnabled(m_Text.empty());
    // Restarts the blink, so the caret stays on while typing.
    m_CaretClock = 0;
    UpdateCaret();
}

bool InputField::caretVisible() const {
    // The lower bound keeps the divisor of fmod above zero. With 0.5 the caret is on from 0 to 0.5
    // and off until 1; at 1.2 the remainder is 0.2, so it is on.
    const float period = std::max(caretBlinkSeconds, 0.01f);
    return m_Focused && std::fmod(m_CaretClock, 2 * period) < period;
}

void InputField::UpdateCaret() {
    Graphic* c = caret.Get();
    if (!c)
        return;
    c->SetEnabled(caretVisible());
    RectTransform* at = c->rectTransform();
    const Text* label = textComponent.Get();
    const RectTransform* labelRect = label ? label->rectTransform() : nullptr;
    if (!at || !labelRect || !c->enabled())
        return;
    // Held to the label's width so the caret doesn't leave it: a label at x 10, 60 wide, with 80
    // of text puts the caret at 10 + 60 + 2 = 72.
    const float width = m_Text.empty() ? 0.f : std::min(label->preferredWidth(), labelRect->rect().width);
    at->SetAnchoredPosition({labelRect->anchoredPosition().x + width + 2, at->anchoredPosition().y});
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Unscaled time keeps the caret blinking while the game's time is stopped.
    m_CaretClock += Time::UnscaledDeltaTime();
    UpdateCaret();
}

void InputField::ActivateInputField() {
    // Focus is held by the event system; this class only reads m_Focused and never sets it.
    if (IsInteractable() && isActiveAndEnabled())
        EventSystem::SetFocusedInputField(this);
}

void InputField::DeactivateInputField() {
    // Checked so that disabling one field doesn't take the focus from another.
    if (EventSystem::focusedInputField() == this)
        EventSystem::SetFocusedInputField(nullptr);
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    ActivateInputField();
}

void InputField::ProcessTyped(const std::string& typed) {
    // All edits go to a copy that is stored once, so one batch raises at most one event: "ab\bc"
    // typed into an empty field gives "ac".
    std::string next = m_Text;
    bool endEdit = false;
    for (char c : typed) {
        if (c == '\b') {
            // Drop the last code point, not just its last byte.
            next.erase(Utf8LastStart(next));
        } else if (c == '\n' || c == '\r') {
            endEdit = true;
            // Whatever was typed after the line end is dropped.
            break;
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
            // Bytes of a multi-byte character are added one by one; the cast above lets them
            // through.
            next += c;
        }
    }
    // A partial character at the limit would be invalid text: cut by code points.
    Set(next, true);
    // Done after the text is stored, so the edit ends with the final text in place.
    if (endEdit)
        DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Gives up the focus first, so a disabled field receives no more typing.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    textComponent = map.Remap(textComponent);
    placeholder = map.Remap(placeholder);
    caret = map.Remap(caret);
}

}  // namespace engine
