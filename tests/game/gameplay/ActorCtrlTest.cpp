/*
 * Drives the two cats with injected touches, one simulated frame at a time, and reads back where
 * their transforms end up. The fixture places both cats and waits for them to glide home, so a
 * test starts from the rest places at world x -2.56 and 2.56. From there a finger goes down, a
 * frame runs so that the press is seen, and the slide follows as one move per frame, since
 * steering depends on the pixels per frame and on the time spent moving. The last two tests leave
 * steering and check the reactions to events: the sparkle animation and the start gesture.
 */
#include "PlayFieldFixture.h"
#include "engine/Input.h"
#include "gameplay/CheckStartInput.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace DemoLogic {
namespace {

// Screen pixels for a world x with the scene's camera (1024 px span 8 units).
float ScreenX(float worldX) {
    // World 0 is the middle of the screen and one unit is 128 pixels: -2.56 gives (-0.32 + 0.5) *
    // 1024 = 184.32.
    return (worldX / 8.0f + 0.5f) * 1024.0f;
}

class ActorCtrlTest : public PlayFieldTest {
  protected:
    float LeftX() const { return cats->m_CurActor_Left->transform()->position().x; }
    float RightX() const { return cats->m_CurActor_Right->transform()->position().x; }
    /// Slides finger `id` by `px` pixels a frame for `frames` frames.
    void Slide(int id, float& x, float px, int frames) {
        // `x` is the caller's variable, so the next slide or the lift goes on from where the
        // finger really is instead of jumping back. With `px` 0 the moves are still sent, but to
        // the same spot.
        for (int i = 0; i < frames; ++i) {
            x += px;
            engine::Input::InjectTouchMove(id, {x, 300});
            Frames(1);
        }
    }
    void SetUp() override {
        PlayFieldTest::SetUp();
        cats->OnInit(5001, 5002);
        // 15 frames are 0.25 s. Checks against the rest places would fail while the cats are still
        // on their way.
        Frames(15);  // the glide home
    }
};

TEST_F(ActorCtrlTest, TouchesPickTheCatOfTheirSide) {
    // Pixel 512 is the exact middle and still belongs to the left cat; 524.8, just past it,
    // belongs to the right one.
    engine::Input::InjectTouchDown(1, {ScreenX(0), 300});
    engine::Input::InjectTouchDown(2, {ScreenX(0.1f), 300});
    Frames(1);
    EXPECT_EQ(cats->m_LeftTouchIndex, 1);
    EXPECT_EQ(cats->m_RightTouchIndex, 2);
    engine::Input::InjectTouchUp(1, {ScreenX(0), 300});
    engine::Input::InjectTouchUp(2, {ScreenX(0.1f), 300});
    Frames(2);
    // -1 marks a side that no finger holds.
    EXPECT_EQ(cats->m_LeftTouchIndex, -1);
    EXPECT_EQ(cats->m_RightTouchIndex, -1);
}

TEST_F(ActorCtrlTest, OnlyASlideOfTwoPixelsAFrameAfterFiftyMillisecondsSteers) {
    float x = ScreenX(-2.56f);
    engine::Input::InjectTouchDown(1, {x, 300});
    Frames(1);
    Slide(1, x, 1, 10);
    EXPECT_FLOAT_EQ(LeftX(), -2.56f);  // one pixel a frame
    Slide(1, x, 0, 10);
    EXPECT_FLOAT_EQ(LeftX(), -2.56f);  // held still
    engine::Input::InjectTouchUp(1, {x, 300});
    Frames(2);

    // A fresh finger, so the time spent in the slow slide above cannot count towards the 0.05 s
    // wait.
    engine::Input::InjectTouchDown(2, {x, 300});
    Frames(1);
    Slide(2, x, 2, 2);  // 0.033 s of moving
    EXPECT_FLOAT_EQ(LeftX(), -2.56f);
    // Two more frames bring the moving time to 4 / 60 = 0.067 s, past the wait, and the cat starts
    // to move.
    Slide(2, x, 2, 2);
    EXPECT_GT(LeftX(), -2.56f);
    EXPECT_FLOAT_EQ(cats->m_CurActor_Left->transform()->localScale().x, 1.0f);
}

// A panel over the play field (the pause view, a pop-up) takes the touches.
TEST_F(ActorCtrlTest, ASlideOverAUiElementSteersNoCat) {
    auto* canvasObject = engine::GameObject::CreateWith<engine::RectTransform>("Overlay");
    canvasObject->AddComponent<engine::Canvas>();
    auto* cover =
        engine::GameObject::CreateWith<engine::RectTransform>("Cover", canvasObject->transform());
    auto* rect = engine::RectTransform::Of(cover);
    // Anchors from 0 to 1 stretch the cover over the whole canvas, so the touch lands on it
    // wherever it goes down.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    cover->AddComponent<engine::Image>()->raycastTarget = true;
    Frames(1);

    float x = ScreenX(-2.56f);
    engine::Input::InjectTouchDown(1, {x, 300});
    Frames(1);
    Slide(1, x, 4, 12);
    EXPECT_FLOAT_EQ(LeftX(), -2.56f);
    engine::Input::InjectTouchUp(1, {x, 300});
    Frames(2);

    // The same kind of slide with the overlay hidden does steer, which proves that the overlay
    // held the cat back and not the slide.
    canvasObject->SetActive(false);
    engine::Input::InjectTouchDown(2, {x, 300});
    Frames(1);
    Slide(2, x, 4, 12);
    EXPECT_GT(LeftX(), -2.56f);
}

TEST_F(ActorCtrlTest, CatCrossesItsHalfInAboutAFifthOfASecond) {
    // Starts the cat near the outer edge, 1.92 units from the -1.6 where its half ends.
    cats->m_CurActor_Left->transform()->SetPosition({-3.52f, -3.3f, 0});
    float x = ScreenX(-3.0f);
    engine::Input::InjectTouchDown(1, {x, 300});
    Frames(1);
    Slide(1, x, 5, 11);  // 0.183 s, the 0.05 s wait included
    // The finger has moved 55 pixels, about 0.43 units, yet the cat has covered more than 1.33 (8
    // units a second for 10 frames). The slide gives a direction; the cat does not copy the
    // finger's distance.
    EXPECT_LT(LeftX(), -1.6f);
    EXPECT_GT(LeftX(), -3.52f + 8 * 10 * kFrame);
    Slide(1, x, 5, 4);
    EXPECT_FLOAT_EQ(LeftX(), -1.6f);  // stops at the end of its half
}

TEST_F(ActorCtrlTest, EachCatsArtSitsInwardOfItsPlaceAtRestAndWhileSteered) {
    const auto artX = [](const Actor* cat) { return cat->m_Actor->position().x; };
    const Actor* left = cats->m_CurActor_Left;
    const Actor* right = cats->m_CurActor_Right;
    // Inward means towards world 0, so the offset is added on the left and subtracted on the
    // right.
    EXPECT_NEAR(artX(left), LeftX() + 0.65f, 1e-4f);
    EXPECT_NEAR(artX(right), RightX() - 0.65f, 1e-4f) << "the right cat is drawn as far in";

    // Steered outward, each faces the edge and its art stays inward.
    float l = ScreenX(-2.56f), r = ScreenX(2.56f);
    engine::Input::InjectTouchDown(1, {l, 300});
    engine::Input::InjectTouchDown(2, {r, 300});
    Frames(1);
    Slide(1, l, -4, 6);
    Slide(2, r, 4, 6);
    // Compared with the cat's present place, so the check holds however far the slide carried it.
    EXPECT_NEAR(artX(left), LeftX() + 0.65f, 1e-4f);
    EXPECT_NEAR(artX(right), RightX() - 0.65f, 1e-4f);
}

TEST_F(ActorCtrlTest, ThreeTouchesStopAllSteering) {
    float l = ScreenX(-2.56f), r = ScreenX(2.56f), extra = ScreenX(1.0f);
    engine::Input::InjectTouchDown(1, {l, 300});
    engine::Input::InjectTouchDown(2, {r, 300});
    Frames(1);
    Slide(1, l, 4, 4);
    // Four frames are enough to pass the wait, so the left cat may already be moving; its place is
    // noted just before the third finger lands.
    const float before = LeftX();
    engine::Input::InjectTouchDown(3, {extra, 300});
    Frames(1);
    // Both fingers move within the same frame here. Two calls of Slide would run one after the
    // other, with one finger resting.
    for (int i = 0; i < 10; ++i) {
        l += 4;
        r -= 4;
        engine::Input::InjectTouchMove(1, {l, 300});
        engine::Input::InjectTouchMove(2, {r, 300});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(LeftX(), before);
    EXPECT_FLOAT_EQ(RightX(), 2.56f);
    engine::Input::InjectTouchUp(3, {extra, 300});
    Frames(1);
    // Fingers 1 and 2 were never lifted: steering comes back as soon as the third is gone, without
    // a new press.
    Slide(1, l, 4, 2);
    EXPECT_GT(LeftX(), before);
}

TEST_F(ActorCtrlTest, RepeatedCoinRainDoesNotRestartTheSparkle) {
    Actor* cat = cats->m_CurActor_Left;
    ASSERT_TRUE(cat->SpineActor());
    EventManager::ShowCoinNote.BroadCastEvent();
    // The sparkle plays on animation track 1.
    auto first = cat->SpineActor()->GetAnimationState()->GetCurrent(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->AnimationName(), "Sparkle");
    Frames(5);
    EventManager::ShowCoinNote.BroadCastEvent();
    // The same track entry, not merely the same animation name: a restart would have put a new
    // entry there.
    EXPECT_EQ(cat->SpineActor()->GetAnimationState()->GetCurrent(1), first);
}

TEST_F(ActorCtrlTest, StartGestureFiresOncePerGestureWhenBothFingersMove) {
    engine::GameObject* go = engine::GameObject::Create("StartHint");
    // The component is added while the object is hidden, then shown, the same switch that is
    // repeated further down.
    go->SetActive(false);
    go->AddComponent<CheckStartInput>();
    go->SetActive(true);
    int gestures = 0;
    EventManager::OnStartGesture.AddEventHandler(engine::Action<>([&] { ++gestures; }));
    float a = 200, b = 800;
    engine::Input::InjectTouchDown(1, {a, 300});
    engine::Input::InjectTouchDown(2, {b, 300});
    Frames(1);
    // `a += 5` hands over the position after the step, so `a` stays equal to where the finger is.
    engine::Input::InjectTouchMove(1, {a += 5, 300});
    Frames(1);
    EXPECT_EQ(gestures, 0);  // one finger moving is no gesture
    for (int i = 0; i < 5; ++i) {
        engine::Input::InjectTouchMove(1, {a += 5, 300});
        engine::Input::InjectTouchMove(2, {b -= 5, 300});
        Frames(1);
    }
    EXPECT_EQ(gestures, 1);
    // Shown again (a song that failed to load sends the player back) while the
    // same thumbs still slide: that gesture has already started its run.
    go->SetActive(false);
    // Hiding and showing must not make the component forget that these fingers have already fired.
    go->SetActive(true);
    for (int i = 0; i < 5; ++i) {
        engine::Input::InjectTouchMove(1, {a += 5, 300});
        engine::Input::InjectTouchMove(2, {b -= 5, 300});
        Frames(1);
    }
    EXPECT_EQ(gestures, 1);
    // Lifted and put down again: a new gesture.
    engine::Input::InjectTouchUp(1, {a, 300});
    engine::Input::InjectTouchUp(2, {b, 300});
    Frames(1);
    // New finger ids at the places where the old ones were lifted. One frame with both moving is
    // enough to fire again.
    engine::Input::InjectTouchDown(3, {a, 300});
    engine::Input::InjectTouchDown(4, {b, 300});
    Frames(1);
    engine::Input::InjectTouchMove(3, {a += 5, 300});
    engine::Input::InjectTouchMove(4, {b -= 5, 300});
    Frames(1);
    EXPECT_EQ(gestures, 2);
}

}  // namespace
}  // namespace DemoLogic
