#pragma once
// Root component of the game scene: start-up, the song clock, the game-state
// events, the frame-rate meter and saving when the app loses focus or quits.

#include <string>

#include "core/Singleton.h"
#include "core/Tools.h"
#include "engine/Object.h"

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

    float FramesTimer = 1;
    float FramesAccum = 0;
    int Frames = 0;
    int m_GameState = 0;
    int m_SaveSystem = 0;  ///< the end-of-frame save pacing
};

}  // namespace DemoLogic
