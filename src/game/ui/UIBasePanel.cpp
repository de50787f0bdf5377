/*
 * Loads a panel's root from its template and then moves that one root between shown and hidden.
 * The constructor requests the template; OnPanelLoadComplete instantiates it, checks controller,
 * canvas and widgets, and either opens the panel or hides it as pre-loaded. Open runs the subclass
 * hooks around OpenBase, which orders, shows and announces the panel. Close releases listeners and
 * leaves the stack, and FinishClose hides the root, at once or after a custom closing sequence,
 * before it runs the callbacks.
 */
#include "ui/UIBasePanel.h"

#include <string>
#include <utility>

#include "assets/Addressables.h"
#include "assets/Template.h"
#include "core/GlobalEnum.h"
#include "core/ResourceMgr.h"
#include "core/Tools.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"

namespace DemoLogic {

namespace {

// Panel templates live under "UI/"; an address nobody mapped is taken to be
// a panel name there.
void MapPanelAddress(const std::string& name) {
    if (engine::Addressables::ResolveAddress(name) == name)
        engine::Addressables::SetAddress(name, "UI/" + name);
}

}  // namespace

UIBasePanel::UIBasePanel(std::string UIName, ParamPtr param)
    : mUiname(std::move(UIName)), mOpenParam(std::move(param)) {
    IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource);
    if (!loader) {
        FailLoad("no resource loader");
        return;
    }
    MapPanelAddress(mUiname);
    // The load can answer after the panel is destroyed. This weak pointer has then expired, and
    // the callback returns before it touches `this`; the failure callback copies the name instead
    // and needs no such check.
    const std::weak_ptr<int> alive = m_Alive;
    loader->LoadAsset<engine::Template>(mUiname,
                                        engine::Action<std::shared_ptr<engine::Template>>(
                                            [this, alive](std::shared_ptr<engine::Template> tmpl) {
                                                if (!alive.expired())
                                                    OnPanelLoadComplete(tmpl);
                                            }),
                                        false, engine::Action<>([name = mUiname] {
                                            Tools::Debug(GlobalEnum::DebugColor::Red,
                                                         name + "界面加载失败");
                                        }));
}

UIBasePanel::~UIBasePanel() = default;

UIManager* UIBasePanel::m_UIMgr() const {
    return UIManager::Instance();
}

engine::Transform* UIBasePanel::PanelTransform() const {
    engine::GameObject* root = mPanelRoot.Get();
    return root ? root->transform() : nullptr;
}

bool UIBasePanel::Mask() const {
    return mCtrlBase && mCtrlBase->m_Mask;
}

bool UIBasePanel::IsClose() const {
    return mCtrlBase && mCtrlBase->m_AlwaysShow;
}

bool UIBasePanel::mTop() const {
    return mCtrlBase && mCtrlBase->m_ShowTop;
}

int UIBasePanel::SortingOrder() const {
    return mCtrlBase && mCtrlBase->ctrlCanvas ? mCtrlBase->ctrlCanvas->sortingOrder : 0;
}

float UIBasePanel::CanvasHeight() const {
    if (!mCtrlBase || !mCtrlBase->ctrlCanvas)
        return 0;
    const auto* rect = engine::RectTransform::Of(mCtrlBase->ctrlCanvas.Get());
    return rect ? rect->screenRect().height : 0;
}

void UIBasePanel::FailLoad(const std::string& why) const {
    Tools::Debug(GlobalEnum::DebugColor::Red,
                 mUiname + "界面加载失败: " + why + " (resources/UI/" + mUiname + ".json)");
}

void UIBasePanel::OnPanelLoadComplete(const std::shared_ptr<engine::Template>& tmpl) {
    UIManager* mgr = m_UIMgr();
    if (!tmpl || !mgr) {
        FailLoad(tmpl ? "no UIManager" : "no template");
        return;
    }
    engine::GameObject* root = tmpl->Instantiate(mgr->m_2DUIRoot);
    if (!root) {
        FailLoad("the template could not be instantiated");
        return;
    }
    auto* ctrl = root->GetComponent<UIBasePanelCtrl>();
    std::string why;
    if (!ctrl) {
        why = "no UIBasePanelCtrl on the root";
    } else if (!ctrl->ctrlCanvas) {
        why = "no Canvas on the root";
    } else {
        WidgetBinder binder(root);
        ctrl->BindWidgets(binder);
        // The missing names are gathered into one message: for A and B, `why` grows from "widget
        // 'A'" to "widget 'A', 'B'", and then gets " not found".
        for (const auto& name : binder.missing())
            why += (why.empty() ? "widget '" : ", '") + name + "'";
        if (!why.empty())
            why += " not found";
    }
    if (!why.empty()) {
        FailLoad(why);
        // Both references are still null here, so after a failed load Open does nothing and Close
        // only runs its callback.
        engine::Destroy(root);
        return;
    }
    root->SetName(mUiname);
    // Not open yet, whatever layer the template was saved on.
    root->layer = UIManager::LayerOf(GlobalEnum::CanvasType::DisUI);
    // Set only after the checks above, so a panel with a root and controller had its canvas and
    // widgets at load time. OnInit and the opening below depend on both references.
    mPanelRoot = engine::Ref<engine::GameObject>(root);
    mCtrlBase = engine::Ref<UIBasePanelCtrl>(ctrl);

    OnInit();
    if (!ctrl->m_PreLoad || mIsPreOpen) {
        // Cleared before Open, so the action runs only for a panel that was loaded and left
        // hidden.
        PreOpenAction = nullptr;
        // This is the parameter given to the constructor; one passed to Open during the load is
        // not kept.
        Open(mOpenParam);
    } else {
        PreOnOpen();
        Tools::Notify(PreOpenAction);
    }
}

// Runs once per loaded root, before its first opening. The sorting order is not set here, because
// OpenBase chooses it at each opening.
void UIBasePanel::OnInit() {
    engine::Canvas* canvas = mCtrlBase ? mCtrlBase->ctrlCanvas.Get() : nullptr;
    if (!canvas)
        return;
    UIManager* mgr = m_UIMgr();
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = mgr ? mgr->GetCamera() : nullptr;
    canvas->pixelPerfect = false;
    canvas->overrideSorting = true;
    canvas->sortingLayerName = GlobalEnum::Name(GlobalEnum::EntityLayer::UI);
    canvas->planeDistance = 5;
}

void UIBasePanel::PreOnOpen() {
    mIsPreOpen = true;
    if (UIManager* mgr = m_UIMgr())
        Tools::SetParent(PanelTransform(), mgr->m_DisUIRoot);
    DisableLayer();
}

void UIBasePanel::Open(ParamPtr param) {
    // During the template's load there is no controller to work on; the
    // panel opens itself once the load completes.
    if (!mPanelRoot || !mCtrlBase)
        return;
    OnBeforeOpen(param);
    // The controller is bound before OpenBase, so hooks called from there, such as ResetPanel and
    // InitOpenTween, can already use it. On a type mismatch the panel is still shown, but its
    // OnOpen is skipped.
    const bool typed = BindCtrl();
    OpenBase();
    if (typed)
        OnOpen(param);
}

void UIBasePanel::OpenBase() {
    // Comes before the early return on purpose: opening a panel that is still on its way out must
    // drop the waiting callbacks even though the manager still counts it as open.
    m_AwaitingClose.clear();
    UIManager* mgr = m_UIMgr();
    engine::GameObject* root = mPanelRoot.Get();
    if (!root || !mCtrlBase || !mgr || mgr->IsOpen(this))
        return;
    if (engine::Canvas* canvas = mCtrlBase->ctrlCanvas.Get()) {
        // A show-top panel takes a fixed order and is not pushed on the stack; the others take the
        // manager's next index and are pushed.
        if (mTop()) {
            canvas->sortingOrder = UIManager::ShowTopOrder;
        } else {
            canvas->sortingOrder = mgr->GetPlayerIndex();
            mgr->PushPanel(this);
        }
    }
    root->SetActive(true);
    root->layer = UIManager::LayerOf(GlobalEnum::CanvasType::UI2D);
    Tools::SetParent(root->transform(), mgr->m_2DUIRoot);
    if (mCtrlBase->m_Mask)
        mgr->SetMask(root->transform());
    ResetPanel();
    InitOpenTween();
    UIManager::NotifyPanelObservers(*this, true);
}

bool UIBasePanel::IsOpen() const {
    const UIManager* mgr = m_UIMgr();
    return mgr && mgr->IsOpen(this);
}

void UIBasePanel::Close(engine::Action<> callBack) {
    UIManager* mgr = m_UIMgr();
    if (!mPanelRoot || !mCtrlBase || !mgr) {
        Tools::Notify(callBack);
        return;
    }
    // Returns before anything is released, so an always-show panel keeps its listeners and its
    // place in the stack.
    if (mCtrlBase->m_AlwaysShow)
        return;
    m_Listeners.ReleaseAll();
    // The base releases only m_Listeners. Pointer listeners made with ListenClicks or
    // ListenPointer are left to the subclass's override.
    RemoveListeners();
    // Must come before OnPreClose, which asks for the top panel and should find the one below, not
    // this one.
    mgr->PopPanel(this);
    OnPreClose();
    Tools::SetParent(PanelTransform(), mgr->m_DisUIRoot);
    // Only a sequence marked custom delays the hiding. Until it completes the root stays active,
    // and neither observers nor `callBack` have been told.
    if (m_CustomCloseSequence && m_CloseSequence) {
        // The sequence may complete after the panel is gone, so its callback checks this first.
        const std::weak_ptr<int> alive = m_Alive;
        m_CloseSequence->OnComplete(engine::Action<>([this, alive, callBack] {
            if (!alive.expired())
                FinishClose(callBack);
        }));
        m_CloseSequence->Play();
        return;
    }
    FinishClose(callBack);
}

void UIBasePanel::FinishClose(const engine::Action<>& callBack) {
    // Hidden before the callback: it may open this very panel again.
    const UIManager* mgr = m_UIMgr();
    // Read before DisableLayer changes the root, so observers hear of a close only if the manager
    // still had the panel open.
    const bool wasOpen = mgr && mgr->IsOpen(this);
    DisableLayer();
    ResetPanel();
    if (wasOpen)
        UIManager::NotifyPanelObservers(*this, false);
    // The list is taken out before any callback runs. If `callBack` opens this panel again,
    // OpenBase clears the member, yet the callbacks already waiting still run, in the order they
    // were added.
    const auto awaiting = std::exchange(m_AwaitingClose, {});
    Tools::Notify(callBack);
    for (const auto& waiting : awaiting)
        Tools::Notify(waiting);
}

void UIBasePanel::AwaitClose(engine::Action<> callBack) {
    m_AwaitingClose.push_back(std::move(callBack));
}

void UIBasePanel::OnPreClose() {
    InitCloseTween();
    UIManager* mgr = m_UIMgr();
    if (!mgr)
        return;
    // The mask moves to the panel now on top only if that panel is both always-show and masked;
    // otherwise it is not touched here.
    UIBasePanel* top = mgr->GetTopPanel();
    if (top && top->mCtrlBase && top->mCtrlBase->m_AlwaysShow && top->mCtrlBase->m_Mask)
        mgr->SetMask(top->PanelTransform());
}

void UIBasePanel::DisableLayer() {
    engine::GameObject* root = mPanelRoot.Get();
    if (!root)
        return;
    // Shared by closing and pre-loading. The controller's Disabled comes last and deactivates the
    // root, so the object has its new layer and parent by then.
    root->layer = UIManager::LayerOf(GlobalEnum::CanvasType::DisUI);
    if (UIManager* mgr = m_UIMgr())
        Tools::SetParent(root->transform(), mgr->m_DisUIRoot);
    if (mCtrlBase)
        mCtrlBase->Disabled();
}

namespace {

// A fresh paused, auto-killed sequence; the one it replaces is dropped unless
// it is already playing (a close animation finishing its run).
engine::SequencePtr NewPanelSequence(engine::SequencePtr& slot) {
    if (slot && !slot->IsPlaying())
        slot->Kill();
    slot = engine::Tween::NewSequence();
    // Paused so that tweens can be joined first; Close starts the closing sequence itself.
    slot->Pause();
    slot->SetAutoKill(true);
    return slot;
}

}  // namespace

void UIBasePanel::InitOpenTween() {
    NewPanelSequence(m_OpenSequence);
}

void UIBasePanel::InitCloseTween() {
    NewPanelSequence(m_CloseSequence);
}

engine::SequencePtr UIBasePanel::AppendOpenTween(const engine::TweenPtr& t) {
    if (!m_OpenSequence)
        InitOpenTween();
    m_CustomOpenSequence = true;
    return m_OpenSequence->Join(t);
}

engine::SequencePtr UIBasePanel::JoinOpenTween(const engine::TweenPtr& t) {
    if (!m_OpenSequence)
        InitOpenTween();
    m_CustomOpenSequence = true;
    return m_OpenSequence->Join(t);
}

engine::SequencePtr UIBasePanel::AppendCloseTween(const engine::TweenPtr& t) {
    if (!m_CloseSequence)
        InitCloseTween();
    m_CustomCloseSequence = true;
    return m_CloseSequence->Join(t);
}

void UIBasePanel::FitUnderStatusBar(engine::RectTransform* title, engine::RectTransform* content,
                                    float statusBar) {
    if (title)
        title->SetAnchoredPosition({title->anchoredPosition().x, -statusBar});
    if (content) {
        // With a status bar of 60, the title goes to y = -60 and the content's offsets become 200
        // at the bottom and -260 at the top. Both horizontal offsets become 0, replacing the
        // template's values.
        content->SetOffsetMin({0, 200});
        content->SetOffsetMax({0, -200 - statusBar});
    }
}

}  // namespace DemoLogic
