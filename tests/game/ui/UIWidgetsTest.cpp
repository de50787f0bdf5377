/*
 * Checks the UI input and layout components: event listeners, buttons, sliders, draggable rows,
 * invisible touch areas and two screen adapters. Several tests place a widget on the fixture's
 * screen, tap it and count what ran, so hit testing and event delivery are covered along with the
 * component. Others call a component directly, or prepare a screen size or scaler first and read
 * the result afterwards. Listener removal works by equality of object and method, so an equal
 * handler built later can remove an earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Affine.h"
#include "platform/ui/UiFixture.h"
#include "ui/ScreenAdapt.h"
#include "ui/UIEvent.h"
#include "ui/UIWidgets.h"

namespace {

using DemoLogic::UIEvent;
using engine::EventTriggerType;
using engine::PointerEventData;

// Gives handlers an object and a method to bind to; two handlers made from the same pair are
// equal, which removal relies on.
class Counter {
  public:
    void Hit(PointerEventData*) { ++hits; }
    int hits = 0;
};

class UIWidgetsTest : public engine::test::UiFixture {
  protected:
    // Worked out while the fixture is constructed, before SetUp runs. It is the point that widgets
    // placed at {0, 0} lie under.
    engine::Vector2 centre = At({0, 0});
};

TEST_F(UIWidgetsTest, HandlerAddedTwiceRunsTwiceAndOneRemovalLeavesOne) {
    auto* img = ImageAt("Hit", nullptr, {0, 0}, {200, 200});
    Counter c;
    const UIEvent::Notify handler(&c, &Counter::Hit);
    UIEvent::AddListener(img->gameObject(), EventTriggerType::PointerClick, handler);
    UIEvent::AddListener(img->gameObject(), EventTriggerType::PointerClick, handler);
    Tap(centre);
    // Equal handlers are not merged, so one tap counts 2. After one removal the next tap adds 1,
    // which makes 3.
    EXPECT_EQ(c.hits, 2);

    // An equal handler made afresh removes one of them.
    UIEvent::RemoveListener(img->gameObject(), EventTriggerType::PointerClick,
                            UIEvent::Notify(&c, &Counter::Hit));
    Tap(centre);
    EXPECT_EQ(c.hits, 3);
    // Repeated AddListener calls share one UIEvent component on the object.
    EXPECT_EQ(img->gameObject()->GetComponents<UIEvent>().size(), 1u);
}

// A connection takes out only its own handler, once, and outlives its widget harmlessly.
TEST_F(UIWidgetsTest, AConnectionReleasesItsOwnHandlerOnce) {
    auto* img = ImageAt("Hit", nullptr, {0, 0}, {200, 200});
    Counter c;
    const UIEvent::Notify handler(&c, &Counter::Hit);
    engine::Connection mine =
        UIEvent::Connect(img->gameObject(), EventTriggerType::PointerClick, handler);
    UIEvent::AddListener(img->gameObject(), EventTriggerType::PointerClick, handler);
    mine.Release();
    // The second release must do nothing. If it looked for an equal handler again, it would take
    // out the one added by AddListener and the tap would count 0.
    mine.Release();
    Tap(centre);
    EXPECT_EQ(c.hits, 1) << "the other equal handler stays";

    engine::Connection gone =
        UIEvent::Connect(img->gameObject(), EventTriggerType::PointerClick, handler);
    engine::Destroy(img->gameObject());
    // The frame lets the destruction take effect, so the release below meets a connection whose
    // widget is gone.
    Frames(1);
    gone.Release();
    // A null object gives an unconnected result, so callers can keep and release it like the
    // others.
    EXPECT_FALSE(UIEvent::Connect(nullptr, EventTriggerType::PointerClick, handler).Connected());
}

TEST_F(UIWidgetsTest, IgnoredKindsAndUnknownObjectsChangeNothing) {
    auto* img = ImageAt("Hit", nullptr, {0, 0}, {200, 200});
    Counter c;
    const UIEvent::Notify handler(&c, &Counter::Hit);
    // An ignored kind still creates the UIEvent component, but none of its eight notify fields is
    // filled.
    UIEvent::AddListener(img->gameObject(), static_cast<EventTriggerType>(6), handler);
    const UIEvent* ev = img->gameObject()->GetComponent<UIEvent>();
    ASSERT_NE(ev, nullptr);
    for (const auto* field :
         {&ev->OnPointerEnterNotify, &ev->OnPointerExitNotify, &ev->OnPointerClickrNotify,
          &ev->OnPointerDownNotify, &ev->OnPointerUpNotify, &ev->OnBeginDragNotify,
          &ev->OnDragNotify, &ev->OnEndDragNotify})
        EXPECT_TRUE(field->IsNull());
    Tap(centre);
    EXPECT_EQ(c.hits, 0);

    auto* other = ImageAt("Other", nullptr, {300, 0}, {100, 100});
    // Unlike adding, removing from an object without a UIEvent must not create one, and a null
    // object is passed over.
    UIEvent::RemoveListener(other->gameObject(), EventTriggerType::PointerClick, handler);
    UIEvent::RemoveListener(nullptr, EventTriggerType::PointerClick, handler);
    EXPECT_EQ(other->gameObject()->GetComponent<UIEvent>(), nullptr);
}

TEST_F(UIWidgetsTest, TapOnButtonRunsItsClickListener) {
    auto* img = ImageAt("Button_Play", nullptr, {0, 0}, {200, 100});
    auto* button = img->gameObject()->AddComponent<DemoLogic::UIButton>();
    int clicks = 0;
    button->onClick += engine::Action<>([&] { ++clicks; });
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    // The button reaches 100 to each side and 50 up and down from the centre, so this tap misses
    // it.
    Tap(At({400, 800}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIWidgetsTest, ClickSoundIsChosenByName) {
    struct Case {
        const char* name;
        const char* sound;
    } const kCases[] = {
        {"Button_Close", "Audio/1009"},
        {"Button_NoThanks", "Audio/1009"},
        {"Button_Home", "Audio/1009"},
        {"Button_Close2", "Audio/1008"},
        {"PlayBtn", "Audio/1008"},
        {"StoreButton", "Audio/1008"},
        {"Toggle", ""},
        {"button_close", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DemoLogic::UIButton::ClickSound(c.name), c.sound);
    }
}

TEST_F(UIWidgetsTest, TransparentEmptyImageCatchesTapsAndDrawsNothing) {
    auto* rect = Rect("Touch", nullptr, {0, 0}, {300, 300});
    auto* empty = rect->gameObject()->AddComponent<DemoLogic::EmptyImage>();
    // Zero alpha must not switch off hit testing, since the component serves as an invisible touch
    // area.
    empty->color = engine::Color{1, 1, 1, 0};
    Counter c;
    UIEvent::AddListener(empty->gameObject(), EventTriggerType::PointerClick,
                         UIEvent::Notify(&c, &Counter::Hit));
    Tap(centre);
    EXPECT_EQ(c.hits, 1);

    std::vector<engine::DrawItem> items;
    empty->AppendDrawItems(items, engine::Affine{}, engine::Color::White());
    EXPECT_TRUE(items.empty());
}

TEST_F(UIWidgetsTest, SliderReportsItsValueWhenTheFingerLifts) {
    auto* img = ImageAt("Volume", nullptr, {0, 0}, {400, 50});
    auto* slider = img->gameObject()->AddComponent<DemoLogic::UISlider>();
    std::vector<float> ends;
    slider->onValueChangeEnd += engine::Action<float>([&](float v) { ends.push_back(v); });
    // The slider is 400 wide and centred, so it spans -200 to 200, and a tap at 100 gives (100 +
    // 200) / 400 = 0.75.
    Tap(At({100, 0}));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0], 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(ends[0], slider->value());

    // With the listener cleared, a tap must still move the value: (-100 + 200) / 400 = 0.25.
    slider->onValueChangeEnd = nullptr;
    Tap(At({-100, 0}));
    EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
}

TEST_F(UIWidgetsTest, DragElementDisabledMidDragLetsItsImageCatchTouchesAgain) {
    auto* img = ImageAt("Row", nullptr, {0, 0}, {400, 100});
    auto* drag = img->gameObject()->AddComponent<DemoLogic::DragElement>();
    drag->MyImage = engine::Ref<engine::Image>(img);
    PointerEventData e;
    drag->OnBeginDrag(e);
    // The dragged image stops catching touches, so whatever lies beneath it can be hit.
    EXPECT_FALSE(img->raycastTarget);

    // No OnEndDrag is called here, so disabling has to restore raycastTarget itself, or the row
    // could not be touched after being shown again.
    img->gameObject()->SetActive(false);
    EXPECT_TRUE(img->raycastTarget);

    img->gameObject()->SetActive(true);
    drag->OnBeginDrag(e);
    drag->OnEndDrag(e);
    EXPECT_TRUE(img->raycastTarget);
}

TEST_F(UIWidgetsTest, MainCameraAdaptKeepsTheDesignWidthVisible) {
    struct Case {
        int w, h;
        float size;
    } const kCases[] = {
        {1080, 2160, 10.24f},
        {1080, 2340, 9.4523f},
        {1536, 2048, 6.8267f},
        {1024, 4096, 5.12f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // The screen size and the camera must be in place before the adapter is added, because no
        // frame runs between adding it and reading the size.
        engine::Screen::SetSize(c.w, c.h);
        auto* go = engine::GameObject::Create("MainCamera");
        auto* cam = go->AddComponent<engine::Camera>();
        go->AddComponent<DemoLogic::MainCameraAdapt>();
        EXPECT_NEAR(cam->orthographicSize, c.size, 0.001f);
    }
}

TEST_F(UIWidgetsTest, AdaptUICameraSetsTheScalerToTheDesignScreen) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("PanelCanvas");
    // Kept inactive while it is put together, so the adapter starts only when the scaler already
    // holds the values it should replace.
    go->SetActive(false);
    go->AddComponent<engine::Canvas>();
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 0.3f;
    go->AddComponent<DemoLogic::AdaptUICamera>();
    go->SetActive(true);
    EXPECT_EQ(scaler->screenMatchMode, engine::ScreenMatchMode::MatchWidthOrHeight);
    EXPECT_EQ(scaler->referenceResolution, engine::Vector2(1024, 2048));
    // Only the mode and the reference resolution are replaced; the scaler's own match weight
    // survives.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.3f);
}

}  // namespace
