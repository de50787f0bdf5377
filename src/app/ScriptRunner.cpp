/*
 * Plays a JSON array of steps against the running game, as a player's input would. The raw text is
 * first scanned for nesting and number range, then parsed, and each object goes through the
 * kStepKinds table to a parser that builds a ScriptStep, so a malformed script is refused before
 * any step runs. Attach hooks Tick into the engine's PreUpdate phase, where the current step is
 * ticked until it is done or fails. Steps look widgets up under the UI manager's panel roots and
 * inject touches, text or app events. The end of the list, a failure or a quit step calls the quit
 * callback once.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "GameApp.h"
#include "core/GlobalEnum.h"
#include "engine/Application.h"
#include "engine/BoundedRead.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIManager.h"
#include "ui/Widgets.h"

namespace app {

using Json = nlohmann::json;

// ---- steps -------------------------------------------------------------------

class ScriptStep {
  public:
    // Running keeps the step for the next frame, Done lets the following step start in the same
    // frame, and Failed ends the script with kScriptFailed.
    enum class Status { Running, Done, Failed };
    virtual ~ScriptStep() = default;

    /// Called once a frame from the frame the step begins until it is done.
    /// `now` is game time; a failure sets `why`.
    virtual Status Tick(double now, std::string& why) = 0;
    /// Whether the run ends with this step (quit).
    virtual bool EndsRun() const { return false; }

    /// The step as written, for log lines.
    std::string source;
};

namespace {

// The fingers a script uses, as a phone numbers its first two.
constexpr int kFirstFinger = 0;
constexpr int kSecondFinger = 1;

// Dumped as a JSON string, so quotes and control characters in a name show up escaped in a
// message: a"b becomes "a\"b".
std::string Quoted(const std::string& s) {
    return Json(s).dump();
}

// Looks only at the direct children of the two UI roots, the 2D root first, and takes the first
// one that has both the name and a UIBasePanelCtrl. An object that merely shares the name is
// passed over. Null also covers the time before the UI manager exists.
engine::GameObject* FindPanelRoot(const std::string& name) {
    if (!DemoLogic::UIManager::Exists())
        return nullptr;
    const DemoLogic::UIManager* mgr = DemoLogic::UIManager::Instance();
    if (!mgr)
        return nullptr;
    for (engine::Transform* parent : {mgr->m_2DUIRoot, mgr->m_DisUIRoot}) {
        if (!parent)
            continue;
        for (engine::Transform* child : parent->children()) {
            engine::GameObject* go = child->gameObject();
            if (go->name() == name && go->GetComponent<DemoLogic::UIBasePanelCtrl>())
                return go;
        }
    }
    return nullptr;
}

/// The UI manager's own rule: a panel is open while its root is on the "UI2D" layer.
bool IsPanelOpen(const std::string& name) {
    // A panel that was never created counts as not open, so waiting for it to close is done at
    // once.
    const engine::GameObject* root = FindPanelRoot(name);
    return root &&
           root->layer == DemoLogic::UIManager::LayerOf(DemoLogic::GlobalEnum::CanvasType::UI2D);
}

/// "Panel/Widget", or "Panel/Item/.../Widget": each middle name picks the
/// first visible object of that name under the one before it.
struct WidgetPath {
    // For "Shop/List/Buy" this is "Shop" and names holds "List" and "Buy". ParseWidgetPath
    // guarantees at least one name, which FindVisibleWidget relies on when it takes names.back().
    std::string panel;
    std::vector<std::string> names;
    std::string Widget() const {
        std::string out;
        for (const auto& n : names)
            out += (out.empty() ? "" : "/") + n;
        return out;
    }
    std::string Text() const { return panel + "/" + Widget(); }
};

/// The widget, open and visible, with its centre in screen pixels; null with
/// `why` set otherwise.
engine::GameObject* FindVisibleWidget(const WidgetPath& path, engine::Vector2& centre,
                                      std::string& why) {
    engine::GameObject* root = FindPanelRoot(path.panel);
    if (!root) {
        why = "no panel " + Quoted(path.panel);
        return nullptr;
    }
    if (!IsPanelOpen(path.panel)) {
        why = "panel " + Quoted(path.panel) + " is not open";
        return nullptr;
    }
    engine::GameObject* under = root;
    std::string walked = path.panel;
    // Walks the middle names only; i + 1 stops before the last one. With names "List", "Buy" the
    // loop runs once, for "List", and with a single name it does not run at all.
    for (size_t i = 0; i + 1 < path.names.size(); ++i) {
        under = engine::FindDescendant(under, path.names[i], false);
        if (!under) {
            why = "no visible object " + Quoted(path.names[i]) + " under " + Quoted(walked);
            return nullptr;
        }
        walked += "/" + path.names[i];
    }
    // The last name is looked up without the visible-only argument, and visibility is tested
    // afterwards, so a hidden widget gets a different message from a missing one.
    engine::GameObject* go = engine::FindDescendant(under, path.names.back());
    if (!go) {
        why = "no widget " + Quoted(path.names.back()) + " under " +
              (walked == path.panel ? "panel " : "") + Quoted(walked);
        return nullptr;
    }
    if (!go->activeInHierarchy()) {
        why = "widget " + Quoted(path.Text()) + " is not visible";
        return nullptr;
    }
    const auto* rect = dynamic_cast<const engine::RectTransform*>(go->transform());
    if (!rect) {
        why = "widget " + Quoted(path.Text()) + " has no rect transform";
        return nullptr;
    }
    // Layout is brought up to date before the rectangle is read; otherwise the centre could be the
    // one from before this frame's changes, and a tap would land beside the widget.
    engine::Canvas::ForceUpdateCanvases();
    centre = rect->screenRect().center();
    const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::Width()),
                              static_cast<float>(engine::Screen::Height())};
    // Only the centre has to be on the screen, since that is where a touch goes; a widget partly
    // over the edge still passes.
    if (!screen.Contains(centre)) {
        why = "widget " + Quoted(path.Text()) + " is off the screen";
        return nullptr;
    }
    return go;
}

class WaitStep : public ScriptStep {
  public:
    explicit WaitStep(double seconds) : m_Seconds(seconds) {}
    Status Tick(double now, std::string&) override {
        // The clock starts at the first tick, not when the script is loaded; -1 marks a step that
        // has not begun.
        if (m_Start < 0)
            m_Start = now;
        // The small allowance absorbs rounding: sixty frames of 1/60 s may add up to slightly less
        // than 1 and would otherwise cost another frame. A wait of 0 is done in its first tick and
        // takes no frame.
        return now - m_Start + 1e-9 >= m_Seconds ? Status::Done : Status::Running;
    }

  private:
    double m_Seconds;
    double m_Start = -1;
};

class WaitPanelStep : public ScriptStep {
  public:
    WaitPanelStep(std::string name, bool closed) : m_Name(std::move(name)), m_Closed(closed) {}
    Status Tick(double now, std::string& why) override {
        if (m_Start < 0)
            m_Start = now;
        // Waiting for open (m_Closed false) ends when the panel is open, waiting for closed
        // (m_Closed true) when it is not. This is tested before the time limit, so a change seen
        // in the very last frame still counts.
        if (IsPanelOpen(m_Name) != m_Closed)
            return Status::Done;
        if (now - m_Start + 1e-9 < kWaitPanelTimeout)
            return Status::Running;
        why = "waited " + std::to_string(static_cast<int>(kWaitPanelTimeout)) +
              " s of game time for panel " + Quoted(m_Name) + " to " +
              (m_Closed ? "close" : "open");
        return Status::Failed;
    }

  private:
    std::string m_Name;
    bool m_Closed;
    double m_Start = -1;
};

// For what shows some frames after its panel opens (a run's pause button once
// the song has loaded), so that timed waits after it start at the same moment.
class WaitWidgetStep : public ScriptStep {
  public:
    explicit WaitWidgetStep(WidgetPath path) : m_Path(std::move(path)) {}
    Status Tick(double now, std::string& why) override {
        if (m_Start < 0)
            m_Start = now;
        engine::Vector2 centre;
        // Each miss leaves its reason in why. The timeout message below wraps the latest one, so
        // the log says whether the panel, the widget or its visibility was lacking.
        if (FindVisibleWidget(m_Path, centre, why))
            return Status::Done;
        if (now - m_Start + 1e-9 < kWaitPanelTimeout)
            return Status::Running;
        why = "waited " + std::to_string(static_cast<int>(kWaitPanelTimeout)) +
              " s of game time for widget " + Quoted(m_Path.Text()) + " to show (" + why + ")";
        return Status::Failed;
    }

  private:
    WidgetPath m_Path;
    double m_Start = -1;
};

// Presses in one tick and releases in the next, so the game gets a frame with the finger down. It
// does not wait for its widget: one that cannot be found when the step begins fails the script, so
// a waitWidget step belongs before it when the widget may appear late.
class TapStep : public ScriptStep {
  public:
    explicit TapStep(WidgetPath path) : m_Path(std::move(path)) {}
    Status Tick(double, std::string& why) override {
        if (!m_Down) {
            if (!FindVisibleWidget(m_Path, m_At, why))
                return Status::Failed;
            engine::Input::InjectTouchDown(kFirstFinger, m_At);
            m_Down = true;
            return Status::Running;
        }
        // Released at the stored point without looking the widget up again, so the touch is lifted
        // even if the press moved or closed the widget.
        engine::Input::InjectTouchUp(kFirstFinger, m_At);
        return Status::Done;
    }

  private:
    WidgetPath m_Path;
    engine::Vector2 m_At;
    bool m_Down = false;
};

/// Fingers put down in the middle of screen halves, moved together in a
/// straight line over a time, then lifted.
class SlideStep : public ScriptStep {
  public:
    // The offset is the whole travel in screen pixels, measured from the start point at
    // mid-height.
    struct Finger {
        int id;
        float screenX;  ///< where it goes down, as a fraction of the width
        engine::Vector2 offset;
    };
    SlideStep(std::vector<Finger> fingers, double seconds)
        : m_Fingers(std::move(fingers)), m_Seconds(seconds) {}

    Status Tick(double now, std::string&) override {
        // The first tick only puts the fingers down. On a 1000 by 600 screen a finger with screenX
        // 0.25 starts at (250, 300).
        if (m_Start < 0) {
            m_Start = now;
            const float h = static_cast<float>(engine::Screen::Height());
            const float w = static_cast<float>(engine::Screen::Width());
            for (const Finger& f : m_Fingers)
                engine::Input::InjectTouchDown(f.id, {w * f.screenX, h / 2});
            return Status::Running;
        }
        // The step takes at least three ticks: down, one or more moves, up. Every finger put down
        // is lifted here, at the same end point as its last move.
        if (m_Arrived) {
            for (const Finger& f : m_Fingers)
                engine::Input::InjectTouchUp(f.id, Position(f, 1));
            return Status::Done;
        }
        // Lifted only in the frame after the last move, so that move is seen as one.
        const double t = m_Seconds > 0 ? (now - m_Start) / m_Seconds : 1.0;
        // Progress stops at exactly 1, so a late frame does not carry a finger past its offset.
        // With an offset of 80 over 0.2 s, a frame 0.1 s in gives 40 and one 0.25 s in gives 80. A
        // duration of 0 goes to the end in a single move.
        const float progress = t >= 1 - 1e-9 ? 1.f : static_cast<float>(t);
        for (const Finger& f : m_Fingers)
            engine::Input::InjectTouchMove(f.id, Position(f, progress));
        m_Arrived = progress >= 1.f;
        return Status::Running;
    }

  private:
    // The start point is worked out again from the current screen size on each call, so it must
    // use the same formula as the touch-down in Tick, or the first move would jump.
    engine::Vector2 Position(const Finger& f, float progress) const {
        const float h = static_cast<float>(engine::Screen::Height());
        const float w = static_cast<float>(engine::Screen::Width());
        return {w * f.screenX + f.offset.x * progress, h / 2 + f.offset.y * progress};
    }

    std::vector<Finger> m_Fingers;
    double m_Seconds;
    double m_Start = -1;
    bool m_Arrived = false;
};

class TypeStep : public ScriptStep {
  public:
    TypeStep(WidgetPath path, std::string text)
        : m_Path(std::move(path)), m_Text(std::move(text)) {}
    Status Tick(double, std::string& why) override {
        // The second tick only reports the end: the frame between lets the game take the injected
        // text before the next step acts.
        if (m_Typed)
            return Status::Done;
        engine::Vector2 centre;
        engine::GameObject* go = FindVisibleWidget(m_Path, centre, why);
        if (!go)
            return Status::Failed;
        auto* field = go->GetComponent<engine::InputField>();
        if (!field) {
            why = "widget " + Quoted(m_Path.Text()) + " is not an input field";
            return Status::Failed;
        }
        field->ActivateInputField();
        // Focus is tested right after activation, so a field that refuses it fails the step here
        // instead of the text going nowhere unnoticed.
        if (!field->isFocused()) {
            why = "input field " + Quoted(m_Path.Text()) + " takes no text";
            return Status::Failed;
        }
        // Erase what is there, type the text, end the edit: the field's own
        // change and end-of-edit callbacks run as for a player.
        const std::string erase(static_cast<size_t>(engine::Utf8Length(field->text())), '\b');
        engine::Input::InjectText(erase + m_Text + "\n");
        m_Typed = true;
        return Status::Running;
    }

  private:
    WidgetPath m_Path;
    std::string m_Text;
    bool m_Typed = false;
};

// Calls a static engine hook once with the script's value. It is done in the same tick, so the
// next step starts in the same frame.
class AppHookStep : public ScriptStep {
  public:
    AppHookStep(void (*hook)(bool), bool value) : m_Hook(hook), m_Value(value) {}
    Status Tick(double, std::string&) override {
        m_Hook(m_Value);
        return Status::Done;
    }

  private:
    void (*m_Hook)(bool);
    bool m_Value;
};

/// The back key, as Escape in the window presses it.
class BackKeyStep : public ScriptStep {
  public:
    Status Tick(double, std::string&) override {
        GameApp::PressBack();
        return Status::Done;
    }
};

/// Quits one frame late, so the input of the step before it is seen first.
class QuitStep : public ScriptStep {
  public:
    Status Tick(double, std::string&) override {
        if (m_Settled)
            return Status::Done;
        m_Settled = true;
        return Status::Running;
    }
    // Makes the runner finish as soon as this step is done: steps written after a quit are never
    // run, and the runner's own settling frame is skipped because Tick has already waited one.
    bool EndsRun() const override { return true; }

  private:
    bool m_Settled = false;
};

// ---- parsing ---------------------------------------------------------------

using StepPtr = std::unique_ptr<ScriptStep>;
using Parser = StepPtr (*)(const std::string& key, const Json& value, const Json& step,
                           std::string& error);

std::string SecondsLimit() {
    return std::to_string(static_cast<int>(kMaxStepSeconds));
}

// The type is tested first because get<double>() throws on a string or an object. Callers test
// ranges after this call for the same reason.
bool IsFiniteNumber(const Json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

/// Checks that `object` holds only `allowed` keys and every one of `required`.
bool CheckKeys(const std::string& what, const Json& object,
               std::initializer_list<const char*> allowed,
               std::initializer_list<const char*> required, std::string& error) {
    // Unknown fields are looked for before missing ones, so a typo is named directly: a steer with
    // "second" in place of "seconds" reports the unknown "second", not the missing "seconds".
    for (const auto& [k, v] : object.items()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || k == a;
        if (!known) {
            error = what + ": unknown field " + Quoted(k);
            return false;
        }
    }
    for (const char* r : required) {
        if (!object.contains(r)) {
            error = what + ": missing field " + Quoted(r);
            return false;
        }
    }
    return true;
}

bool ParseWidgetPath(const std::string& what, const Json& v, WidgetPath& out, std::string& error) {
    // A value that is not a string is treated as empty text here, and the is_string test below
    // then refuses it with the common message.
    const std::string s = v.is_string() ? v.get<std::string>() : std::string();
    std::vector<std::string> parts;
    // Splits at each slash and keeps empty parts: "A/B" gives "A" and "B", while "A//B" and "A/"
    // each give an empty part and are refused below. The last part runs to the end of the text.
    for (size_t start = 0;;) {
        const auto slash = s.find('/', start);
        parts.push_back(
            s.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    const bool empty =
        std::any_of(parts.begin(), parts.end(), [](const auto& p) { return p.empty(); });
    if (!v.is_string() || parts.size() < 2 || empty) {
        error = what + " needs a string \"Panel/Widget\", not " + v.dump();
        return false;
    }
    // The output is written only once all checks have passed, so a refused path leaves it
    // untouched.
    out.panel = parts.front();
    out.names.assign(parts.begin() + 1, parts.end());
    return true;
}

StepPtr ParseWait(const std::string& key, const Json& v, const Json&, std::string& error) {
    // Both limits are allowed values. The order matters: the comparisons may read the value only
    // after it is known to be a number.
    if (!IsFiniteNumber(v) || v.get<double>() < 0 || v.get<double>() > kMaxStepSeconds) {
        error = Quoted(key) + " needs a number of seconds from 0 to " + SecondsLimit() + ", not " +
                v.dump();
        return nullptr;
    }
    return std::make_unique<WaitStep>(v.get<double>());
}

StepPtr ParseWaitPanel(const std::string& key, const Json& v, const Json& step,
                       std::string& error) {
    if (!v.is_string() || v.get<std::string>().empty()) {
        error = Quoted(key) + " needs a panel name, not " + v.dump();
        return nullptr;
    }
    // Without the field the step waits for the panel to open. ParseStep lets "closed" through
    // because the step's table row lists it as an extra.
    bool closed = false;
    if (step.contains("closed")) {
        if (!step["closed"].is_boolean()) {
            error = "\"closed\" needs true or false, not " + step["closed"].dump();
            return nullptr;
        }
        closed = step["closed"].get<bool>();
    }
    return std::make_unique<WaitPanelStep>(v.get<std::string>(), closed);
}

// Serves the steps whose whole value is a widget path. The step type needs a constructor that
// takes a WidgetPath.
template <class Step>
StepPtr ParseWidgetStep(const std::string& key, const Json& v, const Json&, std::string& error) {
    WidgetPath path;
    if (!ParseWidgetPath(Quoted(key), v, path, error))
        return nullptr;
    return std::make_unique<Step>(std::move(path));
}

StepPtr ParseGesture(const std::string& key, const Json& v, const Json&, std::string& error) {
    // Json compares unequal across types, so a number or an object is refused here too without a
    // type test of its own.
    if (v != "start") {
        error = Quoted(key) + " knows only \"start\", not " + v.dump();
        return nullptr;
    }
    // Straight up, so neither cat is steered.
    constexpr float kRise = 60;
    // Both fingers share this time. At 60 frames a second they go down, move for about 12 frames
    // and are lifted in the frame after.
    constexpr double kSeconds = 0.2;
    return std::make_unique<SlideStep>(
        std::vector<SlideStep::Finger>{{kFirstFinger, 0.25f, {0, kRise}},
                                       {kSecondFinger, 0.75f, {0, kRise}}},
        kSeconds);
}

StepPtr ParseSteer(const std::string& key, const Json& v, const Json&, std::string& error) {
    const std::string what = Quoted(key);
    if (!v.is_object()) {
        error = what + " needs an object {\"side\", \"dx\", \"seconds\"}, not " + v.dump();
        return nullptr;
    }
    // The three fields are listed as both allowed and required. This must come before the lookups
    // below, because operator[] on a const Json needs the key to exist.
    if (!CheckKeys(what, v, {"side", "dx", "seconds"}, {"side", "dx", "seconds"}, error))
        return nullptr;
    const Json& side = v["side"];
    if (side != "left" && side != "right") {
        error = what + ": \"side\" is \"left\" or \"right\", not " + side.dump();
        return nullptr;
    }
    // The sign gives the direction, so the limit is on the absolute value and both ends are
    // allowed.
    if (!IsFiniteNumber(v["dx"]) || std::fabs(v["dx"].get<double>()) > kMaxSteerPixels) {
        error = what + ": \"dx\" needs a number of pixels within " +
                std::to_string(static_cast<int>(kMaxSteerPixels)) + " either way, not " +
                v["dx"].dump();
        return nullptr;
    }
    const Json& seconds = v["seconds"];
    if (!IsFiniteNumber(seconds) || seconds.get<double>() < 0 ||
        seconds.get<double>() > kMaxStepSeconds) {
        error = what + ": \"seconds\" needs a number from 0 to " + SecondsLimit() + ", not " +
                seconds.dump();
        return nullptr;
    }
    // Each half of the screen keeps its own finger and start point, the same pairs as in the start
    // gesture: first finger at a quarter of the width, second at three quarters.
    const bool left = side == "left";
    return std::make_unique<SlideStep>(
        std::vector<SlideStep::Finger>{
            {left ? kFirstFinger : kSecondFinger, left ? 0.25f : 0.75f, {v["dx"].get<float>(), 0}}},
        v["seconds"].get<double>());
}

StepPtr ParseType(const std::string& key, const Json& v, const Json&, std::string& error) {
    const std::string what = Quoted(key);
    if (!v.is_object()) {
        error = what + " needs an object {\"widget\", \"text\"}, not " + v.dump();
        return nullptr;
    }
    if (!CheckKeys(what, v, {"widget", "text"}, {"widget", "text"}, error))
        return nullptr;
    WidgetPath path;
    if (!ParseWidgetPath(what + ": \"widget\"", v["widget"], path, error))
        return nullptr;
    // An empty string is accepted: the step then only clears the field and ends the edit.
    if (!v["text"].is_string()) {
        error = what + ": \"text\" needs a string, not " + v["text"].dump();
        return nullptr;
    }
    return std::make_unique<TypeStep>(std::move(path), v["text"].get<std::string>());
}

// The hook is a template argument and not a captured value, so each instance is a plain function
// that fits the Parser pointer in the table.
template <void (*Hook)(bool)>
StepPtr ParseAppHook(const std::string& key, const Json& v, const Json&, std::string& error) {
    if (!v.is_boolean()) {
        error = Quoted(key) + " needs true or false, not " + v.dump();
        return nullptr;
    }
    return std::make_unique<AppHookStep>(Hook, v.get<bool>());
}

StepPtr ParseKey(const std::string& key, const Json& v, const Json&, std::string& error) {
    if (v != "back") {
        error = Quoted(key) + " knows only \"back\", not " + v.dump();
        return nullptr;
    }
    return std::make_unique<BackKeyStep>();
}

StepPtr ParseQuit(const std::string& key, const Json& v, const Json&, std::string& error) {
    // Only the boolean true matches; 1, "true" and false are refused, so a "quit": false is
    // reported and not silently skipped.
    if (v != true) {
        error = Quoted(key) + " takes true, not " + v.dump();
        return nullptr;
    }
    return std::make_unique<QuitStep>();
}

// One row of the step table: the key that selects the step and the function that checks its value
// and builds it.
struct StepKind {
    const char* key;
    /// Fields the step may carry besides its own key.
    std::initializer_list<const char*> extra;
    Parser parse;
};

// A new step needs a row here. An extra field must not share its name with any step key, because
// ParseStep would then see two steps in one object: were "closed" a step as well, a waitPanel
// carrying it would be refused.
const StepKind kStepKinds[] = {
    {"wait", {}, ParseWait},
    {"waitPanel", {"closed"}, ParseWaitPanel},
    {"waitWidget", {}, ParseWidgetStep<WaitWidgetStep>},
    {"tap", {}, ParseWidgetStep<TapStep>},
    {"gesture", {}, ParseGesture},
    {"steer", {}, ParseSteer},
    {"type", {}, ParseType},
    {"key", {}, ParseKey},
    {"focus", {}, ParseAppHook<&engine::Application::NotifyFocus>},
    {"background", {}, ParseAppHook<&engine::Application::NotifyPause>},
    {"quit", {}, ParseQuit},
};

// Keeps log lines short: a dump of 100 bytes becomes its first 77 and three dots, 80 in all, while
// one of exactly 80 stays whole.
std::string Shortened(const Json& step) {
    std::string s = step.dump();
    constexpr size_t kMax = 80;
    return s.size() > kMax ? s.substr(0, kMax - 3) + "..." : s;
}

StepPtr ParseStep(const Json& step, std::string& error) {
    if (!step.is_object()) {
        error = "a step is an object like {\"wait\": 1}, not " + Shortened(step);
        return nullptr;
    }
    const StepKind* kind = nullptr;
    // The search goes on after a match so that an object with two step keys is refused; otherwise
    // the table's order would silently decide which one runs.
    for (const StepKind& k : kStepKinds) {
        if (!step.contains(k.key))
            continue;
        if (kind) {
            error = "one step per object, not both " + Quoted(kind->key) + " and " + Quoted(k.key) +
                    ": " + Shortened(step);
            return nullptr;
        }
        kind = &k;
    }
    if (!kind) {
        error = "unknown step " + Shortened(step);
        return nullptr;
    }
    // Fields are checked before the value is parsed, so {"tap": "A/B", "closed": true} fails on
    // "closed", which belongs to waitPanel only.
    for (const auto& [k, v] : step.items()) {
        bool known = k == kind->key;
        for (const char* e : kind->extra)
            known = known || k == e;
        if (!known) {
            error = Quoted(kind->key) + ": unknown field " + Quoted(k);
            return nullptr;
        }
    }
    // The whole step is passed along with the value, since a parser may need the extra fields
    // beside its key. The source text is attached here, so the parsers need not do it.
    StepPtr parsed = kind->parse(kind->key, step[kind->key], step, error);
    if (parsed)
        parsed->source = Shortened(step);
    return parsed;
}

/// The steps a text holds as far as `end`: the top-level array's elements,
/// counted from 1, found by a scan that skips strings.
class ScriptScanner {
  public:
    explicit ScriptScanner(const std::string& text) : m_Text(text) {}

    /// Walks up to `end`; false at the first fault, with `error` naming its step.
    bool Scan(size_t end, std::string& error) {
        // A parse error at the end of the input reports a byte one past the last character, hence
        // the clamp.
        end = std::min(end, m_Text.size());
        for (m_At = 0; m_At < end; ++m_At) {
            const char c = m_Text[m_At];
            // Brackets, commas and digits inside a string mean nothing to the scan. After a
            // backslash the next character is skipped, so in "a\"]" the escaped quote does not end
            // the string and the bracket is not counted.
            if (m_InString) {
                if (m_Escaped)
                    m_Escaped = false;
                else if (c == '\\')
                    m_Escaped = true;
                else if (c == '"')
                    m_InString = false;
                continue;
            }
            if (c == '"') {
                m_InString = true;
            } else if (c == '[' || c == '{') {
                // Exactly kMaxScriptDepth levels are accepted; the next opening bracket is
                // refused. The outer array is level 1 and a step's object level 2.
                if (++m_Depth > kMaxScriptDepth) {
                    error = StepText() + ": nested deeper than " + std::to_string(kMaxScriptDepth) +
                            " levels";
                    return false;
                }
            } else if (c == ']' || c == '}') {
                // The scan does not check that brackets match in kind or number; the JSON parser
                // refuses such text afterwards.
                --m_Depth;
            } else if (c == ',' && m_Depth == 1) {
                // A comma at depth 1 separates two steps: in [{"wait":1},{"tap":"A/B"}] the comma
                // between the objects moves the count to 2. Commas within a step are at depth 2 or
                // more.
                ++m_Step;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!CheckNumber(error))
                    return false;
            }
        }
        return true;
    }
    size_t step() const { return m_Step; }

  private:
    std::string StepText() const { return "step " + std::to_string(m_Step); }

    bool CheckNumber(std::string& error) {
        size_t end = m_At;
        // The null character is tested separately because strchr finds a string's own terminator
        // and would take it for part of the number.
        while (end < m_Text.size() && m_Text[end] != '\0' &&
               std::strchr("0123456789+-.eE", m_Text[end]))
            ++end;
        double value = 0;
        const auto res = std::from_chars(m_Text.data() + m_At, m_Text.data() + end, value);
        // Catches a number such as 1e999 that a double cannot hold. Malformed runs such as 1-2
        // pass, since only the range is checked here, and are left to the JSON parser.
        if (res.ec == std::errc::result_out_of_range) {
            const std::string number = m_Text.substr(m_At, std::min<size_t>(end - m_At, 40));
            error = StepText() + ": the number " + number + (end - m_At > 40 ? "..." : "") +
                    " is out of range";
            return false;
        }
        // Left on the number's last character, because the loop in Scan adds one. The run has at
        // least one character, so the position never moves back.
        m_At = end - 1;
        return true;
    }

    // A reference, so the text must outlive the scanner.
    const std::string& m_Text;
    size_t m_At = 0;
    size_t m_Step = 1;
    int m_Depth = 0;
    bool m_InString = false;
    bool m_Escaped = false;
};

bool CheckScriptText(const std::string& text, std::string& error) {
    return ScriptScanner(text).Scan(text.size(), error);
}

// Counts the steps again from the start up to the byte. FromText has already passed the whole text
// through the same scan, so this one cannot fail and its error is dropped.
size_t StepAtByte(const std::string& text, size_t byte) {
    ScriptScanner scanner(text);
    std::string ignored;
    scanner.Scan(byte, ignored);
    return scanner.step();
}

}  // namespace

// ---- runner ------------------------------------------------------------------

ScriptRunner::ScriptRunner(std::vector<std::unique_ptr<ScriptStep>> steps)
    : m_Steps(std::move(steps)) {}

// The system registered by Attach calls back into this object, so it must be gone first.
ScriptRunner::~ScriptRunner() {
    Detach();
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromText(const std::string& text, std::string& error) {
    // Depth and numbers are checked before the JSON library sees the text: it
    // neither limits nesting nor tells which step a number that overflows is in.
    if (!CheckScriptText(text, error))
        return nullptr;
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The library's message says where the text broke.
        error = std::string("not JSON: ") + e.what() + " (in step " +
                std::to_string(StepAtByte(text, e.byte)) + ")";
        return nullptr;
    } catch (const Json::exception& e) {
        // This handler has to follow the parse_error one, whose type derives from this: the other
        // way round, syntax errors would lose their step number.
        error = std::string("not JSON the script reader can use: ") + e.what();
        return nullptr;
    }
    if (!doc.is_array()) {
        error = "not a JSON array of steps (it is " + std::string(doc.type_name()) + ")";
        return nullptr;
    }
    std::vector<std::unique_ptr<ScriptStep>> steps;
    // All steps are built before a runner exists, so one bad step refuses the whole script.
    // Numbers in messages count from 1, as in the scanner.
    for (size_t i = 0; i < doc.size(); ++i) {
        std::string why;
        StepPtr step = ParseStep(doc[i], why);
        if (!step) {
            error = "step " + std::to_string(i + 1) + ": " + why;
            return nullptr;
        }
        steps.push_back(std::move(step));
    }
    return std::unique_ptr<ScriptRunner>(new ScriptRunner(std::move(steps)));
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromFile(const std::string& path, std::string& error) {
    const engine::BoundedRead read = engine::ReadFileBounded(path, kMaxScriptBytes);
    // Each failing status sets its message and leaves the switch for the null return; only a
    // complete read goes on to FromText.
    switch (read.status) {
        case engine::BoundedRead::Status::Ok:
            return FromText(read.text, error);
        case engine::BoundedRead::Status::Directory:
            error = "it is a directory, not a script file";
            break;
        case engine::BoundedRead::Status::TooLarge:
            error = "larger than the " + engine::ShownBytes(kMaxScriptBytes) + " a script may have";
            break;
        case engine::BoundedRead::Status::Unreadable:
            error = "cannot read the file";
            break;
    }
    return nullptr;
}

void ScriptRunner::Attach(engine::Engine& engine, std::function<void()> quit) {
    // Attaching twice must not leave two systems ticking the same steps. The position is not
    // reset, so a runner attached again carries on from its current step.
    Detach();
    m_Quit = std::move(quit);
    m_Engine = &engine;
    m_System = engine.AddSystem(engine::FramePhase::PreUpdate, [this](float) { Tick(); });
}

void ScriptRunner::Detach() {
    // The stored pointer is used only while it is still the current engine, because the engine can
    // go first: ~GameApp resets its engine before the script member is destroyed.
    if (m_Engine && engine::Engine::Current() == m_Engine)
        m_Engine->RemoveSystem(m_System);
    m_Engine = nullptr;
    m_System = 0;
}

void ScriptRunner::Tick() {
    // Frames may still run after the quit was asked for; this keeps the callback from being called
    // again.
    if (m_Finished)
        return;
    // Read once, so all steps ticked in this frame share one time: a wait that begins as another
    // ends starts from this frame's time.
    const double now = engine::Time::TimeSinceStart();
    while (m_Index < m_Steps.size()) {
        ScriptStep& step = *m_Steps[m_Index];
        // A new string for each tick, so a reason left by a step that is still waiting does not
        // reach a later message.
        std::string why;
        const ScriptStep::Status status = step.Tick(now, why);
        if (status == ScriptStep::Status::Running)
            return;
        if (status == ScriptStep::Status::Failed) {
            // GameApp reads this code when the loop ends and returns it from Run, unless the save
            // failed.
            m_ExitCode = kScriptFailed;
            m_Failure = "catgame: script step " + std::to_string(m_Index + 1) + " (" + step.source +
                        "): " + why;
            engine::LogError(m_Failure);
            Finish();
            return;
        }
        ++m_Index;
        if (step.EndsRun()) {
            Finish();
            return;
        }
    }
    // The last step's input reaches the game next frame: quit after it.
    if (!m_Settling) {
        // The tick that completes the last step gets here and only sets the flag; the next one
        // finds no steps left and finishes. An empty script goes the same way and quits on its
        // second tick.
        m_Settling = true;
        return;
    }
    Finish();
}

void ScriptRunner::Finish() {
    // Set before the callback, so a tick that comes during or after the quit does nothing.
    m_Finished = true;
    if (m_Quit)
        m_Quit();
}

}  // namespace app
