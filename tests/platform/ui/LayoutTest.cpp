/*
 * Checks the layout arithmetic, from the canvas scale through anchors, pivots and offsets to final
 * screen rectangles. Most cases place a rect under a panel of known position and compare its
 * screenRect() with values worked out by hand. The setters are followed directly by queries with
 * no frame between them, so results must be current as soon as a property changes.
 */
#include <cmath>

#include "UiFixture.h"

namespace engine::test {

TEST(CanvasScalerTest, MatchWidthOrHeightFactors) {
    struct Case {
        float w, h, match, expected;
    };
    const Case kCases[] = {
        {1080, 2160, 0, 1080.f / 1024},
        {1080, 2160, 1, 2160.f / 2048},
        {1080, 2160, 0.5f, 1080.f / 1024},
        {1080, 2340, 0, 1080.f / 1024},
        {1080, 2340, 1, 2340.f / 2048},
        {1080, 2340, 0.5f, std::sqrt(1080.f / 1024 * 2340.f / 2048)},
        {1536, 2048, 0, 1.5f},
        {1536, 2048, 1, 1.0f},
        {1536, 2048, 0.5f, std::sqrt(1.5f)},
    };
    // The scaler is used on its own, without a canvas, because ComputeScaleFactor takes the screen
    // size as an argument.
    CanvasScaler scaler;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " +
                     std::to_string(c.match));
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor({c.w, c.h}), c.expected, 1e-4f);
    }
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, RootCanvasCoversTheScreenInCanvasUnits) {
    Screen::SetSize(1536, 2048);
    canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    EXPECT_EQ(root->rect().width, 1536);
    // The type is written engine::Rect because plain Rect means the fixture's helper method here.
    EXPECT_EQ(root->screenRect(), (engine::Rect{0, 0, 1536, 2048}));

    canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight = 0;  // scale 1.5
    // The canvas measures the screen divided by the scale: 1536 / 1.5 is 1024 wide, and 2048 / 1.5
    // is about 1365.3 high.
    EXPECT_NEAR(root->rect().width, 1024, 1e-3);
    EXPECT_NEAR(root->rect().height, 2048 / 1.5, 1e-3);
    RectTransform* box = Rect("Box", root, {100, 0}, {200, 100});
    const engine::Rect r = box->screenRect();
    EXPECT_NEAR(r.x, 768, 1e-3);  // centre 768 + 1.5 * 100, half width 150
    EXPECT_NEAR(r.width, 300, 1e-3);
    EXPECT_NEAR(r.height, 150, 1e-3);
}

TEST_F(LayoutTest, AnchorsPivotAndOffsets) {
    RectTransform* panel = Rect("Panel", root, {0, 0}, {400, 200});
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        engine::Rect expectedScreen;
    };
    // The panel spans x 312..712, y 924..1124 on screen.
    const Case kCases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {462, 999, 100, 50}},
        {"lower-left pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 50},
         {512, 1024, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {602, 1064, 100, 50}},
        {"stretch with inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {322, 944, 380, 160}},
        {"stretch along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {312, 1094, 400, 30}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RectTransform* child = Rect(c.name, panel, {}, {});
        // Size and position are given relative to the anchors. In the top-right case the anchor is
        // (712, 1124), the offset of -10 puts the pivot at (702, 1114), and a pivot at the rect's
        // own top right gives the corner (602, 1064).
        child->SetAnchorMin(c.anchorMin);
        child->SetAnchorMax(c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.size);
        child->SetAnchoredPosition(c.pos);
        const engine::Rect r = child->screenRect();
        EXPECT_NEAR(r.x, c.expectedScreen.x, 1e-3);
        EXPECT_NEAR(r.y, c.expectedScreen.y, 1e-3);
        EXPECT_NEAR(r.width, c.expectedScreen.width, 1e-3);
        EXPECT_NEAR(r.height, c.expectedScreen.height, 1e-3);
    }

    RectTransform* full = Rect("Full", panel, {}, {});
    full->SetAnchorMin({0, 0});
    full->SetAnchorMax({1, 1});
    full->SetSizeDelta({0, 0});
    // Offsets are distances from the anchored corners, so the upper ones are negative to move
    // inwards. The width becomes 400 - 10 - 30 = 360 and the height 200 - 20 - 40 = 140.
    full->SetOffsetMin({10, 20});
    full->SetOffsetMax({-30, -40});
    EXPECT_EQ(full->rect().width, 360);
    EXPECT_EQ(full->rect().height, 140);
    EXPECT_EQ(full->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(full->offsetMax(), (Vector2{-30, -40}));
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsSize) {
    RectTransform* panel = Rect("Panel", root, {0, 0}, {400, 200});
    RectTransform* corner = Rect("Corner", panel, {0, 0}, {20, 20});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({1, 1});
    RectTransform* fill = Rect("Fill", panel, {0, 0}, {0, 0});
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});

    panel->SetSizeDelta({600, 300});
    // The enlarged panel reaches x 812 and y 1174, and the corner hangs from that point by its own
    // top right, so it starts at 792 and 1154.
    EXPECT_EQ(corner->screenRect(), (engine::Rect{792, 1154, 20, 20}));
    EXPECT_EQ(fill->rect().width, 600);
    EXPECT_EQ(corner->anchoredPosition(), (Vector2{0, 0}));

    // A direct local move (what a move tween does) reads back as an anchored position.
    corner->SetLocalPosition(corner->localPosition() + Vector3{-5, 0, 0});
    EXPECT_EQ(corner->anchoredPosition(), (Vector2{-5, 0}));
}

}  // namespace engine::test
