/*
 * Connects templates to the UI components and the UI to the engine's frame. RegisterUiComponents
 * stores a binder under each component's template name; a binder copies template fields into a
 * component, either straight into public members or through setters where a value has to be fitted
 * or shown. Widget binders call shared helpers first for the fields of their base class, then read
 * their own. InstallUiSystems does the registration, resets the event system, and then hooks
 * pointer processing into PreUpdate and the canvas walk into the draw list.
 */
#include "ui/UiSystems.h"

#include "assets/ComponentRegistry.h"
#include "engine/Engine.h"
#include "render/DrawList.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/RecyclingListView.h"
#include "ui/ScrollRect.h"
#include "ui/UiDraw.h"
#include "ui/Widgets.h"

namespace engine {

namespace {

// Shared by the Image and Text binders, which call it before reading their own fields.
void BindGraphic(Graphic& g, TemplateFields& f) {
    f.Read("color", g.color);
    f.Read("raycastTarget", g.raycastTarget);
}

// Shared by all the widget binders. Button is registered with it directly, since it adds no
// template fields of its own.
void BindSelectable(Selectable& s, TemplateFields& f) {
    f.Reference("targetGraphic", s.targetGraphic);
    // The member is private, so the value goes through a local that starts as the current one.
    // SetInteractable returns at once when nothing changes. It runs before the transition and
    // colours below are read, but the tint is worked out again in OnEnable and in each LateUpdate,
    // so the colours read later still take effect.
    bool interactable = s.interactable();
    f.Read("interactable", interactable);
    s.SetInteractable(interactable);
    f.Read("transition", s.transition);
    f.Read("normalColor", s.colors.normalColor);
    f.Read("highlightedColor", s.colors.highlightedColor);
    f.Read("pressedColor", s.colors.pressedColor);
    f.Read("disabledColor", s.colors.disabledColor);
}

void BindImage(Image& i, TemplateFields& f) {
    BindGraphic(i, f);
    f.Read("sprite", i.sprite);
    // "type" names the component itself.
    f.Read("imageType", i.type);
    f.Read("fillMethod", i.fillMethod);
    f.Read("fillOrigin", i.fillOrigin);
    f.Read("fillAmount", i.fillAmount);
    f.Read("fillClockwise", i.fillClockwise);
    f.Read("preserveAspect", i.preserveAspect);
    // Read into a list first so that the number of entries can be checked. Four numbers are taken
    // in the order left, bottom, right, top: [4, 8, 4, 8] gives 4 at the sides and 8 at the bottom
    // and top. An empty list leaves the border as it was, and any other count, such as [4, 8], is
    // reported as a failure without touching it.
    std::vector<float> b;
    f.Read("border", b);
    if (b.size() == 4)
        i.border = {b[0], b[1], b[2], b[3]};
    else if (!b.empty())
        f.Fail("field 'border': expected [left, bottom, right, top]");
}

}  // namespace

void RegisterUiComponents() {
    // Set before the first registration, so every later call returns without registering anything
    // a second time. Tests or tools may therefore call this without going through
    // InstallUiSystems.
    static bool done = false;
    if (done)
        return;
    done = true;
    ComponentRegistry::RegisterTransform<RectTransform>("RectTransform",
                                                        [](RectTransform& t, TemplateFields& f) {
                                                            // One local serves all the fields. It is reloaded
                                                            // from the matching getter before each read, so a
                                                            // setter never receives the value left over from the
                                                            // field before it.
                                                            Vector2 v = t.anchorMin();
                                                            f.Read("anchorMin", v);
                                                            t.SetAnchorMin(v);
                                                            v = t.anchorMax();
                                                            f.Read("anchorMax", v);
                                                            t.SetAnchorMax(v);
                                                            v = t.pivot();
                                                            f.Read("pivot", v);
                                                            t.SetPivot(v);
                                                            v = t.sizeDelta();
                                                            f.Read("sizeDelta", v);
                                                            t.SetSizeDelta(v);
                                                            v = t.anchoredPosition();
                                                            f.Read("anchoredPosition", v);
                                                            t.SetAnchoredPosition(v);
                                                            // The offsets are not preloaded from a getter, so
                                                            // Has must guard them: without it the setter would
                                                            // be given the anchored position still held in v.
                                                            // They are applied last, after anchors, pivot, size
                                                            // and position are in place, and each can be given
                                                            // without the other.
                                                            if (f.Has("offsetMin")) {
                                                                f.Read("offsetMin", v);
                                                                t.SetOffsetMin(v);
                                                            }
                                                            if (f.Has("offsetMax")) {
                                                                f.Read("offsetMax", v);
                                                                t.SetOffsetMax(v);
                                                            }
                                                        });
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, TemplateFields& f) {
        f.Read("renderMode", c.renderMode);
        f.Read("planeDistance", c.planeDistance);
        f.Read("pixelPerfect", c.pixelPerfect);
        f.Read("overrideSorting", c.overrideSorting);
        f.Read("sortingLayerName", c.sortingLayerName);
        f.Read("sortingOrder", c.sortingOrder);
    });
    ComponentRegistry::Register<CanvasScaler>(
        "CanvasScaler", [](CanvasScaler& s, TemplateFields& f) {
            f.Read("uiScaleMode", s.uiScaleMode);
            f.Read("referenceResolution", s.referenceResolution);
            f.Read("screenMatchMode", s.screenMatchMode);
            f.Read("matchWidthOrHeight", s.matchWidthOrHeight);
            f.Read("scaleFactor", s.scaleFactor);
        });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, TemplateFields& f) {
        f.Read("alpha", g.alpha);
        f.Read("interactable", g.interactable);
        f.Read("blocksRaycasts", g.blocksRaycasts);
        f.Read("ignoreParentGroups", g.ignoreParentGroups);
    });
    ComponentRegistry::Register<Image>("Image", BindImage);
    ComponentRegistry::Register<Text>("Text", [](Text& t, TemplateFields& f) {
        BindGraphic(t, f);
        f.Read("text", t.text);
        f.Read("font", t.font);
        f.Read("fontSize", t.fontSize);
        f.Read("alignment", t.alignment);
        f.Read("supportRichText", t.supportRichText);
        f.Read("horizontalOverflow", t.horizontalOverflow);
        f.Read("verticalOverflow", t.verticalOverflow);
        f.Read("lineSpacing", t.lineSpacing);
    });
    // The binder takes a Selectable&, which a Button converts to.
    ComponentRegistry::Register<Button>("Button", BindSelectable);
    ComponentRegistry::Register<Toggle>("Toggle", [](Toggle& t, TemplateFields& f) {
        BindSelectable(t, f);
        f.Reference("graphic", t.graphic);
        // Goes through the setter so that the check mark follows the value, and uses the silent
        // one so that loading a template raises no onValueChanged.
        bool on = t.isOn();
        f.Read("isOn", on);
        t.SetIsOnWithoutNotify(on);
    });
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, TemplateFields& f) {
        BindSelectable(s, f);
        // The rectangles are bound through the object inside each RectRef; Slider later asks the
        // RectRef for the RectTransform.
        f.Reference("fillRect", s.fillRect.object);
        f.Reference("handleRect", s.handleRect.object);
        f.Read("direction", s.direction);
        // The limits and wholeNumbers must be read before the value, because the setter clamps and
        // rounds with them. With maxValue 10 and value 5 the slider ends at 5; read the other way
        // round, the default maximum of 1 would cut it to 1.
        f.Read("minValue", s.minValue);
        f.Read("maxValue", s.maxValue);
        f.Read("wholeNumbers", s.wholeNumbers);
        // The setter runs even if the template gives no value, so the current one is fitted to the
        // new limits: 0 becomes 2 when minValue is 2.
        float v = s.value();
        f.Read("value", v);
        s.SetValueWithoutNotify(v);
    });
    ComponentRegistry::Register<InputField>("InputField", [](InputField& i, TemplateFields& f) {
        BindSelectable(i, f);
        f.Reference("textComponent", i.textComponent);
        f.Reference("placeholder", i.placeholder);
        f.Reference("caret", i.caret);
        f.Read("caretBlinkSeconds", i.caretBlinkSeconds);
        // Must come before the text, which is cut to this limit when it is set.
        f.Read("characterLimit", i.characterLimit);
        // Starts empty, not from the field's current text. The setter also fills the label and
        // shows or hides the placeholder, so the references above have to be bound first.
        std::string text;
        f.Read("text", text);
        i.SetTextWithoutNotify(text);
    });
    ComponentRegistry::Register<ScrollRect>("ScrollRect", [](ScrollRect& s, TemplateFields& f) {
        f.Reference("content", s.content.object);
        f.Reference("viewport", s.viewport.object);
        f.Read("horizontal", s.horizontal);
        f.Read("vertical", s.vertical);
        f.Read("movementType", s.movementType);
        f.Read("elasticity", s.elasticity);
        f.Read("inertia", s.inertia);
        f.Read("decelerationRate", s.decelerationRate);
        f.Read("scrollSensitivity", s.scrollSensitivity);
    });
    // EventTrigger and RectMask2D are registered without a binder, as no fields are read for them.
    ComponentRegistry::Register<EventTrigger>("EventTrigger");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Mask>(
        "Mask", [](Mask& m, TemplateFields& f) { f.Read("showMaskGraphic", m.showMaskGraphic); });
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter",
                                                   [](ContentSizeFitter& c, TemplateFields& f) {
                                                       f.Read("horizontalFit", c.horizontalFit);
                                                       f.Read("verticalFit", c.verticalFit);
                                                   });
    ComponentRegistry::Register<RecyclingListView>("RecyclingListView",
                                                   [](RecyclingListView& l, TemplateFields& f) {
                                                       f.Reference("scrollRect", l.scrollRect);
                                                       f.Reference("rowTemplate", l.rowTemplate);
                                                       f.Read("rowHeight", l.rowHeight);
                                                       f.Read("spacing", l.spacing);
                                                       f.Read("paddingTop", l.paddingTop);
                                                       f.Read("paddingBottom", l.paddingBottom);
                                                   });
}

void InstallUiSystems(Engine& engine) {
    // Only this step is guarded against repetition; the ones below run on every call, so call this
    // once for an engine.
    RegisterUiComponents();
    // Clears the event system before its processing is added to the frame.
    EventSystem::Reset();
    // The frame's delta time is not passed on, as Process takes no argument.
    engine.AddSystem(FramePhase::PreUpdate, [](float) { EventSystem::Process(); });
    DrawList::AddContributor("Canvases", DrawList::kCanvasOrder, AppendCanvases);
}

}  // namespace engine
