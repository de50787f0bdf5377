#pragma once
// The engine log: diagnostics of the platform and the game's error lines. It is
// apart from the console (standard output), which the game's own debug lines use.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Writes one line to the engine log (standard error and every sink).
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogAt(LogLevel level, std::string_view text);

/// A sink sees every engine log line; returns an id for RemoveLogSink.
int AddLogSink(std::function<void(LogLevel, const std::string&)> sink);
void RemoveLogSink(int id);

/// Whether lines also go to standard error (tests turn this off to keep output short).
void SetLogToStderr(bool enabled);

/// The console: standard output, with sinks of its own (the trace reads it).
void ConsoleWrite(std::string_view line);
int AddConsoleSink(std::function<void(const std::string&)> sink);
void RemoveConsoleSink(int id);
void SetConsoleToStdout(bool enabled);

/// Describes the exception in flight (type and message) for a log line.
std::string DescribeException(std::exception_ptr e);

/// The platform's boundary: runs `fn`, and an exception that escapes it is
/// written to the engine log naming `where`, and the frame goes on.
template <class F>
void Guarded(std::string_view where, F&& fn) {
    try {
        fn();
    } catch (...) {
        LogError(std::string("Exception in ") + std::string(where) + ": " +
                 DescribeException(std::current_exception()));
    }
}

}  // namespace engine
