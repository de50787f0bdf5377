/*
 * Sets up and takes down a whole headless game for one test. Start writes a content folder, hooks
 * up the recorders, boots the app and steps it until the first screen has opened and been closed
 * again. TearDown lets the app go before its sinks and its folder. The recorders fill the
 * fixture's events, analytics and console lists, which the tests then read.
 */
#include "RunFixture.h"

namespace runtest {

void RunScenario::TearDown() {
    if (HasFailure())
        for (const auto& l : console)
            std::cerr << "console: " << l << "\n";
    DemoLogic::NetworkManager::SetAnalyticsObserver({});
    app.reset();
    // An id of 0 means Start ended before adding the sink. Both sinks outlive the app, so lines
    // logged while it shuts down still have a place to go.
    if (m_Console)
        engine::RemoveConsoleSink(m_Console);
    if (m_LogSink)
        engine::RemoveLogSink(m_LogSink);
    engine::SetConsoleToStdout(true);
    // With an error code the removal does not throw, even where Start never made the folder.
    std::error_code ec;
    fs::remove_all(m_Dir, ec);
}

void RunScenario::Start(const std::vector<Song>& songs, bool autoplay, bool adsReady,
                        double contentDelay) {
    // The process id keeps parallel test processes apart, the counter the tests within one
    // process.
    static int counter = 0;
    m_Dir = fs::temp_directory_path() /
            ("catgame-run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    const fs::path content = m_Dir / "content";
    fs::create_directories(content / "charts");
    fs::create_directories(content / "audio");
    nlohmann::json list = nlohmann::json::array();
    // One second of mono sound: 22050 samples at 22050 a second.
    const std::vector<float> silence(22050, 0.0f);
    for (const Song& s : songs) {
        list.push_back({{"id", s.id},
                        {"name", "Song " + std::to_string(s.id)},
                        {"unlock_state", s.unlockState},
                        {"type", 0},
                        {"bpm", s.bpm}});
        if (s.chart)
            std::ofstream(content / "charts" / (std::to_string(s.id) + ".json")) << *s.chart;
        ASSERT_TRUE(engine::WriteOggVorbisFile(
            (content / "audio" / (std::to_string(s.id) + ".ogg")).string(), silence, 1, 22050));
    }
    std::ofstream(content / "song_list.json") << list.dump();
    std::ofstream(content / "remote_config.json")
        << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";

    engine::SetConsoleToStdout(false);
    // Added before the app is built, so that the lines of its Boot are caught too.
    m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
    m_LogSink = engine::AddLogSink(
        [this](engine::LogLevel, const std::string& l) { console.push_back(l); });
    app::AppOptions o;
    o.headless = true;
    o.dataDir = (m_Dir / "data").string();
    o.contentDir = content.string();
    o.contentDelay = contentDelay;
    o.autoplay = autoplay;
    o.adsReady = adsReady;
    o.adSeconds = 1;
    o.seed = 7;
    app = std::make_unique<app::GameApp>(o);
    app->Boot();
    DemoLogic::FEventRegisterBase::SetBroadcastObserver(
        [this](const std::string& name, const nlohmann::json& args) {
            // Stored before the hook runs, so onBroadcast already finds this event through Count
            // and Last.
            events.push_back({name, args, engine::Time::FrameCount()});
            if (onBroadcast)
                onBroadcast(name);
        });
    DemoLogic::NetworkManager::SetAnalyticsObserver(
        {[this](const std::string& e, const std::string& p) { analytics.push_back(e + " " + p); },
         nullptr});
    auto* player = DemoLogic::PlayerDataMgr::Instance();
    // At most 1200 steps, 20 seconds of game time, so a start-up that hangs fails below instead of
    // looping forever.
    for (int i = 0; i < 20 * 60 && !(player->HasRecord() && StartUpDone()); ++i)
        Step();
    ASSERT_TRUE(player->HasRecord()) << "start-up did not load the player's data";
    // Start-up ends on the first screen (the guide of a new player);
    // runs here start straight from the field, as its gesture does once
    // it has closed itself.
    auto* ui = DemoLogic::UIManager::Instance();
    const auto firstScreen = [ui]() -> DemoLogic::UIBasePanel* {
        // The guide is asked first, so it wins if both are open. The casts give the list one
        // element type.
        for (DemoLogic::UIBasePanel* p :
             {static_cast<DemoLogic::UIBasePanel*>(ui->GetPanel<DemoLogic::GuidePanel>()),
              static_cast<DemoLogic::UIBasePanel*>(ui->GetPanel<DemoLogic::UiMainPanel>())})
            if (p && ui->IsOpen(p))
                return p;
        return nullptr;
    };
    for (int i = 0; i < 20 * 60 && !firstScreen(); ++i)
        Step();
    DemoLogic::UIBasePanel* first = firstScreen();
    ASSERT_TRUE(first) << "start-up opened neither the guide nor the main screen";
    first->Close();
    Frames(60);
    // Runs in these tests are plain runs, not the first-play guide.
    player->OnChangeGuideState(0);
    DemoLogic::GameDataMgr::Instance()->OnResetReadyNum();
    root = DemoLogic::GameRoot::Instance();
    ASSERT_TRUE(root);
}

}  // namespace runtest
