/*
 * Checks the two ways a clip is fetched: by a file address through AudioWebRequest, and by a
 * resource path through AudioResources. Requests and async loads are only queued when made; a
 * later pump, run directly or by a world's frame, completes them and calls the handlers. Plain
 * loads answer at once, and preloaded effects are kept for the life of the current world. Failures
 * come back as an empty clip or a failed result with one log line, which the tests count with a
 * LogCatcher.
 */
#include "audio/AudioWebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "World.h"
#include "audio/AudioResources.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "platform/audio/OggTestFiles.h"

namespace {

using audiotest::LogCatcher;
using audiotest::TempDir;
using engine::AudioWebRequest;

TEST(AudioWebRequestTest, LocalFileArrivesStreamedInALaterFrame) {
    TempDir dir;
    const std::string path = dir.WriteOgg("songs/42.ogg", 0.5);
    engine::World world;
    auto request = AudioWebRequest::Get("file://" + path);
    int calls = 0;
    // Set after Get returns: the request cannot complete before a pump, so a handler attached in
    // the same frame misses nothing.
    request->completed = engine::Action<const AudioWebRequest&>([&](const AudioWebRequest& r) {
        ++calls;
        EXPECT_TRUE(r.succeeded());
    });
    EXPECT_FALSE(request->isDone());
    world.RunFrame(1.0f / 60);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(request->clip());
    EXPECT_TRUE(request->clip()->IsStreamed());
    EXPECT_EQ(request->clip()->name(), "42");
    // A second frame must not deliver the finished request again.
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(calls, 1);
}

TEST(AudioWebRequestTest, UnusableAddressesFailWithOneLine) {
    TempDir dir;
    const std::string good = dir.WriteOgg("good.ogg", 0.1);
    // The last entry is a playable file that fails for its missing scheme alone; the others fail
    // for what they point to or for their scheme.
    const std::string cases[] = {
        "file://" + (dir.path() / "missing.ogg").string(),
        "file://" + dir.WriteBytes("empty.ogg", ""),
        "file://" + dir.WriteBytes("text.ogg", "{\"not\": \"audio\"}"),
        "http://example.invalid/song.ogg",
        good,  // no scheme
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        // Made anew for each address, so the count below belongs to one request.
        LogCatcher log;
        auto request = AudioWebRequest::Get(url);
        int calls = 0;
        request->completed =
            engine::Action<const AudioWebRequest&>([&](const AudioWebRequest&) { ++calls; });
        // Pumping directly completes the request without a world.
        AudioWebRequest::PumpAll();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(request->result(), AudioWebRequest::Result::Failure);
        EXPECT_FALSE(request->clip());
        EXPECT_FALSE(request->error().empty());
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(AudioWebRequestTest, ThrowingCompletionIsLoggedAndTheRestStillComplete) {
    TempDir dir;
    const std::string url = "file://" + dir.WriteOgg("a.ogg", 0.1);
    LogCatcher log;
    auto first = AudioWebRequest::Get(url);
    first->completed = engine::Action<const AudioWebRequest&>(
        [](const AudioWebRequest&) { throw std::runtime_error("handler broke"); });
    auto second = AudioWebRequest::Get(url);
    // Both requests are due in this one pump. The first handler's exception must not escape it,
    // stop the second request or turn the first into a failure.
    AudioWebRequest::PumpAll();
    EXPECT_TRUE(first->succeeded());
    EXPECT_TRUE(second->succeeded());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("handler broke"), std::string::npos);
}

// The resource roots are process-wide. They are saved here and put back after each test, so that
// other tests don't look in a folder that is already deleted.
class AudioResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Roots = engine::Application::ResourceRoots();
        dir.WriteOgg("res/Audio/1008.ogg", 0.05);
        engine::Application::SetResourceRoots({(dir.path() / "res").string()});
    }
    void TearDown() override {
        // Handlers still queued may refer to a finished test's locals, so they are dropped before
        // a later pump could call them.
        engine::AudioResources::DropPending();
        engine::Application::SetResourceRoots(m_Roots);
    }
    TempDir dir;
    std::vector<std::string> m_Roots;
};

TEST_F(AudioResourcesTest, PathNamesAnOggUnderTheRootsAndLoadsDecoded) {
    // The path carries no extension, and the clip is named after its last part.
    auto clip = engine::AudioResources::Load("Audio/1008");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "1008");
    EXPECT_FALSE(clip->IsStreamed());
    EXPECT_TRUE(engine::AudioResources::Load("Audio/1008", true)->IsStreamed());
}

TEST_F(AudioResourcesTest, PathsOutsideTheRootsAreNotResources) {
    const std::string outside = dir.WriteOgg("outside.ogg", 0.05);
    // Cuts the four characters of ".ogg", since a load adds them itself. The path then names a
    // file that exists, and is refused because it lies outside the roots.
    const std::string stem = outside.substr(0, outside.size() - 4);
    // Apart from the unknown name and the empty one, these lead to the real outside.ogg, one as a
    // full path and two by climbing out of res, so a mere check that the file exists would let
    // them in.
    for (const std::string& path : {std::string("Audio/9999"), stem, std::string("../outside"),
                                    std::string("Audio/../../outside"), std::string()}) {
        SCOPED_TRACE(path);
        LogCatcher log;
        EXPECT_TRUE(engine::AudioResources::Resolve(path).empty());
        EXPECT_FALSE(engine::AudioResources::Load(path));
        // One line for Resolve and Load together.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// A preloaded effect is decoded once and shared by the world's later loads,
// even once its file is gone; a streamed load reads the file, a failed
// preload says so, and the next world starts without it.
TEST_F(AudioResourcesTest, PreloadedEffectsAreSharedWithinTheirWorld) {
    {
        engine::World world;
        ASSERT_TRUE(engine::AudioResources::Preload("Audio/1008"));
        // With the file gone, the loads below can only succeed from the preloaded copy.
        std::filesystem::remove(dir.path() / "res/Audio/1008.ogg");
        const auto first = engine::AudioResources::Load("Audio/1008");
        ASSERT_TRUE(first);
        EXPECT_EQ(engine::AudioResources::Load("Audio/1008"), first);
        LogCatcher log;
        EXPECT_FALSE(engine::AudioResources::Load("Audio/1008", true));
        EXPECT_FALSE(engine::AudioResources::Preload("Audio/missing"));
        // One line from the streamed load, which needs the file, and one from the failed preload.
        EXPECT_EQ(log.lines.size(), 2u);
    }
    engine::World next;
    LogCatcher log;
    // The copy went with the first world and the file is deleted, so there is nothing left to
    // load.
    EXPECT_FALSE(engine::AudioResources::Load("Audio/1008"));
}

// An effect preloaded a slice at a time (a block a call, the deadline being
// past already) is the clip a whole decode makes, kept for the world's loads;
// one that cannot load is done at once, with one log line.
TEST_F(AudioResourcesTest, EffectsPreloadedInSlicesAreTheWholeClip) {
    const std::string file = dir.WriteOgg("res/Audio/2001.ogg", 1.0, 48000, 2);
    engine::World world;
    // A deadline already reached makes each call do its least amount of work.
    const auto past = std::chrono::steady_clock::now();
    // Starts at 1 because the call that ends the loop is not counted in its body. The limit of
    // 1000 keeps a preload that never finishes from hanging the test.
    int calls = 1;
    while (!engine::AudioResources::PreloadSome("Audio/2001", past) && calls < 1000)
        ++calls;
    EXPECT_GT(calls, 5);
    const auto sliced = engine::AudioResources::Load("Audio/2001");
    const auto whole = engine::AudioClip::LoadDecoded(file);
    ASSERT_TRUE(sliced && whole);
    EXPECT_EQ(sliced->name(), "2001");
    ASSERT_EQ(sliced->samples(), whole->samples());
    const auto frames = static_cast<int>(whole->samples());
    // samples() is taken as a count of frames, so each buffer holds two floats for each.
    std::vector<float> a(static_cast<std::size_t>(frames) * 2), b(a.size());
    EXPECT_EQ(sliced->OpenReader()->Read(a.data(), frames), frames);
    EXPECT_EQ(whole->OpenReader()->Read(b.data(), frames), frames);
    EXPECT_EQ(a, b);
    // The same object, not an equal one: the finished preload is what later loads share.
    EXPECT_EQ(engine::AudioResources::Load("Audio/2001"), sliced);

    LogCatcher log;
    // True means there is nothing more to do, not that the effect was loaded.
    EXPECT_TRUE(engine::AudioResources::PreloadSome("Audio/missing", past));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(AudioResourcesTest, AsyncLoadCompletesAtTheNextPumpOnly) {
    std::vector<std::shared_ptr<engine::AudioClip>> got;
    auto done = engine::Action<std::shared_ptr<engine::AudioClip>>(
        [&](std::shared_ptr<engine::AudioClip> c) { got.push_back(std::move(c)); });
    engine::AudioResources::LoadAsync("Audio/1008", done);
    LogCatcher log;
    engine::AudioResources::LoadAsync("Audio/missing", done);
    EXPECT_TRUE(got.empty());
    // The failed load is queued like the good one, so its handler also waits for the pump and then
    // gets an empty clip, in the order of the calls.
    EXPECT_EQ(engine::AudioResources::PendingCount(), 2);
    engine::AudioResources::PumpAll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]);
    EXPECT_FALSE(got[1]);
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
