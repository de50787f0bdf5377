// Scripted runs on a small panel scene: every step kind, what the game's
// input routing sees of the touches, and the failures that end a run with 3.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScriptRunner.h"
#include "core/EventManager.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "game/ui/PanelFixture.h"
#include "gameplay/CheckStartInput.h"
#include "ui/Widgets.h"

namespace {

// Registered in SetUp under the same name the template's component list uses; the two strings must
// stay equal for the template to refer to this class.
class ScriptPanelCtrl : public DemoLogic::UIBasePanelCtrl {};

class ScriptPanel : public DemoLogic::UIBasePanel {
  public:
    // The name given to the base is the one the scripts put before the slash, as in
    // "ScriptPanel/Button_Play", and the one waitPanel asks for.
    explicit ScriptPanel(ParamPtr param) : UIBasePanel("ScriptPanel", std::move(param)) {}
};

/// Every frame's touches, with the game time they were seen at.
class TouchRecorder : public engine::Component {
  public:
    struct Frame {
        double time;
        // A copy of the frame's touches, so what later frames do to the input state does not
        // change what was recorded.
        std::vector<engine::Touch> touches;
    };
    std::vector<Frame> frames;

  protected:
    void Update() override {
        // Frames without a touch leave no entry. The tests rely on this: the size of `frames` is
        // the length of the touch in frames, and front() and back() are its first and last frame.
        if (engine::Input::TouchCount() > 0)
            frames.push_back({engine::Time::TimeSinceStart(), engine::Input::Touches()});
    }
};

/// The app hooks in the order they came, and when.
class HookRecorder : public engine::Component {
  public:
    // Runs parallel to `times`: entry i of both belongs to the same hook call, which holds because
    // only Note adds to them.
    std::vector<std::string> calls;
    std::vector<double> times;

  protected:
    void OnApplicationFocus(bool focus) override { Note(focus ? "focus" : "unfocus"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }

  private:
    void Note(const std::string& what) {
        calls.push_back(what);
        times.push_back(engine::Time::TimeSinceStart());
    }
};

// Depth-first search below `go`, which is not itself compared. It does not ask whether an object
// is active, so the tests can also reach Button_Hidden. With several objects of one name the first
// in child order wins, and null means there is none.
engine::GameObject* FindNamed(engine::GameObject* go, const std::string& name) {
    for (engine::Transform* child : go->transform()->children()) {
        if (child->gameObject()->name() == name)
            return child->gameObject();
        if (engine::GameObject* found = FindNamed(child->gameObject(), name))
            return found;
    }
    return nullptr;
}

class ScriptRunnerTest : public uitest::PanelFixture {
  protected:
    // The base SetUp comes first because the panel's template is written through the fixture's
    // `res`. In the template, InputField_Name sits inside Group while the scripts address it as
    // "ScriptPanel/InputField_Name", so a widget path has to reach deeper than the panel's direct
    // children.
    void SetUp() override {
        PanelFixture::SetUp();
        // The table-driven tests call TearDown and SetUp again on the same object, where the
        // member's initializer does not run a second time. Without this reset the quits of one
        // case would be added to those of the next.
        quits = 0;
        DemoLogic::UIBasePanelCtrl::Register<ScriptPanelCtrl>("ScriptPanelCtrl");
        // A button off the screen's centre, a text field, and a button that is hidden.
        res->Write("UI/ScriptPanel.json", R"({
            "name": "ScriptPanel",
            "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
            "components": [{"type": "Canvas"}, {"type": "ScriptPanelCtrl"}],
            "children": [
                {"name": "Button_Play",
                 "transform": {"type": "RectTransform", "sizeDelta": [200, 100],
                               "anchoredPosition": [250, -400]},
                 "components": [{"type": "Image"}, {"type": "UIButton"}]},
                {"name": "Group", "transform": {"type": "RectTransform"}, "children": [
                    {"name": "InputField_Name",
                     "transform": {"type": "RectTransform", "sizeDelta": [400, 80],
                                   "anchoredPosition": [0, 300]},
                     "components": [{"type": "Image"}, {"type": "InputField", "text": "old"}]}]},
                {"name": "Button_Hidden", "active": false,
                 "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
                 "components": [{"type": "Image"}, {"type": "UIButton"}]}
            ]})");
    }

    /// A runner for `json` attached to the fixture's engine; the quit it asks
    /// for is counted.
    std::unique_ptr<app::ScriptRunner> Runner(const std::string& json) {
        // Parses and attaches in one go. A script that does not parse is recorded as a test
        // failure with the parser's message, and null is returned without attaching anything.
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        std::string error;
        auto runner = app::ScriptRunner::FromText(json, error);
        EXPECT_TRUE(runner) << error;
        // The quit callback captures the fixture, so a runner must not outlive it. The tests keep
        // it in a local, or in a local of the loop body, which is gone before the next TearDown.
        if (runner)
            runner->Attach(*eng, [this] { ++quits; });
        return runner;
    }
    /// Frames until the runner is done (or `limit`); returns the frames run.
    int Play(app::ScriptRunner& runner, int limit = 10000) {
        // The limit keeps a script that never finishes from hanging the test. At 60 frames a
        // second the default 10000 frames are about 166 s of game time, which is longer than the
        // runner's own 120 s limit on waits. A runner that is already finished runs no frame and
        // gives 0.
        int n = 0;
        while (!runner.finished() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    // For tests that need the widgets at once: callers look them up right after this, without
    // running a frame themselves.
    ScriptPanel* OpenPanel() { return OpenLoaded<ScriptPanel>(); }
    // Gives null while the panel is unknown to the manager or has no root yet, as well as for a
    // name that is not there, so it can be polled while a template is still loading.
    engine::GameObject* Widget(const std::string& name) {
        ScriptPanel* p = mgr->GetPanel<ScriptPanel>();
        return p && p->PanelRoot() ? FindNamed(p->PanelRoot(), name) : nullptr;
    }

    int quits = 0;
};

// The script starts before the panel's template is loaded, so waitPanel has to hold the tap back.
// The click handler can't be added up front for the same reason, and the loop below looks for the
// button before each frame.
TEST_F(ScriptRunnerTest, TapClicksTheButtonOnceThePanelIsOpen) {
    mgr->OpenPanel<ScriptPanel>();  // its template loads in a later frame
    auto runner = Runner(R"([{"waitPanel": "ScriptPanel"}, {"tap": "ScriptPanel/Button_Play"}])");
    int clicks = 0;
    bool hooked = false;
    for (int i = 0; i < 100 && !runner->finished(); ++i) {
        // The flag makes sure the handler is added once. Added in every frame, it would count a
        // single click several times.
        if (!hooked && Widget("Button_Play")) {
            Widget("Button_Play")->GetComponent<DemoLogic::UIButton>()->onClick +=
                engine::Action<>([&] { ++clicks; });
            hooked = true;
        }
        Frame();
    }
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(runner->exitCode(), 0);
    EXPECT_EQ(quits, 1) << "the end of the script quits";
}

// The recorder sees the touches through engine::Input as the game does, so this checks the
// position that reaches the input and not one the runner reports.
TEST_F(ScriptRunnerTest, TapLandsOnTheWidgetsCentreInScreenPixels) {
    OpenPanel();
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<TouchRecorder>();
    auto runner = Runner(R"([{"tap": "ScriptPanel/Button_Play"}])");
    Play(*runner);
    const engine::Vector2 centre =
        dynamic_cast<engine::RectTransform*>(Widget("Button_Play")->transform())
            ->screenRect()
            .center();
    // A tap takes exactly two frames, Began and then Ended, both at the same spot. This is an
    // ASSERT because the lines below index both frames.
    ASSERT_EQ(recorder->frames.size(), 2u);
    for (const auto& f : recorder->frames) {
        ASSERT_EQ(f.touches.size(), 1u);
        EXPECT_FLOAT_EQ(f.touches[0].position.x, centre.x);
        EXPECT_FLOAT_EQ(f.touches[0].position.y, centre.y);
    }
    EXPECT_EQ(recorder->frames[0].touches[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(recorder->frames[1].touches[0].phase, engine::TouchPhase::Ended);
}

TEST_F(ScriptRunnerTest, AWidgetThatCannotBeTappedFailsTheRunWith3) {
    struct Case {
        const char* script;
        bool openPanel;
        const char* line;
    };
    // The second case has a valid template but never opens the panel, and reads the same as a
    // panel that does not exist. In the Label case the path already stops at the hidden middle
    // object, so the missing Label is not what gets reported.
    const Case kCases[] = {
        {R"([{"tap": "NoPanel/Button_Play"}])", true, R"(no panel "NoPanel")"},
        {R"([{"tap": "ScriptPanel/Button_Play"}])", false, R"(no panel "ScriptPanel")"},
        {R"([{"tap": "ScriptPanel/Button_Nope"}])", true,
         R"(no widget "Button_Nope" under panel "ScriptPanel")"},
        {R"([{"tap": "ScriptPanel/Button_Hidden"}])", true,
         R"(widget "ScriptPanel/Button_Hidden" is not visible)"},
        // A middle name picks a visible object only.
        {R"([{"tap": "ScriptPanel/Button_Hidden/Label"}])", true,
         R"(no visible object "Button_Hidden" under "ScriptPanel")"},
        {R"([{"type": {"widget": "ScriptPanel/Button_Play", "text": "x"}}])", true,
         R"(widget "ScriptPanel/Button_Play" is not an input field)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        // Gives each case a fresh engine, log and quit count, so a line logged by one case can't
        // satisfy the log check of the next. gtest still makes the last TearDown call itself.
        TearDown();
        SetUp();
        if (c.openPanel)
            OpenPanel();
        // Puts a wait in front of the case's step. `c.script + 1` skips the opening bracket, so
        // [{"tap": "A/B"}] becomes [{"wait": 0.1}, {"tap": "A/B"}]. The failing step is then the
        // second, which shows that the message counts steps from 1 and names the right one.
        auto runner = Runner(std::string(R"([{"wait": 0.1}, )") + (c.script + 1));
        Play(*runner);
        EXPECT_EQ(runner->exitCode(), app::kScriptFailed);
        // A failed run asks for the quit too, and just once.
        EXPECT_EQ(quits, 1);
        EXPECT_NE(runner->failure().find("script step 2 ("), std::string::npos)
            << runner->failure();
        EXPECT_NE(runner->failure().find(c.line), std::string::npos) << runner->failure();
        EXPECT_TRUE(log->Contains(c.line)) << log->All();
    }
}

// A panel that was open before gets a message of its own, "is not open", unlike the "no panel" of
// one that was never opened.
TEST_F(ScriptRunnerTest, AClosedPanelsWidgetsCannotBeTapped) {
    ScriptPanel* panel = OpenPanel();
    panel->Close();
    Frame();
    auto runner = Runner(R"([{"tap": "ScriptPanel/Button_Play"}])");
    Play(*runner);
    EXPECT_EQ(runner->exitCode(), app::kScriptFailed);
    EXPECT_NE(runner->failure().find(R"(panel "ScriptPanel" is not open)"), std::string::npos)
        << runner->failure();
}

TEST_F(ScriptRunnerTest, TypeReplacesTheFieldsTextAndEndsTheEdit) {
    OpenPanel();
    auto* field = Widget("InputField_Name")->GetComponent<engine::InputField>();
    ASSERT_EQ(field->text(), "old");
    // Collects each change, because the number matters: the text must arrive as one change to
    // "Neko". Clearing the field first or typing letter by letter would leave more entries, and
    // appending would give "oldNeko".
    std::vector<std::string> changes;
    std::string ended;
    field->onValueChanged +=
        engine::Action<std::string>([&](std::string t) { changes.push_back(t); });
    field->onEndEdit += engine::Action<std::string>([&](std::string t) { ended = t; });
    auto runner =
        Runner(R"([{"type": {"widget": "ScriptPanel/InputField_Name", "text": "Neko"}}])");
    Play(*runner);
    EXPECT_EQ(runner->exitCode(), 0);
    EXPECT_EQ(field->text(), "Neko");
    EXPECT_EQ(changes, std::vector<std::string>{"Neko"});
    EXPECT_EQ(ended, "Neko");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(ScriptRunnerTest, TheStartGestureIsTwoFingersSlidingStraightUpTogether) {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<TouchRecorder>();
    engine::GameObject::Create("Start")->AddComponent<DemoLogic::CheckStartInput>();
    int gestures = 0;
    // Kept in a named variable because the same action has to be handed to RemoveEventHandler
    // afterwards.
    const engine::Action<> onGesture([&] { ++gestures; });
    DemoLogic::EventManager::OnStartGesture.AddEventHandler(onGesture);
    auto runner = Runner(R"([{"gesture": "start"}])");
    Play(*runner);
    // The event is static and outlives this test, while the handler refers to the local
    // `gestures`. It is removed before the first ASSERT, since a failing ASSERT returns at once
    // and would leave the handler behind.
    DemoLogic::EventManager::OnStartGesture.RemoveEventHandler(onGesture);

    EXPECT_EQ(gestures, 1) << "the game's own gesture check saw it";
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    ASSERT_GE(recorder->frames.size(), 3u);
    const auto& first = recorder->frames.front();
    const auto& last = recorder->frames.back();
    ASSERT_EQ(first.touches.size(), 2u);
    EXPECT_EQ(first.touches[0].position, (engine::Vector2{w / 4, h / 2}));
    EXPECT_EQ(first.touches[1].position, (engine::Vector2{w * 3 / 4, h / 2}));
    // The recorder skips empty frames, so two touches in each entry means that both fingers go
    // down and lift in the same frames.
    for (const auto& f : recorder->frames) {
        ASSERT_EQ(f.touches.size(), 2u);
        EXPECT_EQ(f.touches[0].phase, f.touches[1].phase) << "the fingers move together";
        for (const auto& t : f.touches)
            EXPECT_EQ(t.deltaPosition.x, 0) << "no sideways movement";
    }
    for (const auto& t : last.touches) {
        EXPECT_EQ(t.phase, engine::TouchPhase::Ended);
        EXPECT_FLOAT_EQ(t.position.y, h / 2 + 60);
    }
    // The slide takes 0.2 s from the first to the last touched frame. The tolerance of two and a
    // half frames, about 0.042 s, is there because touches start and end on whole frames.
    EXPECT_NEAR(last.time - first.time, 0.2, 2.5 / 60);
}

TEST_F(ScriptRunnerTest, SteerSlidesOneFingerOnItsHalf) {
    struct Case {
        const char* side;
        float x;  ///< fraction of the width where the finger goes down
    };
    // Both sides use the same dx of -120, so the side picks just where the finger goes down, a
    // quarter or three quarters across the width, and not the direction it slides.
    for (const Case& c : {Case{"left", 0.25f}, Case{"right", 0.75f}}) {
        SCOPED_TRACE(c.side);
        TearDown();
        SetUp();
        auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<TouchRecorder>();
        auto runner = Runner(std::string(R"([{"steer": {"side": ")") + c.side +
                             R"(", "dx": -120, "seconds": 0.5}}])");
        Play(*runner);
        const float x0 = static_cast<float>(engine::Screen::Width()) * c.x;
        const float y = static_cast<float>(engine::Screen::Height()) / 2;
        ASSERT_GE(recorder->frames.size(), 3u);
        // Sums the movement of every frame, the first and last included. The total must come to
        // dx, so a step lost at either end or to rounding would show here.
        float moved = 0;
        for (const auto& f : recorder->frames) {
            ASSERT_EQ(f.touches.size(), 1u);
            EXPECT_EQ(f.touches[0].position.y, y);
            moved += f.touches[0].deltaPosition.x;
        }
        EXPECT_EQ(recorder->frames.front().touches[0].position.x, x0);
        EXPECT_EQ(recorder->frames.front().touches[0].phase, engine::TouchPhase::Began);
        EXPECT_EQ(recorder->frames.back().touches[0].phase, engine::TouchPhase::Ended);
        EXPECT_NEAR(moved, -120, 1e-3);
        EXPECT_NEAR(recorder->frames.back().time - recorder->frames.front().time, 0.5, 2.5 / 60);
    }
}

TEST_F(ScriptRunnerTest, WaitsAndAppHooksRunInOrderAtTheirGameTime) {
    auto* hooks = engine::GameObject::Create("Hooks")->AddComponent<HookRecorder>();
    auto runner = Runner(R"([{"wait": 0.5}, {"focus": false}, {"background": true},
                             {"wait": 1}, {"background": false}, {"focus": true}])");
    // Taken after the runner is attached and before the first frame, so the first wait is measured
    // from the moment the script can start.
    const double start = engine::Time::TimeSinceStart();
    Play(*runner);
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"unfocus", "pause", "resume", "focus"}));
    const double frame = 1.0 / 60;
    // A wait can only end on a frame, so it may be off by up to a frame and a half, 0.025 s. The
    // hooks that share a frame are compared exactly below, as game time does not move within a
    // frame.
    EXPECT_NEAR(hooks->times[0] - start, 0.5, 1.5 * frame);
    EXPECT_DOUBLE_EQ(hooks->times[1], hooks->times[0]) << "instant steps share a frame";
    EXPECT_NEAR(hooks->times[2] - hooks->times[1], 1.0, 1.5 * frame);
    EXPECT_DOUBLE_EQ(hooks->times[3], hooks->times[2]);
    EXPECT_TRUE(engine::Application::IsFocused());
    EXPECT_FALSE(engine::Application::IsPaused());
}

TEST_F(ScriptRunnerTest, WaitPanelFollowsOpenAndClose) {
    auto runner = Runner(R"([{"waitPanel": "ScriptPanel"},
                             {"waitPanel": "ScriptPanel", "closed": true}])");
    for (int i = 0; i < 10; ++i)
        Frame();
    // currentStep counts from 0, unlike the step numbers in the messages: 0 means that the first
    // step is still waiting.
    EXPECT_EQ(runner->currentStep(), 0u) << "nothing opened yet";
    ScriptPanel* panel = OpenPanel();
    Frame();
    EXPECT_EQ(runner->currentStep(), 1u);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(runner->currentStep(), 1u) << "still open";
    panel->Close();
    // Runs until the script is done and assumes no number of frames for the panel to close.
    Play(*runner);
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(runner->exitCode(), 0);
}

TEST_F(ScriptRunnerTest, WaitWidgetWaitsUntilTheWidgetShows) {
    auto runner = Runner(R"([{"waitWidget": "ScriptPanel/Button_Hidden"}])");
    Frame();
    EXPECT_EQ(runner->currentStep(), 0u) << "no panel yet";
    OpenPanel();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(runner->currentStep(), 0u) << "still hidden";
    // The panel alone was not enough for the step to pass; the widget has to be active as well.
    // Widget can fetch it here because FindNamed also finds inactive objects.
    Widget("Button_Hidden")->SetActive(true);
    Frame();
    EXPECT_EQ(runner->currentStep(), 1u);
    Play(*runner);
    EXPECT_EQ(runner->exitCode(), 0);
}

TEST_F(ScriptRunnerTest, WaitsGiveUpAfter120SecondsOfGameTime) {
    struct Case {
        const char* script;
        bool open;
        const char* line;
    };
    const Case kCases[] = {
        {R"([{"waitPanel": "ScriptPanel"}])", false,
         R"(waited 120 s of game time for panel "ScriptPanel" to open)"},
        {R"([{"waitPanel": "ScriptPanel", "closed": true}])", true,
         R"(waited 120 s of game time for panel "ScriptPanel" to close)"},
        {R"([{"waitWidget": "ScriptPanel/Button_Hidden"}])", true,
         R"(waited 120 s of game time for widget "ScriptPanel/Button_Hidden" to show)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        TearDown();
        SetUp();
        if (c.open)
            OpenPanel();
        // Read after OpenPanel, so any time spent on opening is not counted as waiting.
        const double start = engine::Time::TimeSinceStart();
        auto runner = Runner(c.script);
        // 7800 frames are 130 s at 60 frames a second, 10 s more than the wait limit, so the run
        // ends by the runner's own timeout and not by this cap. waitWidget is held to the same
        // kWaitPanelTimeout as waitPanel.
        Play(*runner, 60 * 130);
        EXPECT_EQ(runner->exitCode(), app::kScriptFailed);
        EXPECT_NEAR(engine::Time::TimeSinceStart() - start, app::kWaitPanelTimeout, 2.0 / 60);
        EXPECT_NE(runner->failure().find(c.line), std::string::npos) << runner->failure();
        EXPECT_EQ(quits, 1);
    }
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunAndSkipsTheRest) {
    OpenPanel();
    int clicks = 0;
    Widget("Button_Play")->GetComponent<DemoLogic::UIButton>()->onClick +=
        engine::Action<>([&] { ++clicks; });
    // The last step names a panel that does not exist and would end the run with kScriptFailed if
    // it were reached, so an exit code of 0 proves it was skipped.
    auto runner = Runner(R"([{"tap": "ScriptPanel/Button_Play"}, {"quit": true},
                             {"tap": "NoPanel/Button"}])");
    Play(*runner);
    EXPECT_EQ(clicks, 1) << "the tap before the quit still lands";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(runner->exitCode(), 0) << "the step after the quit never ran";
    // Index 2 is the step after the quit: the runner has moved past the quit, but not past the
    // step it skips.
    EXPECT_EQ(runner->currentStep(), 2u);
}

TEST(ScriptParseTest, AnUnreadableScriptSaysWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The expected texts are fragments looked up inside the message. Numbers are refused at two
    // levels: 1e999 does not fit a double and is turned down as a number, while 1e10 and 1e300 do
    // fit and fail on the range of their own field.
    const Case kCases[] = {
        {"[{\"wait\": 1},", "not JSON: "},
        {"{\"wait\": 1}", "not a JSON array of steps (it is object)"},
        {"[1]", "step 1: a step is an object"},
        {R"([{"wait": 1}, {"jump": 1}])", R"(step 2: unknown step {"jump":1})"},
        {R"([{"wait": 1, "quit": true}])", "one step per object"},
        {R"([{"wait": -1}])", R"("wait" needs a number of seconds from 0 to 86400, not -1)"},
        {R"([{"wait": "1"}])", R"("wait" needs a number of seconds)"},
        {R"([{"waitPanel": ""}])", R"("waitPanel" needs a panel name)"},
        {R"([{"waitPanel": "A", "closed": "yes"}])", R"("closed" needs true or false)"},
        {R"([{"waitPanel": "A", "close": true}])", R"("waitPanel": unknown field "close")"},
        {R"([{"tap": "Button_Play"}])", R"("tap" needs a string "Panel/Widget")"},
        {R"([{"tap": "Panel/"}])", R"("tap" needs a string "Panel/Widget")"},
        {R"([{"tap": "Panel//Widget"}])", R"("tap" needs a string "Panel/Widget")"},
        {R"([{"gesture": "stop"}])", R"("gesture" knows only "start")"},
        {R"([{"steer": 5}])", R"("steer" needs an object)"},
        {R"([{"steer": {"side": "up", "dx": 1, "seconds": 1}}])", R"("side" is "left" or "right")"},
        {R"([{"steer": {"side": "left", "dx": 1}}])", R"(missing field "seconds")"},
        {R"([{"steer": {"side": "left", "dx": "1", "seconds": 1}}])", R"("dx" needs a number)"},
        {R"([{"steer": {"side": "left", "dx": 1, "seconds": -1}}])", R"("seconds" needs a number)"},
        {R"([{"steer": {"side": "left", "dx": 1, "seconds": 1, "dy": 2}}])",
         R"(unknown field "dy")"},
        {R"([{"type": {"widget": "A/B"}}])", R"(missing field "text")"},
        {R"([{"type": {"widget": "A/B", "text": 5}}])", R"("text" needs a string)"},
        {R"([{"type": {"widget": "AB", "text": ""}}])",
         R"("widget" needs a string "Panel/Widget")"},
        {R"([{"key": "escape"}])", R"("key" knows only "back")"},
        {R"([{"focus": "no"}])", R"("focus" needs true or false)"},
        {R"([{"background": 1}])", R"("background" needs true or false)"},
        {R"([{"quit": false}])", R"("quit" takes true)"},
        // Input the JSON library alone would abort on or recurse through.
        {R"([{"wait": 1}, {"wait": 1e999}])", "step 2: the number 1e999 is out of range"},
        {R"([{"wait": -1e400}])", "step 1: the number -1e400 is out of range"},
        {R"([{"wait": 1e10}])", R"("wait" needs a number of seconds from 0 to 86400)"},
        {R"([{"steer": {"side": "left", "dx": 1e300, "seconds": 1}}])",
         R"("dx" needs a number of pixels within 100000 either way)"},
        {R"([{"steer": {"side": "left", "dx": 1, "seconds": 1e9}}])", R"("seconds" needs a number)"},
        {"[{\"wait\": 1}, {\"wait\": 1,}]", "(in step 2)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(app::ScriptRunner::FromText(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ScriptParseTest, NestingIsLimitedToSixtyFourLevels) {
    // Builds a script whose second step holds `levels` nested arrays: nested(2) gives [{"wait":
    // 1}, {"wait": 1, "x": [[]]}]. The script's array and the step's object add two levels, so 62
    // makes 64, the deepest allowed, and 63 makes 65.
    auto nested = [](int levels) {
        return R"([{"wait": 1}, {"wait": 1, "x": )" + std::string(levels, '[') +
               std::string(levels, ']') + "}]";
    };
    std::string error;
    // 62 levels inside the step's object inside the script's array: the step
    // is then refused for its unknown field, not for its depth.
    EXPECT_FALSE(app::ScriptRunner::FromText(nested(62), error));
    EXPECT_NE(error.find("unknown field"), std::string::npos) << error;
    // The first depth that is refused and one far beyond it must give the same message. The text
    // case after the loop also holds an escaped quote before a closing bracket, so a depth count
    // that took this quote for the end of the text would go wrong.
    for (int levels : {63, 100000}) {
        SCOPED_TRACE(levels);
        EXPECT_FALSE(app::ScriptRunner::FromText(nested(levels), error));
        EXPECT_EQ(error, "step 2: nested deeper than 64 levels");
    }
    // Brackets inside a text are text.
    EXPECT_TRUE(app::ScriptRunner::FromText(
        R"([{"waitPanel": ")" + std::string(1000, '[') + R"(\"]"}])", error))
        << error;
}

TEST(ScriptParseTest, TheExampleScriptAndAnEmptyOneParse) {
    std::ifstream in(std::filesystem::path(CATGAME_RESOURCE_DIR) / ".." / "tools" / "scripts" /
                     "start-up.json");
    // Stops here if the file can't be opened, so a wrong path does not look like a parse error.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto example = app::ScriptRunner::FromText(text.str(), error);
    ASSERT_TRUE(example) << error;
    EXPECT_EQ(example->stepCount(), 4u);
    // A script without steps is valid, unlike empty or broken text.
    EXPECT_TRUE(app::ScriptRunner::FromText("[]", error)) << error;
}

}  // namespace
