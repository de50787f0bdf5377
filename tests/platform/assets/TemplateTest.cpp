/*
 * Checks how JSON templates and scenes become live object trees. A test writes a file into a
 * temporary resource folder, loads it through Resources or LoadScene, and compares the built
 * objects with the text. CatHolder plays the part of a game component: its registered reader says
 * which JSON keys fill which members. References are written as object paths and are resolved
 * before Awake runs. A faulty template must yield null, log a single line naming the file and
 * leave no objects behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "World.h"
#include "assets/ComponentRegistry.h"
#include "assets/Template.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "platform/assets/TempResources.h"
#include "render/Renderer.h"

namespace {

using engine::GameObject;
using engine::Template;

/// A game-like component: values, references of every kind, and what Awake saw.
class CatHolder : public engine::Cloneable<CatHolder> {
  public:
    float speed = 0;
    std::string label;
    std::vector<int> lanes;
    // The next three members take the same kind of path but differ in type: the object itself, its
    // transform, or a component found on it.
    GameObject* leftCat = nullptr;
    engine::Transform* rightCat = nullptr;
    engine::SpriteRenderer* shadow = nullptr;
    engine::Ref<GameObject> self;
    std::vector<GameObject*> all;
    // Set in Awake, and true only if the three pointers above were already filled by then.
    bool awakeSawReferences = false;

  protected:
    void Awake() override { awakeSawReferences = leftCat && rightCat && shadow; }
};

class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        // Ties the type name used in the JSON to a reader, and has to happen before a template
        // with a CatHolder is built. Read takes plain values, while Reference and References take
        // paths to objects. A key left out of the JSON is not a fault, as several tests give only
        // one or two.
        engine::ComponentRegistry::Register<CatHolder>("CatHolder",
                                                       [](CatHolder& c, engine::TemplateFields& f) {
                                                           f.Read("speed", c.speed);
                                                           f.Read("label", c.label);
                                                           f.Read("lanes", c.lanes);
                                                           f.Reference("leftCat", c.leftCat);
                                                           f.Reference("rightCat", c.rightCat);
                                                           f.Reference("shadow", c.shadow);
                                                           f.Reference("self", c.self);
                                                           f.References("all", c.all);
                                                       });
        // Gives the sprite path "Art/Shadow" in Holder's text a picture to resolve to.
        res.WriteSvg("Art/Shadow.svg", 100, 50);
    }
    void TearDown() override { engine::SetLogToStderr(true); }

    // Builds the template text around the given CatHolder fields. They are pasted in unchecked, so
    // a caller can also close the component and open another: `"speed": 1}, {"type": "X"` yields
    // two components.
    static std::string Holder(const std::string& holderFields) {
        return R"({"name": "Holder", "transform": {"position": [0, -3.3]},
          "components": [{"type": "CatHolder", )" +
               holderFields + R"(}],
          "children": [
            {"name": "LeftCat", "transform": {"position": [-2.56, 0, 1], "scale": 2, "euler": 45},
             "children": [{"name": "Shadow", "active": false, "layer": 3,
               "components": [{"type": "SpriteRenderer", "sprite": "Art/Shadow", "color": "#FF000080",
                               "sortingLayerName": "Actor", "sortingOrder": 7, "flipX": true}]}]},
            {"name": "RightCat", "transform": {"position": [2.56, 0]}}]})";
    }

    static std::string WithoutShadowPicture() {
        std::string json = Holder(R"("speed": 1)");
        // 10 is the length of "Art/Shadow". The rest of the template stays valid, so the missing
        // picture is its only fault.
        return json.replace(json.find("Art/Shadow"), 10, "Art/Gone");
    }

    engine::World m_Engine;
    testres::TempResources res;
};

TEST_F(TemplateTest, BuildsTheTreeWithFieldsAndReferences) {
    res.Write("Prefabs/Holder.json",
              Holder(R"("speed": 10.5, "label": "cats", "lanes": [1, 2, -1], "leftCat": "LeftCat",
                        "rightCat": "RightCat", "shadow": "LeftCat/Shadow", "self": ".",
                        "all": ["LeftCat", "RightCat"])"));
    const auto tmpl = engine::Resources::Load<Template>("Prefabs/Holder");
    ASSERT_NE(tmpl, nullptr);
    GameObject* root = tmpl->Instantiate();
    ASSERT_NE(root, nullptr);
    // Instances of a template get a "(Clone)" ending, unlike the objects of a scene file.
    EXPECT_EQ(root->name(), "Holder(Clone)");
    EXPECT_TRUE(root->activeSelf());
    // The position was written with two numbers, [0, -3.3], so z stays 0.
    EXPECT_EQ(root->transform()->localPosition(), (engine::Vector3{0, -3.3f, 0}));

    auto* left = root->transform()->Find("LeftCat");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->localPosition(), (engine::Vector3{-2.56f, 0, 1}));
    // A single scale number applies to all three axes, and a single euler number turns around z.
    EXPECT_EQ(left->localScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(left->localEulerAngles(), (engine::Vector3{0, 0, 45}));
    ASSERT_EQ(root->transform()->childCount(), 2);
    EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->name(), "RightCat");

    GameObject* shadow = root->transform()->Find("LeftCat/Shadow")->gameObject();
    EXPECT_FALSE(shadow->activeSelf());
    EXPECT_EQ(shadow->layer, 3);
    auto* sr = shadow->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    ASSERT_NE(sr->sprite, nullptr);
    EXPECT_EQ(sr->sprite->name(), "Shadow");
    EXPECT_EQ(sr->sortingLayerName, "Actor");
    EXPECT_EQ(sr->sortingOrder, 7);
    EXPECT_TRUE(sr->flipX);
    // The last two digits of #FF000080 are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(sr->color.a, 128.f / 255, 1e-6);

    auto* holder = root->GetComponent<CatHolder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->speed, 10.5f);
    EXPECT_EQ(holder->label, "cats");
    EXPECT_EQ(holder->lanes, (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(holder->leftCat, left->gameObject());
    EXPECT_EQ(holder->rightCat, root->transform()->Find("RightCat"));
    EXPECT_EQ(holder->shadow, sr);
    // The path "." means the object that holds the component.
    EXPECT_EQ(holder->self.Get(), root);
    EXPECT_EQ(holder->all,
              (std::vector<GameObject*>{left->gameObject(), holder->rightCat->gameObject()}));
    EXPECT_TRUE(holder->awakeSawReferences);

    // Kept and instantiated again: an independent tree pointing into itself.
    EXPECT_EQ(engine::Resources::Load<Template>("Prefabs/Holder"), tmpl);
    GameObject* second = engine::Instantiate(*tmpl, root->transform());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->transform()->parent(), root->transform());
    EXPECT_NE(second->GetComponent<CatHolder>()->leftCat, holder->leftCat);
    // Checks the parent as well, since a different pointer alone would not prove that it lies
    // inside the second tree.
    EXPECT_EQ(second->GetComponent<CatHolder>()->leftCat->transform()->parent(),
              second->transform());
}

TEST_F(TemplateTest, AFaultyTemplateLogsOneLineAndYieldsNull) {
    // Each row holds one fault and a piece of the message that must name it.
    struct Case {
        const char* what;
        std::string json;
        const char* says;
    };
    const Case kCases[] = {
        {"unknown component", Holder(R"("speed": 1}, {"type": "NoSuchBehaviour")"),
         "unknown component type 'NoSuchBehaviour'"},
        {"unresolved reference", Holder(R"("leftCat": "Nobody/Here")"),
         "no object at path 'Nobody/Here'"},
        {"object lacks the component", Holder(R"("shadow": "RightCat")"),
         "object 'RightCat' has no SpriteRenderer"},
        {"wrong field type", Holder(R"("speed": "fast")"), "field 'speed': expected a number"},
        {"missing sprite", WithoutShadowPicture(), "Art/Gone"},
        {"bad JSON", "{\"name\": ", "not valid JSON"},
        {"children not an array", R"({"name": "A", "children": {}})",
         "\"children\" must be an array"},
        {"component without type", R"({"name": "A", "components": [{"speed": 1}]})",
         "needs a \"type\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        res.Write("Prefabs/Bad.json", c.json);
        // All rows reuse one path and loaded templates are kept, so without clearing, a row could
        // be handed the template of the row before.
        engine::Resources::ClearCache();
        testres::LogCatcher log;
        GameObject* made = nullptr;
        // Some faults may show while loading and others while building; either way `made` stays
        // null.
        if (const auto tmpl = engine::Resources::Load<Template>("Prefabs/Bad"))
            made = tmpl->Instantiate();
        EXPECT_EQ(made, nullptr);
        // Exactly one line, so a fault must not be reported again by the steps around the one that
        // found it.
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_NE(log.lines[0].find("Prefabs/Bad"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
        // The frame lets objects that were built before the fault finish being destroyed before
        // the roots are counted.
        m_Engine.RunFrame(1.f / 60);
        EXPECT_EQ(engine::Scene::Current().roots().size(), 0u) << "half-built objects are removed";
    }
}

TEST_F(TemplateTest, MissingTemplateFileYieldsNullWithItsPath) {
    testres::LogCatcher log;
    EXPECT_EQ(engine::Resources::Load<Template>("Prefabs/Nowhere"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    // The line shows the file name with its extension, which the caller did not give.
    EXPECT_TRUE(log.Contains("Prefabs/Nowhere.json"));
}

TEST_F(TemplateTest, SceneFileInstantiatesEveryRootAsWritten) {
    // References in a scene start at a root's name and may cross from one root to another, as
    // GameRoot's do into Actors.
    res.Write("Scenes/Game.json", R"({"roots": [
        {"name": "Main Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "orthographicSize": 6.4}]},
        {"name": "GameRoot", "components": [{"type": "CatHolder", "leftCat": "Actors/Left", "shadow": "Actors/Left"}]},
        {"name": "Actors", "active": false, "children": [
          {"name": "Left", "components": [{"type": "SpriteRenderer", "enabled": false}]}]}]})");
    const auto roots = engine::LoadScene("Scenes/Game");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "Main Camera");
    EXPECT_EQ(engine::Camera::main()->orthographicSize, 6.4f);
    auto* holder = roots[1]->GetComponent<CatHolder>();
    // The target sits under an inactive root and its renderer is disabled, yet both references
    // must still find it.
    GameObject* left = roots[2]->transform()->Find("Left")->gameObject();
    EXPECT_EQ(holder->leftCat, left);
    EXPECT_EQ(holder->shadow, left->GetComponent<engine::SpriteRenderer>());
    EXPECT_FALSE(holder->shadow->enabled());
    EXPECT_FALSE(roots[2]->activeSelf());
}

TEST_F(TemplateTest, BuiltObjectsCopyWithTheEngine) {
    res.Write("Prefabs/Holder.json", Holder(R"("shadow": "LeftCat/Shadow")"));
    GameObject* root = engine::Resources::Load<Template>("Prefabs/Holder")->Instantiate();
    ASSERT_NE(root, nullptr);
    // This copies a live object, not the template, so the component values have to be carried over
    // by the engine's own cloning.
    GameObject* copy = engine::Instantiate(root);
    auto* sr = copy->transform()
                   ->Find("LeftCat/Shadow")
                   ->gameObject()
                   ->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->sortingOrder, 7);
    // The copy shares the sprite with the original; the picture is not duplicated.
    EXPECT_EQ(sr->sprite, root->transform()
                              ->Find("LeftCat/Shadow")
                              ->gameObject()
                              ->GetComponent<engine::SpriteRenderer>()
                              ->sprite);
}

}  // namespace
