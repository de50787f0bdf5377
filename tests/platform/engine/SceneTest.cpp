/*
 * Drives a real engine frame by frame and checks what scene code can observe: the order of
 * component hooks, deferred destruction, cloning, messages, routines, touches and per-world state.
 * Objects are created through static calls that act on the current world, so an Engine must be
 * alive first. Probe components append their hook calls to one global list, and tests compare that
 * list after RunFrame. Tests on the fixture get a fresh engine and an empty list; those that make
 * worlds themselves clear the list by hand. The later tests change the tree from inside hooks, or
 * end worlds out of order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace {

// Shared by the components of this file, and not emptied when a test ends. The fixture's engine is
// destroyed after TearDown, so objects still alive then append their last calls here, and the next
// test has to clear the list before it compares anything.
std::vector<std::string> g_Calls;

// Writes "tag.Hook" for the hooks it gets. On an active object Awake and OnEnable have already run
// when AddComponent returns, so those two entries carry the default "p" even if the caller sets
// tagName on the same line.
class Probe : public engine::Cloneable<Probe> {
  public:
    std::string tagName = "p";
    engine::GameObject* target = nullptr;
    // Counted, not listed in g_Calls: the number of fixed steps differs from frame to frame and
    // would upset the exact comparisons of the list.
    int fixedSteps = 0;

    // Called on the copy, with a map from originals to their copies. Without it the copy's target
    // would still point into the tree it was cloned from.
    void RemapReferences(const engine::CloneMap& map) override { target = map.Remap(target); }

  protected:
    void Awake() override { g_Calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_Calls.push_back(tagName + ".OnEnable"); }
    void Start() override { g_Calls.push_back(tagName + ".Start"); }
    void Update() override { g_Calls.push_back(tagName + ".Update"); }
    void FixedUpdate() override { ++fixedSteps; }
    void LateUpdate() override { g_Calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_Calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_Calls.push_back(tagName + ".OnDestroy"); }
    // The return value tells the caller whether the message was handled, so a name other than
    // "Ping" leaves no trace in the list.
    bool OnMessage(const std::string& method, const std::string& arg) override {
        if (method != "Ping")
            return false;
        g_Calls.push_back(tagName + ".Ping(" + arg + ")");
        return true;
    }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_Calls.clear();
        engine::SetLogToStderr(false);
    }
    void TearDown() override { engine::SetLogToStderr(true); }
    // Built before SetUp runs and destroyed after TearDown, so a world is current for the whole
    // test body.
    engine::Engine engine;
};

// Awake and OnEnable belong to AddComponent, Start and the rest to the frame. The second
// comparison repeats the first two entries to show that the frame doesn't run them again.
TEST_F(SceneTest, HooksRunInOrderAcrossAFrame) {
    auto* go = engine::GameObject::Create("a");
    go->AddComponent<Probe>();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update",
                                                 "p.LateUpdate"}));
}

// A component's frame hooks run only where it overrides them: the base class's
// empty default drops itself from the frame the first time it runs, which
// happens in the middle of the walk over the other components.
TEST_F(SceneTest, EveryOverriddenFrameHookRunsEachFrameAndNoOtherIsLost) {
    struct Counts {
        int update = 0, late = 0, fixed = 0;
    };
    struct Plain : engine::Component {};
    // The counter pointer is null until the test sets it after AddComponent. That is early enough
    // because Update first runs inside RunFrame.
    struct UpdateOnly : engine::Component {
        Counts* n = nullptr;
        void Update() override { ++n->update; }
    };
    // Has no Update of its own, but the one it inherits is still an override of the empty default,
    // so it must keep running every frame.
    struct Inherits : UpdateOnly {};
    struct LateAndFixed : engine::Component {
        Counts* n = nullptr;
        void LateUpdate() override { ++n->late; }
        void FixedUpdate() override { ++n->fixed; }
    };
    Counts update, inherited, lateFixed;
    // Plain objects between the others, so each drop edits the list being walked.
    auto* root = engine::GameObject::Create("root");
    root->AddComponent<Plain>();
    root->AddComponent<UpdateOnly>()->n = &update;
    engine::GameObject::Create("b")->AddComponent<Plain>();
    engine::GameObject::Create("c")->AddComponent<Inherits>()->n = &inherited;
    engine::GameObject::Create("d")->AddComponent<Plain>();
    engine::GameObject::Create("e")->AddComponent<LateAndFixed>()->n = &lateFixed;
    // Five frames of 0.02 s, one fixed step long each. The drops happen in the first frame; a
    // component skipped by the edited walk would end with a count below five.
    const int frames = 5;
    for (int i = 0; i < frames; ++i)
        engine.RunFrame(0.02f);
    EXPECT_EQ(update.update, frames);
    EXPECT_EQ(inherited.update, frames);
    EXPECT_EQ(lateFixed.late, frames);
    // With five frames the bound is 3: the first frame gives no step because Start hasn't run yet,
    // and one more may be missing.
    EXPECT_GE(lateFixed.fixed, frames - 2);  // fixed steps start once it has started
    EXPECT_EQ(update.late + update.fixed + inherited.late + lateFixed.update, 0);
}

// Under an inactive parent AddComponent runs no hooks, so here the tag is set before Awake and the
// entries read "c". Awake comes only with the first activation. Deactivating the parent changes
// the child's activeInHierarchy but not its own activeSelf flag.
TEST_F(SceneTest, InactiveObjectsWakeWhenActivatedAndDeactivationReachesChildren) {
    auto* parent = engine::GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = engine::GameObject::Create("child", parent->transform());
    child->AddComponent<Probe>()->tagName = "c";
    EXPECT_TRUE(g_Calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_Calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

// Destroy only marks the object; the frame that follows removes it. The raw pointers dangle after
// that frame, which is why the test asks the Ref, which turns null by itself.
TEST_F(SceneTest, DestroyIsDeferredAndHandlesReadNullAfterwards) {
    auto* go = engine::GameObject::Create("doomed");
    auto* probe = go->AddComponent<Probe>();
    engine::Ref<Probe> ref(probe);
    engine.RunFrame(1.0f / 60);
    engine::Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    g_Calls.clear();
    engine.RunFrame(1.0f / 60);
    EXPECT_FALSE(ref);
    // The frame still runs it once more; the hooks come at the end.
    ASSERT_GE(g_Calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(g_Calls.end() - 2, g_Calls.end()),
              (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(engine::FindGameObject("doomed"), nullptr);
}

// The copy must be closed in itself: its Probe points to the copied child, not to the original
// one. Local values such as the position (1, 2, 0) are carried over unchanged, and the name gets
// "(Clone)" at its end.
TEST_F(SceneTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    auto* root = engine::GameObject::Create("note");
    auto* child = engine::GameObject::Create("sprite", root->transform());
    child->transform()->SetLocalPosition({1, 2, 0});
    auto* probe = root->AddComponent<Probe>();
    probe->target = child;
    auto* copy = engine::Instantiate(root);
    EXPECT_EQ(copy->name(), "note(Clone)");
    ASSERT_EQ(copy->transform()->childCount(), 1);
    auto* copiedChild = copy->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(copiedChild->transform()->localPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(copy->GetComponent<Probe>()->target, copiedChild);
}

// A frame of 1/60 s is shorter than a step of 0.02 s, so no frame here needs two steps, and 10 of
// the 60 run none. The count reaches 50 only if the time a frame leaves over is carried to the
// next.
TEST_F(SceneTest, FixedStepsFollowTheAccumulator) {
    auto* probe = engine::GameObject::Create("a")->AddComponent<Probe>();
    engine.RunFrame(1.0f / 60);  // Start; fixed steps only count for started components
    const int before = probe->fixedSteps;
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(1.0f / 60);
    EXPECT_EQ(probe->fixedSteps - before, 50);  // one second of 0.02 s steps
}

// The parent's scale applies before its offset: x is 10 + 2 * 1 = 12 and y is 0 + 2 * 1 = 2.
// Taking the parent away keeps the world position, so its scale has to move into the child, whose
// local scale x goes from 1 to 2.
TEST_F(SceneTest, TransformsComposeAndReparentKeepsWorldPosition) {
    auto* parent = engine::GameObject::Create("parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = engine::GameObject::Create("child", parent->transform());
    child->transform()->SetLocalPosition({1, 1, 0});
    EXPECT_FLOAT_EQ(child->transform()->position().x, 12);
    EXPECT_FLOAT_EQ(child->transform()->position().y, 2);
    child->transform()->SetParent(nullptr);
    EXPECT_FLOAT_EQ(child->transform()->position().x, 12);
    EXPECT_FLOAT_EQ(child->transform()->localScale().x, 2);
}

// SendMessage only queues. The first frame uses up Start, so when the ping is the first entry of
// the second frame, it was delivered before that frame's Update.
TEST_F(SceneTest, MessagesArriveAtTheNextFrame) {
    auto* go = engine::GameObject::Create("Receiver");
    go->AddComponent<Probe>();
    engine.RunFrame(1.0f / 60);
    g_Calls.clear();
    engine::SendMessage("Receiver", "Ping", "42");
    EXPECT_TRUE(g_Calls.empty());
    engine.RunFrame(1.0f / 60);
    ASSERT_FALSE(g_Calls.empty());
    EXPECT_EQ(g_Calls.front(), "p.Ping(42)");
}

TEST_F(SceneTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> errors;
    const int sink = engine::AddLogSink([&](engine::LogLevel l, const std::string& s) {
        if (l == engine::LogLevel::Error)
            errors.push_back(s);
    });
    // The throwing object is created first, so its Update comes before the Probe's. If the
    // exception ended the walk, "p.Update" would be missing from the list.
    engine::GameObject::Create("t")->AddComponent<Thrower>();
    engine::GameObject::Create("a")->AddComponent<Probe>();
    engine.RunFrame(1.0f / 60);
    // Removed before the first ASSERT, which may return from the test: the sink holds a reference
    // to the local vector and must not outlive it.
    engine::RemoveLogSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("std::runtime_error: boom"), std::string::npos)
        << "type names in logs read as written: " << errors[0];
    EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "p.Update"), g_Calls.end());
}

// Raises the counter once at the start, once after the next frame and once after the wait, so its
// value tells how far the routine got. The counter is held by pointer and must outlive the
// routine.
engine::Routine CountFrames(int* counter, float seconds) {
    ++*counter;
    co_await engine::NextFrame{};
    ++*counter;
    co_await engine::WaitSeconds{seconds};
    ++*counter;
}

// The 0.1 s wait begins in the first frame. Five more frames make 0.083 s and leave the count at
// 2; the sixth reaches 0.1 s and makes it 3.
TEST_F(SceneTest, RoutinesWaitAndStopWithTheirOwner) {
    auto* probe = engine::GameObject::Create("a")->AddComponent<Probe>();
    int n = 0;
    engine::StartRoutine(probe, CountFrames(&n, 0.1f));
    EXPECT_EQ(n, 1);  // runs at once up to its first wait
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(n, 2);
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(1.0f / 60);
    EXPECT_EQ(n, 2);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(n, 3);

    int m = 0;
    engine::StartRoutine(probe, CountFrames(&m, 0.1f));
    // Disabling the owner is enough to drop its routine. The count stays at 1 through the next
    // frame, and no routine is left waiting for the component to be enabled again.
    probe->SetEnabled(false);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(engine::RoutineCount(), 0u);
}

// Down and up both arrive before one frame. They are spread over two, Began and then Ended, so
// code that polls once a frame sees the tap; the touch is gone in the third.
TEST_F(SceneTest, TouchPhasesNeverLoseATap) {
    engine::Input::InjectTouchDown(3, {10, 10});
    engine::Input::InjectTouchUp(3, {10, 10});
    engine.RunFrame(1.0f / 60);
    ASSERT_EQ(engine::Input::TouchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    engine.RunFrame(1.0f / 60);
    ASSERT_EQ(engine::Input::TouchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(engine::Input::TouchCount(), 0);

    // A finger that stays down reads Stationary from its second frame on. A move makes it Moved
    // for the frame, with the distance since the last position: from (0, 0) to (5, 0) gives (5,
    // 0).
    engine::Input::InjectTouchDown(1, {0, 0});
    engine.RunFrame(1.0f / 60);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
    engine::Input::InjectTouchMove(1, {5, 0});
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, (engine::Vector2{5, 0}));
}

// orthographicSize is half the visible height. At 1080 by 2160 the aspect is 0.5, so half the
// width is 10.24 * 0.5 = 5.12, and screen point (0, 0) is the lower left corner. The world origin
// lies in the middle, at pixel 1080 / 2 = 540.
TEST_F(SceneTest, CameraMapsScreenCornersToTheVisibleRect) {
    engine::Screen::SetSize(1080, 2160);
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 10.24f;
    const auto bottomLeft = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_FLOAT_EQ(bottomLeft.x, -5.12f);
    EXPECT_FLOAT_EQ(bottomLeft.y, -10.24f);
    const auto back = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_FLOAT_EQ(back.x, 540);
}

// A world's registries live in its scene: made on first use, the same for the
// world's life, gone with it after its objects (newest first); the next world
// starts without them.
struct WorldLog {
    // Where destructors report, or null for no report. It points to a local of the test that sets
    // it, so that test has to put it back to null before the vector dies.
    static inline std::vector<std::string>* log = nullptr;
    std::string name;
    int uses = 0;
    ~WorldLog() {
        if (log)
            log->push_back("~" + name);
    }
};
// Adds nothing but a type of its own: state is looked up by type, so this gets a second entry
// beside WorldLog, while the inherited destructor still reports it.
struct OtherWorldLog : WorldLog {};

// Reads the state while its object is being torn down. "OnDestroy sees 0" would mean the state had
// gone before the objects and was made afresh by this call.
class WorldReader : public engine::Component {
  protected:
    void OnDestroy() override {
        g_Calls.push_back("OnDestroy sees " +
                          std::to_string(engine::Scene::Current().State<WorldLog>().uses));
    }
};

// On leaving the block the objects go first, so the reader still sees uses at 1. Then the states
// go in reverse order of creation, "other" before "first". The next world starts with uses at 0.
TEST(SceneStateTest, StateLivesAndDiesWithItsWorld) {
    std::vector<std::string> log;
    WorldLog::log = &log;
    g_Calls.clear();
    {
        engine::Engine world;
        WorldLog& first = world.scene().State<WorldLog>();
        first.name = "first";
        ++first.uses;
        world.scene().State<OtherWorldLog>().name = "other";
        EXPECT_EQ(&world.scene().State<WorldLog>(), &first);
        engine::GameObject::Create("reader")->AddComponent<WorldReader>();
    }
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnDestroy sees 1"}));
    EXPECT_EQ(log, (std::vector<std::string>{"~other", "~first"}));
    WorldLog::log = nullptr;
    engine::Engine next;
    EXPECT_EQ(next.scene().State<WorldLog>().uses, 0);
}

// ---- Lifecycle edge cases: the tree changing while the frame tears it down ----

std::vector<std::string> Warnings(const std::function<void()>& run) {
    // Collects the warnings logged while run executes. The sink is taken out again before
    // returning because it writes to this local.
    std::vector<std::string> out;
    const int sink = engine::AddLogSink([&](engine::LogLevel l, const std::string& s) {
        if (l == engine::LogLevel::Warning)
            out.push_back(s);
    });
    run();
    engine::RemoveLogSink(sink);
    return out;
}

// Matches whole entries, so "late.Update" doesn't count "late.LateUpdate".
int CountOf(const std::string& call) {
    return static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), call));
}

// The child is doomed twice, by its own Destroy and as part of its parent's tree, and must still
// get OnDestroy once. The list is cleared on each pass because the pass before left its calls
// there.
TEST_F(SceneTest, AParentAndItsChildDestroyedInOneFrameGoOnceInEitherOrder) {
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent first" : "child first");
        g_Calls.clear();
        auto* parent = engine::GameObject::Create("parent");
        auto* child = engine::GameObject::Create("child", parent->transform());
        parent->AddComponent<Probe>()->tagName = "P";
        child->AddComponent<Probe>()->tagName = "C";
        engine::Ref<engine::GameObject> parentRef(parent), childRef(child);
        engine::Destroy(parentFirst ? parent : child);
        engine::Destroy(parentFirst ? child : parent);
        engine.RunFrame(1.0f / 60);
        EXPECT_FALSE(parentRef);
        EXPECT_FALSE(childRef);
        for (const char* hook : {"C.OnDestroy", "P.OnDestroy"})
            EXPECT_EQ(CountOf(hook), 1) << hook;
        EXPECT_TRUE(engine.scene().roots().empty());
    }
}

// OnDestroy destroying what is torn down with it, or beside it, in the same flush.
class DestroysMore : public engine::Component {
  public:
    // Raw pointers, so whatever is listed must still exist when OnDestroy runs.
    std::vector<engine::GameObject*> objects;
    engine::Component* component = nullptr;

  protected:
    void OnDestroy() override {
        g_Calls.push_back("DestroysMore.OnDestroy");
        for (engine::GameObject* go : objects)
            engine::Destroy(go);
        engine::Destroy(component);
    }
};

TEST_F(SceneTest, ADestroyFromInsideOnDestroyIsDoneInTheSameFrame) {
    auto* doomed = engine::GameObject::Create("doomed");
    auto* child = engine::GameObject::Create("child", doomed->transform());
    child->AddComponent<Probe>()->tagName = "child";
    auto* other = engine::GameObject::Create("other");
    other->AddComponent<Probe>()->tagName = "other";
    auto* sibling = doomed->AddComponent<Probe>();
    sibling->tagName = "sibling";
    auto* keeper = engine::GameObject::Create("keeper");
    auto* spare = keeper->AddComponent<Probe>();
    spare->tagName = "spare";
    auto* killer = doomed->AddComponent<DestroysMore>();
    // Three different cases: a child that is torn down with the owner anyway, an unrelated object
    // that nothing else destroys, and the owner itself, already on its way out. The spare
    // component covers a fourth, a component taken from an object that stays.
    killer->objects = {child, other, doomed};
    killer->component = spare;
    engine::Ref<engine::GameObject> doomedRef(doomed), childRef(child), otherRef(other);
    engine::Ref<Probe> spareRef(spare);

    engine.RunFrame(1.0f / 60);
    engine::Destroy(doomed);
    g_Calls.clear();
    engine.RunFrame(1.0f / 60);
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(otherRef);
    EXPECT_FALSE(spareRef);
    for (const char* hook :
         {"child.OnDestroy", "sibling.OnDestroy", "other.OnDestroy", "spare.OnDestroy"})
        EXPECT_EQ(CountOf(hook), 1) << hook;
    // Only the spare component was destroyed on the keeper; the object itself remains as the
    // single root.
    EXPECT_EQ(engine.scene().roots(), (std::vector<engine::GameObject*>{keeper}));
}

// One Probe goes on a new object and one on the spawner itself, while the update walk is running.
// In that frame they get only Awake and OnEnable, not even LateUpdate. In the next, both Starts
// come before the first Update.
TEST_F(SceneTest, AComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    struct Spawner : engine::Component {
        bool done = false;
        void Update() override {
            // Spawns once: exchange returns the old value, false on the first call and true from
            // then on.
            if (std::exchange(done, true))
                return;
            engine::GameObject::Create("late")->AddComponent<Probe>()->tagName = "late";
            gameObject()->AddComponent<Probe>()->tagName = "same";
        }
    };
    engine::GameObject::Create("spawner")->AddComponent<Spawner>();
    engine.RunFrame(1.0f / 60);
    // Awake and OnEnable run inside AddComponent, before the tag is set.
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Awake", "p.OnEnable"}));
    g_Calls.clear();
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"late.Start", "same.Start", "late.Update", "same.Update",
                                        "late.LateUpdate", "same.LateUpdate"}));
}

// Each Start adds one more component; each OnDestroy makes and destroys one more object.
struct Chain : engine::Component {
    // Static because the chain spans many components. left is how many links may still be made; it
    // drops to -1 when the last link asks, so the test sets it anew for each mode.
    static inline int started = 0, destroyed = 0, left = 0;
    bool destroys = false;
    void Start() override {
        ++started;
        // destroys is tested first, so in the other mode Start leaves the budget for OnDestroy
        // untouched.
        if (!destroys && left-- > 0)
            gameObject()->AddComponent<Chain>();
    }
    void OnDestroy() override {
        ++destroyed;
        if (destroys && left-- > 0) {
            auto* next = engine::GameObject::Create("link")->AddComponent<Chain>();
            // Set before the Destroy below takes effect, otherwise the new link would not go on
            // with the chain in its own OnDestroy.
            next->destroys = true;
            engine::Destroy(next->gameObject());
        }
    }
};

// A frame handles new work in rounds, at most kMaxPasses of them, and each round here yields one
// more link. With kMaxPasses + 3 links the first frame does kMaxPasses and warns once, and the
// next does the other three in silence. The limit keeps an endless chain from hanging the frame.
TEST_F(SceneTest, WorkLeftAfterTheRoundsOfAFrameIsNamedOnceAndDoneNextFrame) {
    const int links = engine::Scene::kMaxPasses + 3;
    for (const bool destroys : {false, true}) {
        SCOPED_TRACE(destroys ? "destroys" : "starts");
        Chain::started = Chain::destroyed = 0;
        // One less than the number of links, as the first is made by the test itself.
        Chain::left = links - 1;
        auto* first = engine::GameObject::Create("chain")->AddComponent<Chain>();
        first->destroys = destroys;
        int& count = destroys ? Chain::destroyed : Chain::started;
        // Gets the first link's Start out of the way, so that the measured frame begins with its
        // destruction. In the other mode Start is the thing measured, so no frame may run before.
        if (destroys) {
            engine.RunFrame(1.0f / 60);
            engine::Destroy(first->gameObject());
        }
        const auto warnings = Warnings([&] { engine.RunFrame(1.0f / 60); });
        EXPECT_EQ(count, engine::Scene::kMaxPasses);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("next frame"), std::string::npos) << warnings[0];
        EXPECT_TRUE(Warnings([&] { engine.RunFrame(1.0f / 60); }).empty());
        EXPECT_EQ(count, links);
        // Leaves an empty world for the second mode. In the first mode this also runs OnDestroy on
        // the links and raises destroyed, which the top of the loop sets back to zero.
        engine.scene().Clear();
    }
}

// When the inner world ends, the outer one must be current again for both Engine and Scene. The
// two roots are "kept" and "late": "brief" went with its own world, and an object made afterwards
// lands in the outer one and is updated there.
TEST(SceneWorldsTest, AWorldThatEndsHandsBackToTheOneBeforeIt) {
    g_Calls.clear();
    {
        engine::Engine first;
        engine::GameObject::Create("kept")->AddComponent<Probe>()->tagName = "kept";
        {
            engine::Engine second;
            engine::GameObject::Create("brief")->AddComponent<Probe>()->tagName = "brief";
        }
        EXPECT_EQ(engine::Engine::Current(), &first);
        EXPECT_EQ(&engine::Scene::Current(), &first.scene());
        auto* late = engine::GameObject::Create("late");
        late->AddComponent<Probe>()->tagName = "late";
        EXPECT_EQ(first.scene().roots().size(), 2u);
        first.RunFrame(1.0f / 60);
        EXPECT_EQ(CountOf("late.Update"), 1);
    }
    EXPECT_EQ(CountOf("kept.OnDestroy"), 1);
    EXPECT_EQ(CountOf("late.OnDestroy"), 1);
}

// A world ended while a newer one runs tears itself down in its own state,
// and its components leave its own lists.
TEST(SceneWorldsTest, AnOlderWorldEndsInItsOwnStateWhileANewerOneRuns) {
    g_Calls.clear();
    auto older = std::make_unique<engine::Engine>();
    older->scene().State<WorldLog>().uses = 1;
    engine::GameObject::Create("reader")->AddComponent<WorldReader>();
    engine::Engine newer;
    engine::GameObject::Create("p")->AddComponent<Probe>();
    // The reader looks up its state through Scene::Current, so the older world has to be current
    // while it is torn down. Seeing 1 proves that, since the newer world has no such state and
    // would give 0. Afterwards the newer world is current again, and its Probe has received no
    // further hook.
    older.reset();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "OnDestroy sees 1"}));
    EXPECT_EQ(&engine::Scene::Current(), &newer.scene());
    EXPECT_EQ(engine::Engine::Current(), &newer);
}

// Roots have no parent to keep their order, so the scene's own list answers for them. Moving one
// shifts the others without reordering them: c to index 0 turns a, b, c into c, a, b.
TEST_F(SceneTest, RootsTakeTheSiblingIndexTheyAreGivenAndAnswerIt) {
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b");
    auto* c = engine::GameObject::Create("c");
    using Roots = std::vector<engine::GameObject*>;
    c->transform()->SetSiblingIndex(0);
    EXPECT_EQ(engine.scene().roots(), (Roots{c, a, b}));
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 2);
    c->transform()->SetAsLastSibling();
    EXPECT_EQ(engine.scene().roots(), (Roots{a, b, c}));
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(engine.scene().roots(), (Roots{b, a, c}));
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
}

// Two objects are named T so that the order shows: depth first reaches the one under A/X, while a
// search level by level would return the direct child. Passing false to FindDescendant leaves out
// inactive branches, so Y isn't found under H although Y itself was never switched off.
TEST_F(SceneTest, FindSearchesDescendantsDepthFirstAndAPathWalksDirectChildren) {
    // root ─ A ─ X ─ T(deep)
    //      ├ T(direct)
    //      └ H(inactive) ─ Y
    auto* root = engine::GameObject::Create("root");
    auto* a = engine::GameObject::Create("A", root->transform());
    auto* x = engine::GameObject::Create("X", a->transform());
    auto* deep = engine::GameObject::Create("T", x->transform());
    auto* direct = engine::GameObject::Create("T", root->transform());
    auto* hidden = engine::GameObject::Create("H", root->transform());
    auto* y = engine::GameObject::Create("Y", hidden->transform());
    hidden->SetActive(false);
    engine::Transform* t = root->transform();
    EXPECT_EQ(t->Find("T"), deep->transform()) << "the first in depth-first order";
    EXPECT_EQ(t->Find("Y"), y->transform()) << "inactive objects are searched";
    EXPECT_EQ(t->Find("A/X/T"), deep->transform());
    EXPECT_EQ(t->Find("X/T"), nullptr) << "a path starts at a direct child";
    EXPECT_EQ(t->Find("A/T"), nullptr) << "and goes one level at a time";
    EXPECT_EQ(t->Find("missing"), nullptr);
    EXPECT_EQ(t->FindDescendant("Y", false), nullptr);
    EXPECT_EQ(x->transform()->FindDescendant("T", false), deep->transform());
    EXPECT_EQ(direct->transform()->Find("T"), nullptr) << "never the object itself";
}

}  // namespace
