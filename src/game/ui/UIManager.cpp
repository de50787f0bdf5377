/*
 * Keeps panels in two structures: m_PanelDics owns one instance per class, while m_BasePanels is a
 * stack of plain pointers from which the next sorting order is derived. Whether a panel is open is
 * not stored but read from the layer of its root object. The key functions look for the top panel
 * among the children of the open root, not on the stack, so a panel that was never pushed can
 * still take a key. Panel observers live in the current scene's state, apart from the manager.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <utility>

#include "core/Tools.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "ui/RectTransform.h"

namespace DemoLogic {

namespace {
// The scene's layer table puts the two panel layers here.
constexpr int kLayerUI2D = 5;
constexpr int kLayerDisUI = 6;

// The world's: a new one starts with none.
struct PanelObservers {
    std::vector<std::pair<int, UIManager::PanelObserver>> list;
};
PanelObservers& Observers() {
    return engine::Scene::Current().State<PanelObservers>();
}
// Ids are unique in the process, so a stale one never removes another world's observer.
int NextObserverId() {
    static int next = 0;
    return ++next;
}
}  // namespace

// Ids start at 1, so the 0 returned for an empty observer matches no entry and is harmless to pass
// to RemovePanelObserver.
int UIManager::AddPanelObserver(PanelObserver observer) {
    if (!observer)
        return 0;
    const int id = NextObserverId();
    Observers().list.emplace_back(id, std::move(observer));
    return id;
}

void UIManager::RemovePanelObserver(int id) {
    auto& list = Observers().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

void UIManager::NotifyPanelObservers(const UIBasePanel& panel, bool opened) {
    // A copy: an observer may add or remove observers while it is told.
    const auto list = Observers().list;
    // Since the loop runs over the copy, an observer removed during the round is still told of
    // this change, and one added is first told of the next.
    for (const auto& entry : list) {
        const auto& observer = entry.second;
        engine::Guarded("UIManager panel observer", [&] { observer(panel, opened); });
    }
}

// Anything but DisUI counts as the open layer, the same split that GetRootByType makes.
int UIManager::LayerOf(GlobalEnum::CanvasType type) {
    return type == GlobalEnum::CanvasType::DisUI ? kLayerDisUI : kLayerUI2D;
}

void UIManager::Awake() {
    if (m_2DUIRoot)
        Tools::SetParentKeepScale(m_2DUIRoot, transform());
    else
        engine::LogError(
            "UIManager: no m_2DUIRoot set by the scene; panels open at the scene root");
    if (m_DisUIRoot)
        Tools::SetParentKeepScale(m_DisUIRoot, transform());
    else
        engine::LogError("UIManager: no m_DisUIRoot set by the scene; closed panels stay in place");
    // The stack points at panels that m_PanelDics owns, so it is emptied before they are
    // destroyed.
    m_BasePanels.clear();
    m_PanelDics.clear();
}

void UIManager::PushPanel(UIBasePanel* panel) {
    // Compares with the top only: pushing A onto A, B gives A, B, A.
    if (!panel || GetTopPanel() == panel)
        return;
    m_BasePanels.push_back(panel);
}

void UIManager::PopPanel(UIBasePanel* panel) {
    if (panel && GetTopPanel() == panel)
        m_BasePanels.pop_back();
}

UIBasePanel* UIManager::GetTopPanel() const {
    return m_BasePanels.empty() ? nullptr : m_BasePanels.back();
}

UIBasePanel* UIManager::GetTopOpenPanel() const {
    if (!m_2DUIRoot)
        return nullptr;
    // Opening moves a panel's root to the end of the open root, so of two
    // panels with one sorting order the later sibling is the later open.
    UIBasePanel* top = nullptr;
    for (engine::Transform* child : m_2DUIRoot->children()) {
        for (const auto& [type, panel] : m_PanelDics) {
            if (panel->PanelRoot() != child->gameObject() || !IsOpen(panel.get()))
                continue;
            // The >= lets a later sibling win a tie: with orders 5, 999, 5 the middle panel stays
            // on top, with 5, 5 the second one does.
            if (!top || panel->SortingOrder() >= top->SortingOrder())
                top = panel.get();
        }
    }
    return top;
}

namespace {

// Null while no manager exists, which makes the three key functions return false.
UIBasePanel* TopOpenPanel() {
    UIManager* mgr = UIManager::Exists() ? UIManager::Instance() : nullptr;
    return mgr ? mgr->GetTopOpenPanel() : nullptr;
}

}  // namespace

bool UIManager::PressBackKey() {
    UIBasePanel* top = TopOpenPanel();
    return top && top->OnBackKey();
}

bool UIManager::PressPressKey() {
    UIBasePanel* top = TopOpenPanel();
    return top && top->OnPressKey();
}

bool UIManager::PressPauseKey() {
    UIBasePanel* top = TopOpenPanel();
    return top && top->OnPauseKey();
}

void UIManager::ClearPanel() {
    while (!m_BasePanels.empty()) {
        UIBasePanel* panel = m_BasePanels.back();
        // Popped before Close runs, so the loop moves on even if Close leaves the stack alone, and
        // a PopPanel of this panel from inside Close does not take a different panel below it.
        m_BasePanels.pop_back();
        if (panel->IsClose())
            panel->Close();
    }
}

bool UIManager::IsOpen(const UIBasePanel* panel) const {
    const engine::GameObject* root = panel ? panel->PanelRoot() : nullptr;
    return root && root->layer == LayerOf(GlobalEnum::CanvasType::UI2D);
}

engine::Transform* UIManager::GetRootByType(GlobalEnum::CanvasType type) const {
    return type == GlobalEnum::CanvasType::DisUI ? m_DisUIRoot : m_2DUIRoot;
}

void UIManager::SetMask(engine::Transform* parent) {
    engine::Image* mask = m_Mask.Get();
    if (!mask || !parent)
        return;
    engine::Transform* t = mask->transform();
    Tools::SetParent(t, parent);
    t->SetAsFirstSibling();
    if (auto* rect = engine::RectTransform::Of(mask)) {
        // Anchors at the parent's opposite corners with a size delta of zero give the mask exactly
        // the parent's size, and it follows when the parent is resized.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetSizeDelta({0, 0});
    }
}

// Built on the top panel's own order, not on the stack's depth: a top at 10 gives 15, however many
// panels lie below.
int UIManager::GetPlayerIndex() const {
    const UIBasePanel* top = GetTopPanel();
    return top ? top->SortingOrder() + Step : 0;
}

}  // namespace DemoLogic
