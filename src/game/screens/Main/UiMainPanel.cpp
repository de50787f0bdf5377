/*
 * Runs the home screen. OnOpen starts the looping music, subscribes to the event bus, wires the
 * clicks, plays the entry animations, paints counters and texts from the data managers, and gives
 * the guide, the native ad and the sign-in their turn. Some of the paint methods run again when an
 * event or a reward changes their data. Leaving goes through CloseThen, so the next panel or the
 * game starts from the close callback, while the sign-in and network pop-ups open over this
 * screen. Ads and song loads come back through actions stored before they start.
 */
#include "screens/Main/UiMainPanel.h"

#include <string>

#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Application.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Main/PanelLinks.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneToolsManager.h"
#include "tween/Tween.h"
#include "ui/PopIn.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

void DebugRed(const std::string& text) {
    Tools::Debug(GlobalEnum::DebugColor::Red, text);
}

// The slots are the children of the heart row: a frame with its fill "Heart".
void BindHeartSlots(engine::GameObject* row, std::vector<engine::Image*>& frames,
                    std::vector<engine::Image*>& fills) {
    frames.clear();
    fills.clear();
    if (!row)
        return;
    for (engine::Transform* slot : row->transform()->children()) {
        engine::Transform* fill = slot->Find("Heart");
        auto* frame = slot->gameObject()->GetComponent<engine::Image>();
        auto* heart = fill ? fill->gameObject()->GetComponent<engine::Image>() : nullptr;
        if (frame && heart) {
            frames.push_back(frame);
            fills.push_back(heart);
        }
    }
}

constexpr float kSlideDistance = 200;
constexpr float kSlideSeconds = 0.3f;
constexpr float kDialogSeconds = 0.5f;

}  // namespace

void UiMainPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("CheckStartInput", CheckStartInputScript);
    b.Bind("TitleRect", TitleRect);
    b.Bind("TitleRect/SettingBtn", SettingBtn);
    b.Bind("TitleRect/CoinBar/CoinNumText", CoinNumText);
    b.Bind("ContentRect", ContentRect);
    b.Bind("ContentRect/StartGameBtn", StartGameBtn);
    b.Bind("ContentRect/SongBar/CurMusicNameText", CurMusicNameText);
    b.Bind("ContentRect/MusicListBtn", MusicListBtn);
    b.Bind("ContentRect/MusicListBtn/Image_MusicListRedPoint", Image_MusicListRedPoint);
    b.Bind("ContentRect/MusicListBtn/Image_MusicListRedPoint/MusicListRedPointNumText",
           MusicListRedPointNumText);
    b.Bind("ContentRect/StoreBtn", StoreBtn);
    b.Bind("ContentRect/StoreBtn/Image_StoreRedPoint", Image_StoreRedPoint);
    b.Bind("ContentRect/StoreBtn/Image_StoreRedPoint/StoreRedPointNumText", StoreRedPointNumText);
    b.Bind("ContentRect/SignBtn", SignBtn);
    b.Bind("ContentRect/FreeSongBtn", FreeSongBtn);
    b.Bind("ContentRect/FreeSongBtn/FreeSongName", FreeSongName);
    b.Bind("ContentRect/AddHeartBtn", AddHeartBtn);
    b.Bind("ContentRect/Image_HeartList", Image_HeartList);
    b.Bind("ContentRect/Rect_Dialog_Lf", Rect_Dialog_Lf);
    b.Bind("ContentRect/Rect_Dialog_Lf/Text_Dialog_Lf", Text_Dialog_Lf);
    b.Bind("ContentRect/Rect_Dialog_Rt", Rect_Dialog_Rt);
    b.Bind("ContentRect/Rect_Dialog_Rt/Text_Dialog_Rt", Text_Dialog_Rt);
    // Needs Image_HeartList, so it has to follow that bind.
    BindHeartSlots(Image_HeartList, HeartBgList, HeartList);

    // The captions are the buttons' children: they slide, show and hide with them.
    b.BindList({"ContentRect/MusicListBtn", "ContentRect/StoreBtn"}, RectList_Lf);
    // These lists decide the side a button slides in from: the left list starts left of its place,
    // this one right of it.
    b.BindList({"ContentRect/SignBtn", "ContentRect/FreeSongBtn", "ContentRect/AddHeartBtn"},
               RectList_Rt);
}

UiMainPanel::UiMainPanel(ParamPtr param) : UIPanel(UIConst::UiMainPanel, std::move(param)) {}

// One table serves both adding and removing, so a button added here is also released on close.
void UiMainPanel::ListenButtons(bool listen) {
    ListenClicks<UiMainPanel>(this,
                              {
                                  {m_Ctrl->StartGameBtn, &UiMainPanel::OnStartBtn},
                                  {m_Ctrl->SettingBtn, &UiMainPanel::OnSettingBtn},
                                  {m_Ctrl->MusicListBtn, &UiMainPanel::OnMusicListBtn},
                                  {m_Ctrl->SignBtn, &UiMainPanel::OnSignBtn},
                                  {m_Ctrl->AddHeartBtn, &UiMainPanel::OnAddHeartBtn},
                                  {m_Ctrl->StoreBtn, &UiMainPanel::OnStoreBtn},
                                  {m_Ctrl->FreeSongBtn, &UiMainPanel::OnFreeSongBtn},
                              },
                              listen);
}

void UiMainPanel::OnOpen(const ParamPtr& param) {
    m_Param = std::dynamic_pointer_cast<UiMainPanelParm>(param);

    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    DebugRed("===HideBannerView===UiMainPanel===OnOpen===");
    EventManager::OnBackHomePlaySpine.BroadCastEvent();

    GameDataMgr* game = GameDataMgr::Instance();
    // IsComplete 0 selects 1001 and 1 selects 1002; any other value swaps the two, so 1002 becomes
    // 1001 and 1001 becomes 1002. Without a parameter the last id stays.
    if (m_Param) {
        if (m_Param->IsComplete == 0)
            game->UiMainPanelCurBgmId = 1001;
        else if (m_Param->IsComplete == 1)
            game->UiMainPanelCurBgmId = 1002;
        else
            game->UiMainPanelCurBgmId = game->UiMainPanelCurBgmId == 1002 ? 1001 : 1002;
    }
    // Kept in GameDataMgr because Close stops the loop by this same path.
    game->UiMainPanelBgmPath = "Audio/" + std::to_string(game->UiMainPanelCurBgmId);
    EffectsAudioMgr::Instance()->Play(game->UiMainPanelBgmPath, true, 1, nullptr);
    NetworkManager::Instance()->OnLogEvent("Show_Home");

    // Other screens hide the play field's background and the cats.
    if (GameRoot* root = GameRoot::Instance()) {
        SetShown(root->BgGameObject, true);
        SetShown(root->ActorCtrl, true);
    }

    // RemoveListeners covers the button clicks only; the event subscriptions are handed to
    // AutoRelease instead.
    m_Ctrl->AutoRelease(EventManager::OnStartGesture.Subscribe(
        engine::Action<>(this, &UiMainPanel::OnStartGesture)));
    m_Ctrl->AutoRelease(
        EventManager::UpdateSignBtn.Subscribe(engine::Action<>(this, &UiMainPanel::UpdateSignBtn)));
    m_Ctrl->AutoRelease(EventManager::OnUpdataCoin.Subscribe(
        engine::Action<>(this, &UiMainPanel::UpdateCoinNumText)));

    // Hidden on open, which leaves the two-thumb gesture to start a game. Its click stays wired
    // and leads to the same handler.
    SetShown(m_Ctrl->StartGameBtn, false);
    ListenButtons(true);

    StatusBarResize();
    ShowDialogEf();
    OpenPanelEF();

    ShowHearts();

    UpdateMusicListRedPointNumText();
    UpdateStoreRedPointNumText();
    UpdateMusicNameText();
    UpdateCoinNumText();
    // Before the guide, which may hide the button again.
    UpdateSignBtn();
    PlayGuide();
    UpdateFreeSong();

    // An open with IsRootOpen set ends here: no native ad, no sign-in and no heart reset.
    if (m_Param && m_Param->IsRootOpen)
        return;
    DebugRed("ShowHomeNative");
    // With IsRootneedgold the ad has no follow-up; otherwise the sign-in check runs once the ad
    // closes, or at once if there is no ad.
    if (m_Param && m_Param->IsRootneedgold) {
        DebugRed("1111111111111111111");
        PlayNative(nullptr);
    } else {
        DebugRed("22222222222222222222");
        PlayNative(engine::Action<>(this, &UiMainPanel::OnOpenSignPanel));
    }
    // Coming after ShowHearts does no harm, since the heart row is hidden anyway while
    // HeartsBought is false.
    if (!game->HeartsBought())
        game->ResetHeart();
}

void UiMainPanel::RemoveListeners() {
    if (!m_Ctrl)
        return;
    ListenButtons(false);
}

// Stops the music even when the close comes from outside CloseThen, as the stop belongs to the
// override itself.
void UiMainPanel::Close(engine::Action<> callBack) {
    EffectsAudioMgr::Instance()->StopLoopClip(GameDataMgr::Instance()->UiMainPanelBgmPath);
    // The base close removes the click listeners before it runs `callBack`.
    UIBasePanel::Close(std::move(callBack));
    engine::Application::RequestGarbageCollection();
}

// For every way out that leads on to something else: `next` is the close callback, so it does not
// run while this screen still takes clicks.
void UiMainPanel::CloseThen(engine::Action<> next) {
    Close(std::move(next));
}

void UiMainPanel::StatusBarResize() {
    FitUnderStatusBar(m_Ctrl->TitleRect, m_Ctrl->ContentRect,
                      OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight());
}

// The bubbles are animated as a pair, so with either one unbound neither is shown. Their rects are
// set on each open because the bubble records are members that outlive a single animation.
void UiMainPanel::ShowDialogEf() {
    engine::RectTransform* lf = m_Ctrl->Rect_Dialog_Lf;
    engine::RectTransform* rt = m_Ctrl->Rect_Dialog_Rt;
    if (!lf || !rt)
        return;
    SetShown(m_Ctrl->Text_Dialog_Lf, true);
    SetShown(m_Ctrl->Text_Dialog_Rt, true);
    m_BubbleLf.rect = lf;
    m_BubbleRt.rect = rt;
    PopBubbles(m_BubbleLf, m_BubbleRt, kDialogSeconds);
}

// Each button is first moved off its place and then tweened back by the opposite amount. One on
// the left at x = 100 jumps to -100 and moves +200 in 0.3 s, ending at 100 again. The move is
// relative, so the layout's own positions need not be stored.
void UiMainPanel::OpenPanelEF() {
    const auto slide = [](const std::vector<engine::RectTransform*>& list, float from) {
        for (engine::RectTransform* r : list) {
            if (!r)
                continue;
            engine::Vector3 p = r->localPosition();
            p.x += from;
            r->SetLocalPosition(p);
            engine::Tween::BlendableLocalMoveBy(r, {-from, 0, 0}, kSlideSeconds)
                ->SetEase(engine::Ease::InOutQuad);
        }
    };
    slide(m_Ctrl->RectList_Lf, -kSlideDistance);
    slide(m_Ctrl->RectList_Rt, kSlideDistance);
}

void UiMainPanel::UpdateMusicListRedPointNumText() {
    // The sum of the song list's own counters, so both screens agree.
    const int32_t n = MusicListDataMgr::Instance()->GetListNewSongNum();
    if (n == 0)
        SetShown(m_Ctrl->Image_MusicListRedPoint, false);
    if (m_Ctrl->MusicListRedPointNumText)
        m_Ctrl->MusicListRedPointNumText->text = std::to_string(n);
}

void UiMainPanel::UpdateStoreRedPointNumText() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Both kinds of new skin share one badge: 2 from the first counter and 1 from the second show
    // "3".
    const int32_t n = player->GetNewActorSkinNum() + player->GetNewFoodSkinNum();
    if (n == 0)
        SetShown(m_Ctrl->Image_StoreRedPoint, false);
    if (m_Ctrl->StoreRedPointNumText)
        m_Ctrl->StoreRedPointNumText->text = std::to_string(n);
}

void UiMainPanel::UpdateMusicNameText() {
    if (m_Ctrl->CurMusicNameText)
        m_Ctrl->CurMusicNameText->text = GameDataMgr::Instance()->CurPlayMusicData().name;
}

// Also called from OnUpdataCoin, hence the check for the widgets.
void UiMainPanel::UpdateCoinNumText() {
    if (m_Ctrl && m_Ctrl->CoinNumText)
        m_Ctrl->CoinNumText->text = Tools::SplitNumber(PlayerDataMgr::Instance()->Coin());
}

void UiMainPanel::UpdateFreeSong() {
    const MusicData* free = MusicListDataMgr::Instance()->GetFreeData();
    // Holds a copy, so a later click does not depend on the manager's pointer. An empty value
    // means no free song, and OnFreeSongBtn then does nothing.
    m_FreeSong = free ? std::optional<MusicData>(*free) : std::nullopt;
    if (m_Ctrl->FreeSongName)
        m_Ctrl->FreeSongName->text = free ? free->name : std::string();
}

// The button shows only while GetSignReward is 0, the same test that lets OnOpenSignPanel open the
// sign-in. It is rerun by the UpdateSignBtn event.
void UiMainPanel::UpdateSignBtn() {
    if (m_Ctrl)
        SetShown(m_Ctrl->SignBtn, PlayerDataMgr::Instance()->GetSignReward() == 0);
}

// State 1 only moves on to 2 here and opens nothing. States 2 and 4 open the guide over this
// screen, while 3 closes the screen first and opens the guide from the close callback. Any other
// state leaves the screen as it is.
void UiMainPanel::PlayGuide() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    switch (player->GuideState()) {
        case 1:
            player->OnChangeGuideState(2);
            break;
        case 2:
            PanelLinks::OpenGuidePanel();
            SetShown(m_Ctrl->StoreBtn, false);
            SetShown(m_Ctrl->SignBtn, false);
            break;
        case 3:
            CloseThen(engine::Action<>([] { PanelLinks::OpenGuidePanel(); }));
            break;
        case 4:
            // The store page points at this screen's store button, so the
            // screen stays drawn under it, as under the song-list page.
            PanelLinks::OpenGuidePanel();
            SetShown(m_Ctrl->SignBtn, false);
            break;
        default:
            break;
    }
}

// `callBack` follows the ad's close when a "Home" ad is ready, and runs right away when none is,
// so the caller need not know which happened. It may be null, as OnOpen passes it for
// IsRootneedgold.
void UiMainPanel::PlayNative(engine::Action<> callBack) {
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (ads && ads->IsAvailableNative("Home")) {
        // Set before the ad is shown, so that its close finds the handler. The action is captured
        // by value because this call returns while the ad is still up.
        ads->onNativeClose = engine::Action<>([callBack] { Tools::Notify(callBack); });
        ads->ShowNative("Home");
        return;
    }
    Tools::Notify(callBack);
}

void UiMainPanel::OnOpenSignPanel() {
    // The native ad may close after the player has left for another screen
    // (a song started under it): the sign-in belongs over the main screen only.
    UIManager* ui = UIManager::Instance();
    if (!m_Ctrl || !ui || !ui->IsOpen(this))
        return;
    if (PlayerDataMgr::Instance()->GetSignReward() == 0)
        PanelLinks::OpenSignPanel();
    SetShown(m_Ctrl->StoreBtn, true);
    UpdateSignBtn();
}

void UiMainPanel::OnStartGesture() {
    GameRoot* root = GameRoot::Instance();
    // A gesture during a running game belongs to the game and must not start another.
    if (root && root->GameBegin)
        return;
    // Thumbs on a pop-up over this screen (the sign-in, the guide) start nothing.
    if (UIManager* ui = UIManager::Instance(); ui && ui->GetTopPanel() != this)
        return;
    // The start is broadcast from the close callback, so the game does not begin under an open
    // home screen.
    CloseThen(engine::Action<>([] { EventManager::OnGameStart.BroadCastEvent(0); }));
}

void UiMainPanel::OnStartBtn(engine::PointerEventData* /*e*/) {
    OnStartGesture();
}

void UiMainPanel::OnSettingBtn(engine::PointerEventData* /*e*/) {
    CloseThen(engine::Action<>([] { PanelLinks::OpenSettingPanel(); }));
}

void UiMainPanel::OnMusicListBtn(engine::PointerEventData* /*e*/) {
    CloseThen(engine::Action<>([] { PanelLinks::OpenMusicListPanel(); }));
}

// Opens over this screen without closing it, unlike the settings, song list and store buttons.
void UiMainPanel::OnSignBtn(engine::PointerEventData* /*e*/) {
    PanelLinks::OpenSignPanel();
}

void UiMainPanel::OnStoreBtn(engine::PointerEventData* /*e*/) {
    CloseThen(engine::Action<>([] { PanelLinks::OpenStorePanel(); }));
}

void UiMainPanel::OnAddHeartBtn(engine::PointerEventData* /*e*/) {
    // Logged before the ad check, so clicks that find no video count too.
    NetworkManager::Instance()->OnLogEvent(
        "Click_reward_life", {{"song_id", GameDataMgr::Instance()->CurPlayMusicData().id}});
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (!ads || !ads->IsAvailableRewardVideo("life")) {
        PanelLinks::OpenNetworkErrorPanel();
        return;
    }
    // The hearts hang on completion alone. The close handler is set to an empty action, which
    // replaces whatever an earlier video left there.
    ads->onRewardComplete = engine::Action<>(this, &UiMainPanel::GrantTwoHearts);
    ads->onRewardClose = engine::Action<>([] {});
    ads->ShowRewardVideo("life");
}

// The hearts are added before the repaint, and ShowHearts returns early without widgets, so the
// reward is kept even if the screen has gone.
void UiMainPanel::GrantTwoHearts() {
    GameDataMgr* game = GameDataMgr::Instance();
    game->AddTwoHeart();
    ShowHearts();
}

void UiMainPanel::ShowHearts() {
    GameDataMgr* game = GameDataMgr::Instance();
    if (!m_Ctrl)
        return;
    // The heart row and the add button exclude each other: HeartsBought decides which one is seen.
    SetShown(m_Ctrl->Image_HeartList, game->HeartsBought());
    SetShown(m_Ctrl->AddHeartBtn, !game->HeartsBought());
    for (std::size_t i = 0; i < m_Ctrl->HeartBgList.size(); ++i) {
        // Slots fill from the first: with 2 hearts and 3 slots, indexes 0 and 1 show and 2 is
        // hidden, frame and fill alike.
        const bool shown = static_cast<int32_t>(i) < game->Heart();
        SetShown(m_Ctrl->HeartBgList[i], shown);
        if (i < m_Ctrl->HeartList.size())
            SetShown(m_Ctrl->HeartList[i], shown);
    }
}

void UiMainPanel::OnFreeSongBtn(engine::PointerEventData* /*e*/) {
    if (!m_FreeSong)
        return;
    // Choosing the song that is already current would only reload it, so it is ignored; songs are
    // compared by name.
    const MusicData* current = PlayerDataMgr::Instance()->CurMusicData();
    if (current && current->name == m_FreeSong->name)
        return;
    // A local copy for the actions below: they run later, and m_FreeSong is replaced whenever
    // UpdateFreeSong runs.
    const MusicData song = *m_FreeSong;
    NetworkManager::Instance()->OnLogEvent("Click_free_song", {{"song_id", song.id}});
    // The load reports no steps in between. Its end sends a single 1.0, which reaches the pop-up's
    // total at once and makes it close.
    const engine::Action<> openAction([song] {
        GameDataMgr::Instance()->LoadingMusicData(
            song, engine::Action<>(
                      [] { EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f); }));
    });
    // Runs from the pop-up's closing sequence. This screen closes first, then the song becomes
    // current, and only then is the home screen opened again, so its new OnOpen comes after the
    // change.
    const engine::Action<> closeAction([this, song] {
        CloseThen(engine::Action<>([song] {
            PlayerDataMgr::Instance()->SetCurMusicData(song);
            UIManager::Instance()->OpenPanel<UiMainPanel>(
                std::make_shared<UiMainPanelParm>(-1, false, true));
        }));
    });
    PanelLinks::OpenLoadingMusicPanel(song.name, openAction, closeAction);
}

}  // namespace DemoLogic
