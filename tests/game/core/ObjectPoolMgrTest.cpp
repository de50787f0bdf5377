/*
 * Tests a pool that keeps inactive copies of a prefab under its own transform, queued by object
 * name and handed out oldest first. The fixture gives each test a world whose pool already holds
 * three copies of "Coin" and gathers the console lines. The tests take and return objects and
 * compare pointers, so the order of those calls decides what they expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "World.h"
#include "core/ObjectPoolMgr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

using DemoLogic::ObjectPoolMgr;
using engine::GameObject;

class ObjectPoolMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetConsoleToStdout(false);
        m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
        pool = ObjectPoolMgr::Instance();
        prefab = GameObject::Create("Coin");
        // The child makes a shallow copy visible, since each pooled copy must report one child of
        // its own.
        GameObject::Create("Shine", prefab->transform());
        pool->CreatePool(prefab, 3);
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture is destroyed.
        engine::RemoveConsoleSink(m_Console);
        engine::SetConsoleToStdout(true);
    }
    bool ConsoleHas(const std::string& needle) const {
        for (const auto& l : console)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

    engine::World m_Engine;
    ObjectPoolMgr* pool = nullptr;
    GameObject* prefab = nullptr;
    std::vector<std::string> console;

  private:
    int m_Console = 0;
};

TEST_F(ObjectPoolMgrTest, HandsOutCopiesOldestFirstAndDoesNotGrow) {
    // The waiting copies are noted in child order before anything is taken; comparing them with
    // the hand-outs proves both the order and that no new object was made.
    std::vector<GameObject*> waiting;
    for (engine::Transform* child : pool->transform()->children())
        waiting.push_back(child->gameObject());
    ASSERT_EQ(waiting.size(), 3u);
    for (GameObject* go : waiting) {
        EXPECT_EQ(go->name(), "Coin");
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->transform()->childCount(), 1);  // a deep copy
    }

    std::vector<GameObject*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(pool->GetObjectFromPool("Coin"));
    EXPECT_EQ(out, waiting);
    for (GameObject* go : out) {
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->transform()->parent(), pool->transform());
    }
    EXPECT_FALSE(pool->IsContains("Coin"));

    EXPECT_EQ(pool->GetObjectFromPool("Coin"), nullptr);
    EXPECT_TRUE(ConsoleHas("缓存池中没有找到Coin的物体，返回null"));
    console.clear();
    EXPECT_EQ(pool->GetObjectFromPool("Star"), nullptr);
    EXPECT_TRUE(ConsoleHas("缓存池中没有找到Star的物体，返回null"));
    EXPECT_FALSE(pool->IsContains("Star"));

    // A second CreatePool adds to the same queue.
    pool->CreatePool(prefab, 2);
    EXPECT_TRUE(pool->IsContains("Coin"));
    EXPECT_NE(pool->GetObjectFromPool("Coin"), nullptr);
    EXPECT_NE(pool->GetObjectFromPool("Coin"), nullptr);
    EXPECT_FALSE(pool->IsContains("Coin"));
}

TEST_F(ObjectPoolMgrTest, AReturnedObjectIsParkedAndHandedOutNextKeepingItsWorldPosition) {
    GameObject* holder = GameObject::Create("Track");
    holder->transform()->SetLocalPosition({2, 5, 0});
    GameObject* a = pool->GetObjectFromPool("Coin");
    a->transform()->SetParent(holder->transform(), false);
    // The holder sits at (2, 5) and the coin at (1, 1) inside it, so the world position to keep is
    // (3, 6) although the parent changes on return.
    a->transform()->SetLocalPosition({1, 1, 0});

    pool->ReturnObjectToPool(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_FLOAT_EQ(a->transform()->position().x, 3);
    EXPECT_FLOAT_EQ(a->transform()->position().y, 6);

    // The two older copies come first, then the returned one.
    GameObject* b = pool->GetObjectFromPool("Coin");
    GameObject* c = pool->GetObjectFromPool("Coin");
    EXPECT_NE(b, a);
    EXPECT_NE(c, a);
    EXPECT_EQ(pool->GetObjectFromPool("Coin"), a);
    EXPECT_TRUE(a->activeSelf());

    // An object of a name never pooled starts its own queue.
    GameObject* loose = GameObject::Create("Loose");
    pool->ReturnObjectToPool(loose);
    EXPECT_TRUE(pool->IsContains("Loose"));
}

TEST_F(ObjectPoolMgrTest, ReturningAnObjectThatAlreadyWaitsChangesNothing) {
    GameObject* a = pool->GetObjectFromPool("Coin");
    pool->ReturnObjectToPool(a);
    console.clear();
    pool->ReturnObjectToPool(a);
    EXPECT_TRUE(ConsoleHas("already in its pool"));

    std::vector<GameObject*> out;
    // An empty queue answers null, which ends the loop. Had the second return queued `a` again,
    // four objects would come out.
    while (GameObject* go = pool->GetObjectFromPool("Coin"))
        out.push_back(go);
    ASSERT_EQ(out.size(), 3u);  // not four: `a` is handed out once
    EXPECT_EQ(out.back(), a);

    console.clear();
    pool->ReturnObjectToPool(nullptr);
    pool->CreatePool(static_cast<const GameObject*>(nullptr), 2);
    EXPECT_TRUE(ConsoleHas("预制体为空"));
}

}  // namespace
