#pragma once
// Command-line options of catgame.

#include <cstdint>
#include <optional>
#include <string>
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
    bool help = false;
};

/// Parses argv; on a bad option returns nullopt and sets `error`.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// The --help text.
std::string UsageText();
/// The per-user data folder ($XDG_DATA_HOME/whisker-beat or ~/.local/share/whisker-beat).
std::string DefaultDataDir();

}  // namespace app
