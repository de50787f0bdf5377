/*
 * Checks how the spawner turns a chart into a track of records, places notes from it and later
 * moves, pauses or clears them. A test sets the chart first and then calls OnInit, which places
 * the opening notes; later ones follow on OnUpdateNote. Placed notes are found through
 * GameDataMgr, which keeps long notes, the start coin and the end marker apart from the id
 * dictionary, so tests that cover all notes have to look in several places. Notes go back to a
 * pool when done, and several checks guard what happens on the way there.
 */
#include <climits>
#include <set>
#include <vector>

#include "PlayFieldFixture.h"

namespace DemoLogic {
namespace {

using EntityCtrlTest = PlayFieldTest;

TEST_F(EntityCtrlTest, OneNoteChartMakesTheClosingTrack) {
    // 33 records: the food, the start coin, 15 pairs of coins and the end marker.
    const auto track = spawner->BuildTrack({Bar(1, 0, 1000, 1)});
    ASSERT_EQ(track.size(), 33u);
    // The closing part is timed from the food at 1000: the start coin comes 1600 later, the first
    // pair 1000 after that.
    EXPECT_EQ(track[1], Bar(99999, 6, 2600, 0));
    const int lanesA[] = {-1, 1, -1, 2};
    const int lanesB[] = {-2, 3, -2, 4};
    // Both coins of a pair share a time, and the lanes repeat after four pairs. The last pair, k =
    // 14, falls at 3600 + 400 * 14 = 9200 and the end marker 200 later.
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(track[2 + 2 * k], Bar(20000 + k, 5, 3600 + 400 * k, lanesA[k % 4]));
        EXPECT_EQ(track[3 + 2 * k], Bar(30000 + k, 5, 3600 + 400 * k, lanesB[k % 4]));
    }
    EXPECT_EQ(track[31].s, 9200);
    EXPECT_EQ(track[32], Bar(100000, 4, 9400, 0));
}

TEST_F(EntityCtrlTest, TrackTimesNearTheIntegerLimitDoNotWrapBeforeTheSong) {
    // Charts are checked on load, but the spawner must not trust its input.
    spawner->CoinDistance = INT32_MAX;
    // Even the first step past the food would exceed the 32-bit range. A wrapped sum would turn
    // negative and put the closing track before the song.
    const auto track = spawner->BuildTrack({Bar(1, 0, INT32_MAX - 1000, 1)});
    ASSERT_EQ(track.size(), 33u);
    for (size_t i = 1; i < track.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(track[i].s, track[0].s);
        EXPECT_GE(track[i].e, track[i].s);
    }
}

TEST_F(EntityCtrlTest, TrackBuildingPlacesSixteenNotesAtTheirDueHeights) {
    SetChart({Bar(1, 0, 1000, 1)});
    spawner->OnInit({});
    GameDataMgr* data = GameDataMgr::Instance();
    // The index is that of the last record placed, counted from 0, so 15 stands for 16 records.
    EXPECT_EQ(data->CurMusicBarIndex, 15);
    EXPECT_EQ(data->Id2BaseEntityDictionary.size(), 15u);  // the food and 14 coins
    ASSERT_TRUE(data->CurStartCoinEntity);
    for (int i = 0; i < 16; ++i) {
        const MusicBar& bar = spawner->CurBars[static_cast<size_t>(i)];
        SCOPED_TRACE(bar.id);
        // The start coin has its own slot and is missing from the dictionary, where `at` would
        // throw.
        BaseEntity* note = bar.t == 6 ? data->CurStartCoinEntity.Get()
                                      : data->Id2BaseEntityDictionary.at(bar.id).Get();
        // A note sits 7.5 units higher per second and reaches y = -3 when due: 1000 gives 4.5,
        // 2600 gives 16.5.
        EXPECT_NEAR(note->Tran()->position().y, bar.s / 1000.0f * 7.5f - 3, 1e-4);
        EXPECT_FLOAT_EQ(note->Tran()->position().x, MusicBar::LaneOf(bar.l).x);
    }
    // Past the end marker nothing more is placed.
    for (int i = 0; i < 40; ++i)
        EventManager::OnUpdateNote.BroadCastEvent();
    EXPECT_TRUE(data->CurEndEntity);
    // The 17 records left were 16 coins and the end marker; 15 + 16 = 31, as the marker has its
    // own slot.
    EXPECT_EQ(data->Id2BaseEntityDictionary.size(), 31u);
}

TEST_F(EntityCtrlTest, SingleFoodDrawOrderFollowsTheSkin) {
    struct Case {
        bool isBack;
        int order;
    };
    for (const Case c : {Case{false, 12}, Case{true, 987}}) {
        SCOPED_TRACE(c.isBack);
        // Works on a copy, so the fixture's skin keeps its own Isback.
        auto copy = std::make_shared<FoodSkinObjData>(*skin);
        copy->Isback = c.isBack;
        spawner->CurFoodSkinObjData = copy;
        engine::GameObject* go = spawner->CreateBreveEntity(Bar(12, 0, 1000, 1), {0, 0});
        ASSERT_TRUE(go);
        auto* r = go->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(r->sortingLayerName, "sort");
        EXPECT_EQ(r->sortingOrder, c.order);
        spawner->DestroyAllNote();
        // The renderer outlives DestroyAllNote, and its order is cleared so that the next use does
        // not inherit it.
        EXPECT_EQ(r->sortingOrder, 0);
    }
}

TEST_F(EntityCtrlTest, RollBackLiftsEveryNoteByOneSecondOfFall) {
    UseSegmentLength(300);
    SetChart({Bar(1, 0, 1000, 1), Bar(2, 1, 1500, 3, 2500)});
    spawner->OnInit({});
    GameDataMgr* data = GameDataMgr::Instance();
    std::vector<std::pair<engine::Transform*, float>> before;
    for (auto& [id, note] : data->Id2BaseEntityDictionary)
        before.emplace_back(note->Tran(), note->Tran()->position().y);
    ASSERT_EQ(data->LongNoteEntityList.size(), 1u);
    LongNoteEntity* longNote = data->LongNoteEntityList[0].Get();
    before.emplace_back(longNote->Tran(), longNote->Tran()->position().y);
    before.emplace_back(data->CurStartCoinEntity->Tran(),
                        data->CurStartCoinEntity->Tran()->position().y);
    // One second back is 7.5 units up. The lift lasts 0.618 s: after 37 frames it is still short,
    // and the 38th, at 0.633 s, completes it.
    spawner->RollBack(1, 0.618f);
    Frames(37);  // 0.6167 s
    EXPECT_LT(before[0].first->position().y, before[0].second + 7.5f);
    Frames(1);
    for (const auto& [t, y] : before)
        EXPECT_NEAR(t->position().y, y + 7.5f, 1e-4) << t->gameObject()->name();
}

TEST_F(EntityCtrlTest, FinishedLongFoodLeavesTheListAndIsParkedOnce) {
    UseSegmentLength(300);
    SetChart({Bar(1, 1, 1000, 3, 2000)});
    spawner->OnInit({});
    GameDataMgr* data = GameDataMgr::Instance();
    ASSERT_EQ(data->LongNoteEntityList.size(), 1u);
    LongNoteEntity* longNote = data->LongNoteEntityList[0].Get();
    // Its head caught: the long food is done while the run goes on.
    longNote->LongNotePartEntitiesList.back()->ActorTriggerEvent();
    EXPECT_TRUE(longNote->IsPooled());
    EXPECT_TRUE(data->LongNoteEntityList.empty());
    // Neither call may park the finished long food a second time.
    spawner->ResumeAllNote();
    spawner->DestroyAllNote();
    std::set<engine::GameObject*> handedOut;
    ObjectPoolMgr* pool = ObjectPoolMgr::Instance();
    // Taking 50 out must give 50 different objects and empty the pool. An object parked twice
    // would be handed out twice, or leave one over at the end.
    for (int i = 0; i < 50; ++i)
        handedOut.insert(pool->GetObjectFromPool("LongNoteEntity"));
    EXPECT_EQ(handedOut.size(), 50u);
    EXPECT_FALSE(handedOut.count(nullptr));
    EXPECT_FALSE(pool->IsContains("LongNoteEntity"));
}

TEST_F(EntityCtrlTest, ResumeMakesTheLowestSegmentTheNewTail) {
    UseSegmentLength(300);
    SetChart({Bar(1, 1, 1000, 3, 2000)});
    spawner->OnInit({});
    LongNoteEntity* longNote = GameDataMgr::Instance()->LongNoteEntityList[0].Get();
    // A reference, so the checks below see the list as the spawner changes it.
    auto& parts = longNote->LongNotePartEntitiesList;
    parts.front()->DestroyNote();  // the tail went back with its drop
    spawner->StopAllNote();
    ASSERT_EQ(parts.size(), 3u);
    spawner->ResumeAllNote();
    // The new first piece takes over the tail's role, which went with the piece destroyed above.
    EXPECT_TRUE(parts.front()->IsTail);
    EXPECT_FALSE(longNote->IsIdle);
    for (auto* p : parts)
        EXPECT_FALSE(p->IsIdle);
}

TEST_F(EntityCtrlTest, EmptyChartBuildsNothing) {
    SetChart({});
    spawner->OnInit({});
    EXPECT_TRUE(spawner->CurBars.empty());
    EXPECT_TRUE(Logged("no chart records"));
}

}  // namespace
}  // namespace DemoLogic
