/*
 * Plays a three-second clip named "7" through the music manager, moves time forward with Run, and
 * checks the record, its audio source, the timer count and the log lines. A record is found by
 * clip name plus looping flag, so one name can exist once in each of two tables. Stopping a record
 * puts its source on FreeAudioSources, and a later Play may take it from there, which is why many
 * tests follow one source pointer across several calls. Expected times are counted from the clip's
 * length: 2.9 s is before the end, 3.05 s is after it.
 */
#include "audio/MusicAudioMgr.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/audio/AudioFixture.h"

namespace DemoLogic {
namespace {

class MusicAudioMgrTest : public testing::AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        mgr = MusicAudioMgr::Instance();
        song = Clip("7", 3.0);
    }
    // Gives null both for an unknown record and for a record without a source, so a caller that
    // goes on to use the pointer should assert it first.
    engine::AudioSource* SourceOf(const std::string& name, bool loop = false) const {
        auto* record = mgr->GetAudioData(name, loop);
        return record ? record->AudioSource().Get() : nullptr;
    }
    // Compares addresses, so the answer is about this very source and not about one that plays the
    // same clip.
    bool IsFree(engine::AudioSource* src) const {
        for (const auto& ref : mgr->FreeAudioSources)
            if (ref.Get() == src)
                return true;
        return false;
    }

    MusicAudioMgr* mgr = nullptr;
    std::shared_ptr<engine::AudioClip> song;
};

TEST_F(MusicAudioMgrTest, PlayByAnUnknownNameWritesTheRedLineAndPlaysNothing) {
    mgr->Play("7", false, nullptr);
    ASSERT_EQ(consoleLines.size(), 1u);
    EXPECT_EQ(consoleLines[0], "<color=#ff0000ff>host debug:播放的音频找到不到acName：7</color>");
    // A failed lookup must not create a source component on the manager's object either.
    EXPECT_TRUE(mgr->gameObject()->GetComponents<engine::AudioSource>().empty());

    mgr->OnAddMusic(song, true);  // the looping table is another name space
    mgr->Play("7", false, nullptr);
    // The count goes from 1 to 2: the second Play fails as the first did, while registering the
    // looping clip writes no line of its own.
    EXPECT_EQ(consoleLines.size(), 2u);
    EXPECT_FALSE(mgr->GetIsPlaying("7", false));
}

TEST_F(MusicAudioMgrTest, EndCallbackRunsOnceAtTheClipsLengthAndFreesTheSource) {
    int ends = 0;
    mgr->Play(song, false, engine::Action<>([&] { ++ends; }));
    auto* src = SourceOf("7");
    ASSERT_TRUE(src);
    Run(2.9);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(mgr->GetIsPlaying("7", false));
    // Brings the total to 3.05 s, just past the clip's 3.0 s.
    Run(0.15);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(mgr->GetAudioData("7", false)->IsStopped());
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(IsFree(src));
    // Longer than another full clip length, so an end timer that repeated would raise the count to
    // 2 and list the source twice.
    Run(3.5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mgr->FreeAudioSources.size(), 1u);
}

TEST_F(MusicAudioMgrTest, ThrowingEndCallbackIsLoggedAndTheRecordStillEnds) {
    // The exception has to be caught around the callback: it is logged once, and the steps that
    // stop the record and free its source still take place.
    mgr->Play(song, false, engine::Action<>([] { throw std::runtime_error("song end broke"); }));
    Run(3.1);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("song end broke"), std::string::npos);
    EXPECT_TRUE(mgr->GetAudioData("7", false)->IsStopped());
    EXPECT_EQ(mgr->FreeAudioSources.size(), 1u);
}

TEST_F(MusicAudioMgrTest, ResumeAtOneSecondAfterAPauseEndsTwoSecondsLater) {
    for (const bool withCallBack : {false, true}) {
        SCOPED_TRACE(withCallBack ? "with callback" : "without callback");
        // Clears the record of the previous round, so both rounds start from a first Play.
        mgr->OnDelete();
        int ends = 0;
        mgr->Play(song, false, withCallBack ? engine::Action<>([&] { ++ends; }) : nullptr);
        auto* record = mgr->GetAudioData("7", false);
        Run(1.0);
        mgr->Pause("7");
        EXPECT_TRUE(record->IsPaused());
        Run(1.5);  // a paused record does not count down
        EXPECT_FALSE(record->IsStopped());
        // One second into a three-second clip leaves 2.0 s. The end is therefore still ahead after
        // 1.9 s and has passed after 2.05 s, although 4.4 s have gone by since Play at the first
        // of these checks.
        mgr->Resume("7", 1.0f);
        EXPECT_FLOAT_EQ(record->AudioSource()->time(), 1.0f);
        EXPECT_FALSE(record->IsPaused());
        Run(1.9);
        EXPECT_FALSE(record->IsStopped());
        Run(0.15);
        EXPECT_TRUE(record->IsStopped());
        EXPECT_EQ(ends, withCallBack ? 1 : 0);
    }
}

TEST_F(MusicAudioMgrTest, ResumePastTheEndLeavesTheRecordStopped) {
    int ends = 0;
    mgr->Play(song, false, engine::Action<>([&] { ++ends; }));
    auto* record = mgr->GetAudioData("7", false);
    auto* src = SourceOf("7");
    Run(1.0);
    mgr->Pause("7");
    // Position 5 lies beyond the 3 s clip, so no time is left to count down. Resume itself ends
    // the record: the callback has run and the source is free before any further frame.
    mgr->Resume("7", 5.0f);
    EXPECT_TRUE(record->IsStopped());
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(IsFree(src));
    EXPECT_EQ(ends, 1);
    // No timer may stay behind, or the callback would run a second time during the next three
    // seconds.
    EXPECT_EQ(TimeMgr::Instance()->TaskCount(), 0u);
    Run(3.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(MusicAudioMgrTest, ReplayRestartsAtZeroOnTheSameSource) {
    mgr->OnAddMusic(song, false);
    // Registering alone already gives the record its source, so the pointer can be taken before
    // the first Play and compared later.
    auto* src = SourceOf("7");
    mgr->Play("7", false, nullptr);
    Run(1.0);
    mgr->Play("7", false, nullptr);
    EXPECT_EQ(SourceOf("7"), src);
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
    EXPECT_EQ(TimeMgr::Instance()->TaskCount(), 1u);  // no second end timer
    // The running end moves with the restart: it comes 3 s after it, not 2.
    Run(2.5);
    EXPECT_FALSE(mgr->GetAudioData("7", false)->IsStopped());
    // Makes 3.1 s since the restart, so the moved end has now passed.
    Run(0.6);
    EXPECT_TRUE(mgr->GetAudioData("7", false)->IsStopped());

    // A stopped record takes its own source back from the free list and arms a new timer.
    ASSERT_TRUE(IsFree(src));
    mgr->Play("7", false, nullptr);
    EXPECT_EQ(SourceOf("7"), src);
    // The source must leave the free list when its record plays again; otherwise another record
    // could take it while it is in use.
    EXPECT_TRUE(mgr->FreeAudioSources.empty());
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(TimeMgr::Instance()->TaskCount(), 1u);
}

TEST_F(MusicAudioMgrTest, ASourceNeverServesTwoRecords) {
    auto preview = Clip("8", 2.0);
    mgr->Play(song, false, nullptr);
    auto* songSource = SourceOf("7");
    mgr->StopAll();
    mgr->StopAll();  // stopping twice lists the source once
    ASSERT_EQ(mgr->FreeAudioSources.size(), 1u);
    // The free list holds one source and the looping preview has none yet, so both records have
    // now used the same source, one after the other.
    mgr->Play(preview, true, nullptr);  // takes the freed source
    EXPECT_EQ(SourceOf("8", true), songSource);
    // The stopped song no longer reaches the source it gave back.
    mgr->Pause("7");
    mgr->Resume("7", 0.5f);
    // Passes over the looping preview, which belongs to the other table, and over the song, which
    // is already stopped. The free list therefore stays empty.
    mgr->StopAll();
    EXPECT_TRUE(songSource->isPlaying());
    EXPECT_EQ(mgr->FreeAudioSources.size(), 0u);
    // The song's old source is busy with the preview, so the song has to get a different one and
    // must not take its former source back.
    mgr->Play("7", false, nullptr);
    auto* again = SourceOf("7");
    ASSERT_TRUE(again);
    EXPECT_NE(again, songSource);
    EXPECT_TRUE(songSource->isPlaying());
    EXPECT_EQ(songSource->clip(), preview);
    EXPECT_EQ(again->clip(), song);
}

TEST_F(MusicAudioMgrTest, LoopingRecordsHaveNoEndAndStopFreesTheirSource) {
    mgr->Play(song, true, nullptr);
    auto* src = SourceOf("7", true);
    // Asks whether the timer manager exists before using it; without one there are no tasks, which
    // counts as zero.
    EXPECT_EQ(TimeMgr::Exists() ? TimeMgr::Instance()->TaskCount() : 0u, 0u);
    // Longer than the three-second clip, so a record that ended at the clip's length would be
    // silent by now.
    Run(4.0);
    EXPECT_TRUE(src->isPlaying());
    mgr->PauseLoop("7");
    EXPECT_FALSE(src->isPlaying());
    mgr->ResumeLoop("7");
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(mgr->GetIsPlaying("7", true));
    mgr->StopLoopAudio("7");
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(IsFree(src));
    // Plays by name without passing the clip: stopping gives up the source but keeps the
    // registration.
    mgr->Play("7", true, nullptr);  // still registered
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(MusicAudioMgrTest, OnDeleteLeavesNothingBehind) {
    int ends = 0;
    mgr->Play(song, false, engine::Action<>([&] { ++ends; }));
    mgr->Play(Clip("8", 2.0), true, nullptr);
    mgr->OnAddMusic(Clip("9", 1.0), false);
    // Puts the looping clip's source on the free list, so that OnDelete meets three kinds of
    // record: one playing, one stopped with its source given back, and one that was registered but
    // not played.
    mgr->StopAllLoop();
    mgr->OnDelete();
    EXPECT_TRUE(mgr->FreeAudioSources.empty());
    for (const char* name : {"7", "8", "9"}) {
        EXPECT_FALSE(mgr->GetAudioClip(name, false));
        EXPECT_FALSE(mgr->GetAudioClip(name, true));
    }
    Run(4.0);  // the end timer went with its record
    EXPECT_EQ(ends, 0);
    // Checked after frames have run: the source components are gone as well, including the one
    // that was only on the free list.
    EXPECT_TRUE(mgr->gameObject()->GetComponents<engine::AudioSource>().empty());
}

}  // namespace
}  // namespace DemoLogic
