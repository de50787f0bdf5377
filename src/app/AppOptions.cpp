/*
 * Turns command-line words into a filled-in AppOptions, and prints the matching help from the same
 * table. Each table row pairs an option's texts with a small function that checks its value and
 * stores it, so parsing and help can't drift apart. ParseOptions walks the arguments, finds the
 * row by name, fetches a value when the row asks for one and calls the row's function. The first
 * failure ends the parse with a message. Checks that involve several options, and the default data
 * folder, come after the walk, so option order doesn't matter to them.
 */
#include "AppOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string_view>

namespace app {
namespace {

// The whole string must be the number: for "12x" from_chars stops at the x, so p differs from end
// and the parse fails. Empty text, a leading space, a leading plus sign and a value too big for
// long long fail too. A number outside lo to hi is still written to `out`, so use `out` after a
// true result.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// strtod skips leading spaces and also reads "inf" and "nan", which the isfinite test turns away.
// `out` is written before the range test, and some table rows pass an option field directly; a
// rejected value then sits in that field, which is harmless because ParseOptions drops the whole
// AppOptions on failure.
bool ParseDouble(const std::string& s, double lo, double hi, double& out) {
    // For an empty string strtod leaves `end` at the start, which is also the end of the text, so
    // without this test "" would pass as 0 wherever 0 is in range.
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out) && out >= lo && out <= hi;
}

}  // namespace

bool IsDayMonthYear(const std::string& text) {
    if (text.size() != 10 || text[2] != '-' || text[5] != '-')
        return false;
    // Checking the eight digit positions first means the stoi calls below can't throw and can't
    // accept a sign or a space, as in "+1-02-2026".
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    const int d = std::stoi(text.substr(0, 2));
    const int m = std::stoi(text.substr(3, 2));
    const int y = std::stoi(text.substr(6, 4));
    const std::chrono::year_month_day ymd{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // ok() knows month lengths and leap years: 29-02-2024 passes, 29-02-2023 and 01-13-2026 don't.
    // The calendar type accepts year 0, so that one is excluded separately.
    return y >= 1 && ymd.ok();
}

namespace {

using Error = std::string;

bool Count(const std::string& v, long long lo, long long hi, long long& n) {
    return ParseInt(v, lo, hi, n);
}

// The options in the order --help lists them. `help` is the --help text, one
// line per '\n'; `needs` names the value a valueless option lacks.
const Option kOptions[] = {
    {"--headless", "", "", "run without a window or sound device (frames of exactly 1/fps s)",
     [](AppOptions& o, const std::string&, Error&) { return o.headless = true; }},
    {"--frames", "N", "a frame count",
     "quit after N frames (the quit hook runs, so the save is written)",
     [](AppOptions& o, const std::string& v, Error& e) {
         long long n = 0;
         if (!Count(v, 1, 1LL << 31, n)) {
             e = "--frames: not a positive frame count: " + v;
             return false;
         }
         o.frames = static_cast<int>(n);
         return true;
     }},
    {"--seconds", "S", "a number of seconds", "quit after S seconds of game time",
     [](AppOptions& o, const std::string& v, Error& e) {
         // The lower bound keeps 0 out, because a `seconds` of 0 means no limit.
         if (!ParseDouble(v, 1e-6, 1e9, o.seconds)) {
             e = "--seconds: not a positive number of seconds: " + v;
             return false;
         }
         return true;
     }},
    {"--fps", "F", "a frame rate", "frame rate of a headless run (default 60)",
     [](AppOptions& o, const std::string& v, Error& e) {
         // Parsed into a local double since the field is a float and ParseDouble writes through a
         // double reference.
         double d = 0;
         if (!ParseDouble(v, 1, 1000, d)) {
             e = "--fps: not a frame rate between 1 and 1000: " + v;
             return false;
         }
         o.fps = static_cast<float>(d);
         return true;
     }},
    {"--data-dir", "DIR", "a folder",
     "the persistent data folder holding the save file\n"
     "(default $XDG_DATA_HOME/whisker-beat or ~/.local/share/whisker-beat);\n"
     "one game per folder: exit code 4 when another game uses it",
     [](AppOptions& o, const std::string& v, Error&) {
         o.dataDir = v;
         return true;
     }},
    {"--show-fps", "", "", "publish the frame-rate report once a second",
     [](AppOptions& o, const std::string&, Error&) { return o.showFps = true; }},
    {"--autoplay", "", "", "every note is caught without the player",
     [](AppOptions& o, const std::string&, Error&) { return o.autoplay = true; }},
    {"--seed", "N", "a number", "seed the shared random source, so a run repeats exactly",
     [](AppOptions& o, const std::string& v, Error& e) {
         long long n = 0;
         if (!Count(v, 0, 0xFFFFFFFFLL, n)) {
             e = "--seed: not a number from 0 to 4294967295: " + v;
             return false;
         }
         // The range check above makes this cast lossless. A seed of 0 counts as given, because
         // the field is optional and an absent seed is the empty state.
         o.seed = static_cast<std::uint32_t>(n);
         return true;
     }},
    {"--trace", "FILE", "a file", "write a JSON Lines trace of the run to FILE",
     [](AppOptions& o, const std::string& v, Error&) {
         o.tracePath = v;
         return true;
     }},
    {"--script", "FILE", "a file",
     "play the steps of the JSON script FILE (taps, gestures, waits),\n"
     "then quit; exit code 2: unreadable script, 3: a step failed",
     [](AppOptions& o, const std::string& v, Error&) {
         o.scriptPath = v;
         return true;
     }},
    {"--content", "DIR", "a folder",
     "the content folder the desktop native SDK serves: song_list.json,\n"
     "charts/<id>.json, audio/<id>.ogg, remote_config.json\n"
     "(default the demo content the build made)",
     [](AppOptions& o, const std::string& v, Error&) {
         o.contentDir = v;
         return true;
     }},
    {"--content-delay", "S", "a number of seconds", "delay every content answer by S seconds",
     [](AppOptions& o, const std::string& v, Error& e) {
         if (!ParseDouble(v, 0, 1e6, o.contentDelay)) {
             e = "--content-delay: not a number of 0 or more: " + v;
             return false;
         }
         return true;
     }},
    {"--content-timeout", "S", "a number of seconds",
     "on the web: give up a content request after S seconds\n"
     "(default 15 for lists and charts, 60 for song audio)",
     [](AppOptions& o, const std::string& v, Error& e) {
         // Starts at 0.1 rather than 0, as 0 in this field stands for the default timeouts.
         if (!ParseDouble(v, 0.1, 1e6, o.contentTimeout)) {
             e = "--content-timeout: not a number of seconds of 0.1 or more: " + v;
             return false;
         }
         return true;
     }},
    {"--ads", "ready|none", "ready or none", "whether ads are ready (default ready)",
     [](AppOptions& o, const std::string& v, Error& e) {
         if (v != "ready" && v != "none") {
             e = "--ads: ready or none, not " + v;
             return false;
         }
         o.adsReady = v == "ready";
         return true;
     }},
    {"--ad-seconds", "S", "a number of seconds", "how long a shown ad lasts (default 3)",
     [](AppOptions& o, const std::string& v, Error& e) {
         if (!ParseDouble(v, 0, 1e6, o.adSeconds)) {
             e = "--ad-seconds: not a number of 0 or more: " + v;
             return false;
         }
         return true;
     }},
    {"--ads-visible", "", "",
     "also draw the cards of the ads the player did not ask for\n"
     "(splash, interstitial, native, banner); the game runs the same",
     [](AppOptions& o, const std::string&, Error&) { return o.adsVisible = true; }},
    {"--status-bar", "H", "a height in UI units", "status-bar height in UI units (default 0)",
     [](AppOptions& o, const std::string& v, Error& e) {
         double d = 0;
         if (!ParseDouble(v, 0, 1e6, d)) {
             e = "--status-bar: not a number of 0 or more: " + v;
             return false;
         }
         o.statusBarHeight = static_cast<float>(d);
         return true;
     }},
    {"--window", "WxH", "a size such as 540x1080",
     "size of the window (default 540x1080); it can be resized",
     [](AppOptions& o, const std::string& v, Error& e) {
         const auto x = v.find('x');
         long long w = 0, h = 0;
         // The npos test has to come first: npos + 1 wraps to 0, and the second substr would then
         // read the whole text as the height. The split is at the first lowercase x, so "540x1080"
         // gives 540 and 1080, while "540x10x80" fails on the height "10x80".
         if (x == std::string::npos || !Count(v.substr(0, x), 64, 16384, w) ||
             !Count(v.substr(x + 1), 64, 16384, h)) {
             e = "--window: not a size WxH of 64 to 16384 pixels: " + v;
             return false;
         }
         o.windowWidth = static_cast<int>(w);
         o.windowHeight = static_cast<int>(h);
         o.windowGiven = true;
         return true;
     }},
    {"--screenshot", "FILE", "a file", "write a PNG of the last frame to FILE on exit",
     [](AppOptions& o, const std::string& v, Error&) {
         o.screenshotPath = v;
         return true;
     }},
    {"--screenshot-at", "S", "a number of seconds",
     "with --screenshot: the frame at S seconds of game time instead",
     [](AppOptions& o, const std::string& v, Error& e) {
         // Zero is a valid time, the very start of the run. A negative one is refused because the
         // field's default of -1 marks "no time asked", which ParseOptions tests with >= 0.
         if (!ParseDouble(v, 0, 1e6, o.screenshotAt)) {
             e = "--screenshot-at: not a number of 0 or more: " + v;
             return false;
         }
         return true;
     }},
    {"--today", "dd-MM-yyyy", "a date such as 24-12-2026",
     "the local date of this start, as the daily sign-in counts days\n"
     "(default the clock's); a bad date exits with code 2",
     [](AppOptions& o, const std::string& v, Error& e) {
         if (!IsDayMonthYear(v)) {
             e = "--today: not a real date written dd-MM-yyyy (such as 24-12-2026): " + v;
             return false;
         }
         o.today = v;
         return true;
     }},
    {"--audio-offset", "MS", "milliseconds",
     "draw and judge the notes MS milliseconds later than the audio\n"
     "(-200 to 200) for this start only; the calibration screen saves one",
     [](AppOptions& o, const std::string& v, Error& e) {
         long long n = 0;
         if (!Count(v, -200, 200, n)) {
             e = "--audio-offset: not a whole number of milliseconds from -200 to 200: " + v;
             return false;
         }
         // An offset of 0 is stored as a given value, so it still overrides the saved one; leaving
         // the option out keeps the field empty.
         o.audioOffsetMs = static_cast<int>(n);
         return true;
     }},
    {"--frame-clock", "", "",
     "in the window the song clock adds up frame times and does not\n"
     "follow the audio (to measure the drift in the trace's sync lines)",
     [](AppOptions& o, const std::string&, Error&) { return o.frameClock = true; }},
    {"--demo", "", "",
     "say each step of the run in one line (start-up, the song, the\n"
     "score, the coins paid, the quit) and hide the game's own output",
     [](AppOptions& o, const std::string&, Error&) { return o.demo = true; }},
    {"--verbose", "", "", "also print the game's own console lines (in colour on a terminal)",
     [](AppOptions& o, const std::string&, Error&) { return o.verbose = true; }},
    {"--help", "", "", "show this text",
     [](AppOptions& o, const std::string&, Error&) { return o.help = true; }},
};

// Names must match exactly, so "--fps=30" is unknown. "-h" is rewritten here instead of having its
// own row, which keeps it out of the help list. The returned pointer is into the static table and
// needs no freeing; nullptr means no such option.
const Option* FindOption(std::string_view name) {
    if (name == "-h")
        name = "--help";
    for (const Option& opt : kOptions)
        if (opt.name == name)
            return &opt;
    return nullptr;
}

}  // namespace

std::span<const Option> Options() {
    return kOptions;
}

std::string UsageText() {
    std::string out =
        "Whisker Beat - a two-thumb music game: two cats eat the food that falls with the "
        "song.\n\nUsage: catgame [options]\n\n";
    constexpr std::size_t kColumn = 20;  // where the help text starts, after the indent
    for (const Option& opt : kOptions) {
        std::string left(opt.name);
        if (!opt.arg.empty())
            (left += ' ') += opt.arg;
        // Pads the name to the help column, but keeps at least two spaces after a long one.
        // "--frames N" is 10 characters and grows to 20; "--content-timeout S" is 19, so it grows
        // to 21 and its first help line starts one column further right.
        left.resize(std::max(kColumn, left.size() + 2), ' ');
        std::string_view help = opt.help;
        // Each pass prints one line of the help text, with the name on the first and blanks on the
        // rest. Testing `first` as well lets a row with empty help still print its name.
        for (bool first = true; !help.empty() || first; first = false) {
            const std::size_t nl = help.find('\n');
            out += "  ";
            out += first ? left : std::string(kColumn, ' ');
            out += help.substr(0, nl);
            out += '\n';
            // The last line has no newline after it, so the rest is set to empty to end the loop;
            // npos + 1 would wrap to 0 and print the same line forever.
            help = nl == std::string_view::npos ? std::string_view{} : help.substr(nl + 1);
        }
    }
    return out;
}

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset, otherwise the folder would land at the
    // root as "/whisker-beat". With neither variable usable, the result is relative to the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/whisker-beat";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/whisker-beat";
    return "./whisker-beat-data";
}

// Expects the arguments without the program name, since each word that isn't a value is looked up
// as an option. A repeated option overwrites the earlier value. "--help" doesn't stop the walk, so
// a bad option after it still fails the parse.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* opt = FindOption(a);
        if (!opt) {
            error = "unknown option: " + a;
            return std::nullopt;
        }
        std::string value;
        if (!opt->arg.empty()) {
            if (i + 1 >= args.size()) {
                error = a + " needs " + std::string(opt->needs);
                return std::nullopt;
            }
            // The next word is taken as it stands, even if it looks like an option: "--trace
            // --demo" traces to a file named "--demo" and leaves demo off. Advancing `i` here
            // keeps the loop from reading the value as an option.
            value = args[++i];
        }
        // A flag's function returns the result of assigning true, so flags succeed; a value's
        // function has already filled `error` when it returns false.
        if (!opt->apply(o, value, error))
            return std::nullopt;
    }
    // Checked after the walk, so the two screenshot options may come in either order.
    if (o.screenshotAt >= 0 && o.screenshotPath.empty()) {
        error = "--screenshot-at needs --screenshot FILE";
        return std::nullopt;
    }
    // An empty "--data-dir" value ends up at the default too, as it can't be told from a missing
    // option.
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    return o;
}

}  // namespace app
