/*
 * Checks that a bindable value stores what it is given and calls its change callback, if one is
 * assigned, only when the new value differs from the current one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BindableProperty.h"

namespace {

TEST(BindablePropertyTest, NotifiesOnlyRealChangesWithTheNewValue) {
    DemoLogic::BindableProperty<std::string> name;
    name.SetValue("");  // no listener, default value: nothing to do
    std::vector<std::string> seen;
    name.OnValueChanged = engine::Action<std::string>([&](std::string v) { seen.push_back(v); });

    name.SetValue("tom");
    // Equal to the stored value, so the list gains no second "tom".
    name.SetValue("tom");
    name.SetValue("kit");
    EXPECT_EQ(seen, (std::vector<std::string>{"tom", "kit"}));
    EXPECT_EQ(name.Value(), "kit");
}

TEST(BindablePropertyTest, ChangesWithoutAListenerAreStored) {
    DemoLogic::BindableProperty<int> score;
    score.SetValue(3);
    EXPECT_EQ(score.Value(), 3);
}

}  // namespace
