/*
 * Leads the player through pages chosen by the guide state in PlayerDataMgr: 1 and 3 show the play
 * page, 2 the song-list page, 4 the store page. OnOpen shows the page, slides its parts in and
 * lays the copied song-list button over the real one. The play page leaves by the start gesture,
 * which closes the panel and then starts the run. The other two leave through LeaveTo, which
 * closes this panel and the main screen before the next screen opens and the state moves on to 3
 * or 0.
 */
#include "screens/Guide/GuidePanel.h"

#include "core/EventManager.h"
#include "core/UIConst.h"
#include "data/PlayerDataMgr.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Main/UiMainPanel.h"
#include "sdk/OrvaneToolsManager.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

constexpr float kSlideDistance = 200;
constexpr float kSlideSeconds = 0.3f;
constexpr float kBobDistance = 40;
constexpr float kBobSeconds = 0.5f;

bool IsPlayPage(int state) {
    return state == 1 || state == 3;
}

}  // namespace

void GuidePanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("ContentRect", ContentRect);
    b.Bind("ContentRect/Panel_PlayGuide", Panel_PlayGuide);
    b.Bind("ContentRect/Panel_PlayGuide/Card/SongBar/CurMusicNameText", CurMusicNameText);
    b.Bind("ContentRect/Panel_PlayGuide/Card/NowPlaying", NowPlayingText);
    b.Bind("ContentRect/Panel_PlayGuide/PlayBtn", PlayBtn);
    b.Bind("ContentRect/Panel_PlayGuide/CheckStartInput", checkStartInput);
    b.Bind("ContentRect/Panel_PlayGuide/KeysHint", KeysHint);
    b.Bind("ContentRect/Panel_MusicListGuide", Panel_MusicListGuide);
    b.Bind("ContentRect/Panel_MusicListGuide/Spot", MusicListSpot);
    b.Bind("ContentRect/Panel_MusicListGuide/Spot/MusicListBtn", MusicListBtn);
    b.Bind("ContentRect/Panel_StoreGuide", Panel_StoreGuide);
    b.Bind("ContentRect/Panel_StoreGuide/Spot/StoreBtn", StoreBtn);
    // The left list slides in from the left, the right one from the right. The bobbing hands are
    // children of the sliding pointers, so the two motions run on different transforms and killing
    // one does not stop the other.
    b.BindList({"ContentRect/Panel_PlayGuide/Card", "ContentRect/Panel_MusicListGuide/Bubble",
                "ContentRect/Panel_StoreGuide/Bubble"},
               RectList_Lf);
    b.BindList(
        {"ContentRect/Panel_PlayGuide/KeysHint", "ContentRect/Panel_MusicListGuide/Spot/Pointer",
         "ContentRect/Panel_StoreGuide/Spot/Pointer"},
        RectList_Rt);
    b.BindList({"ContentRect/Panel_MusicListGuide/Spot/Pointer/Hand",
                "ContentRect/Panel_StoreGuide/Spot/Pointer/Hand"},
               Pointers);
}

GuidePanel::GuidePanel(ParamPtr param) : UIPanel(UIConst::GuidePanel, std::move(param)) {}

void GuidePanel::ListenButtons(bool listen) {
    ListenClicks<GuidePanel>(this,
                             {
                                 {m_Ctrl->MusicListBtn, &GuidePanel::OnMusicListBtn},
                                 {m_Ctrl->StoreBtn, &GuidePanel::OnStoreBtn},
                                 {m_Ctrl->PlayBtn, &GuidePanel::OnPlayBtn},
                             },
                             listen);
}

void GuidePanel::RemoveListeners() {
    if (m_Ctrl)
        ListenButtons(false);
}

void GuidePanel::OnOpen(const ParamPtr& param) {
    m_Ctrl->AutoRelease(EventManager::OnStartGesture.Subscribe(
        engine::Action<>(this, &GuidePanel::OnStartGesture)));
    RemoveListeners();
    ListenButtons(true);

    // Over the main screen the pages point at its buttons, so they sit where
    // its content does, below the status bar.
    FitUnderStatusBar(nullptr, m_Ctrl->ContentRect,
                      OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight());
    SwitchByState();
    // Comes after the fit, because the spot is placed by world position and moving ContentRect
    // afterwards would carry it off the button.
    SpotTheSongListButton();
    SetShown(m_Ctrl->PlayBtn, false);
    SetShown(m_Ctrl->KeysHint, ShowKeyHints);
    if (m_Ctrl->CurMusicNameText)
        m_Ctrl->CurMusicNameText->text = GameDataMgr::Instance()->CurPlayMusicData().name;
    if (m_Ctrl->NowPlayingText)
        m_Ctrl->NowPlayingText->text =
            PlayerDataMgr::Instance()->GuideState() == 1 ? "Your first song" : "Your next song";
}

void GuidePanel::SwitchByState() {
    const int state = PlayerDataMgr::Instance()->GuideState();
    SetShown(m_Ctrl->Panel_PlayGuide, IsPlayPage(state));
    SetShown(m_Ctrl->Panel_MusicListGuide, state == 2);
    SetShown(m_Ctrl->Panel_StoreGuide, state == 4);
    // Moves each rect aside at once, then plays the same distance back: one resting at x = 30 in
    // the left list jumps to -170 and gains 200 in 0.3 s. The lists include the rects of pages not
    // shown.
    const auto slide = [](const std::vector<engine::RectTransform*>& list, float from) {
        for (engine::RectTransform* r : list) {
            if (!r)
                continue;
            engine::Tween::Kill(r);
            engine::Vector3 p = r->localPosition();
            p.x += from;
            r->SetLocalPosition(p);
            engine::Tween::BlendableLocalMoveBy(r, {-from, 0, 0}, kSlideSeconds)
                ->SetEase(engine::Ease::InOutQuad);
        }
    };
    slide(m_Ctrl->RectList_Lf, -kSlideDistance);
    slide(m_Ctrl->RectList_Rt, kSlideDistance);
    BobPointers();
}

void GuidePanel::SpotTheSongListButton() {
    UIManager* ui = UIManager::Instance();
    UiMainPanel* home = ui ? ui->GetPanel<UiMainPanel>() : nullptr;
    if (!m_Ctrl->MusicListSpot || !home || !ui->IsOpen(home) || !home->CtrlView() ||
        !home->CtrlView()->MusicListBtn)
        return;
    // Wherever the main screen's layout puts its button, the page's copy
    // covers it, once the button has slid in.
    const engine::Ref<engine::GameObject> spot(m_Ctrl->MusicListSpot->gameObject());
    const engine::Ref<engine::GameObject> button(home->CtrlView()->MusicListBtn->gameObject());
    // Holds Refs and checks them, since the delayed call may come after either object is gone.
    // World positions are used because the two buttons have different parents.
    const auto follow = [spot, button] {
        if (spot.Get() && button.Get())
            spot.Get()->transform()->SetPosition(button.Get()->transform()->position());
    };
    // Placed now for the first frame and again after 0.35 s, just past the slide time.
    follow();
    engine::Tween::NewSequence()
        ->AppendInterval(kSlideSeconds + 0.05f)
        ->AppendCallback(engine::Action<>(follow));
}

void GuidePanel::BobPointers() {
    for (engine::RectTransform* hand : m_Ctrl->Pointers) {
        if (!hand)
            continue;
        engine::Tween::Kill(hand);
        // Back to zero first, so that a repeated open does not start from mid-bob. The hand then
        // moves between 0 and 40, half a second each way, until it is killed.
        hand->SetAnchoredPosition({0, 0});
        engine::UiTween::AnchorPosY(hand, kBobDistance, kBobSeconds)
            ->SetEase(engine::Ease::InOutQuad)
            ->SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void GuidePanel::OnStartGesture() {
    GameRoot* root = GameRoot::Instance();
    if (root && root->GameBegin)
        return;
    // The main screen's own gesture watch lies under the song-list page:
    // only the play page starts a run.
    if (!m_Ctrl || !IsPlayPage(PlayerDataMgr::Instance()->GuideState()))
        return;
    // The run is announced from the close callback, not before the close has begun.
    Close(engine::Action<>([] { EventManager::OnGameStart.BroadCastEvent(0); }));
}

void GuidePanel::OnPlayBtn(engine::PointerEventData* /*e*/) {
    OnStartGesture();
}

// Closes this panel, then the main screen if it is open, then runs `next`, which is captured by
// value because the callback may outlive this call.
void GuidePanel::LeaveTo(engine::Action<> next) {
    Close(engine::Action<>([next] {
        if (UIManager* ui = UIManager::Instance())
            if (UiMainPanel* home = ui->GetPanel<UiMainPanel>(); home && ui->IsOpen(home))
                home->Close();
        Tools::Notify(next);
    }));
}

void GuidePanel::OnMusicListBtn(engine::PointerEventData* /*e*/) {
    LeaveTo(engine::Action<>([] {
        PanelLinks::OpenMusicListPanel();
        // The state moves on only in the callback, so until then the page and its keys still see
        // state 2.
        PlayerDataMgr::Instance()->OnChangeGuideState(3);
    }));
}

void GuidePanel::OnStoreBtn(engine::PointerEventData* /*e*/) {
    LeaveTo(engine::Action<>([] {
        PanelLinks::OpenStorePanel();
        PlayerDataMgr::Instance()->OnChangeGuideState(0);
    }));
}

bool GuidePanel::OnPressKey() {
    return OnBackKey();  // the song-list and store pages' one button
}

// Does what the page's one button does, so the back key cannot skip a step; in the other states it
// returns false and changes nothing.
bool GuidePanel::OnBackKey() {
    switch (PlayerDataMgr::Instance()->GuideState()) {
        case 2:
            OnMusicListBtn(nullptr);
            return true;
        case 4:
            OnStoreBtn(nullptr);
            return true;
        default:
            return false;
    }
}

void GuidePanel::Close(engine::Action<> callBack) {
    // The bob loops without end, so it is stopped here and not left to run out.
    if (m_Ctrl)
        for (engine::RectTransform* hand : m_Ctrl->Pointers)
            engine::Tween::Kill(hand);
    UIBasePanel::Close(std::move(callBack));
}

}  // namespace DemoLogic
