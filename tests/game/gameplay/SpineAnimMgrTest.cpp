/*
 * Checks how SpineAnimMgr creates, parks and reuses skeletons for a holder, and when it calls back
 * after an animation. Most tests use tiny skeletons written to temporary resources; the last one
 * loads the shipped ones. Asking for another skin on a holder moves its current skeleton under the
 * manager, where a later request for that skin can find it. Callbacks run through TimeMgr, which
 * the tests tick by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "World.h"
#include "assets/Resources.h"
#include "core/GlobalEnum.h"
#include "core/TimeMgr.h"
#include "engine/Engine.h"
#include "gameplay/SpineAnimMgr.h"
#include "platform/assets/TempResources.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "ui/RectTransform.h"

namespace {

using DemoLogic::GlobalEnum;
using DemoLogic::SpineAnimMgr;
using Anim = DemoLogic::GlobalEnum::SpineAnimType;
using engine::SkeletonAnimation;
using engine::SkeletonGraphic;

// The smallest skeleton these tests need: one slot with a picture and two animations of different
// length, 1 s and 0.5 s, so their callbacks can be told apart. The skin name is a parameter
// because the UI skeletons are pooled by it.
std::string Skeleton(const std::string& skin) {
    return R"({"initialSkin": ")" + skin + R"(", "bones": [{"name": "root"}],
      "slots": [{"name": "body", "bone": "root", "attachment": "Art/Body"}],
      "animations": {"Idle1": {"duration": 1}, "Eat1": {"duration": 0.5}}})";
}

class SpineAnimMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        res.WriteSvg("Art/Body.svg", 100, 100);
        res.Write("SpineRes/12/12_SkeletonData.json", Skeleton("12"));
        res.Write("SpineRes/13/13_SkeletonData.json", Skeleton("13"));
        // The skin deliberately differs from the id here, which a UI skeleton needs in order to
        // miss its pool.
        res.Write("SpineRes/14/14_SkeletonData.json", Skeleton("cat"));
        res.Write("SpineRes/Spine2DMat.json", R"({"shader": "ui"})");
        mgr = SpineAnimMgr::Instance();
        holder = engine::GameObject::Create("Actor")->transform();
        uiHolder =
            engine::GameObject::CreateWith<engine::RectTransform>("Image_Actor")->transform();
    }
    static float AnchoredY(const SkeletonGraphic* g) {
        return engine::RectTransform::Of(g->gameObject())->anchoredPosition().y;
    }

    engine::World m_Engine;
    testres::TempResources res;
    testres::LogCatcher log;
    SpineAnimMgr* mgr = nullptr;
    engine::Transform* holder = nullptr;
    engine::Transform* uiHolder = nullptr;
};

TEST_F(SpineAnimMgrTest, WorldSkeletonOfASkinComesBackWhenTheHolderReturnsToIt) {
    SkeletonAnimation* a = mgr->OnCreateAnim3D(12, holder, "Actor");
    ASSERT_NE(a, nullptr) << log.All();
    EXPECT_EQ(a->gameObject()->name(), "12");
    EXPECT_EQ(a->sortingLayerName, "Actor");
    EXPECT_EQ(a->transform()->parent(), holder);
    EXPECT_EQ(a->transform()->localPosition(), (engine::Vector3{0, -1, 0}));

    SkeletonAnimation* b = mgr->OnCreateAnim3D(13, holder, "Actor");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), mgr->transform());
    EXPECT_EQ(mgr->FreeCount3D(12), 1);

    // Back on a holder of another layer: the same object, its own layer kept.
    a->transform()->SetLocalPosition({5, 5, 0});
    SkeletonAnimation* again = mgr->OnCreateAnim3D(12, holder, "Entity");
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), holder);
    EXPECT_EQ(a->transform()->localPosition(), (engine::Vector3{0, -1, 0}));
    EXPECT_EQ(a->sortingLayerName, "Actor");
    // One request swaps the two: 12 leaves the pool as 13 enters it, which the free counts below
    // confirm.
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(mgr->FreeCount3D(12), 0);
    EXPECT_EQ(mgr->FreeCount3D(13), 1);

    // An id without data gives null and logs the path that was tried, so callers have to check the
    // result.
    EXPECT_EQ(mgr->OnCreateAnim3D(404, holder, "Actor"), nullptr);
    EXPECT_TRUE(log.Contains("SpineRes/404/404_SkeletonData")) << log.All();
}

TEST_F(SpineAnimMgrTest, UiSkeletonsAreKeyedByTheirInitialSkinAndSitBelowTheHolder) {
    SkeletonGraphic* a = mgr->OnCreateAnim2D(12, uiHolder);
    ASSERT_NE(a, nullptr) << log.All();
    EXPECT_EQ(a->gameObject()->name(), "12");
    EXPECT_FALSE(a->raycastTarget);
    ASSERT_NE(a->material, nullptr);
    EXPECT_FLOAT_EQ(AnchoredY(a), -110);

    SkeletonGraphic* odd = mgr->OnCreateAnim2D(14, uiHolder);  // its skin is "cat"
    ASSERT_NE(odd, nullptr);
    // The holder now shows skeleton 14, so the one for 12 is free and the next request gets that
    // same object back.
    EXPECT_EQ(mgr->FreeCount2D(12), 1);
    EXPECT_EQ(mgr->OnCreateAnim2D(12, uiHolder), a);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(AnchoredY(a), -110);

    // A skeleton whose skin is no number is parked but never found again.
    EXPECT_FALSE(odd->gameObject()->activeSelf());
    EXPECT_EQ(odd->transform()->parent(), mgr->transform());
    // The parked skeleton is filed under no number, so asking for 14 again builds a new one.
    SkeletonGraphic* fresh = mgr->OnCreateAnim2D(14, uiHolder);
    EXPECT_NE(fresh, odd);
}

TEST_F(SpineAnimMgrTest, CallbackFiresOnceAfterOnePlayThroughEvenWhenLooping) {
    SkeletonAnimation* cat = mgr->OnCreateAnim3D(12, holder, "Actor");
    SkeletonGraphic* preview = mgr->OnCreateAnim2D(13, uiHolder);
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(preview, nullptr);
    auto* timer = DemoLogic::TimeMgr::Instance();
    std::vector<std::string> fired;

    // Idle1 loops on track 1 and lasts 1 s; Eat1 plays once on the UI skeleton and lasts 0.5 s.
    // Each callback is due after one length of its animation, whether it loops or not.
    mgr->OnPlayAnim3D(cat, Anim::Idle1, 1, true, engine::Action<>([&] { fired.push_back("3D"); }));
    mgr->OnPlayAnim2D(preview, Anim::Eat1, false, engine::Action<>([&] { fired.push_back("2D"); }));
    ASSERT_NE(cat->GetAnimationState()->GetCurrent(1), nullptr);
    EXPECT_EQ(cat->GetAnimationState()->GetCurrent(1)->AnimationName(), "Idle1");
    EXPECT_TRUE(cat->GetAnimationState()->GetCurrent(1)->Loop);
    EXPECT_EQ(preview->GetAnimationState()->GetCurrent(0)->AnimationName(), "Eat1");

    // A later animation on the track does not cancel the callback.
    mgr->OnPlayAnim3D(cat, Anim::Eat1, 1, false);
    // At 0.6 s the 0.5 s animation is over and the 1 s one is not.
    for (int i = 0; i < 2; ++i)
        timer->Tick(0.3f);
    EXPECT_EQ(fired, (std::vector<std::string>{"2D"}));
    // At 1.2 s the first pass of Idle1 is over as well, although Eat1 has taken its track since.
    for (int i = 0; i < 2; ++i)
        timer->Tick(0.3f);
    EXPECT_EQ(fired, (std::vector<std::string>{"2D", "3D"}));
    // Three more seconds cover several further loops, and neither callback comes again.
    for (int i = 0; i < 10; ++i)
        timer->Tick(0.3f);
    EXPECT_EQ(fired.size(), 2u);

    // An animation the skeleton lacks plays nothing and schedules nothing.
    const auto tasks = timer->TaskCount();
    // The test skeleton has no Gold. The callback is dropped along with the animation, so code
    // that waits for it would wait for ever.
    mgr->OnPlayAnim3D(cat, Anim::Gold, 0, false, engine::Action<>([&] { fired.push_back("x"); }));
    EXPECT_EQ(timer->TaskCount(), tasks);
    EXPECT_TRUE(log.Contains("Gold")) << log.All();
    // A null skeleton is accepted and schedules nothing either.
    mgr->OnPlayAnim2D(nullptr, Anim::Idle1, true, engine::Action<>([&] { fired.push_back("x"); }));
    EXPECT_EQ(timer->TaskCount(), tasks);
}

// The shipped skeletons: every cat skin, the victory figure and the star effect
// load and carry the animations the game plays on them.
TEST(SpineAnimMgrContent, EveryShippedSkeletonHasTheAnimationsItIsAskedFor) {
    engine::World engine;
    const auto store = engine::Resources::Load<engine::TextAsset>("store_list");
    ASSERT_NE(store, nullptr);
    std::vector<int> cats;
    for (const auto& entry : nlohmann::json::parse(store->text))
        if (entry.value("type", 0) == 0)
            cats.push_back(entry.value("id", 0));
    // With no cats the loops below would have next to nothing to check and would pass.
    ASSERT_FALSE(cats.empty());

    std::vector<std::pair<int, std::vector<Anim>>> wanted;
    std::vector<Anim> all;
    // The values 1 to 12 are cast straight to the enum, so a new animation type beyond 12 needs
    // this bound raised.
    for (int v = 1; v <= 12; ++v)
        all.push_back(static_cast<Anim>(v));
    for (int id : cats)
        wanted.push_back({id, all});
    // These two are asked for a single animation each, so they need not carry the full set of the
    // cats.
    wanted.push_back({3001, {Anim::GameVictory}});
    wanted.push_back({3002, {Anim::Eat1}});

    SpineAnimMgr* mgr = SpineAnimMgr::Instance();
    for (const auto& [id, anims] : wanted) {
        SCOPED_TRACE(id);
        const auto data =
            engine::Resources::Load<engine::SkeletonDataAsset>(mgr->SkeletonDataPath(id));
        ASSERT_NE(data, nullptr);
        // UI skeletons return to the pool under their skin name, so a name other than the id would
        // keep them from being found again.
        EXPECT_EQ(data->initialSkinName(), std::to_string(id));
        for (Anim a : anims) {
            const auto* anim = data->FindAnimation(GlobalEnum::Name(a));
            ASSERT_NE(anim, nullptr) << GlobalEnum::Name(a);
            EXPECT_GT(anim->duration, 0);
        }
        for (const auto& slot : data->slots()) {
            // A slot may start without a picture and has nothing to look up then.
            if (slot.attachment.empty())
                continue;
            const auto* att = data->FindAttachment(slot.attachment);
            ASSERT_NE(att, nullptr) << slot.name;
            EXPECT_NE(att->sprite, nullptr) << slot.name;
        }
        // An expression swapped in by an animation key (starry eyes, open mouth) that
        // names no picture would blank the slot only while that animation plays.
        for (Anim a : all) {
            // The search covers every animation name on every skeleton; those a skeleton does not
            // have are passed over, as the check above has already insisted on the required ones.
            const auto* anim = data->FindAnimation(GlobalEnum::Name(a));
            if (!anim)
                continue;
            for (const auto& timeline : anim->slots)
                for (const auto& key : timeline.attachment) {
                    if (key.name.empty())
                        continue;
                    const auto* att = data->FindAttachment(key.name);
                    ASSERT_NE(att, nullptr) << GlobalEnum::Name(a) << " " << key.name;
                    EXPECT_NE(att->sprite, nullptr) << GlobalEnum::Name(a) << " " << key.name;
                }
        }
    }
    ASSERT_NE(engine::Resources::Load<engine::Material>("SpineRes/" + mgr->_UiMatName), nullptr);
}

}  // namespace
