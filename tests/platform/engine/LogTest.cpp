#include "engine/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleLineTest, ConsoleLinesLoseTheirMarkupOrTurnItIntoColour) {
    const struct {
        const char* line;
        const char* plain;
        const char* colour;
    } kCases[] = {
        {"host debug:x", "host debug:x", "host debug:x"},
        {"<color=#ff0000ff>host debug:x</color>", "host debug:x", "\x1b[31mhost debug:x\x1b[0m"},
        {"<color=#ffff00ff>a</color>", "a", "\x1b[33ma\x1b[0m"},
        {"<color=#00ff00ff>a</color>", "a", "\x1b[32ma\x1b[0m"},
        {"<color=#5a3627>a</color>", "a", "\x1b[38;2;90;54;39ma\x1b[0m"},
        {"<b>Keys</b> <i>x</i>", "Keys x", "\x1b[1mKeys\x1b[0m \x1b[3mx\x1b[0m"},
        // Nested: the outer colour comes back after the inner tag closes.
        {"<color=#ff0000ff>a<b>b</b>c</color>", "abc", "\x1b[31ma\x1b[1mb\x1b[0m\x1b[31mc\x1b[0m"},
        // Not markup: kept as written, an unclosed colour reset at the end.
        {"1 < 2 <size=3>x</size> <color=red>", "1 < 2 <size=3>x</size> <color=red>",
         "1 < 2 <size=3>x</size> <color=red>"},
        {"<color=#ff0000ff>open", "open", "\x1b[31mopen\x1b[0m"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(engine::FormatConsoleLine(c.line, false), c.plain);
        EXPECT_EQ(engine::FormatConsoleLine(c.line, true), c.colour);
    }
}

// A line of a megabyte (a remote configuration) in one pass: a run of '<' with
// no '>' is kept as written, and deep nesting restores in a few codes, not the
// whole stack at every closing tag.
TEST(ConsoleLineTest, HugeLinesAreFormattedInOnePass) {
    const std::string lt(1 << 20, '<');
    EXPECT_EQ(engine::FormatConsoleLine(lt, true), lt);
    std::string nested;
    for (int k = 0; k < 50000; ++k)
        nested += k % 2 ? "<b>" : "<color=#ff0000ff>";
    for (int k = 0; k < 50000; ++k)
        nested += "x</b>";
    EXPECT_EQ(engine::FormatConsoleLine(nested, false), std::string(50000, 'x'));
    EXPECT_LT(engine::FormatConsoleLine(nested, true).size(), nested.size() * 2);
}

}  // namespace
