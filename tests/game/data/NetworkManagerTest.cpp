/*
 * Drives NetworkManager through start-up and song loading, with a desktop SDK answering from a
 * content folder that each test fills. A request goes from the manager to the SDK, and the answer
 * returns through the OrvaneMusicManager bridge object while World() runs frames. StartSdk must
 * therefore come before network or bridge is used. Time advances by Frames alone, at 60 frames per
 * simulated second. The results are read from the loading events, the captured logs and console,
 * and the state left in GameDataMgr and the player record.
 */
#include "data/NetworkManager.h"

#include <memory>

#include "DataFixture.h"
#include "audio/OggVorbisWriter.h"
#include "native/DesktopSdk.h"
#include "sdk/OrvaneMusicManager.h"

namespace DemoLogic::testing {
namespace {

namespace fs = std::filesystem;

// Start-up and song loading against the desktop SDK serving a content folder.
class NetworkManagerTest : public DataFixture {
  protected:
    // The base set-up comes first because content is built under its dir. The listeners are in
    // place before StartSdk, so no loading event is missed.
    void SetUp() override {
        DataFixture::SetUp();
        content = dir / "content";
        fs::create_directories(content / "charts");
        fs::create_directories(content / "audio");
        Listen();
    }
    /// Counts the loading events of the current world.
    void Listen() {
        EventManager::OnLoadProgressNotity.AddEventHandler(
            engine::Action<float>([this](float p) { progress.push_back(p); }));
        EventManager::OnLoadingFinishNotity.AddEventHandler(
            engine::Action<>([this] { ++finished; }));
    }
    // The SDK was built on World(), so it is released before the base fixture tears down.
    void TearDown() override {
        sdk.reset();
        DataFixture::TearDown();
    }
    // The delay is in seconds and holds back the SDK's answers. Content files that a test needs at
    // once are written before this call.
    void StartSdk(double delay = 0) {
        engine::native::DesktopSdkSettings settings;
        settings.contentDir = content.string();
        settings.contentDelay = delay;
        sdk = std::make_unique<engine::native::DesktopSdk>(World(), settings);
        bridge =
            engine::GameObject::Create("OrvaneMusicManager")->AddComponent<OrvaneMusicManager>();
        network = NetworkManager::Instance();
    }
    // The target folder must already exist, as an output stream does not create one.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(content / relative, std::ios::binary) << text;
    }
    // Writes 4410 mono samples at 44100 Hz, a tenth of a second. The file is named after the id,
    // and the manager compares that name with the song it asked for.
    void WriteSong(int id) const {
        std::vector<float> pcm(4410, 0.1f);
        ASSERT_TRUE(engine::WriteOggVorbisFile(
            (content / "audio" / (std::to_string(id) + ".ogg")).string(), pcm, 1, 44100));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            World().RunFrame(1.0f / 60);
    }

    fs::path content;
    std::unique_ptr<engine::native::DesktopSdk> sdk;
    OrvaneMusicManager* bridge = nullptr;
    NetworkManager* network = nullptr;
    std::vector<float> progress;
    int finished = 0;
};

TEST_F(NetworkManagerTest, StepsFinishingAtOnceReportEveryQuarterInOneFrame) {
    StartSdk();
    // Four steps give quarters: 0 is reported at the start and one value after each step. No frame
    // is run here, so the whole chain has to finish inside RunSteps.
    std::vector<NetworkManager::LoadStep> steps(4, [](std::function<void()> done) {
        done();
        done();  // a second call counts nothing
    });
    network->RunSteps(steps);
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(network->LoadNum(), 4);
}

TEST_F(NetworkManagerTest, AStepThatFinishesLaterHoldsTheNextBack) {
    StartSdk();
    // Keeps the first step's completion callback so the test can decide when that step ends. Three
    // frames pass without the second step running, then the call and one frame are enough.
    std::function<void()> pending;
    int secondRan = 0;
    network->RunSteps({[&](std::function<void()> done) { pending = done; },
                       [&](std::function<void()> done) {
                           ++secondRan;
                           done();
                       }});
    Frames(3);
    EXPECT_EQ(secondRan, 0);
    pending();
    Frames(1);
    EXPECT_EQ(secondRan, 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(NetworkManagerTest, SongListIsRetriedThenStartUpEndsWithTheNetworkError) {
    int errorPopups = 0;
    NetworkManager::SetNetworkErrorOpener([&] { ++errorPopups; });
    StartSdk();  // no song_list.json: every request fails
    network->OnInit();
    Frames(60 * 3);  // the retries, then the remote configuration's window
    // The opener is static and its lambda refers to the local errorPopups, so it must be removed
    // before this test returns.
    NetworkManager::SetNetworkErrorOpener(nullptr);
    // Each failed request logs one such line, so four lines mean the first try and three retries.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) {
                                return l.find("nothing to answer OrvaneOnMusicListData") !=
                                       std::string::npos;
                            }),
              4);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(errorPopups, 1);
    EXPECT_FALSE(network->IsLoadMusicFailed());
}

TEST_F(NetworkManagerTest, NewPlayerTakesTheRemoteConfigurationThatArrivesInTime) {
    struct Case {
        double delay;
        const char* group;
        int hearts;
    };
    // An answer after half a second is used: group B with 3 hearts. One that takes three seconds
    // misses the window, so start-up goes on with group A and 1 heart.
    for (const Case c : {Case{0.5, "B", 3}, Case{3.0, "A", 1}}) {
        SCOPED_TRACE(c.delay);
        Restart();
        // Restart drops the event handlers, so they are registered again and the counters start
        // from zero.
        Listen();
        progress.clear();
        finished = 0;
        Write("song_list.json", kSongList);
        Write("remote_config.json", R"({"ab_test":"B","next_level_type":0,"default_life":3})");
        StartSdk(c.delay);
        network->OnInit();
        Frames(60 * 7);  // the song list arrives after the delay too
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Player()->UserType(), c.group);
        EXPECT_EQ(GameDataMgr::Instance()->Heart(), c.hearts);
        EXPECT_EQ(GameDataMgr::Instance()->CurPlayMusicData().id, 101);
        EXPECT_TRUE(Printed(c.hearts == 3 ? "\"ab_test\":\"B\"" : "\"ab_test\":\"A\""));
        // The SDK and the bridge object of this case go before the next StartSdk creates new ones,
        // and the extra frame runs after the Destroy call.
        sdk.reset();
        engine::Destroy(bridge->gameObject());
        Frames(1);
    }
}

TEST_F(NetworkManagerTest, OverlappingAudioRequestsEachGetTheirOwnSong) {
    WriteSong(7);
    WriteSong(8);
    StartSdk();
    std::vector<std::string> clips;
    // Both requests go out before a frame runs, so they are pending together. A clip is named
    // after its file, which shows that each callback got its own song, in the order of asking.
    for (int id : {7, 8})
        network->GetMusicAudio(
            id, engine::Action<NetworkManager::ClipPtr>(
                    [&](NetworkManager::ClipPtr clip) { clips.push_back(clip->name()); }));
    Frames(3);
    EXPECT_EQ(clips, (std::vector<std::string>{"7", "8"}));
}

TEST_F(NetworkManagerTest, APathNamedAfterAnotherSongIsDropped) {
    StartSdk();
    int delivered = 0;
    network->GetMusicAudio(
        9, engine::Action<NetworkManager::ClipPtr>([&](NetworkManager::ClipPtr) { ++delivered; }));
    // Plays the SDK's part by hand: song 9 is being waited for, but the path handed in is named
    // 10. The callback must not run for it.
    bridge->OrvaneOnMusicPathData((content / "audio" / "10.ogg").string());
    EXPECT_TRUE(
        Printed("请检查逻辑，是否有问题。请求的id和获得的路径名称不相符，重新请求。路径为："));
    EXPECT_EQ(delivered, 0);
}

TEST_F(NetworkManagerTest, AnAudioFileThatDoesNotLoadFailsTheSongLoad) {
    // The chart is valid and the audio is plain text, so the failure can come from the audio
    // alone.
    Write("audio/7.ogg", "not audio at all");
    Write("charts/7.json", R"([{"id":1,"t":1,"s":2000,"e":2000,"l":1}])");
    StartSdk();
    MusicData song;
    song.id = 7;
    song.bpm = 120;
    int loaded = 0, failed = 0;
    network->GetMusicConfig(song, engine::Action<>([&] { ++loaded; }),
                            engine::Action<>([&] { ++failed; }));
    Frames(5);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(failed, 1);
    // The chart and the current song are set even though the load failed, so their presence does
    // not tell a caller that the song can be played.
    ASSERT_NE(GameDataMgr::Instance()->CurPlayMusicBars(), nullptr);
    EXPECT_EQ(GameDataMgr::Instance()->CurPlayMusicData().id, 7);
}

TEST_F(NetworkManagerTest, ChartAndAudioReachTheRunStateAndTheMusicPlayer) {
    WriteSong(7);
    Write("charts/7.json", R"([{"id":1,"t":1,"s":2000,"e":2000,"l":1}])");
    StartSdk();
    MusicData song;
    song.id = 7;
    song.bpm = 120;
    int loaded = 0;
    // The failure callback may be left out. The success callback runs once, after both the chart
    // and the audio have arrived.
    network->GetMusicConfig(song, engine::Action<>([&] { ++loaded; }));
    Frames(5);
    EXPECT_EQ(loaded, 1);
    ASSERT_NE(GameDataMgr::Instance()->CurPlayMusicBars(), nullptr);
    EXPECT_EQ(GameDataMgr::Instance()->CurPlayMusicBars()->size(), 1u);
}

}  // namespace
}  // namespace DemoLogic::testing
