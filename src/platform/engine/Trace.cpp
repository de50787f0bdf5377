/*
 * Writes the trace through one process-wide file handle; a null handle means closed and makes the
 * writers return early.
 */
#include "engine/Trace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {
std::FILE* g_File = nullptr;
}

bool Trace::Open(const std::string& path) {
    // Reopening must not leak the earlier handle.
    Close();
    g_File = std::fopen(path.c_str(), "w");
    if (!g_File) {
        LogError("Trace: cannot write '" + path + "'");
        return false;
    }
    return true;
}

void Trace::Close() {
    if (g_File)
        std::fclose(g_File);
    g_File = nullptr;
}

bool Trace::Flush() {
    if (!g_File)
        return false;
    // ferror also reports a failed write from before this flush.
    return std::fflush(g_File) == 0 && !std::ferror(g_File);
}

bool Trace::IsOpen() {
    return g_File != nullptr;
}

void Trace::Write(const std::string& kind, const nlohmann::ordered_json& fields) {
    if (!g_File)
        return;
    // Ordered, so every line starts with frame, time and kind.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = Time::FrameCount();
    // Rounded to four decimals: 1.23456 becomes 1.2346.
    line["time"] = std::round(Time::TimeSinceStart() * 10000.0) / 10000.0;
    line["kind"] = kind;
    // Fields that are not an object are dropped. A field named "time" replaces the value but keeps
    // its place.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    // Invalid UTF-8 is replaced, where the default handler would throw.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), g_File);
    std::fputc('\n', g_File);
}

void Trace::WriteFields(const std::string& kind, std::initializer_list<Field> fields) {
    // Checked here too, so a closed trace builds no JSON.
    if (!g_File)
        return;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const Field& f : fields) {
        auto& slot = doc[std::string(f.key)];
        if (const double* number = std::get_if<double>(&f.value))
            slot = *number;
        else
            slot = std::string(std::get<std::string_view>(f.value));
    }
    Write(kind, doc);
}

}  // namespace engine
