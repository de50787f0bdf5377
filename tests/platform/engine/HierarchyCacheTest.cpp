// The frame keeps world matrices, hierarchy activity and the lists of live
// components between reads; these cases change the tree under those caches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

// One list for all recorders, because the tests compare the order of calls across different
// components. It outlives a single test, so SetUp clears it.
std::vector<std::string> g_Calls;

// Logs its label on Update and can run a callback in the middle of the phase, which lets a test
// change the scene while the engine is walking its components.
class Recorder : public engine::Cloneable<Recorder> {
  public:
    std::string label;
    /// Run once from the next Update.
    std::function<void()> onUpdate;

  protected:
    void Update() override {
        g_Calls.push_back(label + ".Update");
        // The call is logged before the callback runs, so this entry comes ahead of whatever the
        // callback causes. The callback runs from a local variable and may therefore set onUpdate
        // again.
        if (auto f = std::move(onUpdate))
            f();
    }
};

/// Overrides only LateUpdate, so the frame must not drop it from that phase.
class LateOnly : public engine::Cloneable<LateOnly> {
  protected:
    void LateUpdate() override { g_Calls.push_back("late.LateUpdate"); }
};

class HierarchyCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_Calls.clear();
        engine::SetLogToStderr(false);
    }
    void TearDown() override { engine::SetLogToStderr(true); }
    engine::Engine engine;
};

// Reads the leaf after each change above it, so a cached matrix that was not refreshed shows up as
// the previous value. The first sum is (1,0,2) + (1,0,3) = (2,0,5).
TEST_F(HierarchyCacheTest, WorldStateFollowsEveryChangeAbove) {
    auto* root = engine::GameObject::Create("root");
    auto* mid = engine::GameObject::Create("mid", root->transform());
    auto* leaf = engine::GameObject::Create("leaf", mid->transform());
    mid->transform()->SetLocalPosition({1, 0, 2});
    leaf->transform()->SetLocalPosition({1, 0, 3});
    EXPECT_EQ(leaf->transform()->position(), (engine::Vector3{2, 0, 5}));

    root->transform()->SetLocalPosition({10, 0, 0});
    EXPECT_EQ(leaf->transform()->position(), (engine::Vector3{12, 0, 5}));
    root->transform()->SetLocalScale({2, 2, 1});
    // The leaf sits 2 from the root along x, so doubling the scale gives 10 + 2 * 2 = 14.
    EXPECT_FLOAT_EQ(leaf->transform()->position().x, 14);
    root->transform()->SetLocalEulerAngles({0, 0, 90});
    // The quarter turn swings the scaled offset (4, 0) to (0, 4), giving x = 10 and y = 4. Sine
    // and cosine round, hence the tolerance.
    EXPECT_NEAR(leaf->transform()->position().x, 10, 1e-5);
    EXPECT_NEAR(leaf->transform()->position().y, 4, 1e-5);

    auto* other = engine::GameObject::Create("other");
    other->transform()->SetLocalPosition({0, 100, 1});
    // With false, mid keeps its local position and moves in the world: (0,100,1) + (2,0,5) =
    // (2,100,6). Scale and rotation of the old root must no longer count.
    mid->transform()->SetParent(other->transform(), false);
    EXPECT_EQ(leaf->transform()->position(), (engine::Vector3{2, 100, 6}));
    EXPECT_EQ(leaf->transform()->WorldZ(), 6);
    other->transform()->SetPosition({0, 50, 1});
    EXPECT_EQ(leaf->transform()->TransformPoint({1, 1, 0}), (engine::Vector3{3, 51, 6}));
}

TEST_F(HierarchyCacheTest, ActivityFollowsSetActiveAndReparenting) {
    auto* shown = engine::GameObject::Create("shown");
    auto* hidden = engine::GameObject::Create("hidden");
    hidden->SetActive(false);
    auto* mid = engine::GameObject::Create("mid", shown->transform());
    auto* leaf = engine::GameObject::Create("leaf", mid->transform());
    auto* recorder = leaf->AddComponent<Recorder>();
    recorder->label = "leaf";
    EXPECT_TRUE(recorder->isActiveAndEnabled());

    shown->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_FALSE(recorder->isActiveAndEnabled());
    shown->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // Moving a branch below an inactive parent has to switch it off although neither mid nor leaf
    // had SetActive called. The empty log after the frame shows that the list of components to
    // update was refreshed too.
    mid->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    engine.RunFrame(1.0f / 60);
    EXPECT_TRUE(g_Calls.empty());
    mid->transform()->SetParent(nullptr);
    EXPECT_TRUE(leaf->activeInHierarchy());
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"leaf.Update"}));
}

TEST_F(HierarchyCacheTest, APhaseSeesChangesMadeByEarlierComponents) {
    auto* first = engine::GameObject::Create("first")->AddComponent<Recorder>();
    auto* doomed = engine::GameObject::Create("doomed")->AddComponent<Recorder>();
    auto* sleeper = engine::GameObject::Create("sleeper")->AddComponent<Recorder>();
    engine::GameObject::Create("late")->AddComponent<LateOnly>();
    first->label = "first";
    doomed->label = "doomed";
    sleeper->label = "sleeper";
    // Runs a first frame so that the recorders count as started. Sleeper must be started before it
    // is disabled, or switching it on later would be a first start and not a resume.
    engine.RunFrame(1.0f / 60);  // all started
    sleeper->SetEnabled(false);
    g_Calls.clear();

    Recorder* added = nullptr;
    first->onUpdate = [&] {
        doomed->SetEnabled(false);  // later in the phase: skipped this frame
        sleeper->SetEnabled(true);  // started before: updated this frame
        added = engine::GameObject::Create("added")->AddComponent<Recorder>();
        added->label = "added";  // made during the phase: starts next frame
    };
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"first.Update", "sleeper.Update", "late.LateUpdate"}));
    g_Calls.clear();
    // The callback was used up in the previous frame, so nothing changes now. Doomed stays
    // disabled, and added takes its place at the end of the update order.
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first.Update", "sleeper.Update", "added.Update",
                                                 "late.LateUpdate"}));
}

}  // namespace
