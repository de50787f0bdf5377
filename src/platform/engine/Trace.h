#pragma once
// The run's trace: JSON Lines, one object a line, each with "frame", "time"
// (seconds of game time) and "kind", plus the kind's own fields. Closed unless
// the app opens it, and then costs nothing.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Trace {
  public:
    /// Opens (truncates) the file; false with a log line when it cannot be written.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    /// Writes one line: {"frame":..,"time":..,"kind":kind, ...fields}.
    static void Write(const std::string& kind, const nlohmann::ordered_json& fields);
};

}  // namespace engine
