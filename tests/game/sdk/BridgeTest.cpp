/*
 * Exercises the ad, music and tools bridges end to end, with a desktop SDK playing the native
 * side. A test puts callbacks into a bridge's slots, makes a request and runs frames; the SDK's
 * answer comes back as a named message, and the bridge picks the slot by that name and runs it.
 * The fixture records callbacks in calls and log lines in logs, so the tests compare whole ordered
 * sequences. Two derived fixtures change what the SDK is built with: one turns off unasked ads,
 * the other replaces the content folder with a source the test answers by hand. The last test runs
 * the bridges with no SDK at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "World.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "native/DesktopSdk.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneMusicManager.h"
#include "sdk/OrvaneToolsManager.h"

namespace {

namespace fs = std::filesystem;
using OrvaneSDK::OrvaneADManager;

// Creates missing parent folders first, because an ofstream does not. Binary mode keeps the bytes
// exactly as given, and the temporary stream closes at the end of its statement, so the file is
// complete on return.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A scene with both bridges on their named objects, answered by the desktop SDK
// from a small content folder.
class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        // The folder carries the test's name, so tests with different names do not share files.
        m_Dir = fs::temp_directory_path() /
                ("bridge-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left its folder behind; stale files would
        // change which requests succeed.
        fs::remove_all(m_Dir);
        WriteFile(m_Dir / "song_list.json", R"([{"id":1,"bpm":120}])");
        WriteFile(m_Dir / "charts/7.json", R"([{"id":1,"t":1,"s":0,"e":0,"l":1}])");
        WriteFile(m_Dir / "audio/7.ogg", "not really audio");
        engine::native::DesktopSdkSettings settings;
        settings.contentDir = m_Dir.string();
        // One second is 60 of the steps made by Frames, the figure behind the frame counts in the
        // ad tests.
        settings.adSeconds = 1;
        settings.unaskedAds = unaskedAds;
        // Source is called here and not in a constructor, so a derived fixture's override is the
        // one that runs and its members already exist. The SDK comes before the bridges, which are
        // expected to have found their native objects when the test body starts.
        sdk = std::make_unique<engine::native::DesktopSdk>(engine, settings, Source());
        ads = engine::GameObject::Create("OrvaneADManager")->AddComponent<OrvaneADManager>();
        music =
            engine::GameObject::Create("OrvaneMusicManager")->AddComponent<OrvaneMusicManager>();
        // Attached last, so logs starts with the first line written after the scene is built; a
        // test that reads logs.front() relies on this.
        m_Sink = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    // The sink captures this fixture, so it must go before the fixture does; removing it first
    // also keeps shutdown lines out of logs. The SDK ends before its content folder is deleted and
    // while the world still exists.
    void TearDown() override {
        engine::RemoveLogSink(m_Sink);
        sdk.reset();
        fs::remove_all(m_Dir);
        engine::SetLogToStderr(true);
    }
    /// The content source; by default the build's, the folder.
    virtual std::unique_ptr<engine::native::ContentSource> Source() { return nullptr; }
    // Advances the game by n steps of 1/60 s, so Frames(90) is 1.5 seconds of game time however
    // long it really takes.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(1.0f / 60);
    }

    // Declared before the SDK that is built on it: members are destroyed in reverse order, so the
    // world goes last.
    engine::World engine;
    std::unique_ptr<engine::native::DesktopSdk> sdk;
    OrvaneADManager* ads = nullptr;
    OrvaneMusicManager* music = nullptr;
    // calls holds what the test's callbacks noted, in the order they ran; logs holds the engine's
    // log lines.
    std::vector<std::string> calls, logs;
    /// Read by SetUp: whether splash, interstitial and native ads are served.
    bool unaskedAds = true;
    fs::path m_Dir;
    int m_Sink = 0;
};

TEST_F(BridgeTest, BothBridgesClaimTheirInstanceAndFindTheirNativeObjects) {
    EXPECT_EQ(OrvaneADManager::instance(), ads);
    EXPECT_EQ(OrvaneMusicManager::instance(), music);
    EXPECT_TRUE(ads->AndroidAdsManager);
    EXPECT_TRUE(music->AnalyitcsInstance);
    // A second ad bridge on another object is a working component but does not take over the
    // instance.
    auto* second = engine::GameObject::Create("another")->AddComponent<OrvaneADManager>();
    EXPECT_EQ(OrvaneADManager::instance(), ads);
    EXPECT_NE(second, ads);
}

TEST_F(BridgeTest, SuccessAnswerEmptiesItsSlotAndAnAbsentTextLeavesItArmed) {
    music->onMusicListCallBack = [this](std::string s) { calls.push_back("list:" + s); };
    // A message without text neither runs the callback nor empties its slot, so a later answer can
    // still use it.
    music->OrvaneOnMusicListData(std::nullopt);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(music->onMusicListCallBack);
    music->OrvaneOnMusicListData(std::string("[]"));
    // The first text ran the callback and emptied the slot, so "[1]" finds nothing to run and
    // calls keeps the single "list:[]".
    music->OrvaneOnMusicListData(std::string("[1]"));
    EXPECT_EQ(calls, (std::vector<std::string>{"list:[]"}));
    EXPECT_FALSE(music->onMusicListCallBack);
}

TEST_F(BridgeTest, FailureMessagesSelectTheirSlotExactly) {
    music->onTableCallBackFailure = [this] { calls.push_back("table"); };
    music->onMusicPathCallBackFailure = [this] { calls.push_back("path"); };
    music->onMusicListCallBack = [this](std::string) { calls.push_back("list ok"); };
    // Near misses: a trailing space, a different case, a mere prefix and an empty text. The name
    // must match in full, so none of them runs a slot.
    for (const char* ignored :
         {"OrvaneGetTableFailure ", "orvanegettablefailure", "OrvaneGetTable", ""})
        music->OrvaneCallBackFailure(std::string(ignored));
    music->OrvaneCallBackFailure(std::nullopt);
    EXPECT_TRUE(calls.empty());
    music->OrvaneCallBackFailure(std::string("OrvaneGetTableFailure"));
    EXPECT_EQ(calls, (std::vector<std::string>{"table"}));
    EXPECT_TRUE(music->onMusicPathCallBackFailure);  // another request's slot is untouched
    EXPECT_TRUE(music->onMusicListCallBack);
}

// A retry arms the same slot from inside its callback; it must survive.
TEST_F(BridgeTest, CallbackThatArmsItsOwnSlotAgainKeepsIt) {
    int failures = 0;
    // A std::function, because the lambda stored in the slot has to call arm again; both capture
    // by reference and are used only while this test runs.
    std::function<void()> arm = [&] {
        music->onMusicListCallBackFailure = [&] {
            ++failures;
            arm();
        };
    };
    arm();
    // The first message counts 1 and arms the slot anew, the second runs that new callback and
    // counts 2. If the bridge emptied the slot after the call instead of before it, the new
    // callback would be wiped and the count would stay at 1.
    music->OrvaneCallBackFailure(std::string("OrvaneGetMusicListFailure"));
    music->OrvaneCallBackFailure(std::string("OrvaneGetMusicListFailure"));
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(music->onMusicListCallBackFailure);
}

TEST_F(BridgeTest, RewardCompleteThenCloseRunEachOnce) {
    ads->onRewardComplete = [this] { calls.push_back("grant"); };
    ads->onRewardClose = [this] { calls.push_back("close"); };
    ads->OrvaneCallback(std::string(OrvaneADManager::REWARD_COMPLETE));
    ads->OrvaneCallback(std::string(OrvaneADManager::REWARD_CLOSE));
    // The slot was emptied by the first close, so a repeated message adds nothing.
    ads->OrvaneCallback(std::string(OrvaneADManager::REWARD_CLOSE));
    ads->OrvaneCallback(std::string("orvane_reward_close"));
    EXPECT_EQ(calls, (std::vector<std::string>{"grant", "close"}));
    EXPECT_EQ(logs.front(), "====HostCallback:Orvane_REWARD_COMPLETE");
}

// Both requests are made before a frame runs, so when the ad answers, each slot already holds the
// second request's callback, which overwrote the first's.
TEST_F(BridgeTest, TwoRewardRequestsRunOnlyTheSecondsCallbacks) {
    for (const std::string who : {"first", "second"}) {
        ASSERT_TRUE(ads->IsAvailableRewardVideo("life"));
        ads->onRewardComplete = [this, who] { calls.push_back(who + " grant"); };
        ads->onRewardClose = [this, who] { calls.push_back(who + " close"); };
        ads->ShowRewardVideo("life");
    }
    // 1.5 seconds, enough for the one-second ad and the frames its messages need.
    Frames(90);
    EXPECT_EQ(calls, (std::vector<std::string>{"second grant", "second close"}));
}

TEST_F(BridgeTest, DesktopAdSendsOpenCompleteAndCloseAfterItsTime) {
    ads->onRewardOpen = [this] { calls.push_back("open"); };
    ads->onRewardComplete = [this] { calls.push_back("grant"); };
    ads->onRewardClose = [this] { calls.push_back("close"); };
    ads->ShowRewardVideo("unlock_next");
    // Two frames are enough for the ad to come up and its open message to arrive, far short of its
    // end.
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"open"}));
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->placement, "unlock_next");
    // With the two frames before, 62 in all: the ad's 60 plus room for the closing messages to be
    // delivered.
    Frames(60);
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "grant", "close"}));
    EXPECT_FALSE(sdk->CurrentAd());
}

// Every show is answered: one asked for while an ad is up comes after it, and
// a rewarded ad goes before the ads nobody asked for, ending one on screen.
TEST_F(BridgeTest, AShowWhileAnAdIsUpComesAfterItAndRewardsGoFirst) {
    // The order traced: the native "Home" ad is up when the reward "UnlockSkin" is asked for, so
    // it is closed early and the reward runs. The reward "sign", though asked for after the
    // interstitial, goes ahead of it; then come the interstitial and the native "Actor".
    ads->ShowNative("Home");
    Frames(1);
    ads->ShowInterstitial("Settlement");
    ads->ShowRewardVideo("UnlockSkin");
    Frames(1);
    ads->ShowNative("Actor");
    ads->ShowRewardVideo("sign");
    ads->ShowRewardVideo("sign");  // the same show twice is one show
    // After "Home" is cut short, four ads of one second each remain, so five seconds cover them
    // all. A second "sign" show would appear as a third group of reward messages.
    Frames(5 * 60);
    std::vector<std::string> messages;
    // Keeps only the lines the bridge logs for messages it received; 17 is the length of the
    // prefix "====HostCallback:", so what is left is the message name.
    for (const auto& l : logs)
        if (l.rfind("====HostCallback:", 0) == 0)
            messages.push_back(l.substr(17));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Orvane_NATIVE_OPEN", "Orvane_NATIVE_CLOSE", "Orvane_REWARD_OPEN",
                            "Orvane_REWARD_COMPLETE", "Orvane_REWARD_CLOSE", "Orvane_REWARD_OPEN",
                            "Orvane_REWARD_COMPLETE", "Orvane_REWARD_CLOSE",
                            "Orvane_INTERSTITIAL_OPEN", "Orvane_INTERSTITIAL_CLOSE",
                            "Orvane_NATIVE_OPEN", "Orvane_NATIVE_CLOSE"}));
    EXPECT_FALSE(sdk->CurrentAd());
}

// Runs the same scene with splash, interstitial and native ads switched off.
class UnseenAdsTest : public BridgeTest {
  protected:
    void SetUp() override {
        // Must be set before the base SetUp, which copies it into the settings the SDK is built
        // with.
        unaskedAds = false;
        BridgeTest::SetUp();
    }
};

// Ads nobody would see are not there at all, as with no fill: not ready, and
// a show sends nothing; the rewarded ads the player asks for still come.
TEST_F(UnseenAdsTest, AreNotReadyAndAShowSendsNothing) {
    EXPECT_FALSE(ads->IsAvailableNative("Actor"));
    EXPECT_FALSE(ads->IsAvailableIntertitial("Settlement"));
    EXPECT_TRUE(ads->IsAvailableRewardVideo("life"));
    ads->onNativeOpen = [this] { calls.push_back("native"); };
    ads->ShowSplashView("launch");
    ads->ShowNative("Actor");
    Frames(2);
    EXPECT_FALSE(sdk->CurrentAd());
    EXPECT_TRUE(calls.empty());
    ads->ShowRewardVideo("life");
    Frames(2);
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->kind, engine::native::AdKind::Reward);
}

TEST_F(BridgeTest, ClosingAnAdEarlyGivesNoReward) {
    ads->onRewardComplete = [this] { calls.push_back("grant"); };
    ads->onRewardClose = [this] { calls.push_back("close"); };
    ads->ShowRewardVideo("sign");
    // Ten frames are a sixth of the ad's second, so it is still on screen when it is closed: the
    // close message is sent, the complete message is not.
    Frames(10);
    sdk->CloseCurrentAd();
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
}

TEST_F(BridgeTest, ContentAnswersComeBackAsMessagesInALaterFrame) {
    music->onMusicListCallBack = [this](std::string s) { calls.push_back("list " + s); };
    music->onMusicConfigCallBack = [this](std::string s) { calls.push_back("chart " + s); };
    music->onMusicPathCallBack = [this](std::string s) {
        // Only the file name is compared, since the full path depends on the machine's temporary
        // folder.
        calls.push_back("path " + fs::path(s).filename().string());
    };
    // SetUp writes no remote_config.json, so this request is the one that fails.
    music->onRemoteConfigCallBackFailure = [this] { calls.push_back("no remote config"); };
    music->getMusicList();
    music->getMusicConfig("7");
    music->getMusicPath("7");
    music->getRemoteConfig(false);
    // The requests return before any callback runs, even though the files are at hand. One frame
    // then delivers the four answers, in the order they were asked for.
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"list [{\"id\":1,\"bpm\":120}]",
                                               "chart [{\"id\":1,\"t\":1,\"s\":0,\"e\":0,\"l\":1}]",
                                               "path 7.ogg", "no remote config"}));
}

TEST_F(BridgeTest, ContentOutsideTheFolderIsNeverServed) {
    WriteFile(m_Dir.parent_path() / "secret.json", "[]");
    struct Case {
        const char* id;
        bool served;
    };
    // "7" is the chart written by SetUp. "8" is a well-formed id with no file, and it gets the
    // same failure as the ids that are not plain numbers.
    for (const Case c : {Case{"7", true}, Case{"../secret", false}, Case{"/etc/passwd", false},
                         Case{"7 ", false}, Case{"-7", false}, Case{"8", false}}) {
        SCOPED_TRACE(c.id);
        calls.clear();
        // Both slots are filled anew for each case: the one that ran is empty by now, and the
        // other still holds the previous case's callback.
        music->onMusicConfigCallBack = [this](std::string) { calls.push_back("chart"); };
        music->onTableCallBackFailure = [this] { calls.push_back("failure"); };
        music->getMusicConfig(c.id);
        Frames(1);
        EXPECT_EQ(calls, std::vector<std::string>{c.served ? "chart" : "failure"});
    }
}

// A content file past its bound would be read whole into memory (a 20 GB list
// ended the game); it is refused with one line and answered as a failure.
TEST_F(BridgeTest, ContentFilesPastTheirBoundAreRefusedAsFailures) {
    // The slots are filled once for the whole test. Each kind of content has its own pair, and a
    // refusal runs only the failure slot, so the success slots stay armed for the last step.
    music->onMusicListCallBackFailure = [this] { calls.push_back("no list"); };
    music->onTableCallBackFailure = [this] { calls.push_back("no chart"); };
    music->onRemoteConfigCallBackFailure = [this] { calls.push_back("no remote config"); };
    music->onMusicListCallBack = [this](std::string) { calls.push_back("list"); };
    music->onMusicConfigCallBack = [this](std::string) { calls.push_back("chart"); };
    music->onRemoteConfigCallBack = [this](std::string) { calls.push_back("remote config"); };
    struct Case {
        const char* file;
        std::uintmax_t bound;
        std::function<void()> request;
        const char* refused;
        const char* served;
    };
    const Case kCases[] = {
        {"song_list.json", engine::native::kMaxListBytes, [this] { music->getMusicList(); },
         "no list", "list"},
        {"charts/7.json", engine::native::kMaxChartBytes, [this] { music->getMusicConfig("7"); },
         "no chart", "chart"},
        {"remote_config.json", engine::native::kMaxRemoteConfigBytes,
         [this] { music->getRemoteConfig(false); }, "no remote config", "remote config"},
    };
    // Gives the file exactly this size, makes the request and lets one frame deliver the answer.
    // Clearing calls and logs first lets the checks see this run alone.
    const auto run = [&](const Case& c, std::uintmax_t size) {
        // resize_file needs an existing file, and remote_config.json does not exist until this
        // line creates it.
        WriteFile(m_Dir / c.file, "");
        fs::resize_file(m_Dir / c.file, size);  // sparse: no disk is used
        calls.clear();
        logs.clear();
        c.request();
        Frames(1);
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // One byte over the bound is the smallest size that must be refused.
        run(c, c.bound + 1);
        EXPECT_EQ(calls, std::vector<std::string>{c.refused});
        // An assertion that stops the test, because logs[0] is read next.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(fs::path(c.file).filename().string() + " is "), std::string::npos)
            << logs[0];
    }
    // The bound itself is allowed (the smallest one, to keep the test light).
    run(kCases[2], kCases[2].bound);
    // At exactly the bound the file is served, through the success slot that the earlier refusal
    // left armed.
    EXPECT_EQ(calls, std::vector<std::string>{kCases[2].served});
}

// Over the network the answers come later, and in any order.
class LaterContentTest : public BridgeTest {
  protected:
    using Source_ = engine::native::ContentSource;
    // A request together with the function that answers it, kept so the test can answer when and
    // in whatever order it likes.
    struct Held {
        Source_::Request request;
        Source_::Done done;
    };
    // A content source that answers nothing by itself: Get stores the request and returns. The SDK
    // owns the source, so the list lives in the fixture and is held by reference, where the test
    // can reach it.
    struct HeldSource : Source_ {
        explicit HeldSource(std::vector<Held>& out) : held(out) {}
        void Get(const Request& request, Done done) override {
            held.push_back({request, std::move(done)});
        }
        std::vector<Held>& held;
    };
    std::unique_ptr<Source_> Source() override { return std::make_unique<HeldSource>(held); }
    std::vector<Held> held;
};

// The game takes a failure for its oldest request (the message names no
// song), so an answer waits for those asked before it; and like every answer
// it reaches the game in a frame, not between two.
TEST_F(LaterContentTest, AnswersReachTheGameInRequestOrderAndInAFrame) {
    music->onMusicConfigCallBack = [this](std::string) { calls.push_back("chart"); };
    music->onTableCallBackFailure = [this] { calls.push_back("no chart"); };
    music->onMusicPathCallBack = [this](std::string s) { calls.push_back("path " + s); };
    music->onMusicPathCallBackFailure = [this] { calls.push_back("no path"); };
    music->getMusicConfig("7");
    music->getMusicPath("7");
    music->getMusicPath("x");  // refused at once, yet after the two before it
    // "x" never reaches the source, so only the chart (held[0]) and the path (held[1]) are
    // waiting.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].request.relative, "audio/7.ogg");
    EXPECT_EQ(held[1].request.kind, Source_::Kind::File);
    EXPECT_EQ(held[1].request.maxBytes, engine::native::kMaxAudioBytes);

    // The second request is answered first. Its callback must not run yet, because the chart asked
    // for before it is still open.
    held[1].done({true, "/content-cache/audio/7.ogg", {}});
    Frames(2);
    EXPECT_TRUE(calls.empty());
    // The failure of the oldest request frees the whole queue: "no chart", then the path that was
    // ready earlier, then the refusal of "x". Nothing runs inside this call, as the check after it
    // shows.
    held[0].done({false, {}, "content/charts/7.json: the server answered HTTP 404"});
    EXPECT_TRUE(calls.empty());
    Frames(2);  // sent in the first, delivered in the next, as every message
    EXPECT_EQ(calls,
              (std::vector<std::string>{"no chart", "path /content-cache/audio/7.ogg", "no path"}));
    // The log line joins the source's own reason with the name of the message sent to the game,
    // which itself carries no reason.
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "desktop content: content/charts/7.json: the server answered HTTP 404; "
                        "sending OrvaneGetTableFailure"),
              logs.end());

    // A retry is asked for when the copy answered did not play: a fresh one.
    music->retryMusicPath("7");
    // The retry goes back to the source as a new request, not answered from the path already given
    // for "7".
    ASSERT_EQ(held.size(), 3u);
    EXPECT_TRUE(held[2].request.fresh);
    EXPECT_FALSE(held[1].request.fresh);
}

TEST_F(BridgeTest, ToolsAndAnalyticsReachTheDesktopSdk) {
    EXPECT_EQ(OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight(), 0.0f);
    OrvaneSDK::OrvaneToolsManager::TurnToStoreDetail("ignored");
    // The argument is ignored; the address opened is the one in the SDK's settings.
    EXPECT_EQ(engine::Application::LastOpenedURL(), sdk->settings().storeUrl);
    const fs::path trace = m_Dir / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::Open(trace.string()));
    // The parameters are JSON text and go into the trace as an object, not as a quoted string;
    // absent parameters become null.
    OrvaneSDK::OrvaneFirebaseRepoter::LogFirebaseEvent("Show_inGame",
                                                       std::string(R"({"song_id":3})"));
    OrvaneSDK::OrvaneFirebaseRepoter::LogFirebaseEvent("Show_Home", std::nullopt);
    OrvaneSDK::OrvaneFirebaseRepoter::LogUserProperty("gold_num", "120");
    // Closed before reading, so the lines are all in the file.
    engine::Trace::Close();
    std::ifstream in(trace);
    std::vector<std::string> lines;
    // Cuts each line to start at its "kind" field, leaving whatever precedes it out of the
    // comparison. The last brace in each expected text closes the whole record.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find("\"kind\"")));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("kind":"analytics","event":"Show_inGame","params":{"song_id":3}})",
                         R"("kind":"analytics","event":"Show_Home","params":null})",
                         R"("kind":"property","key":"gold_num","value":"120"})"}));
}

// Uses no fixture, so no SDK exists and the bridges find no native object. Requests then do
// nothing, and queries return fixed answers: an empty cover path, no ad available, version "1.0.0"
// and a status bar height of 0.
TEST(BridgeWithoutNativeSideTest, RequestsAreDroppedAndToolsAnswerDefaults) {
    engine::SetLogToStderr(false);
    engine::World engine;
    auto* music =
        engine::GameObject::Create("OrvaneMusicManager")->AddComponent<OrvaneMusicManager>();
    auto* ads = engine::GameObject::Create("OrvaneADManager")->AddComponent<OrvaneADManager>();
    EXPECT_FALSE(music->AnalyitcsInstance);
    music->getMusicList();
    EXPECT_EQ(music->getMusicCover("1"), "");
    EXPECT_FALSE(ads->IsAvailableRewardVideo("life"));
    EXPECT_EQ(OrvaneSDK::OrvaneToolsManager::GetAppVersion(), "1.0.0");
    EXPECT_EQ(OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight(), 0.0f);
    engine::SetLogToStderr(true);
}

}  // namespace
