/*
 * Looks up a panel's widgets by name or path under its root, takes the canvas when the controller
 * wakes, and reads the behaviour flags from template data.
 */
#include "ui/UIBasePanelCtrl.h"

namespace DemoLogic {

engine::GameObject* WidgetBinder::Find(const std::string& name) const {
    // An empty name counts as not found, so Bind reports it as missing.
    if (!m_Root || name.empty())
        return nullptr;
    engine::Transform* t = m_Root->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

void UIBasePanelCtrl::Awake() {
    ctrlCanvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
}

void UIBasePanelCtrl::Disabled() {
    UIFEventAutoRelease::Disabled();
    if (gameObject())
        gameObject()->SetActive(false);
}

void UIBasePanelCtrl::BindFlags(UIBasePanelCtrl& ctrl, engine::TemplateFields& fields) {
    fields.Read("m_Mask", ctrl.m_Mask);
    fields.Read("m_AlwaysShow", ctrl.m_AlwaysShow);
    fields.Read("m_ShowTop", ctrl.m_ShowTop);
    fields.Read("m_PreLoad", ctrl.m_PreLoad);
}

}  // namespace DemoLogic
