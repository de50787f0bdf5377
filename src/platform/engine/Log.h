#pragma once
// The engine log: diagnostics of the platform and the game's error lines. It is
// apart from the console (standard output), which the game's own debug lines use.

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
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
/// The least level written to standard error (default Info: every line).
/// Sinks see every line whatever the level.
void SetLogStderrLevel(LogLevel least);
LogLevel LogStderrLevel();

/// How console lines reach standard output: not at all, as plain text, or in
/// ANSI colour (for a terminal). The rich-text markup is never printed.
enum class ConsoleOutput { Off, Plain, Colour };

/// The console: standard output, with sinks of its own (the trace reads it,
/// markup and all).
void ConsoleWrite(std::string_view line);
int AddConsoleSink(std::function<void(const std::string&)> sink);
void RemoveConsoleSink(int id);
/// true: Plain, false: Off.
void SetConsoleToStdout(bool enabled);
void SetConsoleOutput(ConsoleOutput output);
ConsoleOutput GetConsoleOutput();
/// A console line as printed: the colour, bold and italic tags of rich text
/// taken out, or (with `colour`) turned into ANSI escapes. Other text,
/// including a '<' that opens no such tag, stays as it is.
std::string FormatConsoleLine(std::string_view line, bool colour);

/// The type's name as written in code ("engine::SpriteRenderer"), not as the
/// compiler mangles it.
std::string TypeName(const std::type_info& type);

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
