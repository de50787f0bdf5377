/*
 * Checks how a JSON store list becomes three lists (the whole store, the cats and the foods) and
 * how the next skin to earn is picked from them. Store and player are singletons, so a test loads
 * a list into the first, sets up the second after it, then changes skin states and watches the
 * pick move. The exact list comparisons need cat and food lists that start out empty, because
 * loading adds to them. The last test runs the loading steps on the shipped list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/DataFixture.h"

namespace DemoLogic::testing {
namespace {

class StoreDataMgrTest : public DataFixture {
  protected:
    static StoreDataMgr* Store() { return StoreDataMgr::Instance(); }

    template <class List>
    static std::vector<int32_t> Ids(const List& list) {
        // Ids keep the order of the list, so comparing them also checks the order of the entries.
        std::vector<int32_t> ids;
        for (const auto& r : list)
            ids.push_back(r.id);
        return ids;
    }

    /// A store of the given entries and a new player for it.
    static void Open(const char* store) {
        // The list goes in before the player is set up, so that OnInit runs with these entries
        // already in the store.
        StoreDataMgr::Instance()->InitStoreList(store);
        PlayerDataMgr::Instance()->OnInit("");
    }
};

// Type 0 is a cat and any other value is a food, negative ones included. Entry 5002 has no type
// and is read as 0, so it lands among the cats.
TEST_F(StoreDataMgrTest, SplitsCatsFromFoodsOfAnyOtherType) {
    Store()->InitStoreList(
        R"([{"id":5001,"name":"Cat","type":0,"unlock_type":1,"unlock_num":3},)"
        R"({"id":6001,"type":1},{"id":6002,"type":2},{"id":5002},{"id":6003,"type":-1}])");
    EXPECT_EQ(Ids(Store()->AllStoreData()), (std::vector<int32_t>{5001, 6001, 6002, 5002, 6003}));
    EXPECT_EQ(Ids(Store()->AllActorDatas()), (std::vector<int32_t>{5001, 5002}));
    EXPECT_EQ(Ids(Store()->AllFoodDatas()), (std::vector<int32_t>{6001, 6002, 6003}));
    const ActorData& cat = Store()->AllActorDatas()[0];
    EXPECT_EQ(cat.name, "Cat");
    EXPECT_EQ(cat.unlock_type, 1);
    EXPECT_EQ(cat.unlock_num, 3);
}

// Only the store list is replaced by a second load. The cats keep 5001 and gain 5002, and food
// 6001 stays although the second list has no food.
TEST_F(StoreDataMgrTest, SecondListAppendsToTheSkinListsAndReplacesTheStoreList) {
    Store()->InitStoreList(R"([{"id":5001},{"id":6001,"type":1}])");
    Store()->InitStoreList(R"([{"id":5002}])");
    EXPECT_EQ(Ids(Store()->AllStoreData()), (std::vector<int32_t>{5002}));
    EXPECT_EQ(Ids(Store()->AllActorDatas()), (std::vector<int32_t>{5001, 5002}));
    EXPECT_EQ(Ids(Store()->AllFoodDatas()), (std::vector<int32_t>{6001}));
}

TEST_F(StoreDataMgrTest, UnusableListLeavesEverythingAsItWas) {
    Store()->InitStoreList(kStoreList);
    // Four ways to fail: no text, an object where an array is due, an array cut short and a JSON
    // null. The console is cleared for each, so the message found must come from that load.
    for (const char* text : {"", "{}", "[{\"id\":", "null"}) {
        SCOPED_TRACE(text);
        console.clear();
        Store()->InitStoreList(text);
        EXPECT_EQ(Store()->AllStoreData().size(), 8u);
        EXPECT_EQ(Store()->AllActorDatas().size(), 6u);
        EXPECT_EQ(Store()->AllFoodDatas().size(), 2u);
        EXPECT_TRUE(Printed("商品列表信息获得失败"));
    }
}

// Type 2 marks the sign-in skins here. Both 5010 and 5011 qualify and the later one wins; 5012 has
// type 1 and is never offered.
TEST_F(StoreDataMgrTest, SignInSkinIsTheLastStillLocked) {
    Open(
        R"([{"id":5001},{"id":5010,"unlock_type":2,"unlock_num":5},{"id":5011,"unlock_type":2,"unlock_num":5},)"
        R"({"id":5012,"unlock_type":1,"unlock_num":5}])");
    ASSERT_NE(Store()->GetCurGetActorData_CheckIn(), nullptr);
    EXPECT_EQ(Store()->GetCurGetActorData_CheckIn()->id, 5011);
    // State 0 is enough to take a skin out of the running, just like state 1 below, so "locked" is
    // neither of the two.
    Player()->SetPlayerActorDataStateByID(5011, 0);
    EXPECT_EQ(Store()->GetCurGetActorData_CheckIn()->id, 5010);
    Player()->SetPlayerActorDataStateByID(5010, 1);
    EXPECT_EQ(Store()->GetCurGetActorData_CheckIn(), nullptr);
}

// Type 3 skins are picked from the front of the list, the reverse of the sign-in pick, and cats
// and foods are searched separately.
TEST_F(StoreDataMgrTest, PlayProgressSkinIsTheFirstStillLocked) {
    Open(
        R"([{"id":5001},{"id":5020,"unlock_type":3,"unlock_num":2},{"id":5021,"unlock_type":3,"unlock_num":4},)"
        R"({"id":6001,"type":1},{"id":6020,"type":1,"unlock_type":3,"unlock_num":2},)"
        R"({"id":6021,"type":1,"unlock_type":3,"unlock_num":3}])");
    EXPECT_EQ(Store()->GetCurGetActorData_PlayProgress()->id, 5020);
    EXPECT_EQ(Store()->GetCurGetfoodData_PlayProgress()->id, 6020);
    // Both states must move the pick on, from 5020 to 5021 and from 6020 to 6021.
    for (const int32_t owned : {0, 1}) {
        SCOPED_TRACE(owned);
        Player()->SetPlayerActorDataStateByID(5020, owned);
        Player()->SetPlayerFoodDataStateByID(6020, owned);
        EXPECT_EQ(Store()->GetCurGetActorData_PlayProgress()->id, 5021);
        EXPECT_EQ(Store()->GetCurGetfoodData_PlayProgress()->id, 6021);
    }
    Player()->SetPlayerActorDataStateByID(5021, 1);
    EXPECT_EQ(Store()->GetCurGetActorData_PlayProgress(), nullptr);
}

TEST_F(StoreDataMgrTest, SkinWithoutAPlayerRecordIsPassedOver) {
    Open(
        R"([{"id":5030,"unlock_type":2,"unlock_num":5},{"id":5031,"unlock_type":3,"unlock_num":1}])");
    // The store still lists both skins, but the player now has no cat records. A skin without a
    // record must not count as locked, or it would be offered here.
    Player()->playerActorDatas().clear();
    EXPECT_EQ(Store()->GetCurGetActorData_CheckIn(), nullptr);
    EXPECT_EQ(Store()->GetCurGetActorData_PlayProgress(), nullptr);
}

// The shipped catalogue: the new-player skins must be in it, on the right side
// of the cat/food split, and ids must not repeat.
TEST_F(StoreDataMgrTest, ShippedStoreListHoldsTheNewPlayerSkins) {
    const std::string path = engine::Application::FindResourceFile("store_list.json");
    ASSERT_FALSE(path.empty());
    Store()->InitStoreList(ReadFile(path));
    // An empty list would let the duplicate check below pass without testing an entry.
    ASSERT_FALSE(Store()->AllStoreData().empty());

    std::set<int32_t> ids;
    for (const auto& e : Store()->AllStoreData())
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    const auto cats = Ids(Store()->AllActorDatas());
    const auto foods = Ids(Store()->AllFoodDatas());
    for (const int32_t id : {5001, 5002})
        EXPECT_NE(std::find(cats.begin(), cats.end(), id), cats.end()) << id;
    EXPECT_NE(std::find(foods.begin(), foods.end(), 6001), foods.end());

    // Cats with an unlock_num of 0 are left out, so each of the four unlock types needs at least
    // one cat with a real threshold.
    std::set<int32_t> catWays;
    for (const auto& c : Store()->AllActorDatas())
        if (c.unlock_num > 0)
            catWays.insert(c.unlock_type);
    EXPECT_EQ(catWays, (std::set<int32_t>{0, 1, 2, 3}));
    Player()->OnInit("");
    EXPECT_EQ(Player()->GetPlayerActorDataByID(5001)->state, 1);
    EXPECT_EQ(Player()->GetPlayerActorDataByID(5002)->state, 1);
    EXPECT_EQ(Player()->GetPlayerFoodDataByID(6001)->state, 1);
}

}  // namespace
}  // namespace DemoLogic::testing
