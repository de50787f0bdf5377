/*
 * Pins down how long an event handler stays subscribed. Connecting yields a handle that ends the
 * subscription when it is released, overwritten or destroyed, and a list holds several handles for
 * one owner. The tests count handler calls before and after a release, including releases made
 * while the event or the list is still being worked through, and after the event itself is gone.
 */
#include "engine/Connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::ConnectionList;
using engine::Event;

struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
};

TEST(ConnectionTest, ReleaseTakesOutOnlyItsOwnEntry) {
    Event<> clicked;
    Counter c;
    // Both handlers have the same object and method, so a release that searched for an equal
    // handler could not tell them apart; each handle has to know its own entry.
    Connection first = clicked.Connect(engine::Action<>(&c, &Counter::Hit));
    Connection second = clicked.Connect(engine::Action<>(&c, &Counter::Hit));
    clicked();
    EXPECT_EQ(c.hits, 2);
    first.Release();
    first.Release();  // twice is harmless
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(second.Connected());
    clicked();
    EXPECT_EQ(c.hits, 3);
    EXPECT_EQ(clicked.Count(), 1u);
}

TEST(ConnectionTest, EndsWithItsOwner) {
    Event<int> changed;
    int sum = 0;
    {
        // One lone handle and one list, both ending with this block. While they live, changed(1)
        // adds 1 and 10, hence 11.
        Connection held = changed.Connect([&](int v) { sum += v; });
        ConnectionList list;
        list += changed.Connect([&](int v) { sum += 10 * v; });
        changed(1);
        EXPECT_EQ(sum, 11);
    }
    changed(1);
    EXPECT_EQ(sum, 11);
    EXPECT_TRUE(changed.IsNull());
}

TEST(ConnectionTest, MovedConnectionReleasesOnceAndAssignmentReleasesTheOld) {
    Event<> clicked;
    int a = 0, b = 0;
    Connection held = clicked.Connect([&] { ++a; });
    // The emptied handle is destroyed later too, and must not end the subscription that moved on.
    Connection moved = std::move(held);
    EXPECT_TRUE(moved.Connected());
    moved = clicked.Connect([&] { ++b; });  // the first handler goes
    clicked();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(ConnectionTest, ReleasingAfterTheEventIsGoneDoesNothing) {
    // Declared outside the block so that it outlives the event; its release must then not reach
    // into the destroyed event.
    Connection held;
    {
        auto clicked = std::make_unique<Event<>>();
        held = clicked->Connect([] {});
    }
    held.Release();
    EXPECT_FALSE(held.Connected());
}

TEST(ConnectionTest, HandlerReleasingItselfDuringTheCallFinishesAndIsGoneNextTime) {
    // One handler (the list is called without a copy) and three (with one).
    for (const int others : {0, 2}) {
        SCOPED_TRACE(others);
        Event<> clicked;
        std::vector<std::string> calls;
        ConnectionList list;
        // The handler needs its own handle, which exists only once Connect has returned, so it
        // captures this optional and finds it filled when called.
        std::optional<Connection> self;
        // Sixty-four characters exceed the usual in-place string storage, so the capture owns heap
        // memory and reading it after release really depends on the closure being alive.
        self.emplace(clicked.Connect([&, text = std::string(64, 's')] {
            self->Release();
            calls.push_back(text.substr(0, 1));  // the closure is still alive
        }));
        for (int i = 0; i < others; ++i)
            list += clicked.Connect([&] { calls.push_back("o"); });
        clicked();
        clicked();
        // With two others, the first call gives s, o, o and the second o, o. Alone, the handler is
        // heard once.
        const std::vector<std::string> expected =
            others == 0 ? std::vector<std::string>{"s"}
                        : std::vector<std::string>{"s", "o", "o", "o", "o"};
        EXPECT_EQ(calls, expected);
    }
}

TEST(ConnectionTest, ListReleasesInOrderAndKeepsWhatIsConnectedMeanwhile) {
    Event<> clicked;
    std::vector<int> order;
    ConnectionList list;
    list += Connection([&] { order.push_back(1); });
    // This release action adds to the list while it is being emptied. The newcomer must survive,
    // so the count goes from two to one.
    list += Connection([&] {
        order.push_back(2);
        list += clicked.Connect([] {});
    });
    list += Connection();  // an empty one is not kept
    EXPECT_EQ(list.Count(), 2u);
    list.ReleaseAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(clicked.Count(), 1u);
}

TEST(ConnectionTest, CopiesTakeHandlersButNotConnections) {
    // A cloned widget calls what the original did; a cloned owner's list
    // starts empty, so its end cannot release the original's subscriptions.
    Event<> original;
    Counter c;
    ConnectionList owner;
    owner += original.Connect(engine::Action<>(&c, &Counter::Hit));
    // The copy gets its own entry for the handler, which the owner's handle does not govern.
    Event<> copy = original;
    {
        const ConnectionList clonedOwner = owner;
        EXPECT_EQ(clonedOwner.Count(), 0u);
    }
    EXPECT_EQ(original.Count(), 1u);
    owner.ReleaseAll();
    original();
    copy();
    // The original has lost its handler by now, so the single hit comes from the copy.
    EXPECT_EQ(c.hits, 1);
    EXPECT_EQ(copy.Count(), 1u);
}

}  // namespace
