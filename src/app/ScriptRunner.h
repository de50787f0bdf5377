#pragma once
// Scripted runs (catgame --script FILE): a JSON array of steps played in order
// while the game runs. Touches go through engine::Input as a backend's would,
// in screen pixels and one frame at a time, so the game cannot tell them from
// a player's.
//
// Steps:
//   {"wait": S}                        S seconds of game time
//   {"waitPanel": "Name"}              until the panel is open ("closed": true: closed);
//                                      fails after 120 s of game time
//   {"tap": "Panel/Widget"}            down and up at the widget's centre; a path may
//                                      name more levels ("Panel/Item/Widget": the widget
//                                      under the first visible object named Item)
//   {"gesture": "start"}               the two-thumb start gesture
//   {"steer": {"side": "left"|"right", "dx": PIXELS, "seconds": S}}
//   {"type": {"widget": "Panel/Widget", "text": "..."}}
//   {"key": "back"}                    the back key (Escape)
//   {"focus": false|true}, {"background": true|false}
//   {"quit": true}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

/// Exit code of a run whose script could not be read.
constexpr int kScriptUnreadable = 2;
/// Exit code of a run whose script failed (a panel never came, a widget is missing).
constexpr int kScriptFailed = 3;
/// Largest script file read, in bytes; a larger one (or a file without end,
/// such as /dev/zero) is refused as unreadable.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
/// Deepest nesting of arrays and objects a script may use.
constexpr int kMaxScriptDepth = 64;
/// Longest time a wait or a steer may take, in seconds of game time.
constexpr double kMaxStepSeconds = 24 * 60 * 60;
/// Farthest a steer may slide, in screen pixels either way.
constexpr double kMaxSteerPixels = 100000;
/// Game time a waitPanel step waits before the run fails.
constexpr double kWaitPanelTimeout = 120;

class ScriptStep;

class ScriptRunner {
  public:
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Parses a script; null with `error` set (what is wrong, and in which
    /// step) when it is not a JSON array of known, well-formed steps.
    static std::unique_ptr<ScriptRunner> FromText(const std::string& text, std::string& error);
    /// Reads and parses the file at `path`; null with `error` set.
    static std::unique_ptr<ScriptRunner> FromFile(const std::string& path, std::string& error);

    /// Plays the steps on `engine`, one tick a frame (after the frame's input
    /// is read, so injected touches arrive next frame). `quit` ends the run: it
    /// is called by a quit step, at the end of the script and when a step fails.
    void Attach(engine::Engine& engine, std::function<void()> quit);
    void Detach();

    /// Advances the current step; the frame loop calls it once a frame.
    void Tick();

    size_t stepCount() const { return m_Steps.size(); }
    /// The step being played (stepCount() once the script is over).
    size_t currentStep() const { return m_Index; }
    bool finished() const { return m_Finished; }
    /// 0, or kScriptFailed once a step failed.
    int exitCode() const { return m_ExitCode; }
    /// The line logged for the failure; empty while none.
    const std::string& failure() const { return m_Failure; }

  private:
    explicit ScriptRunner(std::vector<std::unique_ptr<ScriptStep>> steps);
    void Finish();

    std::vector<std::unique_ptr<ScriptStep>> m_Steps;
    size_t m_Index = 0;
    bool m_Settling = false;
    bool m_Finished = false;
    int m_ExitCode = 0;
    std::string m_Failure;
    std::function<void()> m_Quit;
    engine::Engine* m_Engine = nullptr;
    int m_System = 0;
};

}  // namespace app
