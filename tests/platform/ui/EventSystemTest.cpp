/*
 * Feeds touches, wheel notches and text into engine::Input and checks which UI object is hit,
 * which handlers run and how the widgets react. A test builds objects under `root`, injects input,
 * calls Frame() so that the world handles it, then reads widget state or what the handlers stored
 * in captured locals. Points are given from the canvas centre and turned into screen pixels by
 * At(). ScrollFixture adds a masked list with a button in it for the scrolling tests.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/ScrollRect.h"
#include "ui/Widgets.h"

namespace engine::test {

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, HitsTheTopmostTargetAndPassesThroughNonTargets) {
    ImageAt("Back", root, {0, 0}, {400, 400});
    Image* front = ImageAt("Front", root, {0, 0}, {200, 200});
    GameObject* topCanvas = GameObject::CreateWith<RectTransform>("Popup", root);
    auto* c = topCanvas->AddComponent<Canvas>();
    c->overrideSorting = true;
    c->sortingOrder = 10;
    RectTransform::Of(topCanvas)->SetAnchorMin({0, 0});
    RectTransform::Of(topCanvas)->SetAnchorMax({1, 1});
    RectTransform::Of(topCanvas)->SetSizeDelta({0, 0});
    // Earlier in the hierarchy, but on a canvas sorted above the others.
    topCanvas->transform()->SetAsFirstSibling();
    // Covers x from 100 to 200, beside Front (-100 to 100) but over Back (-200 to 200), so canvas
    // order alone decides the hit at x = 150: as first sibling the popup would otherwise lie under
    // Back.
    ImageAt("PopupBody", topCanvas->transform(), {150, 0}, {100, 100});

    auto top = [](Vector2 p) {
        const auto hits = EventSystem::RaycastAll(p);
        return hits.empty() ? std::string("none") : hits.front().gameObject->name();
    };
    EXPECT_EQ(top(At({0, 0})), "Front");
    EXPECT_EQ(top(At({150, 0})), "PopupBody");
    EXPECT_EQ(top(At({0, 150})), "Back");
    EXPECT_EQ(top(At({300, 0})), "none");

    front->raycastTarget = false;
    EXPECT_EQ(top(At({0, 0})), "Back");
    auto* group = topCanvas->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(top(At({150, 0})), "Back");

    // The query goes by finger id: 3 is down over Back, 4 was not pressed. Moving to x = 300
    // leaves Back, which ends at 200, so the answer changes while the finger is still down.
    Input::InjectTouchDown(3, At({0, 0}));
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(3));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(4));
    Input::InjectTouchMove(3, At({300, 0}));
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(3));
}

struct ButtonCase {
    const char* name;
    std::vector<Vector2> path;  ///< down at the first point, moves, up at the last
    int clicks;
};

TEST_F(EventSystemTest, ClickNeedsUpOnTheSameObjectWithoutADrag) {
    Image* image = ImageAt("Button", root, {0, 0}, {300, 100});
    auto* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    // The wobble strays at most 5 units from the press, at (4, 3), and still clicks. 60 units make
    // a drag, which costs the click even though the finger comes back. The last case lifts at y =
    // 300, far above the button's top edge at 50.
    const ButtonCase kCases[] = {
        {"tap", {At({0, 0})}, 1},
        {"small wobble under the threshold", {At({0, 0}), At({4, 3}), At({2, 0})}, 1},
        {"drag past the threshold and back", {At({0, 0}), At({60, 0}), At({0, 0})}, 0},
        {"up outside", {At({0, 0}), At({0, 300})}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        Input::InjectTouchDown(0, c.path.front());
        Frame();
        for (size_t i = 1; i < c.path.size(); ++i) {
            Input::InjectTouchMove(0, c.path[i]);
            Frame();
        }
        Input::InjectTouchUp(0, c.path.back());
        Frame();
        EXPECT_EQ(clicks, c.clicks);
    }

    Input::InjectTouchDown(0, At({0, 0}));
    Frame();
    EXPECT_EQ(image->tintColor(), button->colors.pressedColor);
    Input::InjectTouchUp(0, At({0, 0}));
    Frame();
    EXPECT_EQ(image->tintColor(), button->colors.normalColor);

    button->SetInteractable(false);
    clicks = 0;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, EventTriggerGetsEveryKindInOrder) {
    Image* image = ImageAt("Target", root, {0, 0}, {200, 200});
    auto* trigger = image->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    const std::pair<EventTriggerType, const char*> kKinds[] = {
        {EventTriggerType::PointerEnter, "enter"}, {EventTriggerType::PointerExit, "exit"},
        {EventTriggerType::PointerDown, "down"},   {EventTriggerType::PointerUp, "up"},
        {EventTriggerType::PointerClick, "click"}, {EventTriggerType::BeginDrag, "begin"},
        {EventTriggerType::Drag, "drag"},          {EventTriggerType::EndDrag, "end"},
    };
    // Each handler owns a copy of its name in `n`, as the loop's bindings are gone when the events
    // arrive. `seen` is shared by reference, which records the order across kinds.
    for (const auto& [kind, name] : kKinds)
        trigger->triggers.push_back({kind, [&seen, n = std::string(name)](PointerEventData* e) {
                                         ASSERT_NE(e, nullptr);
                                         seen.push_back(n);
                                     }});

    Tap(At({0, 0}));
    // A lifted finger is over nothing, so a touch ends with an exit after the click.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));

    seen.clear();
    Input::InjectTouchDown(0, At({0, 0}));
    Frame();
    Input::InjectTouchMove(0, At({50, 0}));
    Frame();
    Input::InjectTouchMove(0, At({60, 0}));
    Frame();
    Input::InjectTouchUp(0, At({60, 0}));
    Frame();
    // The drag handler holds the press itself, so it keeps it; no click after a drag.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "begin", "drag", "drag", "up", "end",
                                              "exit"}));
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    auto* button =
        ImageAt("Button", root, {0, 0}, {200, 200})->gameObject()->AddComponent<Button>();
    int errors = 0;
    // The sink holds a reference to the local `errors`, so it has to be removed before the test
    // returns.
    const int sink = AddLogSink([&](LogLevel level, const std::string&) {
        if (level == LogLevel::Error)
            ++errors;
    });
    button->onClick += [] { throw std::runtime_error("boom"); };
    // The exception has to be caught inside the frame: if it escaped RunFrame, the test would end
    // here and the sink would stay registered.
    Tap(At({0, 0}));
    RemoveLogSink(sink);
    EXPECT_EQ(errors, 1);
}

class ScrollFixture : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Image* view = ImageAt("View", root, {0, 0}, {400, 400});
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        // The width of 0 is added to the span of the anchors, so once they stretch across the view
        // the content is as wide as the view. Anchors and pivot on the top edge make y = 0 the
        // unscrolled position.
        content = Rect("Content", view->transform(), {0, 0}, {0, 1200});
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        scroll->content = content;
        Image* row = ImageAt("RowButton", content, {0, -100}, {300, 100});
        row->GetComponent<RectTransform>();
        auto* rt = RectTransform::Of(row);
        // Hung from the content's top edge, the row has its centre 100 below it: canvas y = 100
        // while unscrolled, reaching from 50 to 150.
        rt->SetAnchorMin({0.5f, 1});
        rt->SetAnchorMax({0.5f, 1});
        button = row->gameObject()->AddComponent<Button>();
        button->onClick += [this] { ++clicks; };
    }
    void Drag(Vector2 from, Vector2 to, int steps) {
        Input::InjectTouchDown(0, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectTouchMove(0, from + (to - from) * (static_cast<float>(i) / steps));
            Frame();
        }
        Input::InjectTouchUp(0, to);
        Frame();
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ScrollFixture, ADragOnAButtonScrollsTheListInstead) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    std::vector<float> changes;
    scroll->onValueChanged += [&](Vector2 p) { changes.push_back(p.y); };
    // The row sits at the top of the view: 200 canvas units under the view's top edge.
    Input::InjectTouchDown(0, At({0, 100}));
    Frame();
    // Written out instead of calling Drag(), as the content is checked while the finger is still
    // down. Four moves of 50 take it from y = 100 to 300, past the view's top edge at 200, and the
    // list still follows.
    for (int i = 1; i <= 4; ++i) {
        Input::InjectTouchMove(0, At({0, 100.f + 50.f * static_cast<float>(i)}));
        Frame();
    }
    EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3);  // the content follows the finger
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Normal);
    Input::InjectTouchUp(0, At({0, 300}));
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(changes.empty());
    EXPECT_GT(content->anchoredPosition().y, 200);  // it glides on
    // Ten seconds for the glide to die out. The velocity must then be exactly zero, and the
    // content may lie past the end at 800 by half a unit at most.
    Frames(600);
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    EXPECT_GE(content->anchoredPosition().y, 200);
    EXPECT_LE(content->anchoredPosition().y, 800.5f);

    // Past the end the content springs back.
    scroll->SetVerticalNormalizedPosition(0);
    // Without inertia the lift adds no glide, so the spring alone moves the content afterwards.
    scroll->inertia = false;
    Drag(At({0, 0}), At({0, 200}), 2);
    EXPECT_GT(content->anchoredPosition().y, 800);
    EXPECT_LT(content->anchoredPosition().y, 1000);  // stretched less than the finger moved
    Frames(120);
    // Half a unit out of 800 is 0.000625 in normalized position, within the 0.001 allowed on the
    // next line.
    EXPECT_NEAR(content->anchoredPosition().y, 800, 0.5);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3);
}

TEST_F(ScrollFixture, TheWheelScrollsTheViewUnderThePointerAndStopsAtTheEnds) {
    // Units of content per notch: -1 moves it to 150, -10 would reach 1650 and is held at 800, and
    // 2.5 the other way takes off 375, leaving 425.
    scroll->scrollSensitivity = 150;
    // One notch towards the player (y < 0) shows what comes after, over a button too.
    Input::InjectScroll(At({0, 100}), {0, -1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 150, 1e-3);
    Input::InjectScroll(At({0, 100}), {0, -10});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3) << "no further than the end";
    Input::InjectScroll(At({0, 100}), {0, 2.5f});  // a touchpad's fractions add up
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 425, 1e-3);
    // Outside the view the wheel moves nothing.
    Input::InjectScroll(At({1000, 1000}), {0, 1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 425, 1e-3);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollFixture, MasksClipHitsAndATapStillClicks) {
    Tap(At({0, 100}));
    EXPECT_EQ(clicks, 1);
    // Scrolled out of the view, the row can no longer be hit through the mask.
    scroll->SetVerticalNormalizedPosition(0);
    Tap(At({0, 100}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, InputFieldTakesTypedTextWhileFocused) {
    Image* box = ImageAt("Field", root, {0, 0}, {400, 80});
    auto* label =
        Rect("Label", box->transform(), {0, 0}, {400, 80})->gameObject()->AddComponent<Text>();
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->characterLimit = 6;
    std::vector<std::string> changes, ends;
    field->onValueChanged += [&](std::string s) { changes.push_back(s); };
    field->onEndEdit += [&](std::string s) { ends.push_back(s); };

    // Text typed while no field has the focus is dropped, not kept for later: the first change
    // below is just 猫ab.
    Input::InjectText("ignored");
    Frame();
    EXPECT_EQ(field->text(), "");

    Tap(At({0, 0}));
    EXPECT_TRUE(field->isFocused());
    Input::InjectText("猫ab");
    Frame();
    // The backspace removes b, then c, d, e and f fill the field to its limit and g is dropped.
    // The limit counts characters, not bytes: 猫acdef is six characters but eight bytes in UTF-8.
    // The whole batch gives one change event.
    Input::InjectText("\bcdefg");
    Frame();
    EXPECT_EQ(field->text(), "猫acdef");
    EXPECT_EQ(label->text, "猫acdef");
    EXPECT_EQ(changes, (std::vector<std::string>{"猫ab", "猫acdef"}));
    Input::InjectText("\n");
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"猫acdef"}));

    // Setting the same text is no change; a press elsewhere ends a new edit.
    field->SetText("猫acdef");
    EXPECT_EQ(changes.size(), 2u);
    // Focusing the field and leaving it without typing still counts as an edit, so onEndEdit runs
    // a second time.
    Tap(At({0, 0}));
    Tap(At({0, 500}));
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(EventSystemTest, InputFieldShowsItsPlaceholderWhileEmptyAndABlinkingCaretWhileFocused) {
    Image* box = ImageAt("Field", root, {0, 0}, {400, 80});
    auto* label =
        Rect("Label", box->transform(), {0, 0}, {400, 80})->gameObject()->AddComponent<Text>();
    Image* hint = ImageAt("Placeholder", box->transform(), {0, 0}, {400, 80});
    Image* caret = ImageAt("Caret", box->transform(), {0, 0}, {4, 60});
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->caret = caret;
    Frame();
    EXPECT_TRUE(hint->enabled());
    EXPECT_FALSE(caret->enabled());

    // The placeholder covers the box and is a raycast target itself, so the press has to pass from
    // it to the field on its parent.
    Tap(At({0, 0}));
    EXPECT_TRUE(caret->enabled());
    const float empty = RectTransform::Of(caret->gameObject())->anchoredPosition().x;
    Input::InjectText("Paw");
    Frame();
    EXPECT_FALSE(hint->enabled());
    EXPECT_TRUE(caret->enabled()) << "typing keeps the caret on";
    EXPECT_GT(RectTransform::Of(caret->gameObject())->anchoredPosition().x, empty)
        << "it follows the text";
    // 40 frames are 0.67 s, in the dark half of the blink; 30 more make 1.17 s, when it is lit
    // again.
    Frames(40);  // past one blink of half a second
    EXPECT_FALSE(caret->enabled());
    Frames(30);
    EXPECT_TRUE(caret->enabled());
    Tap(At({0, 500}));
    Frames(40);
    EXPECT_FALSE(caret->enabled());
    EXPECT_FALSE(hint->enabled());
}

TEST(InputText, PastedTextBecomesOneLine) {
    // The pair \r\n becomes one space, not two; the tab and the last newline become one each.
    EXPECT_EQ(OneLineText("Purr\r\nfect\tsong\n"), "Purr fect song ");
    // Control characters, 0x7f included, are dropped, while the bytes of the Korean letters, which
    // lie above 0x7f in UTF-8, are kept.
    EXPECT_EQ(OneLineText(std::string("a\x01\x7f") + "고양이"), "a고양이");
}

TEST_F(EventSystemTest, ToggleAndSliderFollowThePointer) {
    Image* bg = ImageAt("Toggle", root, {0, 300}, {100, 100});
    Image* check = ImageAt("Check", bg->transform(), {0, 0}, {50, 50});
    auto* toggle = bg->gameObject()->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> values;
    toggle->onValueChanged += [&](bool on) { values.push_back(on); };
    Tap(At({0, 300}));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->tintColor().a, 0);
    Tap(At({0, 300}));
    EXPECT_EQ(values, (std::vector<bool>{false, true}));

    Image* track = ImageAt("Slider", root, {0, -300}, {400, 40});
    RectTransform* fillArea = Rect("FillArea", track->transform(), {0, 0}, {400, 40});
    RectTransform* fill = Rect("Fill", fillArea, {0, 0}, {0, 0});
    auto* slider = track->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->maxValue = 10;
    float last = -1;
    slider->onValueChanged += [&](float v) { last = v; };
    // The track spans x = -200 to 200, so -100 is a quarter of the way: 0.25 * 10 = 2.5. The press
    // alone sets the value, before a move.
    Input::InjectTouchDown(0, At({-100, -300}));
    Frame();
    EXPECT_NEAR(last, 2.5f, 1e-4);
    // Beyond the track's end at 200: the slider keeps the finger, and the value is held at the
    // maximum.
    Input::InjectTouchMove(0, At({300, -300}));
    Frame();
    EXPECT_NEAR(slider->value(), 10, 1e-4);
    EXPECT_EQ(fill->anchorMax().x, 1);
    Input::InjectTouchUp(0, At({300, -300}));
    Frame();
}

}  // namespace engine::test
