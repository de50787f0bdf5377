/*
 * Checks that GlobalEnum::Name gives an enum member its own identifier as text and falls back to
 * the decimal number for a value that has no member. A table pairs each produced string with the
 * expected one, and one loop compares them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalEnum.h"

namespace {

using DemoLogic::GlobalEnum;

// Member names double as asset names (animations, atlases, sorting layers).
TEST(GlobalEnumTest, NamesFollowTheMemberValues) {
    struct Case {
        // Held as std::string so that EXPECT_EQ against the literal compares characters; two const
        // char* would be compared as pointers.
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {GlobalEnum::Name(GlobalEnum::SpineAnimType::Idle1), "Idle1"},
        {GlobalEnum::Name(GlobalEnum::SpineAnimType::Eat2), "Eat2"},
        {GlobalEnum::Name(GlobalEnum::SpineAnimType::Stop), "Stop"},
        {GlobalEnum::Name(static_cast<GlobalEnum::SpineAnimType>(0)), "0"},
        {GlobalEnum::Name(GlobalEnum::EntityLayer::UI), "UI"},
        {GlobalEnum::Name(GlobalEnum::EntityLayer::TopUI), "TopUI"},
        {GlobalEnum::Name(GlobalEnum::SpriteAtlasName::FoodSkins), "FoodSkins"},
        {GlobalEnum::Name(GlobalEnum::CanvasType::DisUI), "DisUI"},
        {GlobalEnum::Name(GlobalEnum::MusicType::KPop), "KPop"},
        {GlobalEnum::Name(static_cast<GlobalEnum::MusicType>(-1)), "-1"},
        {GlobalEnum::Name(GlobalEnum::NoteType::CoinRain), "CoinRain"},
        {GlobalEnum::Name(static_cast<GlobalEnum::NoteType>(7)), "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
