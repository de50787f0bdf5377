#pragma once
// The whole game, headless at 60 frames per second, on a small content folder
// of its own: start-up runs to its end, then a test starts runs and plays them
// with injected touches and the screens' own buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/OggVorbisWriter.h"
#include "core/EventManager.h"
#include "core/FEvent.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Playing/PlayingPanel.h"
#include "ui/Canvas.h"
#include "ui/UIManager.h"

namespace runtest {

namespace fs = std::filesystem;
using DemoLogic::MusicBar;

/// One chart record.
inline MusicBar Bar(int id, int t, int s, int l, int e = -1) {
    MusicBar b;
    b.id = id;
    b.t = t;
    b.s = s;
    // A negative `e`, the default, copies `s`: Bar(1, 0, 1000, 1) gets 1000, while Bar(6, 1, 3500,
    // 2, 4000) keeps 4000.
    b.e = e < 0 ? s : e;
    b.l = l;
    return b;
}

struct Song {
    int id;
    /// The chart file's text; nullptr-like empty optional: no chart file at all.
    std::optional<std::string> chart;
    int unlockState = 0;
    float bpm = 120;
};

inline std::string ChartText(const std::vector<MusicBar>& bars) {
    return MusicBar::WriteChart(bars);
}

// One recorded game event: its arguments as a JSON array in call order, and the frame it was sent
// in.
struct Broadcast {
    std::string name;
    nlohmann::json args;
    int frame;
};

class RunScenario : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    void TearDown() override;

    /// Writes the content folder and starts the game; returns once start-up is done.
    void Start(const std::vector<Song>& songs, bool autoplay, bool adsReady = true,
               double contentDelay = 0);

    static bool StartUpDone() {
        // The loading screen closes at the end of start-up.
        auto* ui = DemoLogic::UIManager::Instance();
        // An empty panel stack could also mean that no panel has opened yet, so the load count has
        // to be reached too.
        return ui && ui->StackCount() == 0 && DemoLogic::NetworkManager::Instance()->LoadNum() >= 4;
    }

    /// Makes `id` the player's song and starts a run of it.
    DemoLogic::PlayingPanel* Play(int id, int state = 0) {
        // Both data managers get the song before the broadcast, whose handlers start the run. The
        // returned panel may still be loading: tests wait for IsRunLoaded before they touch the
        // run. A null result means an unknown song.
        const DemoLogic::MusicData* song =
            DemoLogic::MusicListDataMgr::Instance()->GetMusicDataById(id);
        // A non-fatal check, because this function returns a value and ASSERT needs a void one;
        // hence the explicit return.
        EXPECT_TRUE(song) << "song " << id;
        if (!song)
            return nullptr;
        DemoLogic::PlayerDataMgr::Instance()->SetCurMusicData(*song);
        DemoLogic::GameDataMgr::Instance()->OnChangeCurPlayMusicData(*song);
        DemoLogic::EventManager::OnGameStart.BroadCastEvent(state);
        return DemoLogic::UIManager::Instance()->GetPanel<DemoLogic::PlayingPanel>();
    }

    void Step() { app->Step(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Adding 0.5 rounds to the nearest frame: 0.1 s is 6 frames even if the product comes out just
    // below 6.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    /// Steps until `done` holds, at most `seconds` of game time; whether it held.
    bool Until(const std::function<bool()>& done, double seconds) {
        // `done` is asked before each step and once more at the end, so a condition met by the
        // very last step counts, and one that already holds costs no frame.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            Step();
        return done();
    }

    /// The two-thumb slide, both fingers moving 1 pixel: too little to steer a cat.
    void Gesture() {
        const float w = static_cast<float>(engine::Screen::Width());
        const float h = static_cast<float>(engine::Screen::Height());
        // One finger goes down on each half of the screen, with ids apart from the 1 that Tap
        // uses. Down, move and up each get a frame of their own, so the whole gesture takes three.
        engine::Input::InjectTouchDown(11, {w * 0.3f, h * 0.5f});
        engine::Input::InjectTouchDown(12, {w * 0.7f, h * 0.5f});
        Step();
        engine::Input::InjectTouchMove(11, {w * 0.3f + 1, h * 0.5f});
        engine::Input::InjectTouchMove(12, {w * 0.7f + 1, h * 0.5f});
        Step();
        engine::Input::InjectTouchUp(11, {w * 0.3f + 1, h * 0.5f});
        engine::Input::InjectTouchUp(12, {w * 0.7f + 1, h * 0.5f});
        Step();
    }
    /// A tap at the centre of `c`'s rectangle.
    void Tap(engine::Component* c) {
        ASSERT_TRUE(c && c->gameObject()->activeInHierarchy());
        // Brings the layout up to date first, so that the rectangle read next is the current one.
        engine::Canvas::ForceUpdateCanvases();
        const auto centre = engine::RectTransform::Of(c)->screenRect().center();
        // Press and release fall in separate frames; a tap costs two frames of game time.
        engine::Input::InjectTouchDown(1, centre);
        Step();
        engine::Input::InjectTouchUp(1, centre);
        Step();
    }

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events)
            n += e.name == name;
        return n;
    }
    // The newest match, or null. It points into `events`, so use it before the next step: another
    // broadcast may move the vector's elements.
    const Broadcast* Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : console)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Needs the whole line, event name, space and payload, exactly as sent, key order included;
    // Logged is content with a part of a line.
    bool Analytics(const std::string& line) const {
        for (const auto& a : analytics)
            if (a == line)
                return true;
        return false;
    }
    // An active object under an inactive parent does not count as shown, and neither does null.
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    template <class C>
    static bool Shown(const C* c) {
        return c && c->gameObject()->activeInHierarchy();
    }
    static DemoLogic::PlayerMusicData* Record(int id) {
        return DemoLogic::PlayerDataMgr::Instance()->GetPlayMusicDataById(id);
    }

    std::unique_ptr<app::GameApp> app;
    DemoLogic::GameRoot* root = nullptr;
    std::vector<Broadcast> events;
    std::vector<std::string> analytics;
    std::vector<std::string> console;
    /// Called at the start of every broadcast, before its handlers.
    std::function<void(const std::string&)> onBroadcast;

  private:
    fs::path m_Dir;
    int m_Console = 0;
    int m_LogSink = 0;
};

}  // namespace runtest
