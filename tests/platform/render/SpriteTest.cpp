/*
 * Writes small SVG texts to a temporary file and checks the size that ReadPictureSize reports for
 * each. The table pairs each text with success or failure and the expected whole-number size.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/Sprite.h"

namespace {

// For cases with ok = false the width and height are not compared.
struct SvgCase {
    const char* what;
    std::string text;
    bool ok;
    int width, height;
};

// The design size of an SVG comes from its root tag alone: width and height,
// else the viewBox; the tag is read attribute by attribute.
TEST(SpriteTest, SvgDesignSizeFromTheRootTag) {
    // Pushes the root tag more than 9000 characters into the file, so reading only a short opening
    // piece would not find it.
    const std::string longComment = "<!--" + std::string(9000, 'x') + "-->";
    const SvgCase kCases[] = {
        {"width and height", R"(<svg xmlns="x" width="120" height="80.6">)", true, 120, 81},
        {"single quotes, spaces round =", "<svg width = '64' height\n=\t'32'/>", true, 64, 32},
        {"viewBox when there is no size", R"(<svg viewBox="0 0 300 150">)", true, 300, 150},
        {"viewBox with commas", R"(<svg viewBox="0,0,40,20">)", true, 40, 20},
        {"percent sizes fall back to viewBox",
         R"(<svg width="100%" height="100%" viewBox="0 0 90 45">)", true, 90, 45},
        {"longer names are other attributes",
         R"(<svg stroke-width="7" data-height="9" viewBox="0 0 10 20">)", true, 10, 20},
        {"a name inside a value is no attribute",
         R"(<svg style="width='5' height='5'" viewBox="0 0 12 24">)", true, 12, 24},
        {"a quote of the other kind inside a value",
         R"(<svg aria-label="it's" width="30" height="60">)", true, 30, 60},
        {"root tag after a long header",
         "<?xml version=\"1.0\"?>" + longComment + R"(<svg width="7" height="9">)", true, 7, 9},
        {"the size of an inner element is not the root's",
         R"(<svg><rect width="50" height="50"/></svg>)", false, 0, 0},
        {"no svg element", R"(<html width="10" height="10">)", false, 0, 0},
        {"unclosed value", R"(<svg width="10 height="10)", false, 0, 0},
        {"zero size", R"(<svg width="0" height="0">)", false, 0, 0},
    };
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("catgame-sprite-test-" + std::to_string(::getpid()) + ".svg");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // it is read back. Truncating matters because a short text may follow a much longer one.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        int w = 0, h = 0;
        EXPECT_EQ(engine::ReadPictureSize(file.string(), w, h), c.ok);
        // The fraction is rounded: a height of 80.6 is expected as 81.
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
