/*
 * Checks direct loading from the resource folder: which paths are turned away, that a resource is
 * loaded once and shared, what a missing one logs, and how a loader for a new type is added. The
 * second half covers sprite atlases, which cut named sprites from a sheet or take them from single
 * files, and which must name themselves in the log when their JSON is unusable. Each test works in
 * its own temporary folder and reads results and log lines straight after the call.
 */
#include <gtest/gtest.h>

#include "assets/Resources.h"
#include "assets/SpriteAtlas.h"
#include "platform/assets/TempResources.h"
#include "render/Sprite.h"

namespace {

using engine::Resources;
using engine::TextAsset;

TEST(ResourcesTest, RefusesPathsThatLeaveTheResourceFolder) {
    testres::TempResources res;
    res.Write("inside.txt", "in");
    // The file really exists beside the resource folder, so a null result for a path that leads
    // there comes from the refusal and not from a missing file.
    testres::TempResources::WriteAt(std::filesystem::path(res.outside()) / "secret.txt", "out");
    const std::string kRefused[] = {
        "../secret",
        "a/../../secret",
        "a\\..\\..\\secret",
        res.outside() + "/secret",  // absolute, and the file exists
        "\\secret",
        "C:/secret",
        "",
    };
    for (const auto& path : kRefused) {
        SCOPED_TRACE(path);
        // A new catcher for each path, so the count of one line belongs to that path alone.
        testres::LogCatcher log;
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
    }
    // An ordinary path still loads after the refusals.
    ASSERT_NE(Resources::Load<TextAsset>("inside"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("inside")->text, "in");
}

// The path is given without its extension, and the asset's name is the last part of the path
// alone. The second load must return the same object, not an equal one.
TEST(ResourcesTest, LoadsOnceAndSharesTheObject) {
    testres::TempResources res;
    res.Write("Data/store_list.json", "[1,2]");
    const auto first = Resources::Load<TextAsset>("Data/store_list");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "store_list");
    EXPECT_EQ(first->text, "[1,2]");
    EXPECT_EQ(Resources::Load<TextAsset>("Data/store_list"), first);
}

// The log line includes the extension that was tried, .svg for a sprite, and there is just one
// line for one failed load.
TEST(ResourcesTest, MissingResourceLogsWhatWasLookedFor) {
    testres::TempResources res;
    testres::LogCatcher log;
    EXPECT_EQ(Resources::Load<engine::Sprite>("Art/Nothing"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_NE(log.lines[0].find("Art/Nothing.svg"), std::string::npos) << log.lines[0];
}

TEST(ResourcesTest, SpritesReadTheirSizeFromTheFile) {
    testres::TempResources res;
    res.WriteSvg("Art/Cat.svg", 256, 128);
    const auto sprite = Resources::Load<engine::Sprite>("Art/Cat");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "Cat");
    EXPECT_TRUE(sprite->isVector());
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 256, 128}));
    // At 100 pixels per unit, 256 by 128 pixels come to 2.56 by 1.28 units.
    EXPECT_EQ(sprite->size(), (engine::Vector2{2.56f, 1.28f}));
}

struct Custom {
    std::string body;
};

// A type becomes loadable by registering a name, its file extensions and a function that turns the
// file into an object.
TEST(ResourcesTest, NewTypesPlugInThroughTheirOwnLoader) {
    testres::TempResources res;
    res.Write("Things/a.thing", "abc");
    Resources::RegisterLoader<Custom>("Custom", {".thing"}, [](const engine::ResourceFile& f) {
        // The added mark shows that the text went through this function and not through the loader
        // for plain text.
        return std::make_shared<Custom>(Custom{f.ReadText() + "!"});
    });
    const auto c = Resources::Load<Custom>("Things/a");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->body, "abc!");
    // Same path, other type: other loader, other extensions.
    testres::LogCatcher log;
    EXPECT_EQ(Resources::Load<TextAsset>("Things/a"), nullptr);
    EXPECT_TRUE(log.Contains("no TextAsset at 'Things/a'")) << log.All();
}

// Supplies the two pictures the atlases refer to: a sheet to cut from and a single sprite.
class SpriteAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        res.WriteSvg("Art/Sheet.svg", 512, 512);
        res.WriteSvg("Art/Lone.svg", 64, 32);
    }
    testres::TempResources res;
};

// Sprite 12 is cut from the sheet, while 13 is a file of its own and takes its rect from that
// picture's size.
TEST_F(SpriteAtlasTest, HandsOutNamedCopiesOfItsSprites) {
    // One id is a string and the other a number; both are looked up as strings below.
    res.Write("ActorSkins.json", R"({"texture": "Art/Sheet", "pixelsPerUnit": 128, "sprites": [
        {"id": "12", "rect": [0, 256, 128, 256], "pivot": [0.5, 0]},
        {"id": 13, "file": "Art/Lone"}]})");
    const auto atlas = Resources::Load<engine::SpriteAtlas>("ActorSkins");
    ASSERT_NE(atlas, nullptr);
    const auto a = atlas->GetSprite("12");
    const auto b = atlas->GetSprite("12");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "12(Clone)");
    EXPECT_NE(a, b);  // every call cuts a new copy
    EXPECT_EQ(a->rect(), (engine::Rect{0, 256, 128, 256}));
    EXPECT_EQ(a->pivot(), (engine::Vector2{0.5f, 0}));
    // The atlas sets 128 pixels per unit, so the 128 by 256 rect measures 1 by 2 units.
    EXPECT_EQ(a->size(), (engine::Vector2{1, 2}));
    const auto lone = atlas->GetSprite("13");
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->name(), "13(Clone)");
    EXPECT_EQ(lone->rect(), (engine::Rect{0, 0, 64, 32}));
    // An unknown id gives null, so callers have to check before using the sprite.
    EXPECT_EQ(atlas->GetSprite("14"), nullptr);
}

// One bad entry makes the whole atlas null. In the last case the first sprite is well formed and
// the second repeats its id, and still nothing is returned.
TEST_F(SpriteAtlasTest, BadAtlasLogsOneLineNamingIt) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case kCases[] = {
        {"{not json", "not valid JSON"},
        {R"({"sprites": {}})", "\"sprites\" array"},
        {R"({"texture": "Art/Sheet", "sprites": [{"rect": [0, 0, 1, 1]}]})", "needs an \"id\""},
        {R"({"texture": "Art/Sheet", "sprites": [{"id": "1"}]})", "needs \"rect\""},
        {R"({"sprites": [{"id": "1", "rect": [0, 0, 4, 4]}]})", "has no \"texture\""},
        {R"({"sprites": [{"id": "1", "file": "Art/Missing"}]})", "Art/Missing"},
        {R"({"texture": "Art/Sheet", "sprites": [{"id": "1", "rect": [0, 0, 4, 4]}, {"id": "1", "rect": [0, 0, 4, 4]}]})",
         "repeats the id"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.json);
        testres::LogCatcher log;
        EXPECT_EQ(engine::SpriteAtlas::Parse(c.json, "FoodSkins"), nullptr);
        // Parsing must report one problem in one line, including the case where a sprite's own
        // file cannot be found.
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_NE(log.lines[0].find("FoodSkins"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
    }
}

}  // namespace
