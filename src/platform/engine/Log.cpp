/*
 * Sends log lines to standard error and console lines to standard output, then hands each to the
 * sinks added for its kind. Both paths share one state object with the sink tables, the id counter
 * and the output settings. Log sinks also see lines below the stderr level, and console sinks get
 * the line with its markup, before FormatConsoleLine strips or translates it for printing. Nothing
 * here takes a lock, so callers must not use it from several threads at once.
 */
#include "engine/Log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {
namespace {

struct Sinks {
    std::map<int, std::function<void(LogLevel, const std::string&)>> log;
    std::map<int, std::function<void(const std::string&)>> console;
    // One counter serves both tables, so a log sink and a console sink never share an id; as ids
    // grow, sinks are called in the order they were added.
    int nextId = 1;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    ConsoleOutput consoleOutput = ConsoleOutput::Plain;
};

// Built at the first call, so it is ready even when another file's static initialiser logs a line.
Sinks& State() {
    static Sinks s;
    return s;
}

}  // namespace

void LogAt(LogLevel level, std::string_view text) {
    auto& s = State();
    const std::string line(text);
    if (s.toStderr && level >= s.stderrLevel) {
        const char* tag = level == LogLevel::Error     ? "[error] "
                          : level == LogLevel::Warning ? "[warning] "
                                                       : "";
        std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    }
    // Looping over a copy also means that a sink added meanwhile first sees the next line, and one
    // removed meanwhile may still get this one.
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
void SetLogStderrLevel(LogLevel least) {
    State().stderrLevel = least;
}
LogLevel LogStderrLevel() {
    return State().stderrLevel;
}

namespace {

/// The ANSI foreground of a "#rrggbb" or "#rrggbbaa" colour: one of the eight
/// basic colours when it is one (every terminal has them), else 24-bit.
std::string AnsiColour(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8)
        return {};
    unsigned v[3];
    for (int i = 0; i < 3; ++i) {
        const std::string part(hex.substr(static_cast<size_t>(i) * 2, 2));
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
        // A pair like "1g" stops at the g, so `end` falls short and the colour is refused. An
        // alpha pair is neither read nor checked.
        if (end != part.c_str() + 2)
            return {};
    }
    const bool r = v[0] == 0xff, g = v[1] == 0xff, b = v[2] == 0xff;
    const bool pure = (v[0] == 0 || r) && (v[1] == 0 || g) && (v[2] == 0 || b);
    // The basic codes add 1 for red, 2 for green and 4 for blue to 30: "ffff00" gives 33, while
    // "ff8000" goes on to the 24-bit form with 255;128;0.
    if (pure)
        return "\x1b[" + std::to_string(30 + (r ? 1 : 0) + (g ? 2 : 0) + (b ? 4 : 0)) + "m";
    return "\x1b[38;2;" + std::to_string(v[0]) + ";" + std::to_string(v[1]) + ";" +
           std::to_string(v[2]) + "m";
}

}  // namespace

std::string FormatConsoleLine(std::string_view line, bool colour) {
    std::string out;
    out.reserve(line.size());
    // The open tags, innermost last, and what they add up to, so a closing tag
    // restores the rest in a few codes however deep the nesting.
    std::vector<char> open;  // 'c', 'b' or 'i'
    std::vector<std::string> colours;
    int bold = 0, italic = 0;
    // The reset code drops every style at once, so the innermost colour and any bold or italic
    // still open are put on again after it.
    const auto restore = [&] {
        out += "\x1b[0m";
        if (!colours.empty())
            out += colours.back();
        if (bold > 0)
            out += "\x1b[1m";
        if (italic > 0)
            out += "\x1b[3m";
    };
    // One scan: the next '>' is looked for again only once `i` has passed it.
    size_t close = line.find('>');
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '<') {
            if (close != std::string_view::npos && close < i)
                close = line.find('>', i);
            if (close == std::string_view::npos) {
                out.append(line.substr(i));
                break;
            }
            const std::string_view tag = line.substr(i + 1, close - i - 1);
            char kind = 0;
            std::string code;
            bool closing = false;
            if (tag.rfind("color=#", 0) == 0) {
                code = AnsiColour(tag.substr(7));
                // A colour that does not parse leaves `kind` at 0, and the tag is then printed
                // like ordinary text.
                kind = code.empty() ? 0 : 'c';
            } else if (tag == "b") {
                kind = 'b';
            } else if (tag == "i") {
                kind = 'i';
            } else if (tag == "/color" || tag == "/b" || tag == "/i") {
                kind = '/';
                closing = true;
            }
            if (kind != 0) {
                if (closing) {
                    // A closing tag ends the innermost open tag, whichever name it carries; with
                    // none open it is just dropped from the text.
                    if (!open.empty()) {
                        const char last = open.back();
                        open.pop_back();
                        if (last == 'c')
                            colours.pop_back();
                        bold -= last == 'b';
                        italic -= last == 'i';
                    }
                    if (colour)
                        restore();
                } else {
                    open.push_back(kind);
                    if (kind == 'c')
                        colours.push_back(code);
                    bold += kind == 'b';
                    italic += kind == 'i';
                    if (colour)
                        out += kind == 'c' ? code : kind == 'b' ? "\x1b[1m" : "\x1b[3m";
                }
                i = close + 1;
                continue;
            }
        }
        // When no tag matched, only the '<' itself is copied, so a real tag that starts further
        // on, before the same '>', is still found.
        out += line[i++];
    }
    // Tags left open must not style the lines printed after this one.
    if (colour && !open.empty())
        out += "\x1b[0m";
    return out;
}

void ConsoleWrite(std::string_view text) {
    auto& s = State();
    const std::string line(text);
    if (s.consoleOutput != ConsoleOutput::Off) {
        const std::string shown = FormatConsoleLine(line, s.consoleOutput == ConsoleOutput::Colour);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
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
    State().consoleOutput = enabled ? ConsoleOutput::Plain : ConsoleOutput::Off;
}
void SetConsoleOutput(ConsoleOutput output) {
    State().consoleOutput = output;
}
ConsoleOutput GetConsoleOutput() {
    return State().consoleOutput;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter; a name it cannot
    // read is returned mangled.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

std::string DescribeException(std::exception_ptr e) {
    try {
        // An exception_ptr cannot be looked into, so it is thrown again and caught by type, where
        // typeid gives the type really thrown. A null pointer falls through to the last return.
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return TypeName(typeid(ex)) + ": " + ex.what();
    } catch (...) {
        return "unknown exception";
    }
    return "no exception";
}

}  // namespace engine
