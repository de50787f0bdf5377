/*
 * Tests how falling notes are caught or missed, first through the bare band check and then with
 * real entities in the game scene. Notes are placed just above the catching band, a cat is put in
 * or out of reach, and frames are run until the touch or drop-out events show the outcome. Further
 * tests build long food and a coin through the spawner to check segment layout and the milder rule
 * for missed coins.
 */
#include "PlayFieldFixture.h"

namespace DemoLogic {
namespace {

TEST(SweptIntoBandTest, CatchesLandingInsideOrJumpingOverTheBand) {
    struct Case {
        float before, after;
        bool caught;
    };
    // The band is centred on -2.7 and reaches 0.15 either way, so it spans -2.85 to -2.55.
    const Case cases[] = {
        {-2.5f, -2.6f, true},    // lands inside
        {-2.5f, -2.55f, false},  // the band is open at its top
        {-2.8f, -2.86f, false},  // left it from inside: the earlier frame decided
        {-2.5f, -2.9f, true},    // jumped over the whole band
        {-2.0f, -2.5f, false},   // still above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        EXPECT_EQ(SweptIntoBand(c.before, c.after, -2.7f, 0.15f), c.caught);
    }
}

class NoteEntityTest : public PlayFieldTest {
  protected:
    void SetUp() override {
        PlayFieldTest::SetUp();
        // Sets the run flag directly, so notes fall without a chart or a begin event that would
        // build a track.
        root->GameBegin = true;
        EventManager::OnTouchNote.AddEventHandler(engine::Action<int32_t, GlobalEnum::NoteType>(
            [this](int32_t, GlobalEnum::NoteType) { ++touches; }));
        EventManager::OnStopAllNote.AddEventHandler(engine::Action<>([this] { ++dropOuts; }));
    }
    // Puts a note at the lane's own x and a chosen height; null means the spawner made no object.
    // At 120 bpm it falls 7.5 units per second, or 0.125 a frame.
    BreveEntity* Place(int lane, float y) {
        engine::GameObject* go =
            spawner->CreateBreveEntity(Bar(1, 0, 0, lane), {MusicBar::LaneOf(lane).x, y});
        return go ? go->GetComponent<BreveEntity>() : nullptr;
    }
    int touches = 0;
    int dropOuts = 0;
};

TEST_F(NoteEntityTest, HeightsComeFromTheRightCatsRest) {
    const PlayFieldHeights h = PlayFieldHeights::Current();
    // This is the centre of the catching band; the destroy height 0.3 below it is where a missed
    // note is parked.
    EXPECT_FLOAT_EQ(h.TriggerPosY, -2.7f);
    EXPECT_FLOAT_EQ(h.DestroyPosY, -3.0f);
}

TEST_F(NoteEntityTest, CatReachIsStrictlyUnderNinetyFiveHundredths) {
    struct Case {
        float catX;
        bool caught;
    };
    for (const Case c : {Case{0.94f, true}, Case{0.95f, false}}) {
        SCOPED_TRACE(c.catX);
        touches = dropOuts = 0;
        // A drop-out ends the run, so the flag is raised again for every row.
        root->GameBegin = true;
        cats->m_CurActor_Right->transform()->SetPosition({c.catX, -3.3f, 0});
        BreveEntity* note = Place(0, -2.3f);  // lane 0 stands at x 0 and belongs to the right cat
        ASSERT_TRUE(note);
        Frames(20);
        EXPECT_EQ(touches, c.caught ? 1 : 0);
        EXPECT_EQ(dropOuts, c.caught ? 0 : 1);
        // Removes this row's note, so the next row's counts come from its own note alone.
        spawner->DestroyAllNote();
    }
}

TEST_F(NoteEntityTest, CatArrivingBelowTheBandIsTooLate) {
    BreveEntity* note = Place(2, -2.3f);
    ASSERT_TRUE(note);
    // -2.9 lies under the band's lower edge of -2.85. The resting cat is too far away to catch the
    // note before it gets there.
    while (note->Tran()->position().y > -2.9f)
        Frames(1);
    // The cat now stands exactly under the note, which leaves the height as the sole reason for
    // the miss.
    cats->m_CurActor_Left->transform()->SetPosition({-1.6f, -3.3f, 0});
    Frames(10);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(dropOuts, 1);
}

// At 25 bpm a note falls 0.6 units a frame, twice the band's height.
TEST_F(NoteEntityTest, SlowSongCannotCarryANoteThroughTheBand) {
    // 15 * 60 / 25 = 36 units per second.
    SetSong(25);
    cats->m_CurActor_Left->transform()->SetPosition({-1.6f, -3.3f, 0});
    BreveEntity* note = Place(2, -1.0f);
    ASSERT_TRUE(note);
    Frames(10);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(dropOuts, 0);
}

TEST_F(NoteEntityTest, LongFoodSegmentsFollowTheSkinsCut) {
    // The segment length has to be set before the note is created, since the segments are cut at
    // that moment.
    UseSegmentLength(300);
    engine::GameObject* go = spawner->CreateLongNoteEntity(Bar(5, 1, 1000, 3, 2000), {1.6f, 4.5f});
    ASSERT_TRUE(go);
    auto* longNote = go->GetComponent<LongNoteEntity>();
    const auto& parts = longNote->LongNotePartEntitiesList;
    // 1000 ms cut into 300 ms pieces gives 3.33, rounded up to 4. Each is worth 300 / 120 = 2.5
    // points, the shortened one included.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_FLOAT_EQ(longNote->eachScore, 2.5f);
    for (size_t c = 0; c < parts.size(); ++c) {
        SCOPED_TRACE(c);
        // Segments are stored from tail to head, and position and depth both follow the index:
        // each lies one LongNoteOffset further up and 0.01 lower in z, so no two share a depth.
        EXPECT_EQ(parts[c]->IsTail, c == 0);
        EXPECT_EQ(parts[c]->IsHead, c == 3);
        EXPECT_NEAR(parts[c]->Tran()->localPosition().y,
                    static_cast<float>(c) * skin->LongNoteOffset, 1e-5);
        EXPECT_NEAR(parts[c]->Tran()->localPosition().z, 10.0f - 0.01f * static_cast<float>(c),
                    1e-5);
        EXPECT_EQ(parts[c]->NoteType, GlobalEnum::NoteType::Long);
    }
}

TEST_F(NoteEntityTest, LongFoodWithoutLengthHasNoSegments) {
    // Start and end are equal, so no segment fits. The spawner still returns the note and logs the
    // message instead of failing.
    engine::GameObject* go = spawner->CreateLongNoteEntity(Bar(5, 1, 1000, 3, 1000), {1.6f, 4.5f});
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->GetComponent<LongNoteEntity>()->LongNotePartEntitiesList.empty());
    EXPECT_TRUE(Logged("Start index is out of range!"));
}

TEST_F(NoteEntityTest, MissedCoinCostsNothing) {
    engine::GameObject* go = spawner->CreateCoinEntity(Bar(20000, 5, 0, 1), {-3.52f, -2.3f});
    ASSERT_TRUE(go);
    int windows = 0;
    EventManager::OnUpdateNote.AddEventHandler(engine::Action<>([&] { ++windows; }));
    // 30 frames cover 3.75 units, well past the destroy height.
    Frames(30);
    EXPECT_EQ(dropOuts, 0);
    EXPECT_TRUE(root->GameBegin);
    // A missed coin still advances the track once, so the next record can appear; it is then
    // deactivated and taken out of the dictionary.
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(GameDataMgr::Instance()->Id2BaseEntityDictionary.empty());
}

}  // namespace
}  // namespace DemoLogic
