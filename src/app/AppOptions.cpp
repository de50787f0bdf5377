#include "AppOptions.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace app {
namespace {

bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

bool ParseDouble(const std::string& s, double lo, double hi, double& out) {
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
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    const int d = std::stoi(text.substr(0, 2));
    const int m = std::stoi(text.substr(3, 2));
    const int y = std::stoi(text.substr(6, 4));
    const std::chrono::year_month_day ymd{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    return y >= 1 && ymd.ok();
}

std::string UsageText() {
    return R"(Whisker Beat - a two-thumb music game: two cats eat the food that falls with the song.

Usage: catgame [options]

  --headless          run without a window or sound device (frames of exactly 1/fps s)
  --frames N          quit after N frames (the quit hook runs, so the save is written)
  --seconds S         quit after S seconds of game time
  --fps F             frame rate of a headless run (default 60)
  --data-dir DIR      the persistent data folder holding the save file
                      (default $XDG_DATA_HOME/whisker-beat or ~/.local/share/whisker-beat);
                      one game per folder: exit code 4 when another game uses it
  --show-fps          publish the frame-rate report once a second
  --autoplay          every note is caught without the player
  --seed N            seed the shared random source, so a run repeats exactly
  --trace FILE        write a JSON Lines trace of the run to FILE
  --script FILE       play the steps of the JSON script FILE (taps, gestures, waits),
                      then quit; exit code 2: unreadable script, 3: a step failed
  --content DIR       the content folder the desktop native SDK serves: song_list.json,
                      charts/<id>.json, audio/<id>.ogg, remote_config.json
                      (default the demo content the build made)
  --content-delay S   delay every content answer by S seconds
  --ads ready|none    whether ads are ready (default ready)
  --ad-seconds S      how long a shown ad lasts (default 3)
  --ads-visible       also draw the cards of the ads the player did not ask for
                      (splash, interstitial, native, banner); the game runs the same
  --status-bar H      status-bar height in UI units (default 0)
  --window WxH        size of the window (default 540x1080); it can be resized
  --screenshot FILE   write a PNG of the last frame to FILE on exit
  --screenshot-at S   with --screenshot: the frame at S seconds of game time instead
  --today dd-MM-yyyy  the local date of this start, as the daily sign-in counts days
                      (default the clock's); a bad date exits with code 2
  --audio-offset MS   draw and judge the notes MS milliseconds later than the audio
                      (-200 to 200) for this start only; the calibration screen saves one
  --frame-clock       in the window the song clock adds up frame times and does not
                      follow the audio (to measure the drift in the trace's sync lines)
  --demo              say each step of the run in one line (start-up, the song, the
                      score, the coins paid, the quit) and hide the game's own output
  --verbose           also print the game's own console lines (in colour on a terminal)
  --help              show this text
)";
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/whisker-beat";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/whisker-beat";
    return "./whisker-beat-data";
}

std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        long long n = 0;
        double d = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--show-fps") {
            o.showFps = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--ads-visible") {
            o.adsVisible = true;
        } else if (a == "--frame-clock") {
            o.frameClock = true;
        } else if (a == "--frames") {
            auto v = value("a frame count");
            if (!v)
                return std::nullopt;
            if (!ParseInt(*v, 1, 1LL << 31, n)) {
                error = "--frames: not a positive frame count: " + *v;
                return std::nullopt;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            if (!v)
                return std::nullopt;
            if (!ParseDouble(*v, 1e-6, 1e9, d)) {
                error = "--seconds: not a positive number of seconds: " + *v;
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--fps") {
            auto v = value("a frame rate");
            if (!v)
                return std::nullopt;
            if (!ParseDouble(*v, 1, 1000, d)) {
                error = "--fps: not a frame rate between 1 and 1000: " + *v;
                return std::nullopt;
            }
            o.fps = static_cast<float>(d);
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v)
                return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v)
                return std::nullopt;
            if (!ParseInt(*v, 0, 0xFFFFFFFFLL, n)) {
                error = "--seed: not a number from 0 to 4294967295: " + *v;
                return std::nullopt;
            }
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--audio-offset") {
            auto v = value("milliseconds");
            if (!v)
                return std::nullopt;
            if (!ParseInt(*v, -200, 200, n)) {
                error =
                    "--audio-offset: not a whole number of milliseconds from -200 to 200: " + *v;
                return std::nullopt;
            }
            o.audioOffsetMs = static_cast<int>(n);
        } else if (a == "--trace") {
            auto v = value("a file");
            if (!v)
                return std::nullopt;
            o.tracePath = *v;
        } else if (a == "--script") {
            auto v = value("a file");
            if (!v)
                return std::nullopt;
            o.scriptPath = *v;
        } else if (a == "--content") {
            auto v = value("a folder");
            if (!v)
                return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--content-delay" || a == "--ad-seconds" || a == "--status-bar") {
            auto v = value(a == "--status-bar" ? "a height in UI units" : "a number of seconds");
            if (!v)
                return std::nullopt;
            if (!ParseDouble(*v, 0, 1e6, d)) {
                error = a + ": not a number of 0 or more: " + *v;
                return std::nullopt;
            }
            if (a == "--content-delay")
                o.contentDelay = d;
            else if (a == "--ad-seconds")
                o.adSeconds = d;
            else
                o.statusBarHeight = static_cast<float>(d);
        } else if (a == "--window") {
            auto v = value("a size such as 540x1080");
            if (!v)
                return std::nullopt;
            const auto x = v->find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v->substr(0, x), 64, 16384, w) ||
                !ParseInt(v->substr(x + 1), 64, 16384, h)) {
                error = "--window: not a size WxH of 64 to 16384 pixels: " + *v;
                return std::nullopt;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
            o.windowGiven = true;
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v)
                return std::nullopt;
            o.screenshotPath = *v;
        } else if (a == "--screenshot-at") {
            auto v = value("a number of seconds");
            if (!v)
                return std::nullopt;
            if (!ParseDouble(*v, 0, 1e6, d)) {
                error = "--screenshot-at: not a number of 0 or more: " + *v;
                return std::nullopt;
            }
            o.screenshotAt = d;
        } else if (a == "--today") {
            auto v = value("a date such as 24-12-2026");
            if (!v)
                return std::nullopt;
            if (!IsDayMonthYear(*v)) {
                error = "--today: not a real date written dd-MM-yyyy (such as 24-12-2026): " + *v;
                return std::nullopt;
            }
            o.today = *v;
        } else if (a == "--ads") {
            auto v = value("ready or none");
            if (!v)
                return std::nullopt;
            if (*v != "ready" && *v != "none") {
                error = "--ads: ready or none, not " + *v;
                return std::nullopt;
            }
            o.adsReady = *v == "ready";
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    if (o.screenshotAt >= 0 && o.screenshotPath.empty()) {
        error = "--screenshot-at needs --screenshot FILE";
        return std::nullopt;
    }
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    return o;
}

}  // namespace app
