/*
 * Checks how food skins are read from JSON and how a request for one ends when it cannot be
 * loaded. A request goes through GameDataMgr, needs a few frames to load, and leaves its result in
 * the EntityCtrl of the GameRoot, where Worn reads it; skin 6001 steps in for one that fails. The
 * fixture writes its own small resource folder, and a test adds the skin files it wants to exist.
 * The last test stands apart from the fixture and walks the real store list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "World.h"
#include "assets/Addressables.h"
#include "assets/Resources.h"
#include "assets/SpriteAtlas.h"
#include "engine/Engine.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "platform/assets/TempResources.h"

namespace {

using DemoLogic::FoodSkinObjData;

// `cut` is pasted in as raw JSON, so a test can pass any number, valid or not. All six sprites
// share one picture, so a single SVG is enough for the whole skin.
std::string Skin(const std::string& cut, bool isback = false) {
    return R"({"Breve": "Art/Food", "Breve_DropOut": "Art/Food", "Long": "Art/Food",
      "Long_DropOut": "Art/Food", "Stress": "Art/Food", "Stress_DropOut": "Art/Food",
      "LongNoteCut": )" +
           cut + R"(, "LongNoteOffset": 0.5, "EatColor": [1, 0.5, 0, 1], "Isback": )" +
           (isback ? "true" : "false") + "}";
}

class FoodSkinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FoodSkinObjData::RegisterResourceLoader();
        res.WriteSvg("Art/Food.svg", 90, 90);
        // Three ids have an address, but no skin file exists yet. 6999 is left out, so that a test
        // can ask for an id without any address.
        res.Write("addressables.json", R"({"6001": "FoodSkinData/6001",
            "6002": "FoodSkinData/6002", "6003": "FoodSkinData/6003"})");
        root = engine::GameObject::Create("GameRoot")->AddComponent<DemoLogic::GameRoot>();
        // Set by hand, since no scene is loaded here that would link the two.
        root->EntityCtrl =
            engine::GameObject::Create("EntityCtrl")->AddComponent<DemoLogic::EntityCtrl>();
    }
    void Frame() { m_Engine.RunFrame(1.f / 60); }
    /// Asks for skin `id` and lets the loads run; returns how often the callback ran.
    int Request(int id) {
        // The callback counts into a local variable, so it has to run within the three frames
        // below.
        int calls = 0;
        DemoLogic::GameDataMgr::Instance()->SetCurFoodSkinSpirte(
            id, engine::Action<>([&] { ++calls; }));
        for (int i = 0; i < 3; ++i)
            Frame();
        return calls;
    }
    const FoodSkinObjData* Worn() const { return root->EntityCtrl->CurFoodSkinObjData.get(); }

    // Declared first and so destroyed last: the world outlives the resources and the log catcher.
    engine::World m_Engine;
    testres::TempResources res;
    testres::LogCatcher log;
    DemoLogic::GameRoot* root = nullptr;
};

TEST_F(FoodSkinTest, ParseRefusesSkinsTheTrackCannotBeBuiltWith) {
    const auto good = FoodSkinObjData::Parse(Skin("120", true), "good");
    ASSERT_NE(good, nullptr) << log.All();
    EXPECT_FLOAT_EQ(good->LongNoteCut, 120);
    EXPECT_FLOAT_EQ(good->LongNoteOffset, 0.5f);
    EXPECT_EQ(good->EatColor, (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(good->Isback);
    ASSERT_NE(good->Stress_DropOut, nullptr);

    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    std::string noStress = Skin("120");
    // The search includes the closing quote, so it finds the key "Stress" (8 characters with
    // quotes) and not "Stress_DropOut".
    noStress.replace(noStress.find("\"Stress\""), 8, "\"Other\"");
    std::string badPicture = Skin("120");
    // Replaces the first match, the picture of Breve; the other five stay valid, so one bad
    // picture is enough to refuse a skin.
    badPicture.replace(badPicture.find("Art/Food"), 8, "Art/None");
    const Case kCases[] = {
        {"cut 0", Skin("0"), "LongNoteCut must be above 0"},
        {"negative cut", Skin("-50"), "LongNoteCut must be above 0"},
        {"no cut", R"({"Breve": "Art/Food"})", "sprite 'Breve_DropOut' is missing"},
        {"missing sprite", noStress, "sprite 'Stress' is missing"},
        {"unknown picture", badPicture, "Art/None"},
        {"not an object", "[1, 2]", "not a JSON object"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Without this, a message from an earlier case could satisfy the checks of the next. The
        // log must name both the skin and the reason.
        log.lines.clear();
        EXPECT_EQ(FoodSkinObjData::Parse(c.text, "FoodSkinData/x"), nullptr);
        EXPECT_TRUE(log.Contains("FoodSkinData/x")) << log.All();
        EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    }
}

TEST_F(FoodSkinTest, ASkinThatDoesNotLoadFallsBackToTheDefaultSkin) {
    res.Write("FoodSkinData/6001.json", Skin("100"));
    res.Write("FoodSkinData/6002.json", Skin("0"));  // loads as nothing

    EXPECT_EQ(Request(6001), 1);
    ASSERT_NE(Worn(), nullptr);
    EXPECT_EQ(Worn()->name, "6001");

    // Three ways to fail: a file that is refused, an address without a file, and an id without an
    // address.
    for (int id : {6002, 6003, 6999}) {
        SCOPED_TRACE(id);
        // Takes off the skin of the previous round, so that finding 6001 afterwards proves this
        // request put it on.
        root->EntityCtrl->CurFoodSkinObjData.reset();
        log.lines.clear();
        // The callback runs once for the request, although two skins were tried.
        EXPECT_EQ(Request(id), 1);
        ASSERT_NE(Worn(), nullptr);
        EXPECT_EQ(Worn()->name, "6001");
        EXPECT_TRUE(
            log.Contains("food skin " + std::to_string(id) + " did not load; using food skin 6001"))
            << log.All();
    }
}

TEST_F(FoodSkinTest, WhenEvenTheDefaultSkinFailsTheNotesKeepTheirSkin) {
    // 6001 has no file in this test, so the fallback fails too.
    res.Write("FoodSkinData/6003.json", Skin("100"));
    EXPECT_EQ(Request(6003), 1);
    const FoodSkinObjData* before = Worn();
    ASSERT_NE(before, nullptr);

    // No callback at all: the caller is not told of a change that did not happen. The same skin
    // object stays on.
    EXPECT_EQ(Request(6002), 0);
    EXPECT_EQ(Worn(), before);
    EXPECT_TRUE(log.Contains("the default food skin 6001 did not load")) << log.All();
}

// The shipped food skins, and the store pictures of every skin.
TEST(FoodSkinContent, EveryStoreSkinHasItsDataAndPictures) {
    // The world has to exist before anything is loaded. No temporary folder is set up here, so the
    // loads reach the shipped resources.
    engine::World engine;
    FoodSkinObjData::RegisterResourceLoader();
    const auto store = engine::Resources::Load<engine::TextAsset>("store_list");
    ASSERT_NE(store, nullptr);
    const auto actors = engine::Resources::Load<engine::SpriteAtlas>("ActorSkins");
    const auto foods = engine::Resources::Load<engine::SpriteAtlas>("FoodSkins");
    ASSERT_NE(actors, nullptr);
    ASSERT_NE(foods, nullptr);
    int foodSkins = 0;
    for (const auto& entry : nlohmann::json::parse(store->text)) {
        // An entry without an id becomes "0" and has to pass the picture check under that name.
        const std::string id = std::to_string(entry.value("id", 0));
        SCOPED_TRACE(id);
        // Type 0, also assumed when the type is missing, is looked up among the cats' pictures and
        // has no skin data to load.
        if (entry.value("type", 0) == 0) {
            EXPECT_NE(actors->GetSprite(id), nullptr);
            continue;
        }
        ++foodSkins;
        EXPECT_NE(foods->GetSprite(id), nullptr);
        const auto skin =
            engine::Resources::Load<FoodSkinObjData>(engine::Addressables::ResolveAddress(id));
        ASSERT_NE(skin, nullptr);
        EXPECT_GT(skin->LongNoteOffset, 0);
    }
    // Guards against an empty pass: with no food skin in the list, the checks above would never
    // have run.
    EXPECT_GT(foodSkins, 0);
}

}  // namespace
