/*
 * Runs UI tweens to their end values, then destroys a widget in mid-tween and checks that its
 * tweens stop.
 */
#include "UiFixture.h"
#include "tween/Tween.h"
#include "ui/UiTween.h"

namespace engine::test {

class UiTweenTest : public UiFixture {};

TEST_F(UiTweenTest, TweensReachTheirEndAndDieWithTheirWidget) {
    Image* image = ImageAt("Badge", root, {0, 0}, {100, 100});
    RectTransform* rt = RectTransform::Of(image);
    auto* group = image->gameObject()->AddComponent<CanvasGroup>();
    UiTween::AnchorPosY(rt, 300, 0.5f);
    UiTween::SizeDelta(rt, {50, 20}, 0.5f);
    UiTween::Fade(group, 0, 0.5f);
    UiTween::Color(image, {1, 0, 0, 1}, 0.5f);
    // Half a second is 30 frames, and one more absorbs rounding in the summed frame times.
    Frames(31);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 300}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{50, 20}));
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));

    auto fade = UiTween::Fade(image, 0, 1.0f);
    auto move = UiTween::AnchorPosX(rt, 100, 1.0f);
    Frame();
    Destroy(image->gameObject());
    Frames(2);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_FALSE(move->IsActive());
    // The cast selects the Graphic overload. A null target still yields a handle that can be
    // queried, already inactive.
    EXPECT_FALSE(UiTween::Fade(static_cast<Graphic*>(nullptr), 0, 1)->IsActive());
}

}  // namespace engine::test
