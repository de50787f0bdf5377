#pragma once
// Root component of the game scene: start-up, the song clock, the game-state
// events, the frame-rate meter and saving when the app loses focus or quits.

#include <optional>
#include <string>

#include "core/Singleton.h"
#include "core/Tools.h"
#include "engine/Connection.h"
#include "engine/Object.h"

namespace engine {
class AudioSource;
}

namespace DemoLogic {

class ActorCtrl;
class EntityCtrl;

class GameRoot : public Singleton<GameRoot> {
  public:
    /// Auto-catch: a note is caught as soon as it enters the catch band.
    /// Off in a shipped build; `catgame --autoplay` turns it on.
    bool isDebug = false;
    /// Publishes OnShowFps once a second. Off in a shipped build.
    bool isShowFps = false;
    /// Runs start-up at the first frame: the splash request, the loading
    /// screen over the content loading, then the first screen. Tests of the
    /// play field alone turn it off before that frame.
    bool RunStartUp = true;
    /// The local date of this start as the sign-in counts days, "dd-MM-yyyy";
    /// empty: the clock's. Set before start-up ends (`catgame --today`).
    std::string TodayText;
    /// The song clock advances.
    bool MusicPlaying = false;
    /// Seconds of song time since the run began. Summed in double precision:
    /// a float sum of 1/60 s steps drifts tens of milliseconds over a song.
    double MusicTimer = 0;
    /// A run is in progress and not paused.
    bool GameBegin = false;
    /// Where an audio device plays, the song clock follows the song as heard:
    /// nudged by at most kMaxNudge a frame while it is off by more than
    /// kDeadBand, set to it at once when off by more than kSnap. Headless there
    /// is no device and the clock is the frame clock, exactly.
    bool FollowAudio = true;
    static constexpr double kDeadBand = 0.002;
    static constexpr double kMaxNudge = 0.001;
    static constexpr double kSnap = 0.050;
    /// Seconds the clock waits for the device to take a play or a resume.
    static constexpr double kMaxWaitForAudio = 0.25;

    /// The song clock's advance in this frame: the frame time, plus the
    /// correction toward the audio where a device plays. Notes fall by it, so
    /// they stay where the clock puts them. The same all frame, whoever asks first.
    double SongDeltaTime();
    /// What one frame does to a clock reading `clock` that should read `target`:
    /// the advance, `dt` nudged or set to the target.
    static double FollowStep(double clock, double dt, double target);
    /// Where the song is heard now, in song seconds; nullopt headless, or when
    /// no song is playing on a device.
    std::optional<double> HeardSongTime() const;

    // Supplied by the scene.
    DemoLogic::ActorCtrl* ActorCtrl = nullptr;
    DemoLogic::EntityCtrl* EntityCtrl = nullptr;
    engine::GameObject* BgGameObject = nullptr;
    engine::GameObject* BlackBackground = nullptr;

    void OnGameStart(int state);
    void StartPlayMusic();
    void OnGameEnd(bool _isCompleted);
    void OnGamePause();
    void OnGameResume();
    void OnBeginGame();
    void PauseMusicById(int id);
    void ResumeMusicById(int id, float timer);

    int GameState() const { return m_GameState; }

    /// The frame-rate report published by OnShowFps.
    static std::string FormatFps(float fps, int targetFrameRate, float frameTimeMs, int vSyncCount);

    /// The day as the sign-in remembers it: "dd-MM-yyyy" of a local date.
    static std::string LoginDayText(Tools::DateTime localTime);
    /// When `today` differs from the last login day: stores it and clears the
    /// day's sign-in claim. Returns whether it was a new day.
    static bool DailyReset(const std::string& today);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void UpdateFrameRateMeter();
    // Start-up: the loading screen's open and close actions, then the first screen.
    void OnLoadingPanelOpened();
    void OnLoadingPanelClosed();
    void OpenFirstScreen();

    /// The run's song source, or null.
    engine::AudioSource* SongSource() const;
    void TraceSync();
    void WaitForAudio();

    float FramesTimer = 1;
    int m_StepFrame = -1;
    double m_Step = 0;
    /// After a play or resume on a device: the clock holds until the device
    /// has taken it, then is set to the audio.
    bool m_WaitForAudio = false;
    double m_Waited = 0;
    double m_SyncTraceTimer = 0;
    float FramesAccum = 0;
    int Frames = 0;
    int m_GameState = 0;
    int m_SaveSystem = 0;  ///< the end-of-frame save pacing
    /// Game events subscribed while it lives.
    engine::ConnectionList m_Events;
};

/// How far the song clock moves this frame (the frame time without a root):
/// what falling notes move by.
float SongFrameTime();

}  // namespace DemoLogic
