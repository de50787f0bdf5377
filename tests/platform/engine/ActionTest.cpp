/*
 * Pins down how engine::Action behaves as a C#-style multicast delegate: when two are equal, what
 * counts as empty, and how adding and removing change the call order. Removal finds entries by
 * equality, so the equality rules tested first decide what the later cases can take out.
 */
#include "engine/Action.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Other adds 100 where Hit adds 1, so the total tells which of them ran.
struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() { hits += 100; }
    void Add(int n) { hits += n; }
};

TEST(ActionTest, BoundMembersCompareByObjectAndMethod) {
    Counter a, b;
    const engine::Action<> first(&a, &Counter::Hit);
    const engine::Action<> rebuilt(&a, &Counter::Hit);
    EXPECT_EQ(first, rebuilt);
    EXPECT_FALSE(first == engine::Action<>(&b, &Counter::Hit));
    EXPECT_FALSE(first == engine::Action<>(&a, &Counter::Other));
}

TEST(ActionTest, LambdasEqualOnlyTheirCopies) {
    int n = 0;
    auto body = [&n] { ++n; };
    const engine::Action<> one(body);
    const engine::Action<> copy = one;
    // Built from the same lambda object, yet not equal: identity comes with constructing the
    // Action and is passed on only by copying it.
    const engine::Action<> another(body);
    EXPECT_EQ(one, copy);
    EXPECT_FALSE(one == another);
}

TEST(ActionTest, NullAndEmptyAreTheSame) {
    engine::Action<int> a;
    EXPECT_TRUE(a == nullptr);
    EXPECT_FALSE(static_cast<bool>(a));
    Counter c;
    a += engine::Action<int>(&c, &Counter::Add);
    EXPECT_FALSE(a == nullptr);
    // The Action removed is a freshly built one, so no handle has to be kept in order to
    // unsubscribe.
    a -= engine::Action<int>(&c, &Counter::Add);
    EXPECT_TRUE(a == nullptr);
}

TEST(ActionTest, MulticastRunsInOrderAndRemovesTheLastOccurrence) {
    std::string log;
    engine::Action<> x([&] { log += "x"; });
    engine::Action<> y([&] { log += "y"; });
    engine::Action<> all = x + y + x;
    all();
    EXPECT_EQ(log, "xyx");
    log.clear();
    all -= x;  // C# removes the last occurrence
    all();
    EXPECT_EQ(log, "xy");
    log.clear();
    all += x;
    all.RemoveAll(x);
    all();
    EXPECT_EQ(log, "y");
}

TEST(ActionTest, InvocationListSplitsIntoSingleEntries) {
    Counter c;
    engine::Action<> all(&c, &Counter::Hit);
    all += engine::Action<>(&c, &Counter::Other);
    const auto list = all.GetInvocationList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], engine::Action<>(&c, &Counter::Other));
    list[0]();
    EXPECT_EQ(c.hits, 1);
}

}  // namespace
