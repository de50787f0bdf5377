/*
 * Drives the application from start-up to the first screen and runs the song clock of a play
 * session. Game events reach the handlers connected in Awake, which start, pause, resume and end
 * the music and keep GameBegin and MusicPlaying in step with it. While MusicPlaying is set, Update
 * advances MusicTimer by SongDeltaTime, which follows the sound actually heard when an audio
 * device is active and the frame clock otherwise. That step is worked out once a frame and shared
 * through SongFrameTime. OnGameStart must come before OnBeginGame, which reads the state it
 * stores.
 */
#include "gameplay/GameRoot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "audio/AudioMixer.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/UIConst.h"
#include "data/AudioOffsetSetting.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Loading/LoadingPanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Playing/PlayingPanel.h"
#include "sdk/OrvaneADManager.h"
#include "ui/UIManager.h"

namespace DemoLogic {
namespace {
// The run's song id; the handlers trust a song to be set, but a missing one
// must not crash the root.
int CurSongId() {
    return GameDataMgr::Instance()->CurPlayMusicData().id;
}
}  // namespace

void GameRoot::Awake() {
    m_Events +=
        EventManager::OnGameStart.Connect(engine::Action<int>(this, &GameRoot::OnGameStart));
    m_Events += EventManager::OnGameEnd.Connect(engine::Action<bool>(this, &GameRoot::OnGameEnd));
    m_Events += EventManager::OnGamePause.Connect(engine::Action<>(this, &GameRoot::OnGamePause));
    m_Events += EventManager::OnGameResume.Connect(engine::Action<>(this, &GameRoot::OnGameResume));
    m_Events += EventManager::OnBeginGame.Connect(engine::Action<>(this, &GameRoot::OnBeginGame));
    engine::Application::SetTargetFrameRate(60);
    engine::Input::SetMultiTouchEnabled(true);
    if (BlackBackground)
        BlackBackground->SetActive(true);
    // What the player earned, paid or chose is on disk within a second or
    // two, so a crash or a kill costs little; the unscaled frame clock keeps
    // headless runs repeatable. The write flushes to disk twice (milliseconds
    // each), so it runs after the present, and in a window one flush a frame,
    // only in frames that used little of their time: a screen's first frame
    // stays on time.
    if (engine::Engine* world = engine::Engine::Current())
        m_SaveSystem = world->AddSystem(engine::FramePhase::Idle, [world](float) {
            const engine::Backend* backend = world->backend();
            // At a target of 60 the period is about 16.7 ms, so a windowed frame has room only if
            // less than about 4.2 ms have gone. The lower bound of 1 keeps a zero or negative
            // target rate from spoiling the division. Without a window there is always room.
            const double period = 1.0 / std::max(1, engine::Application::TargetFrameRate());
            const bool windowed = backend && !backend->IsHeadless();
            const bool room = !windowed || world->FrameElapsed() < period / 4;
            PlayerDataMgr::Instance()->SaveIfChanged(engine::Time::UnscaledTimeSinceStart(), room,
                                                     windowed);
        });
}

void GameRoot::OnDestroy() {
    Singleton<GameRoot>::OnDestroy();
    // The handle is 0 when Awake found no engine, and it is zeroed after removal so the same
    // system is not removed twice.
    if (engine::Engine* world = engine::Engine::Current(); world && m_SaveSystem)
        world->RemoveSystem(m_SaveSystem);
    m_SaveSystem = 0;
    m_Events.ReleaseAll();
}

// With RunStartUp off, no splash, loading panel or first screen is opened from here. Otherwise the
// error opener is set before the loading panel, because that panel's opening is what starts the
// NetworkManager.
void GameRoot::Start() {
    if (!RunStartUp)
        return;
    NetworkManager::SetNetworkErrorOpener([] { NetworkErrorPanel::Show(); });
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowSplashView("launch");
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<LoadingPanel>(std::make_shared<LoadingPanelParm>(
            engine::Action<>(this, &GameRoot::OnLoadingPanelOpened),
            engine::Action<>(this, &GameRoot::OnLoadingPanelClosed)));
}

// The black background raised in Awake covers the scene until the loading panel is up, so it is
// hidden only now.
void GameRoot::OnLoadingPanelOpened() {
    if (BlackBackground)
        BlackBackground->SetActive(false);
    NetworkManager::Instance()->OnInit();
}

// The actors get their skins and the daily state is reset before the first screen opens, so that
// screen already finds the new day's values. A non-empty TodayText replaces the local date in the
// comparison.
void GameRoot::OnLoadingPanelClosed() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (ActorCtrl)
        ActorCtrl->OnInit(player->CurUsingActorSkinId_Rt(), player->CurUsingActorSkinId_Lf());
    DailyReset(TodayText.empty() ? LoginDayText(Tools::Now()) : TodayText);
    OpenFirstScreen();
}

void GameRoot::OpenFirstScreen() {
    if (PlayerDataMgr::Instance()->GuideState() == 1) {
        UIManager::Instance()->OpenPanel<GuidePanel>();
        return;
    }
    UIManager::Instance()->OpenPanel<UiMainPanel>(
        std::make_shared<UiMainPanelParm>(0, true, false));
}

// Writes day, month and year with leading zeros. The text is compared whole with the stored one,
// so a changed format would count as a new day for every player once.
std::string GameRoot::LoginDayText(Tools::DateTime localTime) {
    const auto day = std::chrono::floor<std::chrono::days>(localTime);
    const std::chrono::year_month_day ymd{day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return buf;
}

// Tests for a different day, not a later one, so any change of the text resets the sign-in reward.
// The day is stored at once, and a second call with the same text returns false.
bool GameRoot::DailyReset(const std::string& today) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (today == player->LastLoginDay())
        return false;
    player->OnChangeLastLoginDay(today);
    player->OnChangeGetSignReward(0);
    return true;
}

// Keeps `state` for OnBeginGame, which starts the music itself only for state 0. Other sounds are
// stopped and the run's score and cursor reset before the playing panel opens, so the panel does
// not begin on the last run's values.
void GameRoot::OnGameStart(int state) {
    m_GameState = state;
    auto* player = PlayerDataMgr::Instance();
    auto* game = GameDataMgr::Instance();
    NetworkManager::Instance()->OnLogEvent("Click_ToPlay",
                                           {{"song_id", CurSongId()},
                                            {"left_skin_id", player->CurUsingActorSkinId_Lf()},
                                            {"right_skin_id", player->CurUsingActorSkinId_Rt()},
                                            {"food_id", player->CurUsingFoodSkinId()}});
    MusicAudioMgr::Instance()->StopAll();
    game->Init();
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->CancelSplashView();
    UIManager::Instance()->OpenPanel<PlayingPanel>(std::make_shared<PlayingPanelParam>(state));
}

void GameRoot::OnBeginGame() {
    // The clock reads the song's time less the offset, so a late sound gets late notes.
    MusicTimer = -AudioOffsetSetting::Seconds();
    // The clock is set before this event, so whatever builds the track already sees the new run's
    // time. With an offset of 0.1 s the run begins at -0.1.
    EventManager::OnCreateCurMusicBar.BroadCastEvent(engine::Action<>());
    if (m_GameState == 0)
        StartPlayMusic();
}

// The audio name has to be set first, since both Play and SongSource look the song up by it. With
// no current song the name is empty.
void GameRoot::StartPlayMusic() {
    const MusicData* song = PlayerDataMgr::Instance()->CurMusicData();
    GameDataMgr::Instance()->CurPlayingAudioName = song ? std::to_string(song->id) : std::string();
    MusicAudioMgr::Instance()->Play(GameDataMgr::Instance()->CurPlayingAudioName, false, nullptr);
    MusicPlaying = true;
    GameBegin = true;
    WaitForAudio();
}

// Called after each start and resume, because the sound may reach the device some time after the
// request. It arms a hold on the song clock, but only if the clock follows the audio and a device
// is active; otherwise frame time counts from the first frame.
void GameRoot::WaitForAudio() {
    m_WaitForAudio = FollowAudio && engine::AudioMixer::Get().IsDeviceActive();
    m_Waited = 0;
    m_SyncTraceTimer = 0;
}

// GameBegin is cleared first, so a loss of focus after the end no longer raises a pause. The song
// is paused, not stopped.
void GameRoot::OnGameEnd(bool /*_isCompleted*/) {
    GameBegin = false;
    EventManager::OnDestroyAllNote.BroadCastEvent();
    PauseMusicById(CurSongId());
    EventManager::OnResetActorPos.BroadCastEvent();
}

void GameRoot::OnGamePause() {
    GameBegin = false;
    PauseMusicById(CurSongId());
}

void GameRoot::OnGameResume() {
    GameBegin = true;
    // MusicTimer runs behind the song by the offset, so the offset is added back to find the place
    // in the audio: clock 12.0 with offset 0.1 resumes at 12.1.
    ResumeMusicById(CurSongId(), static_cast<float>(MusicTimer + AudioOffsetSetting::Seconds()));
}

void GameRoot::PauseMusicById(int id) {
    MusicAudioMgr::Instance()->Pause(std::to_string(id));
    MusicPlaying = false;
}

void GameRoot::ResumeMusicById(int id, float timer) {
    MusicAudioMgr::Instance()->Resume(std::to_string(id), timer);
    MusicPlaying = true;
    WaitForAudio();
}

std::string GameRoot::FormatFps(float fps, int targetFrameRate, float frameTimeMs, int vSyncCount) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "FPS: %.2f\nTargetFrameRate: %.2f\nFrameTime: %.2f\nvSyncCount:%.2f",
                  static_cast<double>(fps), static_cast<double>(targetFrameRate),
                  static_cast<double>(frameTimeMs), static_cast<double>(vSyncCount));
    return buf;
}

// Gathers frames until the timer runs out, then reports their average and starts a new interval of
// one second. 30 frames over 0.5 s give 60 FPS and a frame time of 16.67 ms; an accumulated time
// of zero gives 0 for both and avoids a division by zero.
void GameRoot::UpdateFrameRateMeter() {
    const float dt = engine::Time::DeltaTime();
    FramesTimer -= dt;
    FramesAccum += engine::Time::TimeScale() * dt;
    ++Frames;
    if (FramesTimer > 0)
        return;
    const float fps = FramesAccum > 0 ? static_cast<float>(Frames) / FramesAccum : 0.f;
    const float frameTime = fps > 0 ? 1000.f / fps : 0.f;
    EventManager::OnShowFps.BroadCastEvent(FormatFps(fps, engine::Application::TargetFrameRate(),
                                                     frameTime, engine::Application::VSyncCount()));
    Frames = 0;
    FramesTimer = 1;
    FramesAccum = 0;
}

void GameRoot::Update() {
    if (isShowFps)
        UpdateFrameRateMeter();
    // The clock moves before the trace is written, so the logged drift compares this frame's clock
    // with the sound.
    if (MusicPlaying)
        MusicTimer += SongDeltaTime();
    TraceSync();
}

// Returns how far the clock should move so that it tends towards `target`. Beyond kSnap it jumps
// there, which can be a step backwards; beyond kDeadBand it corrects by at most kMaxNudge a frame,
// so notes do not jerk; smaller drift is ignored. Clock 10, dt 0.02 and target 10.01 give a drift
// of 0.01, so in the middle band the step is 0.02 less 0.01, or less kMaxNudge if that is smaller.
double GameRoot::FollowStep(double clock, double dt, double target) {
    const double drift = clock + dt - target;
    if (std::fabs(drift) > kSnap)
        return target - clock;
    if (std::fabs(drift) > kDeadBand)
        return dt - std::clamp(drift, -kMaxNudge, kMaxNudge);
    return dt;
}

// Null is an ordinary answer here: no audio manager yet, no record under the current name, or a
// stopped record. Callers then fall back to frame time or report no heard time.
engine::AudioSource* GameRoot::SongSource() const {
    if (!MusicAudioMgr::Exists())
        return nullptr;
    const MusicAudioData* record = MusicAudioMgr::Instance()->GetAudioData(
        GameDataMgr::Instance()->CurPlayingAudioName, false);
    if (!record || record->IsStopped())
        return nullptr;
    return record->AudioSource().Get();
}

std::optional<double> GameRoot::HeardSongTime() const {
    if (!engine::AudioMixer::Get().IsDeviceActive())
        return std::nullopt;
    const engine::AudioSource* src = SongSource();
    if (!src || src->awaitingDevice() || !src->isPlaying())
        return std::nullopt;
    return src->heardTime();
}

double GameRoot::SongDeltaTime() {
    const int frame = engine::Time::FrameCount();
    // The first caller in a frame fixes the step for all others. Worked out again after Update had
    // moved MusicTimer, it would measure drift from the moved clock, and notes and clock would
    // part.
    if (frame == m_StepFrame)
        return m_Step;
    m_StepFrame = frame;
    const double dt = engine::Time::DeltaTime();
    m_Step = dt;
    if (!MusicPlaying || !FollowAudio || !engine::AudioMixer::Get().IsDeviceActive())
        return m_Step;
    const engine::AudioSource* src = SongSource();
    if (!src)
        return m_Step;
    const double offset = AudioOffsetSetting::Seconds();
    if (m_WaitForAudio) {
        // Holds the clock still while the device has not begun the sound, so notes do not run
        // ahead of it. After kMaxWaitForAudio of frame time the hold is given up and the clock
        // runs on.
        if (src->awaitingDevice() && m_Waited < kMaxWaitForAudio) {
            m_Waited += dt;
            m_Step = 0;
            return m_Step;
        }
        m_WaitForAudio = false;
        // Lines the clock up with the sound in one step when the hold ends. With offset 0.1, clock
        // -0.1 and 0.02 s heard, the step is 0.02 - 0.1 + 0.1 = 0.02. If the sound is not playing,
        // the step stays the plain frame time.
        if (src->isPlaying() && !src->awaitingDevice())
            m_Step = src->heardTime() - offset - MusicTimer;
        return m_Step;
    }
    // Once the song has played out, the coin rain and the end marker run on the frame clock.
    if (src->awaitingDevice() || !src->isPlaying())
        return m_Step;
    m_Step = FollowStep(MusicTimer, dt, src->heardTime() - offset);
    return m_Step;
}

// Lets code outside the root move with the song's step; without a root it falls back to the plain
// frame time.
float SongFrameTime() {
    if (GameRoot* root = GameRoot::Instance())
        return static_cast<float>(root->SongDeltaTime());
    return engine::Time::DeltaTime();
}

void GameRoot::TraceSync() {
    if (!MusicPlaying || !engine::Trace::IsOpen())
        return;
    const std::optional<double> heard = HeardSongTime();
    if (!heard || m_WaitForAudio)
        return;
    m_SyncTraceTimer += engine::Time::UnscaledDeltaTime();
    if (m_SyncTraceTimer < 1.0)
        return;
    // Keeps the remainder so the one-second rhythm does not slip: 1.016 becomes 0.016. After a
    // long stall, 3.2 becomes 0.2 and one record is written, not three.
    m_SyncTraceTimer = std::fmod(m_SyncTraceTimer, 1.0);
    // The offset is added back to compare like with like. A positive drift means the clock is
    // ahead of the sound.
    const double drift = (MusicTimer + AudioOffsetSetting::Seconds() - *heard) * 1000.0;
    auto round = [](double v, double k) { return std::round(v * k) / k; };
    engine::Trace::WriteFields("sync", {{"song", round(MusicTimer, 1e4)},
                                        {"audio", round(*heard, 1e4)},
                                        {"drift_ms", round(drift, 1e3)}});
}

void GameRoot::OnApplicationPause(bool paused) {
    if (!paused)
        EventManager::OnApplicationPauseNotity.BroadCastEvent();
}

void GameRoot::OnApplicationFocus(bool focus) {
    if (focus)
        return;
    // The root's own OnGamePause handler clears GameBegin, so losing focus again while paused
    // raises no second pause.
    if (GameBegin)
        EventManager::OnGamePause.BroadCastEvent();
    // Saves directly, without waiting for the idle system and its room test, because the
    // application may get no further frames once it is in the background.
    PlayerDataMgr::Instance()->SaveData();
}

void GameRoot::OnApplicationQuit() {
    PlayerDataMgr::Instance()->SaveData();
}

}  // namespace DemoLogic
