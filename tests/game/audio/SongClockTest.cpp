// The song and the song clock agree through pause, rollback and resume.

#include <gtest/gtest.h>

#include "audio/MusicAudioMgr.h"
#include "game/audio/AudioFixture.h"
#include "gameplay/GameRoot.h"

namespace DemoLogic {
namespace {

class SongClockTest : public testing::AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        MusicData song;
        // The id and the clip's name have to agree: the clip comes from "7.ogg", and the tests
        // look the record up as "7", the same text that becomes the current audio name.
        song.id = 7;
        PlayerDataMgr::Instance()->SetCurMusicData(song);
        GameDataMgr::Instance()->OnChangeCurPlayMusicData(song);
        // Songs arrive streamed from a local file, as the content loader gets them.
        auto clip = engine::AudioClip::LoadStreamed(dir.WriteOgg("7.ogg", 8.0, 44100, 2));
        ASSERT_TRUE(clip);
        MusicAudioMgr::Instance()->OnAddMusic(clip, false);
        root = engine::GameObject::Create("GameRoot")->AddComponent<GameRoot>();
        // Only the song clock is under test; start-up would load a save over the song.
        root->RunStartUp = false;
    }
    // Dereferences the record and its source without a check, so it needs the registration done in
    // SetUp.
    float SongTime() const {
        return MusicAudioMgr::Instance()->GetAudioData("7", false)->AudioSource()->time();
    }

    GameRoot* root = nullptr;
};

TEST_F(SongClockTest, PauseRollbackAndResumeKeepSongAndClockTogether) {
    root->StartPlayMusic();
    EXPECT_EQ(GameDataMgr::Instance()->CurPlayingAudioName, "7");
    EXPECT_TRUE(MusicAudioMgr::Instance()->GetIsPlaying("7", false));
    Run(4.0);
    EXPECT_NEAR(root->MusicTimer, 4.0, 1e-4);
    EXPECT_NEAR(SongTime(), 4.0f, 1e-3f);

    EventManager::OnGamePause.BroadCastEvent();
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_FALSE(MusicAudioMgr::Instance()->GetAudioData("7", false)->AudioSource()->isPlaying());
    // While paused, neither the song's position nor the playing flag may move on.
    Run(0.5);
    EXPECT_NEAR(SongTime(), 4.0f, 1e-3f);

    // Winds the clock back from 4.0 to 3.0 during the pause. Resume takes the song's position from
    // this timer, so the song jumps back to 3.0 too, and one more second brings both to 4.0 again.
    root->MusicTimer -= 1.0;
    EventManager::OnGameResume.BroadCastEvent();
    EXPECT_TRUE(root->MusicPlaying);
    EXPECT_NEAR(SongTime(), 3.0f, 1e-3f);
    Run(1.0);
    EXPECT_NEAR(root->MusicTimer, 4.0, 1e-4);
    EXPECT_NEAR(SongTime(), static_cast<float>(root->MusicTimer), 1e-3f);
}

// The end of a run only pauses the song, while the start of the next run turns that pause into a
// stop. This is what makes StartPlayMusic begin at zero instead of going on from one second.
TEST_F(SongClockTest, RunStartStopsTheSongAndTheEndPausesIt) {
    root->StartPlayMusic();
    Run(1.0);
    root->OnGameEnd(true);
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_TRUE(MusicAudioMgr::Instance()->GetAudioData("7", false)->IsPaused());
    root->OnGameStart(0);
    auto* record = MusicAudioMgr::Instance()->GetAudioData("7", false);
    EXPECT_TRUE(record->IsStopped());
    EXPECT_FALSE(record->AudioSource()->isPlaying());
    root->StartPlayMusic();
    EXPECT_FLOAT_EQ(SongTime(), 0.0f);
    // The record fetched before the restart is still the one in use, so its state can be read
    // through the same pointer.
    EXPECT_FALSE(record->IsStopped());
}

}  // namespace
}  // namespace DemoLogic
