#pragma once
// The run's trace: JSON Lines, one object a line, each with "frame", "time"
// (seconds of game time) and "kind", plus the kind's own fields. Closed unless
// the app opens it, and then costs nothing.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Trace {
  public:
    /// Opens (truncates) the file; false with a log line when it cannot be written.
    static bool Open(const std::string& path);
    static void Close();
    /// Pushes what was written to the file; false when the trace is not open
    /// or a line could not be written (a full disk, a closed pipe).
    static bool Flush();
    static bool IsOpen();
    /// Writes one line: {"frame":..,"time":..,"kind":kind, ...fields}.
    static void Write(const std::string& kind, const nlohmann::ordered_json& fields);

    /// A field of plain value, for writers that need no JSON of their own.
    struct Field {
        std::string_view key;
        std::variant<double, std::string_view> value;
    };
    /// The same line from plain fields, in the order given.
    static void WriteFields(const std::string& kind, std::initializer_list<Field> fields);
};

}  // namespace engine
