/*
 * Parses the arguments after the program name, then either exits early, with 2 for bad options or
 * 0 after printing help, or builds the game and returns Run's result.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "GameApp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        // One line: the whole help would bury what was wrong.
        std::fprintf(stderr, "catgame: %s; see --help\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    app::GameApp game(*options);
    return game.Run();
}
