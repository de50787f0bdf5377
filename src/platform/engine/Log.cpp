/*
 * Routes text to two separate channels, the engine log and the console, each with its own standard
 * stream switch and its own set of callbacks. The log functions funnel into LogAt and console text
 * goes through ConsoleWrite; both write to the stream first and then call the sinks in ascending
 * id order. The switches, sink maps and id counter live in one shared state object.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>
#include <typeinfo>

namespace engine {
namespace {

struct Sinks {
    std::map<int, std::function<void(LogLevel, const std::string&)>> log;
    std::map<int, std::function<void(const std::string&)>> console;
    // One counter serves both maps, so ids never repeat across channels: a log sink may get 1 and
    // the next console sink 2. Erasing an id that is not in the map does nothing.
    int nextId = 1;
    bool toStderr = true;
    bool toStdout = true;
};

Sinks& State() {
    // Built on first use, so logging works even from another file's static initialisers.
    static Sinks s;
    return s;
}

}  // namespace

void LogAt(LogLevel level, std::string_view text) {
    auto& s = State();
    const std::string line(text);
    if (s.toStderr) {
        const char* tag = level == LogLevel::Error     ? "[error] "
                          : level == LogLevel::Warning ? "[warning] "
                                                       : "";
        std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    }
    auto sinks = s.log;  // a sink may remove itself
    for (auto& [id, sink] : sinks)
        sink(level, line);
}

void Log(std::string_view text) {
    LogAt(LogLevel::Info, text);
}
void LogWarning(std::string_view text) {
    LogAt(LogLevel::Warning, text);
}
void LogError(std::string_view text) {
    LogAt(LogLevel::Error, text);
}

int AddLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    auto& s = State();
    s.log[s.nextId] = std::move(sink);
    return s.nextId++;
}
void RemoveLogSink(int id) {
    State().log.erase(id);
}
void SetLogToStderr(bool enabled) {
    State().toStderr = enabled;
}

void ConsoleWrite(std::string_view text) {
    auto& s = State();
    const std::string line(text);
    if (s.toStdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Iterates a copy, as LogAt does, so a sink may add or remove sinks; changes take effect from
    // the next write.
    auto sinks = s.console;
    for (auto& [id, sink] : sinks)
        sink(line);
}
int AddConsoleSink(std::function<void(const std::string&)> sink) {
    auto& s = State();
    s.console[s.nextId] = std::move(sink);
    return s.nextId++;
}
void RemoveConsoleSink(int id) {
    State().console.erase(id);
}
void SetConsoleToStdout(bool enabled) {
    State().toStdout = enabled;
}

// Rethrows to recover the type, since an exception_ptr cannot be inspected directly. A null
// pointer skips the throw and reaches the last return.
std::string DescribeException(std::exception_ptr e) {
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return std::string(typeid(ex).name()) + ": " + ex.what();
    } catch (...) {
        return "unknown exception";
    }
    return "no exception";
}

}  // namespace engine
