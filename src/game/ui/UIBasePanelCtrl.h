#pragma once
// The component on a panel's root: its canvas, the four behaviour flags of the
// template, and (in subclasses) the references to the panel's widgets.

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/ComponentRegistry.h"
#include "core/UIFEventAutoRelease.h"
#include "engine/Object.h"
#include "ui/Canvas.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

/// Finds a panel's widgets by object name under its root and records the
/// fields it could not fill.
class WidgetBinder {
  public:
    explicit WidgetBinder(engine::GameObject* root) : m_Root(root) {}

    /// Fills `field` with the T on the object called `name` (a "a/b" path also
    /// works); T may be GameObject, a transform type or a component type.
    template <class T>
    void Bind(const std::string& name, T*& field) {
        field = PickOn<T>(Find(name));
        if (!field)
            m_Missing.push_back(name);
    }
    template <class T>
    void Bind(const std::string& name, engine::Ref<T>& field) {
        T* found = PickOn<T>(Find(name));
        field = engine::Ref<T>(found);
        if (!found)
            m_Missing.push_back(name);
    }

    /// `out` becomes the T of each name, in order (null where one is missing).
    template <class T>
    void BindList(std::initializer_list<const char*> names, std::vector<T*>& out) {
        out.clear();
        for (const char* name : names)
            Bind(name, out.emplace_back(nullptr));
    }

    /// Names of the widgets that were not found, in binding order.
    const std::vector<std::string>& missing() const { return m_Missing; }

  private:
    engine::GameObject* Find(const std::string& name) const;

    engine::GameObject* m_Root;
    std::vector<std::string> m_Missing;
};

class UIBasePanelCtrl : public UIFEventAutoRelease {
  public:
    /// The canvas on the same object, taken when the component wakes.
    engine::Ref<engine::Canvas> ctrlCanvas;
    /// Show the shared mask behind this panel while it is open.
    bool m_Mask = false;
    /// The panel cannot be closed.
    bool m_AlwaysShow = false;
    /// Drawn above everything (sorting order 999) and kept out of the stack.
    bool m_ShowTop = false;
    /// After loading, keep the panel hidden instead of opening it.
    bool m_PreLoad = false;

    /// Releases the panel's subscriptions, then deactivates the root.
    void Disabled() override;

    /// Called once right after the template is instantiated: bind every
    /// widget field with `binder.Bind("ObjectName", field)`. A missing widget
    /// fails the panel's load.
    virtual void BindWidgets(WidgetBinder& binder) { (void)binder; }

    /// Reads the four flags from template data.
    static void BindFlags(UIBasePanelCtrl& ctrl, engine::TemplateFields& fields);

    /// Makes `typeName` usable in panel templates for the controller class T
    /// (flags read from the template; widgets bound later by name).
    template <class T>
    static void Register(const std::string& typeName) {
        static_assert(std::is_base_of_v<UIBasePanelCtrl, T>, "a panel controller");
        engine::ComponentRegistry::Register<T>(
            typeName, [](T& ctrl, engine::TemplateFields& f) { BindFlags(ctrl, f); });
    }

  protected:
    void Awake() override;
};

}  // namespace DemoLogic
