/*
 * Exercises the UI panel manager: which panels join the open stack and in what order, where closed
 * panels go, how the shared mask moves, and what happens when a template loads late, ahead of time
 * or not at all. The fixture writes eight panel templates that differ in their flags, so the
 * number in TestPanel<N> picks the behaviour under test. Panels are opened through the manager and
 * closed through the panel itself. Loading ends in a later frame, so a test that calls OpenPanel
 * on a new panel must run Frame() before it looks at the root. The last test builds the manager
 * from scene text instead.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "World.h"
#include "assets/Template.h"

namespace uitest {
namespace {

using DemoLogic::GlobalEnum;
using DemoLogic::UIManager;

class UIManagerTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Panels 1 to 4 take the default fields and serve as ordinary stacked panels; 5 to 8
        // switch on the flags that change stacking, closing or masking.
        for (int n = 1; n <= 4; ++n)
            WritePanel(n);
        WritePanel(5, R"("m_ShowTop": true)");
        WritePanel(6, R"("m_AlwaysShow": true)");
        WritePanel(7, R"("m_Mask": true)");
        WritePanel(8, R"("m_AlwaysShow": true, "m_Mask": true)");
    }
    // Closed means three things at once: the root is inactive, on the DisUI layer and parented
    // under rootDis. A panel whose template never loaded has no root and so does not count as
    // closed.
    bool IsClosed(const DemoLogic::UIBasePanel* p) const {
        const engine::GameObject* root = p->PanelRoot();
        return root && !root->activeSelf() &&
               root->layer == UIManager::LayerOf(GlobalEnum::CanvasType::DisUI) &&
               root->transform()->parent() == rootDis;
    }
};

TEST_F(UIManagerTest, StackedPanelsAreOrderedStepApartAndShowTopStaysOutside) {
    auto* a = OpenLoaded<TestPanel<1>>();
    auto* b = OpenLoaded<TestPanel<2>>();
    auto* c = OpenLoaded<TestPanel<3>>();
    // Orders start at 0 and rise by one step of 5 for each stacked panel: 0, 5, 10.
    EXPECT_EQ(a->SortingOrder(), 0);
    EXPECT_EQ(b->SortingOrder(), 5);
    EXPECT_EQ(c->SortingOrder(), 10);
    EXPECT_EQ(a->CtrlBase()->ctrlCanvas->sortingLayerName, "UI");
    EXPECT_EQ(a->CtrlBase()->ctrlCanvas->worldCamera, camera);

    c->Close();
    EXPECT_TRUE(IsClosed(c));
    EXPECT_EQ(mgr->GetTopPanel(), b);

    // A show-top panel gets a fixed order and stays out of the stack, so b is still the top panel
    // although this one opened later.
    auto* top = OpenLoaded<TestPanel<5>>();
    EXPECT_EQ(top->SortingOrder(), UIManager::ShowTopOrder);
    EXPECT_TRUE(mgr->IsOpen(top));
    EXPECT_EQ(mgr->GetTopPanel(), b);

    auto* d = OpenLoaded<TestPanel<4>>();
    // With c gone, b at 5 is the top again, so d gets 5 + 5 = 10, the order c had. The three
    // entries are a, b and d.
    EXPECT_EQ(d->SortingOrder(), 10);
    EXPECT_EQ(mgr->StackCount(), 3);
}

TEST_F(UIManagerTest, PanelClosedBelowTheTopStaysInTheStack) {
    OpenLoaded<TestPanel<1>>();
    auto* b = OpenLoaded<TestPanel<2>>();
    auto* c = OpenLoaded<TestPanel<3>>();

    // Closing a panel that is not on top hides it at once but leaves its entry, so the count stays
    // at 3.
    b->Close();
    EXPECT_TRUE(IsClosed(b));
    EXPECT_EQ(mgr->StackCount(), 3);
    EXPECT_EQ(mgr->GetTopPanel(), c);

    c->Close();
    // The hidden b is not skipped once c goes: it becomes the top, and the next order is counted
    // from it.
    EXPECT_EQ(mgr->GetTopPanel(), b);
    auto* d = OpenLoaded<TestPanel<4>>();
    EXPECT_EQ(d->SortingOrder(), b->SortingOrder() + UIManager::Step);
}

TEST_F(UIManagerTest, ReopeningReusesTheSameRoot) {
    auto* a = OpenLoaded<TestPanel<1>>();
    engine::GameObject* root = a->PanelRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Panel1");
    EXPECT_EQ(root->transform()->parent(), root2D);

    a->Close();
    EXPECT_TRUE(IsClosed(a));
    EXPECT_FALSE(mgr->IsOpen(a));

    // The second open needs no frame, since the root is already loaded. It goes back under root2D,
    // and a child count of 1 shows that no second copy was made.
    EXPECT_EQ(mgr->OpenPanel<TestPanel<1>>(), a);
    EXPECT_EQ(a->PanelRoot(), root);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(mgr->IsOpen(a));
    EXPECT_EQ(root->transform()->parent(), root2D);
    EXPECT_EQ(root2D->childCount(), 1);
    EXPECT_EQ(a->ownOpens, 2);
}

TEST_F(UIManagerTest, GetPanelFindsThePanelWhileItsTemplateLoads) {
    // Looking a panel up does not create it: the result is null until the first open.
    EXPECT_EQ(mgr->GetPanel<TestPanel<1>>(), nullptr);

    auto* a = mgr->OpenPanel<TestPanel<1>>();
    EXPECT_EQ(mgr->GetPanel<TestPanel<1>>(), a);
    EXPECT_EQ(a->PanelRoot(), nullptr);
    // A second open during the load must not reach the missing controller.
    EXPECT_EQ(mgr->OpenPanel<TestPanel<1>>(), a);
    EXPECT_EQ(a->ownOpens, 0);

    Frame();
    ASSERT_NE(a->PanelRoot(), nullptr);
    EXPECT_TRUE(mgr->IsOpen(a));
    // Both opens made during the load collapse into one, so the panel's own open step runs once,
    // after its root exists.
    EXPECT_EQ(a->ownOpens, 1);
    EXPECT_EQ(mgr->GetPanel<TestPanel<1>>(), a);
}

TEST_F(UIManagerTest, ClosingBeforeTheTemplateLoadedRunsOnlyTheCallback) {
    auto* a = mgr->OpenPanel<TestPanel<1>>();
    int called = 0;
    // There is no root to hide yet, but the callback still runs before Close returns, so a caller
    // waiting on it can go on.
    a->Close(engine::Action<>([&] { ++called; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(mgr->StackCount(), 0);
}

TEST_F(UIManagerTest, MaskMovesBehindAMaskedPanelAndBackToAnAlwaysShowMaskedOne) {
    auto* under = OpenLoaded<TestPanel<8>>();
    ASSERT_EQ(mask->transform()->parent(), under->PanelTransform());

    auto* masked = OpenLoaded<TestPanel<7>>();
    engine::Transform* m = mask->transform();
    ASSERT_EQ(m->parent(), masked->PanelTransform());
    // As the first child, the mask comes before the panel's other children and is drawn behind
    // them.
    EXPECT_EQ(m->GetSiblingIndex(), 0);
    const auto* rect = engine::RectTransform::Of(mask);
    // Anchors at opposite corners with no extra size stretch the mask over its whole new parent.
    EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(0, 0));

    // Panel 8 is still open and has the mask flag, so it gets the mask back.
    masked->Close();
    EXPECT_EQ(m->parent(), under->PanelTransform());
}

TEST_F(UIManagerTest, MaskStaysHiddenWithItsPanelWhenNothingBelowClaimsIt) {
    OpenLoaded<TestPanel<1>>();
    auto* masked = OpenLoaded<TestPanel<7>>();
    masked->Close();
    // Panel 1 does not ask for the mask, so it stays with the closed panel and is hidden only
    // through its inactive parent. Hence the check on activeInHierarchy.
    EXPECT_EQ(mask->transform()->parent(), masked->PanelTransform());
    EXPECT_FALSE(mask->gameObject()->activeInHierarchy());
}

TEST_F(UIManagerTest, AlwaysShowPanelRefusesToClose) {
    auto* always = OpenLoaded<TestPanel<6>>();
    int called = 0;
    always->Close(engine::Action<>([&] { ++called; }));
    // The refusal drops the callback too, so follow-up work does not run for a panel that is still
    // showing.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(mgr->IsOpen(always));
    EXPECT_TRUE(always->PanelRoot()->activeSelf());
    EXPECT_EQ(mgr->GetTopPanel(), always);
}

TEST_F(UIManagerTest, TapOnTheCloseButtonClosesAndTheCallbackMayReopenThePanel) {
    auto* a = OpenLoaded<TestPanel<1>>();
    // The reopening happens inside the close, so the manager is entered again before Tap returns.
    a->afterClose = engine::Action<>([this] { mgr->OpenPanel<TestPanel<1>>(); });
    const engine::Vector2 centre{512, 1024};

    Tap(centre);
    EXPECT_EQ(a->closeClicks, 1);
    EXPECT_TRUE(mgr->IsOpen(a));
    EXPECT_EQ(a->ownOpens, 2);

    // The reopened panel's listener is in place, once.
    Tap(centre);
    // A listener added again on reopening without removing the old one would take the count from 1
    // to 3 here.
    EXPECT_EQ(a->closeClicks, 2);
    EXPECT_TRUE(mgr->IsOpen(a));
    EXPECT_EQ(mgr->StackCount(), 1);
}

TEST_F(UIManagerTest, ClosingAnimationEndsHiddenUnlessItsCallbackReopensThePanel) {
    auto* a = OpenLoaded<TestPanel<1>>();
    a->closeSeconds = 0.1f;
    int called = 0;
    a->Close(engine::Action<>([&] { ++called; }));
    // The panel leaves the stack as soon as closing starts, while its root stays active so the
    // animation can be seen.
    EXPECT_EQ(mgr->StackCount(), 0);
    EXPECT_TRUE(a->PanelRoot()->activeSelf());
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(IsClosed(a));

    mgr->OpenPanel<TestPanel<1>>();
    // If the panel were hidden after this callback regardless of the reopening, it would be in the
    // stack but invisible.
    a->Close(engine::Action<>([this] { mgr->OpenPanel<TestPanel<1>>(); }));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(mgr->IsOpen(a));
    EXPECT_TRUE(a->PanelRoot()->activeSelf());
    EXPECT_EQ(mgr->GetTopPanel(), a);
}

TEST_F(UIManagerTest, PreOpenLoadsHiddenAndReportsReady) {
    WritePanel(9, R"("m_PreLoad": true)");
    int ready = 0;
    auto* p = mgr->PreOpenPanel<TestPanel<9>>(engine::Action<>([&] { ++ready; }));
    Frame();
    // The ready callback comes with the load. Until a real open, the panel is hidden, outside the
    // stack, and has not run its own open step.
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(p->IsPreOpen());
    EXPECT_TRUE(IsClosed(p));
    EXPECT_EQ(mgr->StackCount(), 0);

    // No frame is needed now, because the template is already loaded.
    mgr->OpenPanel<TestPanel<9>>();
    EXPECT_TRUE(mgr->IsOpen(p));
    EXPECT_EQ(p->ownOpens, 1);
}

TEST_F(UIManagerTest, FailedLoadsNameThePanelAndLeaveItHarmless) {
    // Panel 10 has a template whose loading fails over Button_Close, while no file is written for
    // panel 11.
    WritePanel(10, "", false);
    struct Case {
        const char* panel;
        const char* detail;  // also in the line
    } const kCases[] = {
        {"Panel10", "Button_Close"}, {"Panel11", ""},  // no template at all
    };
    mgr->OpenPanel<TestPanel<10>>();
    mgr->OpenPanel<TestPanel<11>>();
    Frame();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.panel);
        bool found = false;
        for (const auto& l : console)
            found |= l.find(std::string(c.panel) + "界面加载失败") != std::string::npos &&
                     l.find(c.detail) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(console);
    }
    // Opening after a failed load still returns the panel object, but with no root and without
    // running its open step, and nothing is left under root2D.
    auto* broken = mgr->OpenPanel<TestPanel<10>>();
    EXPECT_EQ(broken->PanelRoot(), nullptr);
    EXPECT_EQ(broken->ownOpens, 0);
    EXPECT_EQ(root2D->childCount(), 0);
    int called = 0;
    broken->Close(engine::Action<>([&] { ++called; }));
    EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST(UIManagerSceneTest, SceneFileHandsTheManagerItsCameraMaskAndRoots) {
    engine::World eng;
    testres::LogCatcher log;
    // Registration comes before the scene is built, since an unknown component type makes a
    // template fail.
    DemoLogic::RegisterUiComponents();
    const auto scene = engine::Template::Parse(R"({"roots": [
        {"name": "UICamera", "components": [{"type": "Camera"}]},
        {"name": "UIRoot", "transform": {"type": "RectTransform"}, "children": [
            {"name": "2DUIRoot", "transform": {"type": "RectTransform"}},
            {"name": "DisUIRoot", "transform": {"type": "RectTransform"}, "children": [
                {"name": "Mask", "transform": {"type": "RectTransform"},
                 "components": [{"type": "Image"}]}]}]},
        {"name": "UIManager", "transform": {"type": "RectTransform"},
         "components": [{"type": "UIManager", "m_UICamera": "UICamera",
                         "m_Mask": "UIRoot/DisUIRoot/Mask", "m_2DUIRoot": "UIRoot/2DUIRoot",
                         "m_DisUIRoot": "UIRoot/DisUIRoot"}]}]})",
                                               "Scenes/UiTest");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->InstantiateScene().size(), 3u) << log.All();

    DemoLogic::UIManager* mgr = DemoLogic::UIManager::Instance();
    ASSERT_NE(mgr, nullptr);
    ASSERT_NE(mgr->GetCamera(), nullptr);
    ASSERT_NE(mgr->Mask(), nullptr);
    EXPECT_EQ(mgr->Mask()->gameObject()->name(), "Mask");
    for (auto type :
         {DemoLogic::GlobalEnum::CanvasType::UI2D, DemoLogic::GlobalEnum::CanvasType::DisUI}) {
        engine::Transform* root = mgr->GetRootByType(type);
        ASSERT_NE(root, nullptr);
        // The scene text puts both roots under UIRoot, so finding the manager as their parent
        // shows that it took them over while starting up.
        EXPECT_EQ(root->parent(), mgr->transform());
    }
    EXPECT_EQ(mgr->GetRootByType(DemoLogic::GlobalEnum::CanvasType::DisUI)->gameObject()->name(),
              "DisUIRoot");
    EXPECT_EQ(log.All(), "");
}

}  // namespace
}  // namespace uitest
