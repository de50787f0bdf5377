// Tools: local files and paths.
#include "core/Tools.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace DemoLogic {
namespace {

namespace fs = std::filesystem;

// ---- UTF-8 --------------------------------------------------------------

constexpr char32_t kReplacement = engine::kUtf8Replacement;

// UTF-16 or UTF-32 (as a byte-order mark names them) to UTF-8.
std::string WideToUtf8(std::string_view bytes, std::size_t unit, bool bigEndian) {
    // Builds a unit from its most significant byte down, so little-endian input is read backwards:
    // bytes 41 00 give 0x0041.
    const auto unitAt = [&](std::size_t pos) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < unit; ++k) {
            const auto b = static_cast<unsigned char>(bytes[pos + (bigEndian ? k : unit - 1 - k)]);
            v = (v << 8) | b;
        }
        return v;
    };
    std::string out;
    const std::size_t count = bytes.size() / unit;
    for (std::size_t n = 0; n < count; ++n) {
        uint32_t v = unitAt(n * unit);
        // A high surrogate followed by a low one forms a single character, and the extra ++n
        // consumes the second half: D83D DE00 becomes 0x1F600. The count check keeps the
        // look-ahead inside the text.
        if (unit == 2 && v >= 0xD800 && v <= 0xDBFF && n + 1 < count) {
            const uint32_t lowHalf = unitAt((n + 1) * unit);
            if (lowHalf >= 0xDC00 && lowHalf <= 0xDFFF) {
                v = 0x10000 + ((v - 0xD800) << 10) + (lowHalf - 0xDC00);
                ++n;
            }
        }
        // Catches surrogates left without a partner and, for 4-byte units, values beyond Unicode.
        const bool bad = v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
        engine::Utf8Append(out, bad ? kReplacement : static_cast<char32_t>(v));
    }
    // The division above ignores an incomplete last unit; it shows up as one replacement
    // character.
    if (bytes.size() % unit != 0)
        engine::Utf8Append(out, kReplacement);
    return out;
}

std::string DecodeText(std::string bytes) {
    // A view into bytes, so bytes must stay untouched until the last use of the view.
    const std::string_view all(bytes);
    // Compared as views: GCC's -O3 misreads std::equal over a moved-in string.
    const auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        const std::string_view mark(reinterpret_cast<const char*>(bom.begin()), bom.size());
        // substr clamps to the text's length, so a text shorter than the mark simply compares
        // unequal.
        return all.substr(0, mark.size()) == mark;
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return engine::Utf8Sanitize(bytes.substr(3));
    // The 4-byte marks must be tested before the 2-byte ones: FF FE 00 00 also starts with FF FE
    // and would otherwise be read as UTF-16.
    if (startsWith({0xFF, 0xFE, 0x00, 0x00}))
        return WideToUtf8(all.substr(4), 4, false);
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return WideToUtf8(all.substr(4), 4, true);
    if (startsWith({0xFF, 0xFE}))
        return WideToUtf8(all.substr(2), 2, false);
    if (startsWith({0xFE, 0xFF}))
        return WideToUtf8(all.substr(2), 2, true);
    return engine::Utf8Sanitize(std::move(bytes));
}

}  // namespace

// ---- Files and paths ------------------------------------------------------

std::string Tools::WebLocalPath() {
    return std::string(filelink) + engine::Application::PersistentDataPath();
}

std::string Tools::WebLocalAssetsPath() {
    return std::string(filelink) + engine::Application::StreamingAssetsPath();
}

std::string Tools::ReplaceFileStart(const std::string& path) {
    const std::string_view prefix(filelink);
    // rfind with position 0 tests only the start of the path, without searching the rest.
    if (path.rfind(prefix, 0) != 0)
        return path;
    std::string out;
    out.reserve(path.size());
    for (std::size_t pos = 0; pos < path.size();) {
        const auto next = path.find(prefix, pos);
        if (next == std::string::npos) {
            out.append(path, pos, std::string::npos);
            break;
        }
        out.append(path, pos, next - pos);
        pos = next + prefix.size();
    }
    return out;
}

bool Tools::FileExists(const std::string& path) {
    std::error_code ec;
    const std::string local = ReplaceFileStart(path);
    // The error_code overload makes a failed query count as false instead of throwing.
    return !local.empty() && fs::is_regular_file(local, ec);
}

std::string Tools::GetFileDirectory(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    p = ReplaceFileStart(p);
    const auto slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    // A slash at the very start is the root itself: "/a.txt" gives "/", while "/" alone has no
    // directory part.
    if (slash == 0)
        return p.size() > 1 ? "/" : "";
    return p.substr(0, slash);
}

std::string Tools::StreamReader(const std::string& path) {
    const std::string local = ReplaceFileStart(path);
    if (!FileExists(local))
        return "";
    // Binary mode keeps newline translation from altering the bytes, which would upset UTF-16 and
    // UTF-32 text.
    std::ifstream in(local, std::ios::binary);
    if (!in)
        return "";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error part-way discards what was read, so callers don't get a truncated text.
    if (in.bad())
        return "";
    return DecodeText(std::move(bytes));
}

void Tools::StreamWriter(const std::string& path, const std::string& data) {
    const std::string local = ReplaceFileStart(path);
    if (local.empty()) {
        engine::Log("文件写入失败:" + local + " Error:empty path");
        return;
    }
    std::string error;
    if (!WriteFileAtomic(local, data, &error))
        engine::Log("文件写入失败:" + local + " Error:" + error);
}

std::string Tools::TempPathFor(const std::string& path) {
    return engine::AtomicTempPathFor(path);
}

bool Tools::WriteFileAtomic(const std::string& path, const std::string& content,
                            std::string* error) {
    return engine::WriteFileAtomic(path, content, error);
}

}  // namespace DemoLogic
