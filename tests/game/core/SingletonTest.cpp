/*
 * Tests two kinds of per-type single instance: Singleton, a component found or created in the
 * scene, and SingletonData, a plain object tied to the current world. The tests create and end
 * worlds in a chosen order, because the instance, and the mark that it was destroyed, belong to a
 * world. Root counts show whether a lookup created an object.
 */
#include <gtest/gtest.h>

#include "World.h"
#include "core/Singleton.h"
#include "core/SingletonData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

class SceneMgr : public DemoLogic::Singleton<SceneMgr> {};
class OtherMgr : public DemoLogic::Singleton<OtherMgr> {};

class SingletonTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::SetLogToStderr(false); }
    void TearDown() override { engine::SetLogToStderr(true); }
    std::size_t RootCount() { return engine.scene().roots().size(); }

    // Hides the namespace of the same name for plain uses such as engine.scene(); a name followed
    // by :: still finds the namespace, so engine::Destroy works inside the tests.
    engine::World engine;
};

TEST_F(SingletonTest, FindsTheComponentAlreadyInTheScene) {
    auto* placed = engine::GameObject::Create("Managers")->AddComponent<SceneMgr>();
    EXPECT_EQ(SceneMgr::Instance(), placed);
    EXPECT_EQ(SceneMgr::Instance(), placed);
    EXPECT_EQ(RootCount(), 1u);
}

TEST_F(SingletonTest, CreatesOneObjectNamedAfterTheType) {
    SceneMgr* created = SceneMgr::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject()->name(), "SceneMgr");
    EXPECT_EQ(SceneMgr::Instance(), created);
    EXPECT_EQ(RootCount(), 1u);
}

TEST_F(SingletonTest, InactiveComponentIsNotFoundSoANewOneIsMade) {
    auto* parked = engine::GameObject::Create("Parked");
    parked->AddComponent<SceneMgr>();
    parked->SetActive(false);
    SceneMgr* created = SceneMgr::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->gameObject(), parked);
    EXPECT_EQ(RootCount(), 2u);
}

TEST_F(SingletonTest, NullForGoodOnceAnInstanceIsDestroyed) {
    engine::Destroy(SceneMgr::Instance()->gameObject());
    // Created before the frame that carries out the destruction, so it shows that losing one type
    // leaves another untouched.
    OtherMgr* other = OtherMgr::Instance();
    engine.RunFrame(1.0f / 60);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SceneMgr::Instance(), nullptr);
    EXPECT_TRUE(SceneMgr::Destory());
    // The remaining root belongs to OtherMgr; the three lookups that returned null created
    // nothing.
    EXPECT_EQ(RootCount(), 1u);
    EXPECT_EQ(OtherMgr::Instance(), other);  // per type
}

TEST(SingletonWorldTest, ANewWorldStartsTheTypeOver) {
    {
        engine::World first;
        engine::Destroy(SceneMgr::Instance()->gameObject());
        first.RunFrame(1.0f / 60);
        EXPECT_EQ(SceneMgr::Instance(), nullptr);
    }
    engine::World second;
    // The destroyed mark set in the first world must not carry over, or Instance() would answer
    // null here as well.
    EXPECT_FALSE(SceneMgr::Destory());
    SceneMgr* fresh = SceneMgr::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject()->name(), "SceneMgr");
}

struct Registry : DemoLogic::SingletonData<Registry> {
    int value = 0;
};

TEST(SingletonDataTest, EveryReadInAWorldGivesTheSameInstanceAndANewWorldANewOne) {
    {
        engine::World world;
        Registry* first = Registry::Instance();
        first->value = 5;
        EXPECT_EQ(Registry::Instance(), first);
        EXPECT_EQ(Registry::Instance()->value, 5);
    }
    engine::World next;
    EXPECT_EQ(Registry::Instance()->value, 0);
}

// Without an engine the instance lives in the scene's fallback world: an
// engine made meanwhile has its own, and once it ends the fallback's is back.
TEST(SingletonDataTest, WithoutAnEngineTheFallbackWorldHasItsOwnInstance) {
    Registry::Instance()->value = 1;
    EXPECT_EQ(Registry::Instance()->value, 1);
    {
        engine::World world;
        EXPECT_EQ(Registry::Instance()->value, 0);
        Registry::Instance()->value = 2;
    }
    EXPECT_EQ(Registry::Instance()->value, 1);
    // The fallback world outlives this test, so the value is put back for whatever reads it later
    // in the same process.
    Registry::Instance()->value = 0;
}

/// Reaches another world state while the world is taken down.
struct Tracker : DemoLogic::SingletonData<Tracker> {
    // Runs while the world is being taken down, when Registry may already have been destroyed.
    ~Tracker() { Registry::Instance()->value = 7; }
};

// The two blocks create the pair in opposite orders, so if teardown follows creation order in
// either direction, one of them destroys Registry before Tracker.
TEST(SingletonDataTest, AManagerMayReachAnotherWhileItsWorldEnds) {
    {
        engine::World world;
        Registry::Instance();
        Tracker::Instance();
    }
    {
        engine::World world;
        Tracker::Instance();
        Registry::Instance();
    }
    SUCCEED();  // no use after free under the sanitizers
}

}  // namespace
