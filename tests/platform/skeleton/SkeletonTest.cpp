/*
 * Checks skeleton animation from JSON data to draw items. Data assets are loaded from temporary
 * resource files, an AnimationState advances its tracks by time with Update, and Apply writes the
 * resulting pose into a Skeleton. The first tests drive those two steps by hand; the later ones
 * use the components, which take their time from world frames or are drawn directly. Both the
 * world and the UI component are checked down to the final transforms, and the last test covers
 * how faulty data is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "World.h"
#include "engine/Engine.h"
#include "platform/assets/TempResources.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"

namespace {

using engine::AnimationState;
using engine::Skeleton;
using engine::SkeletonAnimation;
using engine::SkeletonDataAsset;

// A cat: the head bobs 0.2 up over Idle1 (1 s), turns 90 degrees in Eat1 (0.5 s),
// and Sparkle moves the head sideways. Skins swap the head picture.
const char* kCat = R"({
  "initialSkin": "12",
  "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 1},
            {"name": "head", "parent": "body", "y": 0.5}],
  "slots": [{"name": "body", "bone": "body", "attachment": "Art/Body"},
            {"name": "head", "bone": "head", "attachment": "head"}],
  "attachments": {"head": {"sprite": "Art/Head", "x": 0.1}, "head13": {"sprite": "Art/Head13"}},
  "skins": {"12": {}, "13": {"head": "head13"}},
  "animations": {
    "Idle1": {"duration": 1, "bones": {"head": {"translate": [{"time": 0, "y": 0}, {"time": 1, "y": 0.2}]}}},
    "Eat1": {"duration": 0.5, "bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}},
    "Sparkle": {"duration": 0.4, "bones": {"head": {"translate": [{"time": 0, "x": 1, "y": 0}]}},
                "slots": {"body": {"attachment": [{"time": 0.2, "name": ""}]}}},
    "Stop": {"duration": 0.3}
  }})";

// Differs from the cat where the data swap test needs it: it has another initial skin, and an
// "Eat1" but no "Idle1".
const char* kStar = R"({"initialSkin": "3002", "bones": [{"name": "root"}],
  "slots": [{"name": "fx", "bone": "root", "attachment": "Art/Head"}],
  "animations": {"Eat1": {"duration": 0.25}}})";

// Writes both skeletons and their pictures into temporary resources, then loads them the way a
// game would, by path without extension.
class SkeletonTest : public ::testing::Test {
  protected:
    // The files have to be written before Load is called. The fatal assertions keep a test body
    // from running with a null asset, as googletest skips the body after a fatal failure in SetUp.
    void SetUp() override {
        engine::SetLogToStderr(false);
        res.WriteSvg("Art/Head.svg", 100, 100);
        res.WriteSvg("Art/Head13.svg", 50, 50);
        res.WriteSvg("Art/Body.svg", 200, 100);
        res.Write("SpineRes/12/12_SkeletonData.json", kCat);
        res.Write("SpineRes/3002/3002_SkeletonData.json", kStar);
        cat = engine::Resources::Load<SkeletonDataAsset>("SpineRes/12/12_SkeletonData");
        star = engine::Resources::Load<SkeletonDataAsset>("SpineRes/3002/3002_SkeletonData");
        ASSERT_NE(cat, nullptr);
        ASSERT_NE(star, nullptr);
    }
    void TearDown() override { engine::SetLogToStderr(true); }

    // This is the bone's local y, measured from its parent "body" and not in world space: 0.5 in
    // the setup pose. FindBone's result is used unchecked, so the skeleton must have a bone named
    // "head", as the cat does.
    static float HeadY(const Skeleton& s) { return s.FindBone("head")->y; }

    engine::World m_Engine;
    testres::TempResources res;
    std::shared_ptr<SkeletonDataAsset> cat, star;
};

TEST_F(SkeletonTest, LoopingAnimationCompletesOncePerLoop) {
    AnimationState state(cat);
    const auto entry = state.SetAnimation(0, "Idle1", true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), "Idle1");
    EXPECT_EQ(entry->Duration(), 1.f);
    int completes = 0, stateCompletes = 0;
    // Listens on the entry and on the state, since one completed loop must reach both.
    entry->Complete += [&](engine::TrackEntry&) { ++completes; };
    state.Complete += [&](engine::TrackEntry&) { ++stateCompletes; };
    std::vector<int> perStep;
    // 0.25 is exact in binary, so the sums are too: the loop ends fall exactly on the 4th and 8th
    // step, and the count must rise in those very steps.
    for (int i = 0; i < 10; ++i) {  // 2.5 s in quarter seconds
        state.Update(0.25f);
        perStep.push_back(completes);
    }
    EXPECT_EQ(perStep, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(stateCompletes, 2);
    // The track time runs on over the loops, while the animation time wraps: 2.5 s is two loops of
    // 1 s plus 0.5 s.
    EXPECT_FLOAT_EQ(entry->TrackTime, 2.5f);
    EXPECT_FLOAT_EQ(entry->AnimationTime(), 0.5f);

    Skeleton skeleton(cat);
    state.Apply(skeleton);
    EXPECT_NEAR(HeadY(skeleton), 0.5f + 0.1f, 1e-5);  // setup 0.5 + halfway of 0.2
}

TEST_F(SkeletonTest, OnceAnimationCompletesOnceAndHoldsItsEnd) {
    AnimationState state(cat);
    const auto entry = state.SetAnimation(0, "Idle1", false);
    int completes = 0;
    entry->Complete += [&](engine::TrackEntry&) { ++completes; };
    // The time goes 0.9, 1.1, 6.1 s. Only the second step crosses the 1 s end; the third passes
    // where more loops would have ended and must not report again. The pose stays at the last key,
    // 0.5 + 0.2 = 0.7.
    state.Update(0.9f);
    EXPECT_EQ(completes, 0);
    state.Update(0.2f);
    state.Update(5.f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(entry->IsComplete());
    Skeleton skeleton(cat);
    state.Apply(skeleton);
    EXPECT_NEAR(HeadY(skeleton), 0.7f, 1e-5);
}

TEST_F(SkeletonTest, TrackOneOverlaysTrackZero) {
    AnimationState state(cat);
    Skeleton skeleton(cat);
    state.SetAnimation(0, "Idle1", true);
    state.SetAnimation(1, "Eat1", false);
    // At 0.25 s track 0 gives a bob of 0.25 * 0.2 = 0.05 and track 1 is halfway through its turn
    // of 90 degrees in 0.5 s.
    state.Update(0.25f);
    state.Apply(skeleton);
    // Track 1 keys only the head's rotation: track 0's bob stays.
    EXPECT_NEAR(HeadY(skeleton), 0.55f, 1e-5);
    EXPECT_NEAR(skeleton.FindBone("head")->rotation, 45.f, 1e-4);

    // A track-1 translate replaces track 0's on that bone; the slot key hides the body.
    state.SetAnimation(1, "Sparkle", true);
    // Track 0 is now at 0.5 s and alone would put the head at y = 0.6. The value 0.5 shows that
    // the higher track replaces the translate instead of adding to it. Track 1 starts from zero,
    // so 0.25 s is past its slot key at 0.2 s.
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("head")->x, 1.f, 1e-5);
    EXPECT_NEAR(HeadY(skeleton), 0.5f, 1e-5);
    EXPECT_EQ(skeleton.slots()[0].attachment, "");
    EXPECT_EQ(state.GetCurrent(1)->AnimationName(), "Sparkle");

    // No Update in between: Apply alone must undo what the cleared track had left in the skeleton.
    // "Idle1" has no slot keys, so the body's picture can only come back from the setup pose.
    state.ClearTrack(1);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("head")->x, 0.f, 1e-5);
    EXPECT_EQ(skeleton.slots()[0].attachment, "Art/Body");
}

TEST_F(SkeletonTest, UnknownAnimationChangesNothing) {
    AnimationState state(cat);
    const auto idle = state.SetAnimation(0, "Idle1", true);
    // Created after the valid SetAnimation, so it holds only the lines of the two refused calls,
    // one for each.
    testres::LogCatcher log;
    EXPECT_EQ(state.SetAnimation(0, "Dance", true), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "Dance", true), nullptr);
    EXPECT_EQ(state.GetCurrent(0), idle);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.Contains("no animation 'Dance'"));
    EXPECT_TRUE(log.Contains("Idle1"));  // the line lists what there is
}

TEST_F(SkeletonTest, QueuedAnimationFollowsTheCurrentOne) {
    AnimationState state(cat);
    const auto eat = state.SetAnimation(1, "Eat1", false);
    bool eatEnded = false;
    eat->End += [&](engine::TrackEntry&) { eatEnded = true; };
    const auto stop = state.AddAnimation(1, "Stop", true);
    // 0.4 s is short of the 0.5 s of "Eat1", and 0.2 s more makes 0.6. The switch happens inside
    // that Update, and the 0.1 s beyond the end goes to the queued entry, so no time is lost
    // between the two.
    state.Update(0.4f);
    EXPECT_EQ(state.GetCurrent(1), eat);
    state.Update(0.2f);
    EXPECT_EQ(state.GetCurrent(1), stop);
    EXPECT_TRUE(eatEnded);
    EXPECT_NEAR(stop->TrackTime, 0.1f, 1e-5);  // the left-over time carries on
}

// Nobody calls Update or Apply here: running frames must advance the state, pose the skeleton and
// put its slots into the draw list.
TEST_F(SkeletonTest, WorldSkeletonAnimatesWithFramesAndDrawsAmongSprites) {
    auto* anim = SkeletonAnimation::NewSkeletonAnimationGameObject(cat);
    ASSERT_TRUE(anim->valid());
    EXPECT_EQ(anim->GetSkeleton()->skinName(), "12");
    anim->sortingLayerName = "Actor";
    anim->gameObject()->transform()->SetLocalPosition({2, -3.3f, 0});
    auto* note = engine::GameObject::Create("note")->AddComponent<engine::SpriteRenderer>();
    note->sprite = engine::Resources::Load<engine::Sprite>("Art/Body");
    note->sortingLayerName = "Actor";
    // The same layer as the skeleton but a higher order, so the note must come after the whole
    // skeleton and not between its slots.
    note->sortingOrder = 1;

    const auto entry = anim->GetAnimationState()->SetAnimation(0, "Idle1", true);
    int completes = 0;
    entry->Complete += [&](engine::TrackEntry&) { ++completes; };
    // 90 frames are 1.5 s: one full loop and half of the next, so the head is at 0.5 + 0.1 = 0.6.
    // The wider tolerance below allows for rounding over the summed frames.
    for (int i = 0; i < 90; ++i)
        m_Engine.RunFrame(1.f / 60);
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(HeadY(*anim->GetSkeleton()), 0.6f, 1e-3);

    const auto& items = engine::DrawList::Current().items;
    ASSERT_EQ(items.size(), 3u);  // body and head slots, then the sprite of a higher order
    EXPECT_EQ(items[0].source, anim);
    EXPECT_EQ(items[0].sprite->name(), "Body");
    EXPECT_EQ(items[1].sprite->name(), "Head");
    EXPECT_EQ(items[2].source, note);
    // Head: object (2, -3.3) + body (0, 1) + head (0, 0.6 at 1.5 s) + attachment (0.1, 0).
    const auto head = items[1].transform.Apply({0, 0});
    EXPECT_NEAR(head.x, 2.1f, 1e-3);
    EXPECT_NEAR(head.y, -3.3f + 1 + 0.6f, 1e-3);
}

// A skin maps a slot to another attachment: "13" turns the head slot's "head" into "head13", whose
// sprite is Art/Head13.
TEST_F(SkeletonTest, SkinSwapShowsTheSkinsAttachments) {
    auto* anim = SkeletonAnimation::NewSkeletonAnimationGameObject(cat);
    // Index 1 is the head, because items follow the slot order and the body comes first. A missing
    // item makes at() throw instead of reading past the end.
    auto headSprite = [&] {
        engine::DrawList::Build();
        return engine::DrawList::Current().items.at(1).sprite->name();
    };
    EXPECT_EQ(headSprite(), "Head");
    EXPECT_TRUE(anim->SetSkin("13"));
    EXPECT_EQ(headSprite(), "Head13");
    testres::LogCatcher log;
    // An unknown skin is refused with a log line and a false result, and the skin set before it
    // stays in use.
    EXPECT_FALSE(anim->SetSkin("99"));
    EXPECT_TRUE(log.Contains("no skin '99'"));
    EXPECT_EQ(anim->GetSkeleton()->skinName(), "13");
    EXPECT_EQ(headSprite(), "Head13");
}

TEST_F(SkeletonTest, SwappingTheDataRebuildsOnlyWhenAsked) {
    auto* anim = SkeletonAnimation::NewSkeletonAnimationGameObject(cat);
    const auto idle = anim->GetAnimationState()->SetAnimation(0, "Idle1", true);
    // Assigning the asset alone changes nothing in the running skeleton. Only Initialize(true)
    // takes it up, and that also drops the playing tracks, so animations have to be set again
    // afterwards.
    anim->skeletonDataAsset = star;
    anim->Initialize(false);  // already valid: kept as it was
    EXPECT_EQ(anim->GetAnimationState()->GetCurrent(0), idle);
    anim->Initialize(true);
    EXPECT_EQ(anim->GetAnimationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(anim->GetSkeleton()->skinName(), "3002");
    EXPECT_NE(anim->GetAnimationState()->SetAnimation(0, "Eat1", false), nullptr);
    testres::LogCatcher log;
    // Null because the star has no "Idle1", which shows that the new state looks up names in the
    // new data.
    EXPECT_EQ(anim->GetAnimationState()->SetAnimation(0, "Idle1", true), nullptr);
    // The copy made from a pooled object starts fresh on the same data.
    auto* copy = engine::Instantiate(anim->gameObject())->GetComponent<SkeletonAnimation>();
    // The copy is usable without a call to Initialize from here. It takes over the asset but not
    // the original's playing tracks.
    ASSERT_TRUE(copy->valid());
    EXPECT_EQ(copy->skeletonDataAsset, star);
    EXPECT_EQ(copy->GetAnimationState()->GetCurrent(0), nullptr);
}

TEST_F(SkeletonTest, UiSkeletonHasTheSameRuntimeAndDrawsInScreenSpace) {
    auto* ui = engine::SkeletonGraphic::NewSkeletonGraphicGameObject(cat, nullptr, nullptr);
    ASSERT_TRUE(ui->valid());
    EXPECT_EQ(ui->GetSkeleton()->skinName(), "12");
    ASSERT_NE(ui->GetAnimationState()->SetAnimation(0, "Idle1", true), nullptr);
    std::vector<engine::DrawItem> items;
    // Calls the append step by hand with a canvas transform that only moves, to (512, 1024). No
    // time has passed, so the head is at its setup height: 1 + 0.5 = 1.5 units, or 150 canvas
    // units, and the attachment's x of 0.1 gives 10.
    ui->AppendDrawItems(items, engine::Affine::TRS({512, 1024}, 0, {1, 1}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].space, engine::DrawSpace::Screen);
    const auto head = items[1].transform.Apply({0, 0});
    EXPECT_NEAR(head.x, 512 + 10, 1e-3);  // 100 canvas units per skeleton unit
    EXPECT_NEAR(head.y, 1024 + 150, 1e-3);
    engine::DrawList::Build();
    EXPECT_TRUE(engine::DrawList::Current().items.empty())
        << "the world draw list leaves UI skeletons to the canvas";
}

// Parses text directly, so neither a world nor resource files are needed. Each text has one fault,
// and loading must return null with a single log line that holds both the asset's path and the
// cause.
TEST(SkeletonDataTest, FaultyDataLogsOneLineNamingTheFile) {
    struct Case {
        const char* json;
        const char* says;
    };
    // The faults run from broken JSON, through missing and dangling references between bones,
    // slots, animations and skins, to a value of the wrong type. The second string is only a part
    // of the expected line.
    const Case kCases[] = {
        {"{", "not a JSON object"},
        {R"({"bones": []})", "at least one bone"},
        {R"({"bones": [{"name": "a", "parent": "b"}]})", "parent 'b'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
         "unknown bone 'x'"},
        {R"({"bones": [{"name": "a"}], "animations": {"Idle1": {"duration": 1, "bones": {"z": {}}}}})",
         "bone 'z' is not a bone"},
        {R"({"bones": [{"name": "a", "x": "left"}]})", "\"x\" must be a number"},
        {R"({"bones": [{"name": "a"}], "skins": {"1": {"nope": "x"}}})", "unknown slot 'nope'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.json);
        testres::LogCatcher log;
        EXPECT_EQ(SkeletonDataAsset::Parse(c.json, "SpineRes/7/7_SkeletonData"), nullptr);
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_NE(log.lines[0].find("SpineRes/7/7_SkeletonData"), std::string::npos)
            << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
    }
}

}  // namespace
