/*
 * Builds a row with a nested label, instantiates it under the canvas root and compares the copy's
 * anchors, size and position with the source, then checks the label's size too.
 */
#include "UiFixture.h"

namespace engine::test {
namespace {

class InstantiateTest : public UiFixture {};

// Copies of UI objects (panels, list rows) must keep their layout.
TEST_F(InstantiateTest, CopiesOfUiObjectsKeepTheirRectTransforms) {
    // A null parent makes Rect() use the canvas root, so source and copy share one parent.
    RectTransform* row = Rect("Row", nullptr, {10, 20}, {300, 80});
    row->SetAnchorMin({0, 1});
    row->SetAnchorMax({1, 1});
    Rect("Label", row->gameObject()->transform(), {5, 0}, {100, 40});
    GameObject* copy = Instantiate(row->gameObject(), root);
    RectTransform* copied = RectTransform::Of(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->anchorMin(), (Vector2{0, 1}));
    EXPECT_EQ(copied->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(copied->sizeDelta(), row->sizeDelta());
    EXPECT_EQ(copied->anchoredPosition(), row->anchoredPosition());
    RectTransform* label = RectTransform::Of(copy->transform()->Find("Label")->gameObject());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->sizeDelta(), (Vector2{100, 40}));
}

}  // namespace
}  // namespace engine::test
