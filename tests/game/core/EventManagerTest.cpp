/*
 * Checks the event bus: who is called by a broadcast, in what order, and when a handler stops
 * being called. Listeners and lambdas append to a shared call log, and each test compares that log
 * with the exact sequence it expects. Handlers are added directly, through Subscribe with a
 * connection that removes them, or through a controller that releases its connections when
 * disabled. Local events cover the rules of a single list, while the static events of EventManager
 * show that handler lists follow the current world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "core/EventManager.h"
#include "core/FEvent.h"
#include "core/UIFEventAutoRelease.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

using DemoLogic::EventManager;
using DemoLogic::FEvent;
using DemoLogic::GlobalEnum;

// Shared by all tests here, so it has to be emptied at the start of each one that reads it; those
// outside the fixture do that themselves.
std::vector<std::string> g_Calls;

// Logs its name with what it received, so \"a\" given 7 leaves \"a:7\". Handlers are bound to its
// address, so a listener must outlive the broadcasts that reach it, and two listeners count as
// different handlers.
struct Listener {
    std::string name;
    void OnInt(int v) { g_Calls.push_back(name + ":" + std::to_string(v)); }
    void OnPlain() { g_Calls.push_back(name); }
    void OnOther() { g_Calls.push_back(name + ".other"); }
};

// Each case has a world of its own, so every event starts without handlers.
class EventBusTest : public ::testing::Test {
  protected:
    void SetUp() override { g_Calls.clear(); }

    // Declared before the event, so the world is current when the event is built and is destroyed
    // after it.
    engine::World world;
    FEvent<int> event;
    Listener a{"a"}, b{"b"}, c{"c"};
};

// Covers a local event as well as static ones with different argument types; an empty list is a
// normal state, not an error.
TEST_F(EventBusTest, BroadcastWithoutHandlersDoesNothing) {
    event.BroadCastEvent(1);
    EventManager::OnGameStart.BroadCastEvent(0);
    EventManager::OnShowFps.BroadCastEvent("FPS: 60.00");
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(event.HandlerCount(), 0u);
}

// b subscribes before a, so the expected order cannot come from sorting by name.
TEST_F(EventBusTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    event.AddEventHandler(engine::Action<int>(&b, &Listener::OnInt));
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.BroadCastEvent(7);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b:7", "a:7"}));
}

// Duplicates are kept and run at their own places in the list: a, b, a. One removal takes out each
// equal entry, not just the first, which leaves b alone.
TEST_F(EventBusTest, HandlerAddedTwiceRunsTwiceAndOneRemovalTakesBothOut) {
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.AddEventHandler(engine::Action<int>(&b, &Listener::OnInt));
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.BroadCastEvent(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

    g_Calls.clear();
    event.RemoveEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.BroadCastEvent(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b:2"}));
}

// Callers remove with a callback they build anew, so equality must be by
// (object, method) for members and by identity for lambdas.
TEST_F(EventBusTest, RemovalMatchesByObjectAndMethodOrByLambdaIdentity) {
    FEvent<> plain;
    plain.AddEventHandler(engine::Action<>(&a, &Listener::OnPlain));
    plain.AddEventHandler(engine::Action<>(&a, &Listener::OnOther));
    plain.AddEventHandler(engine::Action<>(&b, &Listener::OnPlain));
    // A lambda has no object and method to compare, so wrapping it twice gives two unequal
    // callbacks. Only kept and its copies match what was added.
    const auto lambda = [] { g_Calls.push_back("lambda"); };
    const engine::Action<> kept(lambda);
    plain.AddEventHandler(kept);

    // Same method, other object; same object, other method; same lambda, new callback.
    plain.RemoveEventHandler(engine::Action<>(&c, &Listener::OnPlain));
    plain.RemoveEventHandler(engine::Action<>(&b, &Listener::OnOther));
    plain.RemoveEventHandler(engine::Action<>(lambda));
    // None of the three near misses removed anything, so all four handlers still run in order.
    plain.BroadCastEvent();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "a.other", "b", "lambda"}));

    g_Calls.clear();
    plain.RemoveEventHandler(engine::Action<>(&a, &Listener::OnPlain));
    plain.RemoveEventHandler(engine::Action<>(kept));  // a copy of the added callback
    plain.BroadCastEvent();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a.other", "b"}));
}

// Neither an unknown handler nor a null one disturbs the list, so code may unsubscribe without
// checking first.
TEST_F(EventBusTest, RemovingAnAbsentHandlerChangesNothing) {
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.RemoveEventHandler(engine::Action<int>(&b, &Listener::OnInt));
    event.RemoveEventHandler(nullptr);
    event.BroadCastEvent(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a:3"}));
}

TEST_F(EventBusTest, HandlerRemovingItselfFinishesThisBroadcastOnly) {
    // Declared empty first so that the lambda can capture it by reference and later pass the very
    // callback that was added; a fresh wrapper would not match.
    engine::Action<int> self;
    self = engine::Action<int>([&](int v) {
        g_Calls.push_back("self:" + std::to_string(v));
        event.RemoveEventHandler(self);
    });
    event.AddEventHandler(self);
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    // The removal happens in the middle of this broadcast, yet a, next in the list, is not
    // skipped. From the second broadcast on only a is left.
    event.BroadCastEvent(1);
    event.BroadCastEvent(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"self:1", "a:1", "a:2"}));
}

TEST_F(EventBusTest, BroadcastWalksTheListAsItStoodWhenItBegan) {
    event.AddEventHandler(engine::Action<int>([&](int v) {
        g_Calls.push_back("first:" + std::to_string(v));
        // Only the first broadcast edits the list; without this condition the second would add c
        // once more.
        if (v == 1) {
            event.RemoveEventHandler(engine::Action<int>(&b, &Listener::OnInt));
            event.AddEventHandler(engine::Action<int>(&c, &Listener::OnInt));
        }
    }));
    event.AddEventHandler(engine::Action<int>(&b, &Listener::OnInt));
    // b was removed and c added before their turn, but this round still calls b and not c. The
    // changes show in the next broadcast, which gives first:2 and c:2.
    event.BroadCastEvent(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first:1", "b:1"}));

    g_Calls.clear();
    event.BroadCastEvent(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first:2", "c:2"}));
}

// A nested broadcast starts later, so it already sees what the outer one added.
TEST_F(EventBusTest, BroadcastsNest) {
    FEvent<> other;
    other.AddEventHandler(engine::Action<>(&c, &Listener::OnPlain));
    event.AddEventHandler(engine::Action<int>([&](int depth) {
        g_Calls.push_back("outer:" + std::to_string(depth));
        // Only the outer call goes deeper; the nested one arrives with depth 1 and stops the
        // recursion.
        if (depth == 0) {
            event.AddEventHandler(engine::Action<int>(&b, &Listener::OnInt));
            other.BroadCastEvent();
            event.BroadCastEvent(1);
        }
    }));
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    event.BroadCastEvent(0);
    // The nested broadcast of 1 runs completely, b included, before the outer one goes on with
    // a:0. There is no b:0, because b was added after the outer walk had begun.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"outer:0", "c", "outer:1", "a:1", "b:1", "a:0"}));
}

// A throwing handler keeps the later ones from running, and the caller of BroadCastEvent sees the
// exception. The list itself survives: once the handler stops throwing, the next broadcast reaches
// both.
TEST_F(EventBusTest, ExceptionEndsTheBroadcastAndReachesTheBroadcaster) {
    bool throwNow = true;
    event.AddEventHandler(engine::Action<int>([&](int) {
        g_Calls.push_back("thrower");
        if (throwNow)
            throw std::runtime_error("boom");
    }));
    event.AddEventHandler(engine::Action<int>(&a, &Listener::OnInt));
    EXPECT_THROW(event.BroadCastEvent(1), std::runtime_error);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"thrower"}));

    throwNow = false;
    g_Calls.clear();
    event.BroadCastEvent(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"thrower", "a:2"}));
}

// Release takes out only the handler it was made for, so b keeps receiving. The second Release
// finds nothing left to remove.
TEST_F(EventBusTest, SubscribeReturnsARemoverThatIsSafeToReleaseAgain) {
    auto remover = event.Subscribe(engine::Action<int>(&a, &Listener::OnInt));
    event.AddEventHandler(engine::Action<int>(&b, &Listener::OnInt));
    event.BroadCastEvent(1);
    remover.Release();
    event.BroadCastEvent(2);
    remover.Release();
    event.BroadCastEvent(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a:1", "b:1", "b:2", "b:3"}));
}

TEST(FEventLifetimeTest, ReleasingAfterTheEventIsGoneDoesNothing) {
    Listener a{"a"};
    // Lives outside the block so that it outlasts the event it came from. The test passes if
    // Release then returns without touching the destroyed event.
    engine::Connection remover;
    {
        FEvent<int> shortLived;
        remover = shortLived.Subscribe(engine::Action<int>(&a, &Listener::OnInt));
    }
    remover.Release();
    SUCCEED();
}

// The handler lists belong to the world: a new engine starts every event
// empty, and nothing of a gone world reaches the next one.
TEST(EventWorldTest, ANewWorldStartsEveryEventWithoutHandlers) {
    g_Calls.clear();
    Listener a{"a"};
    engine::Connection remover;
    {
        // Destroyed at the end of the block with its handlers still registered; nobody
        // unsubscribes them first.
        engine::World first;
        EventManager::OnGameStart.AddEventHandler(engine::Action<int32_t>(&a, &Listener::OnInt));
        remover = EventManager::OnUpdataCoin.Subscribe(engine::Action<>(&a, &Listener::OnPlain));
        EXPECT_EQ(EventManager::OnGameStart.HandlerCount(), 1u);
    }
    engine::World second;
    // Goes through the complete list rather than just the two events used above, and the trace
    // names the one that still has a handler.
    for (const auto* e : EventManager::AllEvents()) {
        SCOPED_TRACE(std::string(e->Name()));
        EXPECT_EQ(e->HandlerCount(), 0u);
    }
    EventManager::OnGameStart.BroadCastEvent(1);
    EXPECT_TRUE(g_Calls.empty());

    // The old world's remover leaves this world's equal handler alone.
    EventManager::OnUpdataCoin.AddEventHandler(engine::Action<>(&a, &Listener::OnPlain));
    // The new handler has the same object and method as the one this remover was made for.
    // Equality alone is therefore not enough; the remover stays tied to the list it came from.
    remover.Release();
    EventManager::OnUpdataCoin.BroadCastEvent();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"a"});
}

// Without an engine the events use the scene's fallback world, which shares
// nothing with an engine's; once an engine ends, the fallback world and its
// handlers are current again.
TEST(EventWorldTest, WithoutAnEngineTheFallbackWorldKeepsItsOwnHandlers) {
    g_Calls.clear();
    Listener a{"a"}, b{"b"};
    // The fallback world is not rebuilt for each test, so handlers left by earlier code are
    // dropped first.
    EventManager::OnGameStart.ClearHandlers();
    EventManager::OnGameStart.AddEventHandler(engine::Action<int32_t>(&a, &Listener::OnInt));
    {
        engine::World world;
        // Nobody hears this: a is registered in the fallback world only, and the engine's world
        // starts empty. Hence the log has no a:1.
        EventManager::OnGameStart.BroadCastEvent(1);
        EventManager::OnGameStart.AddEventHandler(engine::Action<int32_t>(&b, &Listener::OnInt));
        EventManager::OnGameStart.BroadCastEvent(2);
    }
    // With the engine gone b went with its world, and a, registered before it, answers again.
    EventManager::OnGameStart.BroadCastEvent(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b:2", "a:3"}));
    // The handler holds the address of the local a, which dies with this test while the fallback
    // world lives on.
    EventManager::OnGameStart.ClearHandlers();
}

// Collecting addresses and names in sets makes duplicates collapse, so a repeated event or a
// reused name gives a size below kEventCount. The checks on the first and last name also pin the
// ends of the order.
TEST_F(EventBusTest, EveryEventIsDistinctAndNamed) {
    const auto all = EventManager::AllEvents();
    std::set<const DemoLogic::FEventRegisterBase*> distinct(all.begin(), all.end());
    std::set<std::string_view> names;
    for (const auto* e : all)
        names.insert(e->Name());
    EXPECT_EQ(distinct.size(), EventManager::kEventCount);
    EXPECT_EQ(names.size(), EventManager::kEventCount);
    EXPECT_EQ(all.front()->Name(), "OnLoadProgressNotity");
    EXPECT_EQ(all.back()->Name(), "OnApplicationPauseNotity");
}

// Sends one value of each argument shape through the bus: a number with an enum, a struct, and a
// callback. The handlers turn them into text, so a swapped or lost argument changes the line.
TEST_F(EventBusTest, TypedEventsCarryTheirArguments) {
    std::vector<std::string> seen;
    EventManager::OnTouchNote.AddEventHandler(
        engine::Action<int32_t, GlobalEnum::NoteType>([&](int32_t track, GlobalEnum::NoteType t) {
            seen.push_back("touch " + std::to_string(track) + " " + GlobalEnum::Name(t));
        }));
    EventManager::OnChangeActorSkin.AddEventHandler(
        engine::Action<int32_t, GlobalEnum::ActorDir>([&](int32_t id, GlobalEnum::ActorDir d) {
            seen.push_back("skin " + std::to_string(id) + " " + GlobalEnum::Name(d));
        }));
    EventManager::OnCreateNoteObj.AddEventHandler(engine::Action<DemoLogic::MusicBar>(
        [&](DemoLogic::MusicBar bar) { seen.push_back("bar " + std::to_string(bar.s)); }));
    EventManager::OnCreateCurMusicBar.AddEventHandler(engine::Action<engine::Action<>>(
        [&](engine::Action<> cb) { seen.push_back(cb ? "callback" : "null callback"); }));

    EventManager::OnTouchNote.BroadCastEvent(3, GlobalEnum::NoteType::Stress);
    EventManager::OnChangeActorSkin.BroadCastEvent(12, GlobalEnum::ActorDir::Right);
    DemoLogic::MusicBar bar;
    bar.s = 1500;
    EventManager::OnCreateNoteObj.BroadCastEvent(bar);
    // An empty callback is a valid argument: the handler still runs and can test it before
    // calling.
    EventManager::OnCreateCurMusicBar.BroadCastEvent(engine::Action<>());
    EXPECT_EQ(seen, (std::vector<std::string>{"touch 3 Stress", "skin 12 Right", "bar 1500",
                                              "null callback"}));
}

// Exposes the number of recorded subscriptions, which the tests could not read from outside the
// base class.
class Controller : public DemoLogic::UIFEventAutoRelease {
  public:
    std::size_t Recorded() const { return m_Subscriptions.Count(); }
};

using AutoReleaseTest = EventBusTest;

TEST_F(AutoReleaseTest, DisabledReleasesEverySubscriptionOnce) {
    auto* ctrl = engine::GameObject::Create("Panel")->AddComponent<Controller>();
    ctrl->AutoRelease(
        EventManager::OnUpdataCoin.Subscribe(engine::Action<>(&a, &Listener::OnPlain)));
    ctrl->AutoRelease(
        EventManager::OnChangeScoreNum.Subscribe(engine::Action<int32_t>(&a, &Listener::OnInt)));
    // An empty connection has nothing to release and is not recorded, so the count stays at 2.
    ctrl->AutoRelease(engine::Connection{});
    EXPECT_EQ(ctrl->Recorded(), 2u);
    // Someone else's handler on the same event stays.
    EventManager::OnUpdataCoin.AddEventHandler(engine::Action<>(&b, &Listener::OnPlain));

    // Drops both recorded handlers of a. The handler of b was added without AutoRelease, so it
    // remains on the shared event.
    ctrl->Disabled();
    EventManager::OnUpdataCoin.BroadCastEvent();
    EventManager::OnChangeScoreNum.BroadCastEvent(10);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b"}));

    // Disabling again has nothing left to release and leaves b subscribed, which is why b is
    // logged a second time.
    ctrl->Disabled();
    EventManager::OnUpdataCoin.BroadCastEvent();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b", "b"}));
}

}  // namespace
