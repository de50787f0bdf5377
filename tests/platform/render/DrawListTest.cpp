/*
 * Checks what the draw list holds after a build: which renderers get an item, in what order, and
 * with what transform. The tests set up objects in a fresh world, then either call DrawList::Build
 * directly or run a whole frame, and read the result from DrawList::Current. A direct build is
 * enough for changed fields and positions, while deferred destroys, the camera test and particle
 * playback go through RunFrame. Sorting layers and contributors are reached through static calls,
 * so the tests put them back when they finish. Expected positions are worked out by hand from
 * small round numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "World.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "render/DrawList.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/SortingLayers.h"

namespace {

using engine::DrawItemKind;
using engine::DrawList;
using engine::GameObject;
using engine::SpriteRenderer;

// googletest builds a new fixture object for each test, so each one starts with its own World and
// no objects from the test before. The sorting layers are reset on both sides of the test because
// they are not part of that World member.
class DrawListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SortingLayers::Reset();
        // 100 px square picture at 100 px per unit: a 1 x 1 unit quad around the pivot.
        m_Sprite = std::make_shared<engine::Sprite>("box", "box.png", engine::Rect{0, 0, 100, 100});
    }
    void TearDown() override {
        engine::SortingLayers::Reset();
        engine::SetLogToStderr(true);
    }

    // Objects start at their parent's origin with equal depth, so two calls with the same layer
    // and order differ only in when they were made. Tests rely on that: the order of the Make
    // calls is itself the last sort key. The returned pointer is not owned by the caller and must
    // not be used once the object is destroyed.
    SpriteRenderer* Make(const std::string& name, const std::string& layer, int order,
                         engine::Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = m_Sprite;
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        return r;
    }

    // Builds afresh at each call and runs no frame, so changes to fields show at once but a
    // pending Destroy does not. An item without a source becomes "?", which makes a comparison
    // fail with a readable list instead of crashing on a null pointer.
    static std::vector<std::string> DrawnNames() {
        DrawList::Build();
        std::vector<std::string> names;
        for (const auto& item : DrawList::Current().items)
            names.push_back(item.source ? item.source->gameObject()->name() : "?");
        return names;
    }

    engine::World m_Engine;
    engine::SpritePtr m_Sprite;
};

TEST_F(DrawListTest, SortsByLayerThenOrderThenDepthThenCreation) {
    // The position in this list is the layer's rank, so Default draws first and Actor last,
    // whatever the names are.
    engine::SortingLayers::SetNames({"Default", "Bg", "sort", "Actor"});
    Make("actor", "Actor", -5);
    Make("note-late", "sort", 3);
    Make("bg", "Bg", 100);
    Make("note-early", "sort", 3);  // same layer and order: made later, drawn later
    Make("note-low", "sort", 1);
    Make("unknown-layer", "NoSuchLayer", 0);  // drawn as Default
    Make("far", "sort", 3)
        ->transform()
        ->SetLocalPosition({0, 0, 10});  // larger z is farther: first
    // Each neighbour pair pins one key. "bg" has order 100 yet precedes the notes, and "actor" has
    // order -5 yet comes last, because the layer outranks the order. "note-low" (1) precedes the
    // order 3 group, and in that group z = 10 puts "far" first although it was made last.
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"unknown-layer", "bg", "note-low", "far",
                                                      "note-late", "note-early", "actor"}));
}

// The builder keeps the last frame's order and visible set between frames.
TEST_F(DrawListTest, OrderFollowsChangesBetweenFrames) {
    engine::SortingLayers::SetNames({"Default", "Bg", "sort"});
    auto* a = Make("a", "sort", 0);
    auto* b = Make("b", "sort", 0);
    auto* c = Make("c", "sort", 0);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "b", "c"}));
    // Only the depth of c changes here, so the order kept from the first build has to be
    // corrected: c was made last but now draws first.
    c->transform()->SetLocalPosition({0, 0, 5});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"c", "a", "b"}));
    // The two ways of hiding are mixed on purpose: one switches off the object, the other only the
    // renderer. Both must drop out of a visible set that the previous build had them in.
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"c"}));
    b->SetEnabled(true);
    a->gameObject()->SetActive(true);
    // With the depths equal again the tie goes back to creation order. If ties kept the previous
    // frame's order instead, c would stay in front and the result would be c, a, b.
    c->transform()->SetLocalPosition({0, 0, 0});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "b", "c"}));
    b->sortingLayerName = "Bg";
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"b", "a", "c"}));
    // No renderer is touched, only the ranks of the layers. "Bg" moves behind "sort", so b goes
    // from first to last; a builder that watched the renderers alone would miss this.
    engine::SortingLayers::SetNames({"Default", "sort", "Bg"});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "c", "b"}));
}

// Each case hides one of two sibling sprites in its own way and expects the other to remain, which
// shows that hiding does not spill over. Hiding the parent is the exception, as it takes both
// siblings with it.
TEST_F(DrawListTest, LeavesOutWhatCannotBeSeen) {
    struct Case {
        const char* name;
        // Both the renderer and its parent are passed so that one table can cover changes to
        // either; the lambdas capture nothing and therefore convert to plain function pointers.
        void (*hide)(SpriteRenderer*, GameObject* parent);
    };
    const Case kCases[] = {
        {"disabled renderer", [](SpriteRenderer* r, GameObject*) { r->SetEnabled(false); }},
        {"inactive object",
         [](SpriteRenderer* r, GameObject*) { r->gameObject()->SetActive(false); }},
        {"inactive parent", [](SpriteRenderer*, GameObject* p) { p->SetActive(false); }},
        {"fully transparent", [](SpriteRenderer* r, GameObject*) { r->color.a = 0; }},
        {"no sprite", [](SpriteRenderer* r, GameObject*) { r->sprite = nullptr; }},
        {"destroyed", [](SpriteRenderer* r, GameObject*) { engine::Destroy(r->gameObject()); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* parent = GameObject::Create("parent");
        auto* hidden = Make("hidden", "Default", 0, parent->transform());
        Make("shown", "Default", 0, parent->transform());
        c.hide(hidden, parent);
        m_Engine.RunFrame(1.f / 60);  // deferred destroys happen before the list is built
        const auto& items = DrawList::Current().items;
        // The parent itself is still alive in each case, the "destroyed" one included, since that
        // one destroys only the child. Reading its state is therefore valid after the frame, and
        // it tells whether zero or one item is due.
        const bool parentHidden = !parent->activeSelf();
        ASSERT_EQ(items.size(), parentHidden ? 0u : 1u);
        if (!parentHidden) {
            EXPECT_EQ(items[0].source->gameObject()->name(), "shown");
        }
        // Destroy is deferred, so the frame after it is needed to clear the parent and its
        // children. Without it, "shown" from this case would be counted in the next one.
        engine::Destroy(parent);
        m_Engine.RunFrame(1.f / 60);
    }
}

// Uses a parent that is moved, turned and scaled at once, so an error in the order of the three
// steps gives a wrong point.
TEST_F(DrawListTest, NestedSpritesCarryTheirWorldTransform) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({1, 2, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = Make("child", "Default", 0, parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // 100 x 50 px at 100 px per unit gives a quad of 1 x 0.5 units, and the pivot (0, 0) makes it
    // start at the object's own origin. The unequal sides would reveal swapped axes.
    m_Sprite = std::make_shared<engine::Sprite>("corner", "c.png", engine::Rect{0, 0, 100, 50},
                                                engine::Vector2{0, 0});
    child->sprite = m_Sprite;

    DrawList::Build();
    ASSERT_EQ(DrawList::Current().items.size(), 1u);
    const auto& item = DrawList::Current().items[0];
    EXPECT_EQ(item.kind, DrawItemKind::Quad);
    EXPECT_EQ(item.rect, (engine::Rect{0, 0, 1, 0.5f}));  // pivot at the lower-left corner
    // Child origin: parent (1,2) + rotate90(scale2 * (1,0)) = (1, 4). Quad's far corner (1, 0.5) ->
    // (0, 6).
    const auto origin = item.transform.Apply({0, 0});
    // Step by step for the corner: (1, 0.5) plus the child's offset (1, 0) is (2, 0.5), scaled by
    // 2 is (4, 1), turned by 90 degrees is (-1, 4), and moved by (1, 2) is (0, 6).
    const auto corner = item.transform.Apply({1, 0.5f});
    EXPECT_NEAR(origin.x, 1, 1e-5);
    EXPECT_NEAR(origin.y, 4, 1e-5);
    EXPECT_NEAR(corner.x, 0, 1e-5);
    EXPECT_NEAR(corner.y, 6, 1e-5);

    // The flip shows in the item's transform: the same point of the quad is fed in as without the
    // flip. Local (-1, 0) cancels the child's offset of (1, 0), so the point lands on the parent's
    // origin.
    child->flipX = true;
    DrawList::Build();
    const auto flipped = DrawList::Current().items[0].transform.Apply({1, 0});
    EXPECT_NEAR(flipped.x, 1, 1e-5);  // mirrored about the pivot: (-1, 0) local -> (1, 2)
    EXPECT_NEAR(flipped.y, 2, 1e-5);
}

TEST_F(DrawListTest, ContributorsAppendAfterTheWorldInTheirOrder) {
    Make("world", "Default", 0);
    // Makes a contributor that appends one text item. The inner lambda keeps only the pointer,
    // which is fine for the string literals passed here but would dangle for a temporary string's
    // characters.
    auto canvasItem = [](const char* text) {
        return [text](DrawList& list) {
            engine::DrawItem t;
            t.kind = DrawItemKind::Text;
            t.space = engine::DrawSpace::Screen;
            t.text = text;
            list.items.push_back(t);
        };
    };
    // "late" is registered first but has the higher order number, so it can only come out last if
    // the number decides and not the time of registration.
    DrawList::AddContributor("late", DrawList::kCanvasOrder + 1, canvasItem("late"));
    DrawList::AddContributor("canvas", DrawList::kCanvasOrder, canvasItem("old"));
    DrawList::AddContributor("canvas", DrawList::kCanvasOrder,
                             canvasItem("canvas"));  // replaces by name
    DrawList::Build();
    // Contributors are registered by static call and would go on adding items in later tests.
    // Removing them after the build leaves the finished list as it is, so the items can still be
    // read below.
    DrawList::RemoveContributor("late");
    DrawList::RemoveContributor("canvas");
    const auto& items = DrawList::Current().items;
    // Three items and not four: the callback that "canvas" had at first is gone, so "old" is never
    // drawn.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, DrawItemKind::Quad);
    EXPECT_EQ(items[1].text, "canvas");
    EXPECT_EQ(items[2].text, "late");
}

TEST_F(DrawListTest, WorldToScreenFollowsTheMainCamera) {
    // The orthographic size is half the view's height, so 10 world units fill 2160 px, which is
    // 216 px per unit. The camera's x of 1 puts world x = 1 at the middle column, 540. World y = 5
    // lands at 1080 + 5 * 216 = 2160, so screen y grows upward.
    engine::Screen::SetSize(1080, 2160);
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetLocalPosition({1, 0, -10});
    camGo->AddComponent<engine::Camera>()->orthographicSize = 5;
    m_Engine.RunFrame(1.f / 60);
    const auto& m = DrawList::Current().worldToScreen;
    const auto centre = m.Apply({1, 0});
    EXPECT_NEAR(centre.x, 540, 1e-3);
    EXPECT_NEAR(centre.y, 1080, 1e-3);
    const auto top = m.Apply({1, 5});
    EXPECT_NEAR(top.y, 2160, 1e-3);
}

// What lies wholly outside the main camera's view adds no items; the test is
// on the sprite's world box, so turns, scales, pivots and flips all count.
TEST_F(DrawListTest, LeavesOutSpritesOutsideTheCameraView) {
    engine::Screen::SetSize(1000, 2000);
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetLocalPosition({0, 0, -10});
    camGo->AddComponent<engine::Camera>()->orthographicSize = 5;  // sees x -2.5..2.5, y -5..5
    struct Case {
        const char* name;
        engine::Vector3 at;
        float degrees;
        float scale;
        engine::Vector2 pivot;
        bool flipY;
        bool drawn;
    };
    // The top edge is at y = 5. An unturned box reaches 0.5 below its centre: 5.6 gives 5.1 (out)
    // and 5.4 gives 4.9 (in). At 45 degrees the half diagonal is 0.707, so 5.6 reaches down to
    // 4.89, and at scale 2 it reaches 4.6. With the pivot at the foot the box spans 5.2 to 6.2,
    // and mirrored it spans 4.2 to 5.2. On the left, -3.1 + 0.5 = -2.6 stays beyond -2.5.
    const Case kCases[] = {
        {"in the middle", {0, 0, 0}, 0, 1, {0.5f, 0.5f}, false, true},
        {"just above the top", {0, 5.6f, 0}, 0, 1, {0.5f, 0.5f}, false, false},
        {"partly over the top", {0, 5.4f, 0}, 0, 1, {0.5f, 0.5f}, false, true},
        {"left of the view", {-3.1f, 0, 0}, 0, 1, {0.5f, 0.5f}, false, false},
        {"turned so a corner reaches in", {0, 5.6f, 0}, 45, 1, {0.5f, 0.5f}, false, true},
        {"scaled up into view", {0, 5.6f, 0}, 0, 2, {0.5f, 0.5f}, false, true},
        {"pivot at its foot, above the top", {0, 5.2f, 0}, 0, 1, {0.5f, 0}, false, false},
        {"the same mirrored down into view", {0, 5.2f, 0}, 0, 1, {0.5f, 0}, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* r = Make("sprite", "Default", 0);
        // A sprite of its own for each case, because the pivot belongs to the sprite and not to
        // the renderer.
        r->sprite = std::make_shared<engine::Sprite>("box", "box.png", engine::Rect{0, 0, 100, 100},
                                                     c.pivot);
        r->flipY = c.flipY;
        r->transform()->SetLocalPosition(c.at);
        r->transform()->SetLocalEulerAngles({0, 0, c.degrees});
        r->transform()->SetLocalScale({c.scale, c.scale, 1});
        EXPECT_EQ(DrawnNames().size(), c.drawn ? 1u : 0u);
        // The frame carries out the destroy; otherwise this sprite could add to the count of the
        // next case.
        engine::Destroy(r->gameObject());
        m_Engine.RunFrame(1.f / 60);
    }

    // One that comes back into view draws in its place among the others.
    auto* a = Make("a", "Default", 0);
    auto* b = Make("b", "Default", 0);
    Make("c", "Default", 0);
    b->transform()->SetLocalPosition({0, 20, 0});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "c"}));
    b->transform()->SetLocalPosition({0, 0, 0});
    // Changes a's depth in the same step in which b returns, so the build has to place a new item
    // and apply a changed key together.
    a->transform()->SetLocalPosition({0, 0, 1});
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DrawListTest, ParticleBurstPlaysForItsDurationAndDrawsOnlyWhilePlaying) {
    auto* go = GameObject::Create("burst");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->sprite = m_Sprite;
    p->duration = 0.5f;
    p->startColor = {1, 0, 0, 1};
    // Adding the component does not start it: until Play is called, frames pass with nothing
    // playing and no item.
    m_Engine.RunFrame(1.f / 60);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(DrawList::Current().items.empty());

    p->Play();
    m_Engine.RunFrame(1.f / 60);
    EXPECT_TRUE(p->isPlaying());
    ASSERT_EQ(DrawList::Current().items.size(), 1u);
    EXPECT_EQ(DrawList::Current().items[0].color.r, 1);
    EXPECT_EQ(DrawList::Current().items[0].color.g, 0);
    // With the frame above, this makes 31 frames of 1/60 s, about 0.517 s. That is one frame more
    // than the 0.5 s duration, so rounding in the summed time cannot leave the burst just short of
    // its end.
    for (int i = 0; i < 30; ++i)
        m_Engine.RunFrame(1.f / 60);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(DrawList::Current().items.empty());

    // 45 frames are 0.75 s, past the point where the burst without loop had ended. Stop then takes
    // effect at once, with no frame in between.
    p->loop = true;
    p->Play();
    for (int i = 0; i < 45; ++i)
        m_Engine.RunFrame(1.f / 60);
    EXPECT_TRUE(p->isPlaying());
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
}

}  // namespace
