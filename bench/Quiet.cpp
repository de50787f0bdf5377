// The benchmark binary prints its results: the game's console lines and the
// engine's info and warning lines stay off the terminal (errors still show).
#include "engine/Log.h"

namespace {

const bool kQuiet = [] {
    engine::SetConsoleOutput(engine::ConsoleOutput::Off);
    engine::SetLogStderrLevel(engine::LogLevel::Error);
    return true;
}();

}  // namespace
