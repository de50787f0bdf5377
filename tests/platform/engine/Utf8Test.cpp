/*
 * Checks that decoding, counting, measuring, sanitizing and cutting UTF-8 agree on where
 * characters begin, also in malformed text. One table of byte strings goes through the decoder,
 * the length, the text width and the sanitizer; a second test checks byte offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Utf8.h"
#include "ui/Graphic.h"

namespace {

// The loop has no step of its own: Utf8Next moves i past what it read, and has to move it even on
// a bad byte.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();)
        out += engine::Utf8Next(s, i);
    return out;
}

constexpr char32_t R = engine::kUtf8Replacement;

// Each bad byte reads as one U+FFFD and the bytes after it are read afresh;
// the text layout and the input field count the same characters.
TEST(Utf8Test, BadSequencesReadAsOneReplacementPerByteEverywhere) {
    // The bytes are a std::string so that a NUL can sit inside. Some literals are split before an
    // "a" because a hex escape takes in every hex digit that follows it.
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string code;
    };
    // In the overlong, surrogate and too large forms the lead byte is rejected first, and its
    // continuation bytes then count as strays: E0 80 AF gives three replacements, not one.
    const Case cases[] = {
        {"ascii and wide", "a\xE4\xB8\xAD", {U'a', 0x4E2D}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"literal replacement", "\xEF\xBF\xBD", {R}},
        {"stray continuation", "\x80" "a", {R, U'a'}},
        {"two stray continuations", "\xBF\xBF", {R, R}},
        {"lead byte at the end", "a\xE4", {U'a', R}},
        {"truncated three", "\xE4\xB8" "a", {R, R, U'a'}},
        {"lead then ascii", "\xC3" "a", {R, U'a'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never a lead", "\xFF\xFE", {R, R}},
        {"nul inside", std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    const engine::FontMetrics layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.code);
        EXPECT_EQ(engine::Utf8Length(c.bytes), static_cast<int>(c.code.size()));
        // At size 1 the wide character measures 1 and any other in the table 0.55, so "ascii and
        // wide" comes to 1.55.
        const float em = layout.MeasureWidth(c.bytes, 1.0f, "", false);
        float expected = 0;
        for (char32_t cp : c.code)
            expected += cp == 0x4E2D ? 1.0f : 0.55f;
        EXPECT_NEAR(em, expected, 1e-4f);
        // Sanitized text decodes to the same characters, with no bad byte left.
        const std::string clean = engine::Utf8Sanitize(c.bytes);
        EXPECT_EQ(Decode(clean), c.code);
        EXPECT_EQ(engine::Utf8Sanitize(clean), clean);
    }
}

TEST(Utf8Test, PrefixesEndOnCharacterBoundaries) {
    // Six bytes, four characters: "a" at 0, the wide one at 1 to 3, a stray byte at 4 and "z" at
    // 5. Two characters thus end at byte 4, and a count beyond the text gives its whole length.
    const std::string s = "a\xE4\xB8\xAD\x80z";
    EXPECT_EQ(engine::Utf8PrefixBytes(s, 0), 0u);
    EXPECT_EQ(engine::Utf8PrefixBytes(s, 2), 4u);
    EXPECT_EQ(engine::Utf8PrefixBytes(s, 3), 5u);
    EXPECT_EQ(engine::Utf8PrefixBytes(s, 99), s.size());
    EXPECT_EQ(engine::Utf8LastStart(s), 5u);
    EXPECT_EQ(engine::Utf8LastStart("a\xE4\xB8\xAD"), 1u);
    EXPECT_EQ(engine::Utf8LastStart("a\xE4\xB8"), 2u) << "a truncated sequence is two bad bytes";
    EXPECT_EQ(engine::Utf8LastStart(""), 0u);
}

}  // namespace
