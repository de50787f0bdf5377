/*
 * Runs the screen over a song: it loads the song, shows score, progress, stars and hearts as game
 * events arrive, and handles drops, pauses and the end. OnOpen starts the load, OnMusicLoaded sets
 * up the widgets, and OnStartGesture starts or resumes play. A drop goes straight to Revive or,
 * without hearts, opens an offer that CountDown runs down. Callbacks can arrive late, so they are
 * checked against m_OpenId, m_IsOpen, m_RunLoaded, IsDrop and m_OfferEnding.
 */
#include "screens/Playing/PlayingPanel.h"

#include <algorithm>
#include <string>

#include "audio/EffectsAudioMgr.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "gameplay/MusicBar.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Settlement/SettlementPanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneToolsManager.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/PopIn.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UiTween.h"

namespace DemoLogic {
namespace {

using DebugColor = GlobalEnum::DebugColor;

constexpr float kProgressWidth = 480.0f;
constexpr float kProgressFillHeight = 22.0f;
constexpr int kStarLead = 16;
constexpr int kStarPlaces = 3;
constexpr float kBarsSeconds = 0.5f;
constexpr float kEntranceSeconds = 0.618f;
// This is the stretch of song that is taken back, while kRollbackGlide is how long the backward
// motion lasts.
constexpr float kRollbackSeconds = 1.0f;
constexpr float kRollbackGlide = 0.618f;
constexpr float kEndDelay = 0.2f;
constexpr int kReviveSeconds = 5;
constexpr float kHeartSpacing = 100.0f;
constexpr const char* kHintLeft = "Hold and drag to continue!";
constexpr const char* kHintRight = "Use both thumbs!";
constexpr const char* kNativeScene = "Ready";

// Climbs from the object to its parents. The object itself counts, so a hit on a button or on a
// label inside it gives true; a null object gives false.
bool IsUnder(const engine::GameObject* go, const engine::GameObject* ancestor) {
    for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == ancestor)
            return true;
    return false;
}

int SongId() {
    return GameDataMgr::Instance()->CurPlayMusicData().id;
}

void SetActive(engine::GameObject* go, bool active) {
    if (go)
        go->SetActive(active);
}
template <class C>
void SetActive(C* c, bool active) {
    if (c)
        c->gameObject()->SetActive(active);
}
template <class C>
bool IsShown(C* c) {
    return c && c->gameObject()->activeSelf();
}

engine::RectTransform* RectOf(engine::Component* c) {
    return c ? engine::RectTransform::Of(c) : nullptr;
}

OrvaneSDK::OrvaneADManager* Ads() {
    return OrvaneSDK::OrvaneADManager::instance();
}
void ShowBanner() {
    if (auto* ads = Ads())
        ads->ShowBannerView();
}
void HideBanner() {
    if (auto* ads = Ads())
        ads->HideBannerView();
}

// In this guide state a drop costs no heart, and a pause shows the resume panel instead of the
// pause panel.
bool InGuide() {
    return PlayerDataMgr::Instance()->GuideState() == 1;
}

void OpenNetworkErrorPanel() {
    NetworkErrorPanel::Show();
}
void OpenMainScreen() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<UiMainPanel>(std::make_shared<UiMainPanelParm>(-1, false, true));
}
void OpenSettlementPanel(bool isComplete) {
    UIManager::Instance()->OpenPanel<SettlementPanel>(
        std::make_shared<SettlementPanelParm>(isComplete));
}

}  // namespace

PlayingPanel::PlayingPanel(ParamPtr param) : UIPanel(UIConst::PlayingPanel, std::move(param)) {}

// The countdown task is bound to this object and would otherwise run on a destroyed panel. A new
// Action with the same object and method is enough to find the task, and the other removals rely
// on that too. Exists() is asked first, so that teardown does not reach for a timer that is gone.
PlayingPanel::~PlayingPanel() {
    if (TimeMgr::Exists())
        TimeMgr::Instance()->RemoveTask(engine::Action<>(this, &PlayingPanel::CountDown));
}

// Wraps an action so that it runs only while the panel lives and is still in the same open. The
// life check must come first, because IsCurrentOpen already needs the object. An action wrapped
// during open 4 does nothing once the panel has been opened again as 5.
engine::Action<> PlayingPanel::WhileOpen(engine::Action<> action) {
    const std::weak_ptr<int> life = m_Life;
    const int openId = m_OpenId;
    return engine::Action<>([this, life, openId, action] {
        if (!life.expired() && IsCurrentOpen(openId))
            Tools::Notify(action);
    });
}

// Places a star marker on the progress bar, 17 records further than its index. With 96 records a
// step is 5 wide: index 30 gives 47 steps, so 235, while index 90 would give 535 and is held at
// 480. No records gives 0 and avoids a division by zero.
float PlayingPanel::StarMarkerX(int starIndex, int records) {
    if (records <= 0)
        return 0;
    const float step = kProgressWidth / static_cast<float>(records);
    return std::min(step * static_cast<float>(kStarLead + 1 + starIndex), kProgressWidth);
}

void PlayingPanel::OnOpen(const ParamPtr& param) {
    m_Param = std::dynamic_pointer_cast<PlayingPanelParam>(param);
    // A missing parameter, or one of another type, is replaced here, since later code reads
    // m_Param without a check.
    if (!m_Param)
        m_Param = std::make_shared<PlayingPanelParam>(0);
    // Must change before a callback is made for this open, because the callbacks keep the number
    // and are dropped when it no longer fits.
    ++m_OpenId;
    m_IsOpen = true;
    // Stays false until the chart has been checked. Until then start gestures, drops, pauses and
    // keys are ignored.
    m_RunLoaded = false;
    m_OfferEnding = false;
    IsDrop = false;

    NetworkManager::Instance()->OnLogEvent("Show_inGame", {{"song_id", SongId()}});
    barHeight = OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight();
    SetActive(m_Ctrl->StartBtnTest, false);

    // The event subscriptions belong to the controller through AutoRelease, while the button
    // clicks below go into m_Listeners and are let go in RemoveListeners.
    auto* c = m_Ctrl;
    c->AutoRelease(EventManager::OnChangeScoreNum.Subscribe(
        engine::Action<int32_t>(this, &PlayingPanel::UpdataScore)));
    c->AutoRelease(EventManager::OnUpdateProgress.Subscribe(
        engine::Action<int32_t>(this, &PlayingPanel::UpdateProgress)));
    c->AutoRelease(EventManager::OnTouchStarEntity.Subscribe(
        engine::Action<>(this, &PlayingPanel::StarLightUp)));
    c->AutoRelease(EventManager::OnStartGesture.Subscribe(
        engine::Action<>(this, &PlayingPanel::OnStartGesture)));
    c->AutoRelease(
        EventManager::OnNoteDrop.Subscribe(engine::Action<>(this, &PlayingPanel::OnNoteDrop)));
    c->AutoRelease(
        EventManager::OnGameEnd.Subscribe(engine::Action<bool>(this, &PlayingPanel::OnGameEnd)));
    c->AutoRelease(
        EventManager::OnGamePause.Subscribe(engine::Action<>(this, &PlayingPanel::OnGamePause)));
    c->AutoRelease(EventManager::OnTouchNote.Subscribe(
        engine::Action<int32_t, GlobalEnum::NoteType>(this, &PlayingPanel::OnTouchNote)));
    c->AutoRelease(EventManager::OnStopAllNote.Subscribe(
        engine::Action<>(this, &PlayingPanel::OnStopAllNote)));
    c->AutoRelease(EventManager::OnApplicationPauseNotity.Subscribe(
        engine::Action<>(this, &PlayingPanel::OnApplicationPauseNotity)));
    c->AutoRelease(EventManager::OnTouchNoteLongResetCombe.Subscribe(
        engine::Action<>(this, &PlayingPanel::OnTouchNoteLongResetCombe)));
    m_Listeners += c->PauseBtn->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnPauseBtn));
    m_Listeners +=
        c->NoThanksBtn->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnNoThanksBtn));
    m_Listeners +=
        c->ReviveBtn->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnReviveBtn));
    m_Listeners +=
        c->ResumeBtn->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnResumeBtn));
    m_Listeners += c->HomeBtn->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnHomeBtn));
    m_Listeners +=
        c->StartBtnTest->onClick.Connect(engine::Action<>(this, &PlayingPanel::OnStartBtnTest));

    // Hidden while the song loads; OnMusicLoaded shows it again when there is a chart to play.
    SetActive(c->NoneImageRect, false);
    // Nothing to pause before the run has begun.
    SetActive(c->PauseBtn, false);
    SetActive(c->Panel_Revive, false);
    SetActive(c->Panel_Pause, false);
    SetActive(c->Panel_Resume, false);
    HideDialog();

    const MusicData* song = PlayerDataMgr::Instance()->CurMusicData();
    // Copied to a local, so the callbacks keep the number of this open even after m_OpenId has
    // moved on.
    const int openId = m_OpenId;
    // No chosen song ends the same way as a failed load: an error pop-up and the way back to the
    // main screen.
    if (!song) {
        OnMusicLoadFailed(openId);
        return;
    }
    GameDataMgr::Instance()->LoadingMusicData(
        *song, engine::Action<>([this, openId] { OnMusicLoaded(openId); }),
        engine::Action<>([this, openId] { OnMusicLoadFailed(openId); }));
}

void PlayingPanel::OnMusicLoaded(int openId) {
    if (!IsCurrentOpen(openId)) {
        engine::Log("PlayingPanel: a song load finished after its screen had closed; ignored");
        return;
    }
    const std::vector<MusicBar>* chart = GameDataMgr::Instance()->CurPlayMusicBars();
    // A load can succeed and still leave no bars. That counts as a failure, because there would be
    // nothing to play or to measure progress by.
    if (!chart || chart->empty()) {
        OnMusicLoadFailed(openId);
        return;
    }
    m_RunLoaded = true;
    // Comes before Init, which lays out the heart row from Heart().
    GameDataMgr::Instance()->UseBoughtHearts();
    EventManager::OnBeginGame.BroadCastEvent();
    SetActive(m_Ctrl->NoneImageRect, true);
    OpenPanelEF();
    InitStar();
    Init();
    StatusBarResize();
    if (!InGuide())
        SetActive(m_Ctrl->PauseBtn, true);
}

// Reached for a missing song, a failed load and an empty chart alike. A failure that belongs to an
// earlier open is dropped, so it cannot close the present one.
void PlayingPanel::OnMusicLoadFailed(int openId) {
    if (!IsCurrentOpen(openId))
        return;
    Tools::Debug(DebugColor::Red, "PlayingPanel: song " + std::to_string(SongId()) +
                                      " has no usable chart or audio; the run does not start");
    OpenNetworkErrorPanel();
    BackToMainScreen();
}

void PlayingPanel::BackToMainScreen() {
    Close(engine::Action<>([] { OpenMainScreen(); }));
}

// Slides three groups of widgets in from the left, the right and the top. A widget is moved away
// by the offset and then glides to where it stood: one from the left group at x 40 starts at -260
// and ends at 40.
void PlayingPanel::OpenPanelEF() {
    auto slide = [](const std::vector<engine::RectTransform*>& list, engine::Vector2 from) {
        for (engine::RectTransform* rect : list) {
            if (!rect)
                continue;
            // A slide still running from the last open ends where it was going.
            engine::Tween::Kill(rect, true);
            // Read after the old slide has been completed. Taken in the middle of a slide, it
            // would make a shifted place the new home.
            const engine::Vector2 home = rect->anchoredPosition();
            rect->SetAnchoredPosition(home + from);
            engine::UiTween::AnchorPos(rect, home, kEntranceSeconds)
                ->SetEase(engine::Ease::InOutQuad);
        }
    };
    slide(m_Ctrl->RectList_Lf, {-300, 0});
    slide(m_Ctrl->RectList_Rt, {300, 0});
    slide(m_Ctrl->RectList_Up, {0, 200});
}

// Here i counts the chart's records and k its stars, so the k-th star in the chart places the k-th
// marker. Stars beyond the marker list get none.
void PlayingPanel::InitStar() {
    for (engine::Image* star : m_Ctrl->StarImageList)
        SetActive(star, false);
    m_LightedStarNum = 0;
    const std::vector<MusicBar>* chart = GameDataMgr::Instance()->CurPlayMusicBars();
    const int records = chart ? static_cast<int>(chart->size()) : 0;
    size_t k = 0;
    for (int i = 0; i < records; ++i) {
        if ((*chart)[static_cast<size_t>(i)].Kind() != GlobalEnum::NoteType::Star)
            continue;
        if (k < m_Ctrl->StarImageBgList.size() && m_Ctrl->StarImageBgList[k])
            m_Ctrl->StarImageBgList[k]->SetAnchoredPosition({StarMarkerX(i, records), 0});
        // Goes up even when a marker is missing, so the later stars keep their own markers.
        ++k;
    }
    if (m_Ctrl->MusicNameText)
        m_Ctrl->MusicNameText->text = GameDataMgr::Instance()->CurPlayMusicData().name;
}

// Puts the widgets and flags into their state for a fresh run, clearing what an earlier run on the
// same panel may have left. It needs the loaded song and the final number of hearts.
void PlayingPanel::Init() {
    IsDrop = false;
    m_OfferEnding = false;
    m_ReviveCountDown = kReviveSeconds;
    m_LongNoteTouchCombeIndex = -1;
    SetActive(m_Ctrl->Panel_Revive, false);
    m_OriginalTitlePositionY = m_Ctrl->Title->anchoredPosition().y;
    m_OriginalDownPositionY = m_Ctrl->Down->anchoredPosition().y;
    UpdataScore(0);
    if (auto* fill = RectOf(m_Ctrl->Image_ProgressBar))
        fill->SetSizeDelta({0, kProgressFillHeight});
    HideDialog();
    const int hearts = GameDataMgr::Instance()->Heart();
    // Capped at the slots there are, so that extra hearts do not push the row off centre. Two
    // slots stand at -50 and 50, three at -100, 0 and 100.
    const int slots = std::min(hearts, static_cast<int>(m_Ctrl->HeartBgList.size()));
    for (size_t i = 0; i < m_Ctrl->HeartBgList.size(); ++i) {
        SetActive(m_Ctrl->HeartBgList[i], static_cast<int>(i) < hearts);
        // The row of shown slots is centred, however many the run has.
        if (auto* rect = engine::RectTransform::Of(m_Ctrl->HeartBgList[i]);
            rect && static_cast<int>(i) < slots)
            rect->SetAnchoredPosition(
                {(static_cast<float>(i) - static_cast<float>(slots - 1) / 2) * kHeartSpacing,
                 rect->anchoredPosition().y});
    }
    for (size_t i = 0; i < m_Ctrl->HeartList.size(); ++i)
        SetActive(m_Ctrl->HeartList[i], static_cast<int>(i) < hearts);
    for (engine::Image* combo : m_Ctrl->ComboImageList) {
        if (!combo)
            continue;
        // A fade still running would write the colour again after it has been made transparent.
        engine::Tween::Kill(combo);
        combo->color = engine::Color(1, 1, 1, 0);
    }
    ShowProgressEF();
    SetActive(m_Ctrl->Panel_Pause, false);
    SetActive(m_Ctrl->Panel_Resume, false);
    // The dimming of an earlier pause may still be fading, so it is stopped before the mask is
    // cleared.
    engine::Tween::Kill(m_Ctrl->Mask_Down);
    m_Ctrl->Mask_Down->color = engine::Color(0, 0, 0, 0);
    if (m_Param->PlayState == 1)
        NextSongEnter();
}

// Brings the title down from 200 above its place and the lower bar up from -100 to 100. With a
// status bar of 80 the title goes from 120 to -80. The two end positions are stored, because
// HideProgressEF starts its reckoning from them.
void PlayingPanel::ShowProgressEF() {
    if (!m_Ctrl)
        return;
    m_OriginalTitlePositionY = -barHeight;
    m_OriginalDownPositionY = 100;
    engine::Tween::Kill(m_Ctrl->Title);
    engine::Tween::Kill(m_Ctrl->Down);
    m_Ctrl->Title->SetAnchoredPosition({0, -barHeight + 200});
    m_Ctrl->Down->SetAnchoredPosition({0, -100});
    auto seq = engine::Tween::NewSequence();
    seq->Append(engine::UiTween::AnchorPosY(m_Ctrl->Title, m_OriginalTitlePositionY, kBarsSeconds));
    seq->Join(engine::UiTween::AnchorPosY(m_Ctrl->Down, m_OriginalDownPositionY, kBarsSeconds));
}

// Reckons from the stored places and not from the present ones, so a slide that was cut short does
// not make the bars drift. With a status bar of 80 the title goes from -80 to 200 and the lower
// bar from 100 to -100.
void PlayingPanel::HideProgressEF() {
    if (!m_Ctrl)
        return;
    engine::Tween::Kill(m_Ctrl->Title);
    engine::Tween::Kill(m_Ctrl->Down);
    auto seq = engine::Tween::NewSequence();
    seq->Append(engine::UiTween::AnchorPosY(
        m_Ctrl->Title, m_OriginalTitlePositionY + 200 + barHeight, kBarsSeconds));
    seq->Join(
        engine::UiTween::AnchorPosY(m_Ctrl->Down, m_OriginalDownPositionY - 200, kBarsSeconds));
}

// Uses the height that OnOpen read. The content keeps 200 free at the bottom and 200 plus the
// status bar at the top, so a bar of 80 gives a top offset of -280. The three cards get the same
// top edge, and their lower edge is left alone.
void PlayingPanel::StatusBarResize() {
    auto* c = m_Ctrl;
    c->TitleRect->SetAnchoredPosition({c->TitleRect->anchoredPosition().x, -barHeight});
    c->ContentRect->SetOffsetMin({0, 200});
    c->ContentRect->SetOffsetMax({0, -200 - barHeight});
    for (engine::GameObject* panel : {c->Panel_Pause, c->Panel_Resume, c->Panel_Revive})
        if (auto* rect = engine::RectTransform::Of(panel))
            rect->SetOffsetMax({0, -200 - barHeight});
}

// Shows the hints before the first start, for a panel opened with PlayState 1, and chooses which
// of the two start inputs is active.
void PlayingPanel::NextSongEnter() {
    SetActive(m_Ctrl->Panel_Resume, true);
    m_Ctrl->Text_Dialog_Lf->text = kHintLeft;
    m_Ctrl->Text_Dialog_Rt->text = kHintRight;
    ShowDialogEf();
    const int songId = SongId();
    // Runs when the advertisement has given its reward. The star level is written and announced
    // before the start gesture is sent, so the song already counts as opened when play begins.
    m_Ctrl->AdCheckStartInput->RewardFinishAction = WhileOpen(engine::Action<>([this, songId] {
        PlayerDataMgr::Instance()->SetPlayerMusicDataMusicStarLevelByID(songId, 0);
        EventManager::OnUpdataMusicItem.BroadCastEvent(songId);
        EventManager::OnStartGesture.BroadCastEvent();
        ShowCheckStartInput(true);
    }));
    ShowCheckStartInput(true);
    // With unlock_state 1 and a star level still at -1, the start goes through the advertisement
    // input. The reward writes 0, so the next start of that song uses the plain input.
    const PlayerMusicData* record = PlayerDataMgr::Instance()->GetPlayMusicDataById(songId);
    if (GameDataMgr::Instance()->CurPlayMusicData().unlock_state == 1 && record &&
        record->musicStarLevel == -1)
        ShowCheckStartInput(false);
}

void PlayingPanel::OnStartBtnTest() {
    const int songId = SongId();
    if (GameDataMgr::Instance()->CurPlayMusicData().unlock_state == 1) {
        PlayerDataMgr::Instance()->SetPlayerMusicDataMusicStarLevelByID(songId, 0);
        EventManager::OnUpdataMusicItem.BroadCastEvent(songId);
    }
    EventManager::OnStartGesture.BroadCastEvent();
}

void PlayingPanel::OnStartGesture() {
    // Another screen's gesture widget may fire while the run is still loading.
    if (!m_IsOpen || !m_RunLoaded)
        return;
    SetActive(m_Ctrl->Panel_Resume, false);
    HideDialog();
    // Back for the rest of the run after a drop, so the run can be paused again.
    SetActive(m_Ctrl->PauseBtn, !InGuide());
    // The first gesture after opening with a PlayState other than 0 starts the music and sets the
    // state to 0. Later gestures, after a pause or a drop, therefore resume the run instead of
    // starting the song again.
    if (m_Param->PlayState != 0) {
        if (GameRoot* root = GameRoot::Instance())
            root->StartPlayMusic();
        m_Param->PlayState = 0;
    } else {
        EventManager::OnGameResume.BroadCastEvent();
    }
    EventManager::OnResumeAllNote.BroadCastEvent();
    // The revive offer puts a banner up and Revive leaves it there; it comes down when play goes
    // on.
    HideBanner();
}

// The number is kept as well as shown, because OnGameEnd writes m_Score to the song's record.
void PlayingPanel::UpdataScore(int score) {
    m_Score = score;
    if (m_Ctrl && m_Ctrl->Text_ScoreNum)
        m_Ctrl->Text_ScoreNum->text = std::to_string(score);
}

// Sets the fill to the played share of the background's width: bar 24 of 96 fills a quarter, which
// is 120 of a width of 480. The clamp keeps a bar number outside the chart from making the fill
// negative or too wide.
void PlayingPanel::UpdateProgress(int bar) {
    const std::vector<MusicBar>* chart = GameDataMgr::Instance()->CurPlayMusicBars();
    auto* fill = RectOf(m_Ctrl->Image_ProgressBar);
    auto* back = RectOf(m_Ctrl->Image_ProgressBarBg);
    if (!chart || chart->empty() || !fill || !back)
        return;
    const float share =
        std::clamp(static_cast<float>(bar) / static_cast<float>(chart->size()), 0.f, 1.f);
    fill->SetSizeDelta({back->sizeDelta().x * share, fill->sizeDelta().y});
}

void PlayingPanel::StarLightUp() {
    // A chart is meant to carry at most three stars; extra ones still count
    // but have no place to light.
    if (static_cast<size_t>(m_LightedStarNum) < m_Ctrl->StarImageList.size())
        SetActive(m_Ctrl->StarImageList[static_cast<size_t>(m_LightedStarNum)], true);
    ++m_LightedStarNum;
    GameDataMgr* data = GameDataMgr::Instance();
    data->SetMusicStarLevel(data->MusicStarLevel() + 1);
}

void PlayingPanel::OnTouchNote(int track, GlobalEnum::NoteType _type) {
    ShowComboImage(track, _type);
}

// Makes the next touch of a long note draw a new picture.
void PlayingPanel::OnTouchNoteLongResetCombe() {
    m_LongNoteTouchCombeIndex = -1;
}

// Flashes a random picture at the lane of the touched note. A long note reports several touches,
// so its picture is drawn once and kept in m_LongNoteTouchCombeIndex until the reset sets it to
// -1. Other notes draw anew and leave that index alone.
void PlayingPanel::ShowComboImage(int track, GlobalEnum::NoteType type) {
    const auto& pictures = m_Ctrl->ComboSpriteList;
    if (pictures.empty())
        return;
    const int count = static_cast<int>(pictures.size());
    int index = 0;
    if (type == GlobalEnum::NoteType::Long) {
        if (m_LongNoteTouchCombeIndex < 0 || m_LongNoteTouchCombeIndex >= count)
            m_LongNoteTouchCombeIndex = Tools::SysRandom(0, count);
        index = m_LongNoteTouchCombeIndex;
    } else {
        index = Tools::SysRandom(0, count);
    }
    // The place on screen comes from the note's lane. A slot outside the list, or one without an
    // image, shows nothing.
    const auto slot = static_cast<size_t>(MusicBar::LaneOf(track).comboSlot);
    if (slot >= m_Ctrl->ComboImageList.size() || !m_Ctrl->ComboImageList[slot])
        return;
    engine::Image* image = m_Ctrl->ComboImageList[slot];
    image->sprite = pictures[static_cast<size_t>(index)];
    SetActive(image, true);
    engine::Tween::Kill(image);
    auto seq = engine::Tween::NewSequence();
    // Ties the whole sequence to the image, so that the Kill above can stop it when the next touch
    // comes before the 0.3 seconds are over.
    seq->SetTarget(engine::TweenTarget(image));
    seq->Append(engine::UiTween::Color(image, engine::Color(1, 1, 1, 1), 0.15f));
    seq->Append(engine::UiTween::Color(image, engine::Color(1, 1, 1, 0), 0.15f));
}

// There is nothing to pause while the notes stand still. ShowRestart or OnStartGesture brings the
// button back.
void PlayingPanel::OnStopAllNote() {
    SetActive(m_Ctrl->PauseBtn, false);
}

// Ends the run once: Close clears m_IsOpen, so a second event does nothing.
void PlayingPanel::OnGameEnd(bool isComplete) {
    if (!m_IsOpen)
        return;
    // Score and stars are copied, because the callback runs after the close and should not read
    // the panel any more.
    const int score = m_Score;
    const int stars = m_LightedStarNum;
    Close(engine::Action<>([isComplete, score, stars] {
        // The score is recorded for failed runs too, while passed is set just for completed ones.
        // The record is written before the settlement screen opens, so that screen finds the new
        // values.
        PlayerDataMgr* player = PlayerDataMgr::Instance();
        // The record keeps 0..3 stars, however many a chart carried.
        player->UpdataCurPlayMusicData(score, std::min(stars, kStarPlaces));
        if (isComplete)
            if (PlayerMusicData* record = player->GetCurPlayMusicData())
                record->passed = 1;
        player->OnSetMusicListenedById(player->CurPlayMusicId());
        OpenSettlementPanel(isComplete);
    }));
}

void PlayingPanel::Close(engine::Action<> callBack) {
    // The flags drop first, so that gestures, ticks and load results arriving from here on are
    // turned away.
    m_IsOpen = false;
    m_RunLoaded = false;
    if (TimeMgr::Exists())
        TimeMgr::Instance()->RemoveTask(engine::Action<>(this, &PlayingPanel::CountDown));
    // Before the close callback, which opens the next screen and its music.
    if (MusicAudioMgr* music = MusicAudioMgr::Instance())
        music->StopAll();
    UIBasePanel::Close(std::move(callBack));
}

void PlayingPanel::RemoveListeners() {
    auto* c = Ctrl<PlayingPanelCtrl>();
    if (!c)
        return;
    // The two inputs hold actions that point into this panel, so they are emptied together with
    // the button listeners.
    m_Listeners.ReleaseAll();
    for (CheckStartInput* input : {c->AdContinueInput, c->AdCheckStartInput}) {
        input->RewardVideoStartAction = nullptr;
        input->RewardFinishAction = nullptr;
        input->RewardFailAction = nullptr;
    }
}

// ---- Drops and the revive offer ---------------------------------------------

void PlayingPanel::OnNoteDrop() {
    // While the offer is up IsDrop is set, so further drops cost nothing and do not open it again.
    // Otherwise a drop takes a heart. If hearts are left the run rolls back and waits for the
    // thumbs; the drop that takes the last one opens the offer. In the guide no heart is taken.
    if (!m_RunLoaded || IsDrop)
        return;
    if (!InGuide()) {
        RemoveHeart();
        if (GameDataMgr::Instance()->Heart() <= 0) {
            ShowReviveOffer();
            return;
        }
    }
    Revive();
    OnSetPauseBtnView();
    ShowCheckStartInput(true);
}

// Hides just the filled hearts. Their backgrounds stay, so a lost heart leaves an empty slot.
void PlayingPanel::RemoveHeart() {
    GameDataMgr::Instance()->RemoveHeart();
    const int hearts = GameDataMgr::Instance()->Heart();
    for (size_t i = 0; i < m_Ctrl->HeartList.size(); ++i)
        SetActive(m_Ctrl->HeartList[i], static_cast<int>(i) < hearts);
}

void PlayingPanel::ShowReviveOffer() {
    NetworkManager::Instance()->OnLogEvent("Show_Revive", {{"song_id", SongId()}});
    // IsDrop says that the drop awaits an answer, and m_OfferEnding that the answer is already no.
    // Both are set before the callbacks below, which depend on them.
    IsDrop = true;
    m_OfferEnding = false;
    EventManager::OnResetActorPos.BroadCastEvent();
    // The shared end of the offer, used by the countdown at zero and by the decline button.
    // Setting m_OfferEnding takes the offer out of play, so a second call does nothing.
    m_CountDownFinishAction = WhileOpen(engine::Action<>([this] {
        if (!IsOfferLive())
            return;
        m_OfferEnding = true;
        HideBanner();
        Tools::Debug(DebugColor::Red,
                     "===HideBannerView===PlayingPanel===m_CountDownFinishAction===");
        // The end is sent after 0.2 seconds and checks the flags again, because a revive in
        // between clears both and the run must then go on.
        TimeMgr::Instance()->AddTask(kEndDelay, false, WhileOpen(engine::Action<>([this] {
                                         if (IsDrop && m_OfferEnding)
                                             EventManager::OnGameEnd.BroadCastEvent(false);
                                     })),
                                     false);
    }));
    m_ReviveCountDown = kReviveSeconds;
    engine::Tween::Kill(m_Ctrl->Image_ReviveCountDown);
    m_Ctrl->Image_ReviveCountDown->fillAmount = 0;
    m_Ctrl->Text_ReviveCountDown->text = std::to_string(m_ReviveCountDown);
    SetActive(m_Ctrl->Panel_Revive, true);

    const engine::Action<> countDown(this, &PlayingPanel::CountDown);
    CheckStartInput* input = m_Ctrl->AdContinueInput;
    // The countdown stands still while the advertisement plays. A reward revives, and a failure
    // lets the countdown go on with the banner back. Each of the three actions asks first whether
    // the offer is still open, since an advertisement may report after it was settled.
    input->RewardVideoStartAction = WhileOpen(engine::Action<>([this, countDown] {
        if (IsOfferLive())
            TimeMgr::Instance()->PauseTask(countDown);
    }));
    input->RewardFinishAction = WhileOpen(engine::Action<>([this] {
        if (!IsOfferLive())
            return;
        Revive();
        OnSetPauseBtnView();
        ShowCheckStartInput(true);
    }));
    input->RewardFailAction = WhileOpen(engine::Action<>([this, countDown] {
        if (!IsOfferLive())
            return;
        TimeMgr::Instance()->ResumeTask(countDown);
        ShowBanner();
    }));
    // The card stands alone; the resume hints come back after a revive.
    HideDialog();

    TimeMgr* timer = TimeMgr::Instance();
    // A task left from an earlier offer is removed first; two of them would count two seconds at a
    // time.
    timer->RemoveTask(countDown);
    timer->AddTask(1, true, countDown, false);
    ShowBanner();
    Tools::Debug(DebugColor::Red,
                 "===ShowBannerView===PlayingPanel===OnNoteDrop===OnInterClose===");
}

// Runs once a second from the timer. From 5 the first tick shows 4, and the fifth reaches 0 and
// ends the offer.
void PlayingPanel::CountDown() {
    const engine::Action<> self(this, &PlayingPanel::CountDown);
    // A tick that outlived its offer (revived, declined, screen closed) ends itself.
    if (!m_IsOpen || !IsOfferLive()) {
        TimeMgr::Instance()->RemoveTask(self);
        return;
    }
    // The player cannot see or take the offer under the pop-up.
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsOpen(ui->GetPanel<NetworkErrorPanel>()))
        return;
    --m_ReviveCountDown;
    m_Ctrl->Text_ReviveCountDown->text = std::to_string(m_ReviveCountDown);
    engine::Tween::Kill(m_Ctrl->Image_ReviveCountDown);
    // The ring glides towards its goal during the coming second. With 4 shown it heads for 1 - 3/5
    // = 0.4, with 3 for 0.6, and with 1 for a full 1.0, so it is full as the last second runs out.
    engine::UiTween::FillAmount(
        m_Ctrl->Image_ReviveCountDown,
        1.0f - static_cast<float>(m_ReviveCountDown - 1) / static_cast<float>(kReviveSeconds), 1.0f)
        ->SetEase(engine::Ease::Linear);
    EffectsAudioMgr::Instance()->Play("Audio/1005", false, 1, nullptr);
    // The task goes before the end action runs, so no further tick falls into the delay before the
    // game ends.
    if (m_ReviveCountDown <= 0) {
        TimeMgr::Instance()->RemoveTask(self);
        Tools::Notify(m_CountDownFinishAction);
    }
}

void PlayingPanel::OnReviveBtn() {
    if (IsOfferLive() && m_Ctrl->AdContinueInput)
        m_Ctrl->AdContinueInput->StartInput();
}

// Ends the offer as the countdown at zero does, without waiting for it. Once the offer is ending,
// another press does nothing.
void PlayingPanel::OnNoThanksBtn() {
    if (!IsOfferLive())
        return;
    TimeMgr::Instance()->RemoveTask(engine::Action<>(this, &PlayingPanel::CountDown));
    Tools::Notify(m_CountDownFinishAction);
}

// Serves a drop with hearts left, a drop in the guide and a rewarded advertisement. The flags are
// cleared first, which turns away late callbacks of the offer and a game end still waiting in its
// delay.
void PlayingPanel::Revive() {
    IsDrop = false;
    m_OfferEnding = false;
    HideDialog();
    const engine::Action<> countDown(this, &PlayingPanel::CountDown);
    TimeMgr* timer = TimeMgr::Instance();
    timer->RemoveTask(countDown);
    // The advertisement's close may come after its reward and resume the
    // countdown; this removes it again, unless a new offer has opened since.
    timer->AddTask(kEndDelay, false, WhileOpen(engine::Action<>([this, countDown] {
                       if (!IsDrop)
                           TimeMgr::Instance()->RemoveTask(countDown);
                   })),
                   false);
    SetActive(m_Ctrl->Panel_Revive, false);
    ShowRestart();
    EventManager::OnRevive.BroadCastEvent();
}

// Rolls the song back and then shows the hints and the resume panel. Play does not go on by
// itself; it waits for OnStartGesture. The glide takes 0.618 seconds, in which the screen may
// close, hence WhileOpen.
void PlayingPanel::ShowRestart() {
    Rollback(kRollbackSeconds, kRollbackGlide, WhileOpen(engine::Action<>([this] {
                 ShowDialogEf();
                 ShowProgressEF();
                 SetActive(m_Ctrl->Panel_Resume, true);
                 // Waiting for the thumbs is no trap: the run can still be paused and left.
                 SetActive(m_Ctrl->PauseBtn, !InGuide());
             })));
}

// Takes the song back by rollBackTime, but not past its start. At 30 seconds a rollback of 1 leads
// to 29, at 0.4 it leads to 0, and a negative timer stays as it is. The callback runs after
// duration. Without a GameRoot nothing moves and the callback is not called.
void PlayingPanel::Rollback(float rollBackTime, float duration, engine::Action<> callback) {
    GameRoot* root = GameRoot::Instance();
    if (!root)
        return;
    const double back = std::min<double>(rollBackTime, std::max(0.0, root->MusicTimer));
    if (root->EntityCtrl)
        root->EntityCtrl->RollBack(static_cast<float>(back), duration);
    // Uses the same capped amount as the entities, so notes and music stay in step.
    root->MusicTimer -= back;
    TimeMgr::Instance()->AddTask(duration, false, std::move(callback), false);
}

// Called when a run goes on after a drop or a pause. It updates the ready count and shows a native
// advertisement when the count has run out and one is available. Closing that advertisement resets
// the count.
void PlayingPanel::OnSetPauseBtnView() {
    GameDataMgr* data = GameDataMgr::Instance();
    data->OnChangeReadyNum();
    auto* ads = Ads();
    if (data->ReadyNum() > 0 || !ads || !ads->IsAvailableNative(kNativeScene))
        return;
    // Set before the advertisement is shown, so that its close finds the handler in place.
    ads->onNativeClose = engine::Action<>([] { GameDataMgr::Instance()->OnResetReadyNum(); });
    ads->ShowNative(kNativeScene);
}

// Keeps exactly one of the two start inputs active: the plain one for true, the advertisement one
// for false.
void PlayingPanel::ShowCheckStartInput(bool isShow) {
    SetActive(m_Ctrl->CheckStartInput, isShow);
    SetActive(m_Ctrl->AdCheckStartInput, !isShow);
}

void PlayingPanel::ShowDialogEf() {
    auto* c = m_Ctrl;
    SetActive(c->Rect_Dialog_Lf->gameObject(), true);
    SetActive(c->Rect_Dialog_Rt->gameObject(), true);
    SetActive(c->Text_Dialog_Lf, true);
    SetActive(c->Text_Dialog_Rt, true);
    m_BubbleLf.rect = c->Rect_Dialog_Lf;
    m_BubbleRt.rect = c->Rect_Dialog_Rt;
    // One animation moves both bubbles. It is tied to the left one, so the Kill on that rect in
    // HideDialog stops the pair.
    PopBubbles(m_BubbleLf, m_BubbleRt, kBarsSeconds)
        ->SetTarget(engine::TweenTarget(c->Rect_Dialog_Lf));
}

void PlayingPanel::HideDialog() {
    auto* c = m_Ctrl;
    engine::Tween::Kill(c->Rect_Dialog_Lf);
    engine::Tween::Kill(c->Rect_Dialog_Rt);
    SetActive(c->Rect_Dialog_Lf->gameObject(), false);
    SetActive(c->Rect_Dialog_Rt->gameObject(), false);
    SetActive(c->Text_Dialog_Lf, false);
    SetActive(c->Text_Dialog_Rt, false);
}

// ---- Pause ------------------------------------------------------------------

bool PlayingPanel::OnPressKey() {
    // On the pause card A resumes; during play it does nothing (the sticks play).
    if (!m_IsOpen || !m_RunLoaded || !m_Ctrl || !m_Ctrl->Panel_Pause ||
        !m_Ctrl->Panel_Pause->activeInHierarchy())
        return false;
    OnResumeBtn();
    return true;
}

bool PlayingPanel::OnPauseKey() {
    // Start pauses and resumes; the revive offer waits for its own answer.
    return !IsOfferLive() && OnBackKey();
}

// Answers by what is showing: the revive offer is declined, the pause card resumes, and otherwise
// the run is paused if the pause button could really be pressed. False means the key was not used
// here.
bool PlayingPanel::OnBackKey() {
    if (!m_IsOpen || !m_RunLoaded || !m_Ctrl)
        return false;
    if (IsOfferLive()) {
        OnNoThanksBtn();
        return true;
    }
    if (m_Ctrl->Panel_Pause && m_Ctrl->Panel_Pause->activeInHierarchy()) {
        OnResumeBtn();
        return true;
    }
    UIButton* pause = m_Ctrl->PauseBtn;
    if (!pause || !pause->gameObject()->activeInHierarchy())
        return false;
    // Not through what lies over it (the revive offer, a dimmed restart).
    const auto* rect = engine::RectTransform::Of(pause);
    if (!rect)
        return false;
    // The layout is brought up to date first, because the test below needs the button's present
    // place on screen.
    engine::Canvas::ForceUpdateCanvases();
    const auto hits = engine::EventSystem::RaycastAll(rect->screenRect().center());
    // The front object at the button's centre must be the button or one of its children; otherwise
    // something covers it and a finger could not press it either.
    if (hits.empty() || !IsUnder(hits.front().gameObject, pause->gameObject()))
        return false;
    OnPauseBtn();
    return true;
}

// Only sends the event. This panel listens to it and reacts in OnGamePause, so a pause sent from
// elsewhere looks the same.
void PlayingPanel::OnPauseBtn() {
    EventManager::OnGamePause.BroadCastEvent();
}

void PlayingPanel::OnGamePause() {
    if (!m_RunLoaded)
        return;
    auto* c = m_Ctrl;
    engine::Tween::Kill(c->Mask_Down);
    engine::UiTween::Color(c->Mask_Down, engine::Color(0, 0, 0, 0.4f), kBarsSeconds);
    HideProgressEF();
    // The guide has no pause card: the resume panel comes up at once and the next start gesture
    // goes on with the run.
    if (InGuide()) {
        SetActive(c->Panel_Resume, true);
        return;
    }
    SetActive(c->Panel_Pause, true);
    // The run may be paused while it waits for the thumbs. The hints then make way for the pause
    // card.
    if (c->Panel_Resume->activeSelf()) {
        SetActive(c->Panel_Resume, false);
        HideDialog();
    }
}

// Leaves the pause card but does not start play. ShowRestart rolls the song back and brings up the
// hints, and the start gesture then resumes the run.
void PlayingPanel::OnResumeBtn() {
    auto* c = m_Ctrl;
    SetActive(c->PauseBtn, true);
    OnSetPauseBtnView();
    engine::Tween::Kill(c->Mask_Down);
    engine::UiTween::Color(c->Mask_Down, engine::Color(0, 0, 0, 0), kBarsSeconds);
    SetActive(c->Panel_Pause, false);
    // Set again here because NextSongEnter, which also sets these texts, runs only for PlayState
    // 1.
    c->Text_Dialog_Lf->text = kHintLeft;
    c->Text_Dialog_Rt->text = kHintRight;
    ShowRestart();
    EventManager::OnResetActorPos.BroadCastEvent();
}

// Leaves the run without the record and the settlement screen of OnGameEnd. The root ends the game
// after the close, when m_IsOpen is already false, so an end event sent then is ignored by this
// panel.
void PlayingPanel::OnHomeBtn() {
    Close(engine::Action<>([] {
        if (GameRoot* root = GameRoot::Instance())
            root->OnGameEnd(false);
        OpenMainScreen();
    }));
}

// Matters just while the revive offer is up. A native advertisement that opens over it must not
// use up the player's seconds, so the countdown is held when it opens and goes on when it closes.
void PlayingPanel::OnApplicationPauseNotity() {
    if (!IsDrop)
        return;
    auto* ads = Ads();
    if (!ads)
        return;
    const engine::Action<> countDown(this, &PlayingPanel::CountDown);
    ads->onNativeOpen = WhileOpen(engine::Action<>([this, countDown] {
        if (!IsOfferLive())
            return;
        Tools::Debug(DebugColor::Red,
                     "===PlayingPanel===OnApplicationPauseNotity===onNativeOpen===");
        TimeMgr* timer = TimeMgr::Instance();
        // The task may already have been removed, so it is looked up before it is paused.
        if (timer->ContainsTask(countDown)) {
            Tools::Debug(DebugColor::Red,
                         "===PlayingPanel===OnApplicationPauseNotity===PauseTask===");
            timer->PauseTask(countDown);
        }
    }));
    ads->onNativeClose = WhileOpen(engine::Action<>([this, countDown] {
        if (!IsOfferLive())
            return;
        Tools::Debug(DebugColor::Red,
                     "===PlayingPanel===OnApplicationPauseNotity===onNativeClose===");
        TimeMgr* timer = TimeMgr::Instance();
        if (timer->ContainsTask(countDown)) {
            Tools::Debug(DebugColor::Red,
                         "===PlayingPanel===OnApplicationPauseNotity===ResumeTask===");
            timer->ResumeTask(countDown);
        } else if (m_ReviveCountDown > 0) {
            Tools::Debug(DebugColor::Red,
                         "===PlayingPanel===OnApplicationPauseNotity===AddTask===");
            // The task is gone although seconds are left. A new one goes on from the present
            // m_ReviveCountDown and does not start again at 5.
            timer->AddTask(1, true, countDown, false);
        }
        ShowBanner();
    }));
}

}  // namespace DemoLogic
