#pragma once
// The panel manager: one instance per panel class, created on first request
// and kept while the manager lives; a stack of open panels that decides their
// sorting order; the shared dimming mask behind the topmost masked panel.

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/GlobalEnum.h"
#include "core/Singleton.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "ui/Graphic.h"
#include "ui/UIBasePanel.h"

namespace DemoLogic {

/// Scene-component singleton; the scene sets its four references before it wakes.
class UIManager : public Singleton<UIManager> {
  public:
    /// Set by the scene: the camera of the panel canvases, the shared mask,
    /// the parent of open panels and the parent of closed ones.
    engine::Ref<engine::Camera> m_UICamera;
    engine::Ref<engine::Image> m_Mask;
    engine::Transform* m_2DUIRoot = nullptr;
    engine::Transform* m_DisUIRoot = nullptr;

    /// Sorting-order distance between stacked panels.
    static constexpr int Step = 5;
    /// Sorting order of show-top panels.
    static constexpr int ShowTopOrder = 999;

    /// The engine layer of a canvas type ("UI2D": open panels, "DisUI": closed).
    static int LayerOf(GlobalEnum::CanvasType type);

    /// The panel of class T, opened; created (and opened once its template
    /// has loaded) on first use.
    template <class T>
    T* OpenPanel(UIBasePanel::ParamPtr param = nullptr) {
        if (T* existing = GetPanel<T>()) {
            existing->Open(std::move(param));
            return existing;
        }
        return Create<T>(std::move(param), {});
    }
    /// As OpenPanel, but a new panel whose template asks for a pre-load stays
    /// hidden and `callBack` runs once it is ready.
    template <class T>
    T* PreOpenPanel(engine::Action<> callBack, UIBasePanel::ParamPtr param = nullptr) {
        if (T* existing = GetPanel<T>()) {
            existing->Open(std::move(param));
            return existing;
        }
        return Create<T>(std::move(param), std::move(callBack));
    }
    /// The instance of class T, or null when it was never requested.
    template <class T>
    T* GetPanel() const {
        const auto it = m_PanelDics.find(std::type_index(typeid(T)));
        return it == m_PanelDics.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// Pushes unless `panel` is already on top.
    void PushPanel(UIBasePanel* panel);
    /// Pops only when `panel` is on top.
    void PopPanel(UIBasePanel* panel);
    /// Null when the stack is empty.
    UIBasePanel* GetTopPanel() const;
    /// The open panel drawn on top (highest sorting order; of equals the one
    /// opened last), show-top pop-ups included; null when none is open.
    UIBasePanel* GetTopOpenPanel() const;
    /// The back key (Esc on the desktop): the top open panel's OnBackKey.
    /// False when no panel took it.
    static bool PressBackKey();
    /// A gamepad's A and Start: the top open panel's OnPressKey and OnPauseKey.
    static bool PressPressKey();
    static bool PressPauseKey();
    /// Pops every panel; always-show ones are asked to close.
    void ClearPanel();
    /// Panels on the stack.
    int StackCount() const { return static_cast<int>(m_BasePanels.size()); }

    /// Whether the panel's root is on the "UI2D" layer.
    bool IsOpen(const UIBasePanel* panel) const;
    engine::Transform* GetRootByType(GlobalEnum::CanvasType type) const;
    /// Moves the shared mask under `parent`, behind its content, stretched over it.
    void SetMask(engine::Transform* parent);
    /// Sorting order for the next stacked panel: top's order + Step, or 0.
    int GetPlayerIndex() const;
    engine::Camera* GetCamera() const { return m_UICamera.Get(); }
    engine::Image* Mask() const { return m_Mask.Get(); }

    /// Told of every panel that has just opened (`opened` true) or has just
    /// been hidden by its close (false), e.g. the app's trace or a script
    /// runner. Main thread only.
    using PanelObserver = std::function<void(const UIBasePanel& panel, bool opened)>;
    /// Adds an observer; returns the id that removes it. Static, so it can be
    /// set before the manager exists; it belongs to the current world.
    static int AddPanelObserver(PanelObserver observer);
    static void RemovePanelObserver(int id);
    /// Called by the panels themselves.
    static void NotifyPanelObservers(const UIBasePanel& panel, bool opened);

  protected:
    void Awake() override;

  private:
    template <class T>
    T* Create(UIBasePanel::ParamPtr param, engine::Action<> preOpen) {
        static_assert(std::is_base_of_v<UIBasePanel, T>, "panels derive from UIBasePanel");
        auto panel = std::make_unique<T>(std::move(param));
        T* raw = panel.get();
        raw->PreOpenAction = std::move(preOpen);
        m_PanelDics[std::type_index(typeid(T))] = std::move(panel);
        return raw;
    }

    std::vector<UIBasePanel*> m_BasePanels;
    std::unordered_map<std::type_index, std::unique_ptr<UIBasePanel>> m_PanelDics;
};

}  // namespace DemoLogic
