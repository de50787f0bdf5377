/*
 * Connects the game's UI component types to the names used in template data, together with the
 * code that fills their fields. Widgets built on platform widgets reuse the platform's binder and
 * then read their own extras. Types without fields to fill are registered by name alone.
 */
#include "ui/UiComponents.h"

#include "assets/ComponentRegistry.h"
#include "ui/ScreenAdapt.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiSystems.h"

namespace DemoLogic {

namespace {

using engine::ComponentRegistry;
using engine::TemplateFields;

// The game's widgets extend the platform's, so they read the same fields
// through the platform's own binder first.
template <class T>
void BindAs(const char* platformType, T& c, TemplateFields& f) {
    // The lookup happens each time a component is bound, not at registration. If the platform type
    // is unknown or has no binder, the component silently keeps its current values.
    if (const auto* base = ComponentRegistry::Find(platformType); base && base->bind)
        base->bind(c, f);
}

}  // namespace

void RegisterUiComponents() {
    // The namespace qualifier matters: without it this function would call itself without end.
    engine::RegisterUiComponents();
    ComponentRegistry::Register<UIManager>("UIManager", [](UIManager& m, TemplateFields& f) {
        f.Reference("m_UICamera", m.m_UICamera);
        f.Reference("m_Mask", m.m_Mask);
        f.Reference("m_2DUIRoot", m.m_2DUIRoot);
        f.Reference("m_DisUIRoot", m.m_DisUIRoot);
    });
    ComponentRegistry::Register<UIEvent>("UIEvent");
    ComponentRegistry::Register<UIButton>("UIButton", [](UIButton& b, TemplateFields& f) {
        BindAs("Button", b, f);
        f.Read("ID", b.ID);
    });
    ComponentRegistry::Register<UISlider>(
        "UISlider", [](UISlider& s, TemplateFields& f) { BindAs("Slider", s, f); });
    ComponentRegistry::Register<EmptyImage>(
        "EmptyImage", [](EmptyImage& i, TemplateFields& f) { BindAs("Image", i, f); });
    ComponentRegistry::Register<DragElement>("DragElement", [](DragElement& d, TemplateFields& f) {
        f.Reference("ScrollRect", d.ScrollRect);
        f.Reference("MyImage", d.MyImage);
    });
    ComponentRegistry::Register<AdaptUICamera>("AdaptUICamera");
    ComponentRegistry::Register<MainCameraAdapt>("MainCameraAdapt");
}

}  // namespace DemoLogic
