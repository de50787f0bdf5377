#pragma once
// Command-line options of catgame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    int frames = 0;       ///< quit after this many frames (0: no limit)
    double seconds = 0;   ///< quit after this much game time (0: no limit)
    float fps = 60;       ///< headless frame rate
    std::string dataDir;  ///< persistent data folder; empty: the per-user default
    bool showFps = false;
    bool autoplay = false;
    std::optional<std::uint32_t> seed;
    std::string tracePath;
    /// A JSON script of steps (taps, gestures, waits) played during the run.
    std::string scriptPath;
    /// Content folder of the desktop native SDK; empty: the demo content.
    std::string contentDir;
    double contentDelay = 0;  ///< seconds before every content answer
    /// Seconds a content request over the network may take; 0: the stand-in's defaults.
    double contentTimeout = 0;
    bool adsReady = true;
    /// The desktop also draws the cards of ads the player did not ask for
    /// (splash, interstitial, native, banner).
    bool adsVisible = false;
    /// The game's own console lines on the terminal too (coloured on a terminal).
    bool verbose = false;
    double adSeconds = 3;       ///< how long a shown ad lasts
    float statusBarHeight = 0;  ///< UI units
    int windowWidth = 540;      ///< window size in screen coordinates
    int windowHeight = 1080;
    /// --window was given: its size wins over the one kept from the last start.
    bool windowGiven = false;
    /// A PNG of the last frame (or of the frame at screenshotAt) is written here.
    std::string screenshotPath;
    double screenshotAt = -1;  ///< seconds of game time; < 0: the last frame
    /// Audio offset in milliseconds for this start, over the saved one.
    std::optional<int> audioOffsetMs;
    /// In the window the song clock adds up frame times instead of following the
    /// audio, as it did before; for measuring the drift the following removes.
    bool frameClock = false;
    /// One line on standard output per step of the run, the game's chatter hidden.
    bool demo = false;
    /// The local date of this start, "dd-MM-yyyy" (the daily sign-in's day);
    /// empty: the clock's.
    std::string today;
    bool help = false;
};

/// One command-line option: the table of them makes both the parser and --help.
struct Option {
    std::string_view name;   ///< "--frames"
    std::string_view arg;    ///< the value's name in --help ("N"); empty: a flag
    std::string_view needs;  ///< what a missing value is called ("a frame count")
    std::string_view help;   ///< the --help text, one line per '\n'
    /// Takes the value (empty for a flag) into the options; false with `error` set.
    bool (*apply)(AppOptions& options, const std::string& value, std::string& error);
};
/// Every option, in the order --help lists them ("-h" is --help too).
std::span<const Option> Options();

/// Parses argv; on a bad option returns nullopt and sets `error`.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// Whether `text` is a real calendar date written "dd-MM-yyyy".
bool IsDayMonthYear(const std::string& text);
/// The --help text.
std::string UsageText();
/// The per-user data folder ($XDG_DATA_HOME/whisker-beat or ~/.local/share/whisker-beat).
std::string DefaultDataDir();

}  // namespace app
