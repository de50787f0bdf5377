// The web build's stand-ins for floating-point to_chars/from_chars must give
// what the native standard library gives: the trace and the save read alike.
#include "backend/web/compat/Numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The reference side: the plain overload picks the shorter of fixed and scientific notation, while
// the flag forces scientific. No terminator is written, so the text ends at r.ptr.
template <class T>
std::string Native(T v, bool scientific) {
    char buf[512];
    const auto r = scientific ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                              : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Takes the same steps through the web functions. An error code fails the test here, before the
// texts are compared.
template <class T>
std::string Compat(T v, bool scientific) {
    char buf[512];
    const auto r = engine::webcompat::ToChars(buf, buf + sizeof buf, v, scientific);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(WebNumbers, ShortestTextMatchesTheStandardLibrary) {
    // The values sit where notation or digits change: 100 stays "100", 1e15 becomes "1e+15", and
    // 0.001 ties with "1e-03" at five characters, which goes to fixed. The extremes are the
    // smallest subnormal and the largest finite double.
    const double kValues[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3.0, 100.0, 1e15, 1e16, 123456789.0,
                              1.25e-5, 0.001, 5e-324, 1.7976931348623157e308, 2.5, 1e21, 0.3};
    for (double v : kValues) {
        SCOPED_TRACE(Native(v, false));
        EXPECT_EQ(Compat(v, false), Native(v, false));
        EXPECT_EQ(Compat(v, true), Native(v, true));
        // Floats need their own pass because the shortest digits depend on the type: 0.1f prints
        // as "0.1", but the same value held as a double needs "0.10000000149011612".
        const float f = static_cast<float>(v);
        if (std::isfinite(f)) {
            EXPECT_EQ(Compat(f, false), Native(f, false));
            EXPECT_EQ(Compat(f, true), Native(f, true));
        }
    }
    EXPECT_EQ(Compat(std::numeric_limits<double>::infinity(), false), "inf");
    EXPECT_EQ(Compat(-std::numeric_limits<float>::infinity(), false), "-inf");
}

TEST(WebNumbers, TooSmallABufferIsReported) {
    // "0.125" takes five characters and scientific is longer still, so neither fits in three.
    char buf[3];
    const auto r = engine::webcompat::ToChars(buf, buf + sizeof buf, 0.125, false);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(WebNumbers, ParsingStopsAndFailsWhereTheStandardLibraryDoes) {
    struct Case {
        const char* text;
        std::chars_format fmt;
    };
    // "-0.25e3xyz" gives -250 and stops after seven characters; "0x1p3" gives 0 and stops at the
    // x; "2e5" in fixed format gives 2 and stops at the e. A leading plus or space is refused.
    const Case kCases[] = {
        {"1.5", std::chars_format::general}, {"-0.25e3xyz", std::chars_format::general},
        {"+1", std::chars_format::general},  {" 1", std::chars_format::general},
        {"", std::chars_format::general},    {"abc", std::chars_format::general},
        {"0x1p3", std::chars_format::general}, {"1e999", std::chars_format::general},
        {"2e5", std::chars_format::fixed},   {"1e", std::chars_format::general},
        {".5", std::chars_format::general},  {"7.", std::chars_format::general},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const char* end = c.text + std::char_traits<char>::length(c.text);
        // No case parses to -7, so a success that leaves its output unwritten shows up.
        double want = -7, got = -7;
        const auto n = std::from_chars(c.text, end, want, c.fmt);
        const auto w = engine::webcompat::FromChars(c.text, end, got, c.fmt);
        EXPECT_EQ(w.ec, n.ec);
        EXPECT_EQ(w.ptr - c.text, n.ptr - c.text);
        if (n.ec == std::errc()) {
            EXPECT_EQ(got, want);
        }
        float wantF = -7, gotF = -7;
        const auto nf = std::from_chars(c.text, end, wantF, c.fmt);
        const auto wf = engine::webcompat::FromChars(c.text, end, gotF, c.fmt);
        EXPECT_EQ(wf.ec, nf.ec);
        if (nf.ec == std::errc()) {
            EXPECT_EQ(gotF, wantF);
        }
    }
}

}  // namespace
