/*
 * Drives the effects player headlessly and checks which plays start, when they end and where their
 * audio sources go. A test calls Play with a resource path, reads the live records of that path
 * through GetAudioDatas, then steps the world with Run so that playback moves on and end callbacks
 * fire. Lengths are chosen against the two clips, 0.2 s and 1 s, so a run lands clearly before or
 * after an end. The sound switch and the resource roots are shared state, which is why the fixture
 * sets them before each test.
 */
#include "audio/EffectsAudioMgr.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Application.h"
#include "game/audio/AudioFixture.h"

namespace DemoLogic {
namespace {

using Tye = GlobalEnum::GameAudioTye;

// Effects come from the resource folders: a private root with a 0.2 s click
// and a 1 s looping tune.
class EffectsAudioMgrTest : public testing::AudioFixture {
  protected:
    // The current roots are saved before they are replaced, and the clips are written before the
    // manager is fetched, so a test's first Play already finds them.
    void SetUp() override {
        AudioFixture::SetUp();
        m_Roots = engine::Application::ResourceRoots();
        dir.WriteOgg("res/Audio/1008.ogg", 0.2);
        dir.WriteOgg("res/Audio/1001.ogg", 1.0);
        engine::Application::SetResourceRoots({(dir.path() / "res").string()});
        mgr = EffectsAudioMgr::Instance();
    }
    // The base clears the scene first, while the private root is still set; only then do the saved
    // roots come back for later tests.
    void TearDown() override {
        AudioFixture::TearDown();
        engine::Application::SetResourceRoots(m_Roots);
    }
    // Counts the sources on the manager's object, busy and free alike, so a reused source leaves
    // the number unchanged.
    std::size_t SourceCount() const {
        return mgr->gameObject()->GetComponents<engine::AudioSource>().size();
    }

    EffectsAudioMgr* mgr = nullptr;
    std::vector<std::string> m_Roots;
};

// With the switch at 0 neither play leaves a record or creates a source. The 0.5 s run outlasts
// the 0.2 s click, so a callback that was merely delayed would show up.
TEST_F(EffectsAudioMgrTest, SoundSwitchOffDropsThePlayAndItsCallback) {
    PlayerDataMgr::Instance()->m_PlayerData.openEffectSound = 0;
    int calls = 0;
    mgr->Play("Audio/1008", false, 1, engine::Action<>([&] { ++calls; }));
    mgr->Play("Audio/1001", true, 1, nullptr);
    EXPECT_TRUE(mgr->GetAudioDatas("Audio/1008").empty());
    EXPECT_TRUE(mgr->GetAudioDatas("Audio/1001").empty());
    EXPECT_EQ(SourceCount(), 0u);
    Run(0.5);
    EXPECT_EQ(calls, 0);
}

TEST_F(EffectsAudioMgrTest, PauseFlagsDropTheirKindOfPlay) {
    struct Case {
        const char* name;
        std::function<void(EffectsAudioMgr&)> set;
        bool loopPlays;
        bool oncePlays;
    };
    const Case cases[] = {
        {"pauceAll", [](EffectsAudioMgr& m) { m.PauceAll(); }, false, false},
        {"music", [](EffectsAudioMgr& m) { m.PauceAllAudioByType(Tye::BGM); }, false, true},
        {"effects", [](EffectsAudioMgr& m) { m.PauceAllAudioByType(Tye::Effect); }, true, false},
    };
    // The cases share one manager, so each round first lifts the three kinds of pause and stops
    // both clips; otherwise a flag or record of the previous case would distort the counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgr->ResumeAll();
        mgr->ResumeAllAudioByType(Tye::BGM);
        mgr->ResumeAllAudioByType(Tye::Effect);
        mgr->Stop("Audio/1001");
        mgr->Stop("Audio/1008");
        c.set(*mgr);
        int calls = 0;
        mgr->Play("Audio/1001", true, 1, nullptr);
        mgr->Play("Audio/1008", false, 1, engine::Action<>([&] { ++calls; }));
        EXPECT_EQ(mgr->GetAudioDatas("Audio/1001").size(), c.loopPlays ? 1u : 0u);
        EXPECT_EQ(mgr->GetAudioDatas("Audio/1008").size(), c.oncePlays ? 1u : 0u);
        // 0.3 s is 18 frames, past the end of the 0.2 s click, so a play that was let through has
        // run its callback by now.
        Run(0.3);
        EXPECT_EQ(calls, c.oncePlays ? 1 : 0);
    }
}

// The second tap comes 0.05 s into a 0.2 s click, so the two must overlap. They end at about 0.2 s
// and 0.25 s, and the later run stops at 0.3 s, when both sources are free again.
TEST_F(EffectsAudioMgrTest, TwoQuickTapsOverlapOnTwoSourcesAndBothComeBack) {
    mgr->Play("Audio/1008", false, 1, nullptr);
    Run(0.05);
    mgr->Play("Audio/1008", false, 1, nullptr);
    const auto records = mgr->GetAudioDatas("Audio/1008");
    ASSERT_EQ(records.size(), 2u);
    auto* first = records[0]->AudioSource().Get();
    auto* second = records[1]->AudioSource().Get();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(records[0]->Clip(), records[1]->Clip());  // loaded once, cached by path
    Run(0.25);
    EXPECT_TRUE(mgr->GetAudioDatas("Audio/1008").empty());
    EXPECT_EQ(mgr->FreeSourceCount(), 2u);
    mgr->Play("Audio/1008", false, 1, nullptr);  // reuses a free source
    EXPECT_EQ(SourceCount(), 2u);
    EXPECT_EQ(mgr->FreeSourceCount(), 1u);
}

// The callback records how many sources are free at the moment it runs: 0 means its own source is
// still held, and the count of 1 afterwards means it was handed back. The checks sit at 0.15 s and
// 0.25 s, either side of the 0.2 s end.
TEST_F(EffectsAudioMgrTest, CallbackRunsOnceAtTheEndBeforeTheSourceReturns) {
    std::vector<std::size_t> freeAtCall;
    mgr->Play("Audio/1008", false, 0.8f,
              engine::Action<>([&] { freeAtCall.push_back(mgr->FreeSourceCount()); }));
    auto* src = mgr->GetAudioDatas("Audio/1008").front()->AudioSource().Get();
    EXPECT_FLOAT_EQ(src->volume(), 0.8f);
    Run(0.15);
    EXPECT_TRUE(freeAtCall.empty());
    Run(0.1);
    ASSERT_EQ(freeAtCall.size(), 1u);
    EXPECT_EQ(freeAtCall[0], 0u);
    EXPECT_EQ(mgr->FreeSourceCount(), 1u);
    // A further 0.5 s shows that the end is not reported a second time.
    Run(0.5);
    EXPECT_EQ(freeAtCall.size(), 1u);
}

TEST_F(EffectsAudioMgrTest, StopLoopClipStopsTheMusicOnceAndLetsEffectsOfTheClipFinish) {
    mgr->Play("Audio/1001", true, 1, nullptr);
    int ends = 0;
    mgr->Play("Audio/1001", false, 1, engine::Action<>([&] { ++ends; }));
    const auto records = mgr->GetAudioDatas("Audio/1001");
    ASSERT_EQ(records.size(), 2u);
    // Both sources are taken now because the lookup by path comes back empty after StopLoopClip,
    // even though the one-shot is still sounding.
    auto* music = records[0]->AudioSource().Get();
    auto* once = records[1]->AudioSource().Get();
    Run(0.5);
    mgr->StopLoopClip("Audio/1001");
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(mgr->FreeSourceCount(), 1u);
    EXPECT_TRUE(mgr->GetAudioDatas("Audio/1001").empty());
    EXPECT_TRUE(once->isPlaying());
    // A repeated stop must not hand the same source back twice, so the free count stays at 1.
    mgr->StopLoopClip("Audio/1001");
    EXPECT_EQ(mgr->FreeSourceCount(), 1u);
    // 0.5 s and 0.6 s make 1.1 s, past the end of the 1 s one-shot, which then runs its callback
    // and frees the second source.
    Run(0.6);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mgr->FreeSourceCount(), 2u);
}

// No file exists for this path yet, so the play logs a line, creates no source and never runs its
// callback.
TEST_F(EffectsAudioMgrTest, AClipThatFailsToLoadIsNotCachedAndItsPlayIsDropped) {
    int calls = 0;
    mgr->Play("Audio/1003", false, 1, engine::Action<>([&] { ++calls; }));
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(), "Audio/1003 load fail!");
    EXPECT_FALSE(mgr->ContainsClip("Audio/1003"));
    EXPECT_EQ(SourceCount(), 0u);
    Run(0.3);
    EXPECT_EQ(calls, 0);
    // Not cached, so the resource is looked up again once it exists.
    dir.WriteOgg("res/Audio/1003.ogg", 0.1);
    mgr->Play("Audio/1003", false, 1, nullptr);
    EXPECT_TRUE(mgr->ContainsClip("Audio/1003"));
    EXPECT_EQ(mgr->GetAudioDatas("Audio/1003").size(), 1u);
}

TEST_F(EffectsAudioMgrTest, PauceAndResumeAtATimeMoveTheEnd) {
    int ends = 0;
    mgr->Play("Audio/1001", false, 1, engine::Action<>([&] { ++ends; }));
    auto record = mgr->GetAudioDatas("Audio/1001").front();
    Run(0.5);
    mgr->Pauce("Audio/1001");
    EXPECT_TRUE(record->IsPaused());
    EXPECT_FALSE(record->AudioSource()->isPlaying());
    // This pause alone is as long as the tune, so an end that kept counting from 0.5 s would fire
    // here.
    Run(1.0);
    EXPECT_EQ(ends, 0);
    mgr->Resume("Audio/1001", 0.2f);
    EXPECT_TRUE(record->AudioSource()->isPlaying());
    // Resumed at 0.2 s, the tune has 0.8 s left: 0.75 s reaches 0.95 s, still short, and the next
    // 0.1 s passes the end.
    Run(0.75);
    EXPECT_EQ(ends, 0);
    Run(0.1);
    EXPECT_EQ(ends, 1);
    // Past the end: the record ends at once instead of playing on.
    mgr->Play("Audio/1001", false, 1, engine::Action<>([&] { ++ends; }));
    // 3 s lies beyond the 1 s tune. The callback has to run inside Resume, since no frame is
    // stepped before the check.
    mgr->Resume("Audio/1001", 3.0f);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(mgr->GetAudioDatas("Audio/1001").empty());
}

// A record paused, stopped and played again is playing, not paused: a pause
// after that holds its end (it used to be taken for paused still and let the
// end fire during the pause).
TEST_F(EffectsAudioMgrTest, ARecordPlayedAgainAfterAPausedStopPausesItsEnd) {
    int ends = 0;
    mgr->Play("Audio/1001", false, 1, engine::Action<>([&] { ++ends; }));
    auto record = mgr->GetAudioDatas("Audio/1001").front();
    Run(0.2);
    record->Pauce();
    record->Stop();
    record->Play();
    EXPECT_FALSE(record->IsPaused());
    Run(0.5);
    record->Pauce();
    // Longer than the whole tune, so only a held end keeps the count at 0. The 0.5 s before the
    // pause and the 0.6 s after it together pass 1 s.
    Run(1.5);
    EXPECT_EQ(ends, 0) << "paused: the end waits";
    record->Resume();
    Run(0.6);
    EXPECT_EQ(ends, 1);
}

// One looping and one single play are live when the pitch changes. No frame runs in between, so
// both records are still there to be read.
TEST_F(EffectsAudioMgrTest, PitchReachesEveryLiveSource) {
    mgr->Play("Audio/1001", true, 1, nullptr);
    mgr->Play("Audio/1008", false, 1, nullptr);
    mgr->OnChangeAudioTypePitch(1.5f);
    for (const char* path : {"Audio/1001", "Audio/1008"}) {
        EXPECT_FLOAT_EQ(mgr->GetAudioDatas(path).front()->AudioSource()->pitch(), 1.5f);
    }
}

}  // namespace
}  // namespace DemoLogic
