#include "MainScreenFixture.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "screens/GameComponents.h"

namespace screentest {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ScreenFixture::SetUp() {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
    m_Log =
        engine::AddLogSink([this](engine::LogLevel, const std::string& l) { logs.push_back(l); });
    m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
    engine::Screen::SetSize(1024, 2048);
    // The test's name and the process id give each run a data directory of its own. One left over
    // under the same name is removed first, so no saved data carries over.
    m_Data =
        fs::temp_directory_path() /
        ("screens-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(::getpid()));
    fs::remove_all(m_Data);
    fs::create_directories(m_Data);
    engine::Application::SetPersistentDataPath(m_Data.string());

    const fs::path content = fs::path(CATGAME_GENERATED_DIR) / "content";
    engine::native::DesktopSdkSettings settings;
    settings.contentDir = content.string();
    settings.adsReady = AdsReady();
    settings.adSeconds = kAdSeconds;
    settings.statusBarHeight = StatusBarHeight();
    sdk = std::make_unique<engine::native::DesktopSdk>(eng, settings);
    // The receiver objects take their names from the settings handed to the SDK, so the two have
    // to match for its messages to arrive.
    engine::GameObject::Create(settings.adsReceiver)->AddComponent<OrvaneSDK::OrvaneADManager>();
    engine::GameObject::Create(settings.contentReceiver)->AddComponent<OrvaneMusicManager>();
    DemoLogic::NetworkManager::SetAnalyticsObserver(
        {[this](const std::string& e, const std::string& p) {
             analytics.push_back({e, p});
         },
         [this](const std::string& k, const std::string& v) {
             properties.push_back({k, v});
         }});

    // Registered before LoadScene, which needs the component types to be known when it builds the
    // scene's objects.
    DemoLogic::RegisterGameComponents();
    DemoLogic::FoodSkinObjData::RegisterResourceLoader();
    DemoLogic::ResourcesLoader::Instance();
    ASSERT_FALSE(engine::LoadScene("Scenes/Game").empty());
    FinishStartUp(content);

    // Every test starts from a new player with three hearts.
    DemoLogic::PlayerDataMgr::Instance()->OnInit("");
    // The pieces join into one JSON object; with a default of three it ends in "default_life":3}.
    // ResetHeart comes after it, so that the hearts are filled from this value.
    DemoLogic::GameDataMgr::Instance()->OnInitRemoteConfig(R"({"ab_test":"A","default_life":)" +
                                                           std::to_string(kDefaultLife) + "}");
    UseSong(1);
    Frames(1);
    game()->ResetHeart();
}

// The recorded lines are printed only for a failed test, which keeps passing runs quiet.
void ScreenFixture::TearDown() {
    if (HasFailure())
        for (const auto* list : {&logs, &console})
            for (const auto& l : *list)
                std::fprintf(stderr, "  log: %s\n", l.c_str());
    // Replaces the callbacks, which hold `this`, before the fixture is destroyed.
    DemoLogic::NetworkManager::SetAnalyticsObserver({});
    sdk.reset();
    engine::RemoveLogSink(m_Log);
    engine::RemoveConsoleSink(m_Console);
    engine::SetLogToStderr(true);
    engine::SetConsoleToStdout(true);
    engine::Screen::SetSize(1080, 2160);
    std::error_code ec;
    // The error_code overload reports a failed removal through `ec` instead of throwing, so
    // cleaning up cannot fail a test.
    fs::remove_all(m_Data, ec);
}

void ScreenFixture::FinishStartUp(const fs::path& content) {
    // Runs at most 600 frames, and goes on after start-up is done while an advertisement is still
    // showing, as that would cover the screen under test.
    for (int i = 0; i < 60 * 10 && (!StartUpDone() || sdk->CurrentAd()); ++i)
        Frames(1);
    // The failure is recorded but the song list is loaded by hand, so that the UseSong call in
    // SetUp still has songs to find.
    if (!StartUpDone()) {
        ADD_FAILURE() << "start-up did not finish";
        DemoLogic::MusicListDataMgr::Instance()->OnInit(ReadText(content / "song_list.json"));
    }
    if (DemoLogic::StoreDataMgr::Instance()->AllStoreData().empty())
        DemoLogic::StoreDataMgr::Instance()->InitStoreList(
            ReadText(fs::path(CATGAME_RESOURCE_DIR) / "store_list.json"));
    // Closes from the top down, with half a second each for a panel to go. The limit of ten ends
    // the loop if closing one panel keeps opening another.
    for (int i = 0; i < 10 && ui()->GetTopPanel(); ++i) {
        ui()->GetTopPanel()->Close();
        Seconds(0.5f);
    }
    // Drops what start-up itself sent, so tests can expect exact event counts.
    analytics.clear();
    properties.clear();
}

// A panel that was never created is null: that counts as not open for the loading panel, and as
// not ready for the main screen and the guide, one of which must be open.
bool ScreenFixture::StartUpDone() {
    const auto* loading = ui()->GetPanel<DemoLogic::LoadingPanel>();
    const auto* home = ui()->GetPanel<DemoLogic::UiMainPanel>();
    const auto* guide = ui()->GetPanel<DemoLogic::GuidePanel>();
    return DemoLogic::NetworkManager::Instance()->LoadNum() >= 4 &&
           !(loading && ui()->IsOpen(loading)) &&
           ((home && ui()->IsOpen(home)) || (guide && ui()->IsOpen(guide)));
}

void ScreenFixture::UseSong(int id) {
    const DemoLogic::MusicData* song =
        DemoLogic::MusicListDataMgr::Instance()->GetMusicDataById(id);
    ASSERT_TRUE(song);
    // The game data and the player data each keep a current song, and tests compare the two, so
    // both are set.
    game()->OnChangeCurPlayMusicData(*song);
    player()->SetCurMusicData(*song);
}

void ScreenFixture::Click(const engine::Component* c) {
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->gameObject()->activeInHierarchy()) << c->gameObject()->name() << " hidden";
    // Presses the centre of the control: x 100 with width 50 gives 125. The frame between down and
    // up lets the game see the press before the release.
    const engine::Rect r = engine::RectTransform::Of(c)->screenRect();
    const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::InjectTouchDown(0, at);
    Frames(1);
    engine::Input::InjectTouchUp(0, at);
    Frames(1);
}

// Gives one entry for each event of that name, in the order sent. Events without parameters give
// an empty string, and the others are written out again as compact JSON, so spacing in the source
// does not matter.
std::vector<std::string> ScreenFixture::Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& a : analytics) {
        if (a.event != name)
            continue;
        const auto params = a.params.empty() ? nlohmann::json() : nlohmann::json::parse(a.params);
        out.push_back(params.is_null() ? std::string() : params.dump());
    }
    return out;
}

// The value comes back as JSON text: a number 7 gives 7, but a string keeps its quotes. Text that
// does not parse, or lacks the key, gives an empty string, as the parser is told not to throw.
std::string ScreenFixture::Param(const std::string& params, const std::string& key) {
    const auto doc = nlohmann::json::parse(params, nullptr, false);
    if (!doc.is_object() || !doc.contains(key))
        return {};
    return doc[key].dump();
}

bool ScreenFixture::LogHas(const std::string& needle) const {
    for (const auto* list : {&logs, &console})
        for (const auto& l : *list)
            if (l.find(needle) != std::string::npos)
                return true;
    return false;
}

int ScreenFixture::LoopsOf(const std::string& path) {
    int n = 0;
    // Loop() adds one for a looping sound and nothing for one that plays once.
    for (const auto& r : DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas(path))
        n += r->Loop();
    return n;
}

}  // namespace screentest
