#include "core/Tools.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <system_error>
#include <typeinfo>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace DemoLogic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;
// Ticks of 9999-12-31 23:59:59.9999999, the last representable date.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr int64_t kTicksPerSecond = 10'000'000;

int64_t LocalOffsetSeconds(std::time_t at) {
    std::tm local{};
    if (!localtime_r(&at, &local))
        return 0;
    return local.tm_gmtoff;
}

// An exact uniform draw in [0, range) (Lemire's method), the same on every
// standard library, so a seed means the same run everywhere.
uint32_t Below(std::mt19937& gen, uint32_t range) {
    uint64_t m = uint64_t{gen()} * range;
    auto low = static_cast<uint32_t>(m);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            m = uint64_t{gen()} * range;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

struct SharedState {
    int64_t tick;
    std::mt19937 randomn;
    int32_t iRDID2 = 0;
    // Seeds for GenerateSurname once Seed() ran; apart from randomn so that
    // naming never shifts the game's own draws.
    std::mt19937 surnameSeeds;
    bool surnameSeeded = false;

    SharedState() : tick(Tools::Ticks(Tools::Now())), randomn(SeedFromTick(tick)) {}

    static uint32_t SeedFromTick(int64_t t) {
        const auto bits = static_cast<uint64_t>(t);
        return static_cast<uint32_t>(bits) | static_cast<uint32_t>(bits >> 32);
    }
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

// ---- UTF-8 --------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at s[i] and advances i; an invalid byte is consumed
// alone and reads as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + len > s.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Text read as UTF-8 the way the platform's decoder does: bad sequences become U+FFFD.
std::string SanitizeUtf8(std::string bytes) {
    bool clean = true;
    for (std::size_t i = 0; i < bytes.size() && clean;)
        clean = NextCodePoint(bytes, i) != kReplacement;
    if (clean)
        return bytes;  // a literal U+FFFD takes the slow path and re-encodes the same
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t j = 0; j < bytes.size();)
        AppendUtf8(out, NextCodePoint(bytes, j));
    return out;
}

// Simple (one to one) lower-case mapping of the scripts song names use.
char32_t LowerCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if ((c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c == 0x130)
        return 'i';
    // Greek capitals with a tonos.
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    if (c == 0x178)
        return 0xFF;
    // Upper and lower case alternate: upper on even code points here...
    const bool even = c % 2 == 0;
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
         (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
         (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1E95) ||
         (c >= 0x1EA0 && c <= 0x1EFF)) &&
        even)
        return c + 1;
    // ... and on odd ones here.
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ||
         (c >= 0x4C1 && c <= 0x4CE)) &&
        !even)
        return c + 1;
    return c;
}

// UTF-16 or UTF-32 (as a byte-order mark names them) to UTF-8.
std::string WideToUtf8(std::string_view bytes, std::size_t unit, bool bigEndian) {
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
        if (unit == 2 && v >= 0xD800 && v <= 0xDBFF && n + 1 < count) {
            const uint32_t lowHalf = unitAt((n + 1) * unit);
            if (lowHalf >= 0xDC00 && lowHalf <= 0xDFFF) {
                v = 0x10000 + ((v - 0xD800) << 10) + (lowHalf - 0xDC00);
                ++n;
            }
        }
        const bool bad = v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
        AppendUtf8(out, bad ? kReplacement : static_cast<char32_t>(v));
    }
    if (bytes.size() % unit != 0)
        AppendUtf8(out, kReplacement);
    return out;
}

std::string DecodeText(std::string bytes) {
    const auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < bom.size())
            return false;
        return std::equal(bom.begin(), bom.end(), bytes.begin(), [](unsigned char a, char b) {
            return a == static_cast<unsigned char>(b);
        });
    };
    const std::string_view all(bytes);
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return SanitizeUtf8(bytes.substr(3));
    if (startsWith({0xFF, 0xFE, 0x00, 0x00}))
        return WideToUtf8(all.substr(4), 4, false);
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return WideToUtf8(all.substr(4), 4, true);
    if (startsWith({0xFF, 0xFE}))
        return WideToUtf8(all.substr(2), 2, false);
    if (startsWith({0xFE, 0xFF}))
        return WideToUtf8(all.substr(2), 2, true);
    return SanitizeUtf8(std::move(bytes));
}

// ---- Number text ----------------------------------------------------------

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

// The platform's text of a double: shortest round-trip digits, fixed between
// 1E-05 and 1E+15, scientific ("1E+15", "1.5E-07") outside.
std::string DoubleText(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "\u221E" : "-\u221E";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string sign;
    if (!sci.empty() && sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    const auto expText = sci.substr(ePos + 1);
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    if (exponent < -5 || exponent >= 15) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        std::string e(expText);
        if (e.front() != '-' && e.front() != '+')
            e = "+" + e;
        return out + "E" + e;
    }
    if (exponent < 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits)
        return sign + digits + std::string(intDigits - digits.size(), '0');
    return sign + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

bool ParseInt32(std::string_view text, int32_t& out) {
    text = TrimWhite(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

std::string TwoDigits(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return (v < 0 ? "-" : "") + digits;
}

// ---- Surnames -------------------------------------------------------------

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        out.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

struct SurnameLists {
    std::vector<std::string> vowels = SplitList(
        "a,a,a,a,a,e,e,e,e,e,e,e,e,e,e,e,i,i,i,o,o,o,u,y,ee,ee,ea,ea,ey,eau,eigh,oa,oo,ou,ough,ay");
    std::vector<std::string> a = SplitList("s,s,s,s,t,t,t,t,t,n,n,r,l,d,sm,sl,sh,sh,th,th,th");
    std::vector<std::string> b = SplitList("sh,sh,st,st,b,c,f,g,h,k,l,m,p,p,ph,wh");
    std::vector<std::string> c =
        SplitList("x,ss,ss,ch,ch,ck,ck,dd,kn,rt,gh,mm,nd,nd,nn,pp,ps,tt,ff,rr,rk,mp,ll");
    std::vector<std::string> d = SplitList("j,j,j,v,v,w,w,w,z,qu,qu");
};

const SurnameLists& Lists() {
    static const SurnameLists lists;
    return lists;
}

// The name matches "(.+)(ay|e|ee|ea|oo)$": one of the endings after at least
// one more character ("ee" is covered by "e").
bool EndsLikeMc(std::string_view name) {
    for (std::string_view ending : {"ay", "e", "ea", "oo"}) {
        if (name.size() > ending.size() && name.ends_with(ending))
            return true;
    }
    return false;
}

std::string UpperFirst(std::string s) {
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

// ---- Safe invocation and logging -------------------------------------------

void Tools::LogNotifyFailure(std::exception_ptr error) {
    engine::LogError("action通知异常-->" + engine::DescribeException(error));
}

void Tools::Debug(GlobalEnum::DebugColor dc, std::string_view str) {
    const std::string line = "host debug:" + std::string(str);
    switch (dc) {
        case GlobalEnum::DebugColor::Red:
            engine::ConsoleWrite("<color=#ff0000ff>" + line + "</color>");
            break;
        case GlobalEnum::DebugColor::Yellow:
            engine::ConsoleWrite("<color=#ffff00ff>" + line + "</color>");
            break;
        case GlobalEnum::DebugColor::Green:
            engine::ConsoleWrite("<color=#00ff00ff>" + line + "</color>");
            break;
        default:
            engine::ConsoleWrite(line);
            break;
    }
}

// ---- Random ---------------------------------------------------------------

int32_t Tools::SysRandom(int32_t min, int32_t max) {
    if (max <= min)
        return min;
    const auto range = static_cast<uint32_t>(int64_t{max} - int64_t{min});
    return static_cast<int32_t>(int64_t{min} + Below(Shared().randomn, range));
}

void Tools::Seed(uint32_t seed) {
    auto& state = Shared();
    state.randomn.seed(seed);
    state.surnameSeeds.seed(seed ^ 0x9E3779B9u);
    state.surnameSeeded = true;
}

std::string Tools::GenerateSurname() {
    auto& state = Shared();
    if (state.surnameSeeded)
        return GenerateSurname(static_cast<uint32_t>(state.surnameSeeds()));
    std::random_device device;
    return GenerateSurname(device());
}

std::string Tools::GenerateSurname(uint32_t seed) {
    std::mt19937 gen(seed);
    return GenerateSurname(
        [&gen](int32_t n) { return static_cast<int32_t>(Below(gen, static_cast<uint32_t>(n))); });
}

std::string Tools::GenerateSurname(const std::function<int32_t(int32_t)>& next) {
    static constexpr std::array<int, 10> kSyllables{2, 2, 2, 2, 2, 2, 3, 3, 3, 4};
    const SurnameLists& lists = Lists();
    const auto R = [&](std::size_t size) {
        const auto n = static_cast<int32_t>(size);
        return static_cast<int>(std::clamp<int32_t>(next(n), 0, n - 1));
    };
    const auto pick = [&](const std::vector<std::string>& list) -> const std::string& {
        return list[static_cast<std::size_t>(R(list.size()))];
    };

    std::string name;
    const int syllables = kSyllables[static_cast<std::size_t>(R(kSyllables.size()))];
    for (int i = 0; i < syllables; ++i) {
        const int d = R(1000);
        const std::vector<std::string>* consonants = &lists.a;
        if (d >= 775) {
            if (i > 0 && d < 875) {
                consonants = &lists.c;
            } else {
                consonants = d >= 985 ? &lists.d : &lists.b;
            }
        }
        name += pick(*consonants);
        name += pick(lists.vowels);

        const auto length = name.size();
        if (length < 5)
            continue;
        if (R(1000) < 800)
            break;
        if (length < 7)
            continue;
        if (R(1000) < 950)
            break;
        if (length != 7)
            break;
    }

    const auto length = static_cast<int>(name.size());
    const int e = length < 7 ? R(1000) + length * 10 : R(1000) - length * 25;
    if (e >= 400 && e < 775) {
        name += pick(lists.a);
    } else if (e >= 775 && e < 825) {
        name += pick(lists.b);
    } else if (e >= 825 && e < 840) {
        name += "ski";
    } else if (e >= 840 && e < 860) {
        name += "son";
    } else if (e >= 860) {
        if (EndsLikeMc(name) || name.size() < 5)
            return "Mc" + UpperFirst(name);
        name += "ez";
    }
    return UpperFirst(name);
}

// ---- Text and numbers -----------------------------------------------------

std::vector<int32_t> Tools::GetDigitNum(int32_t num) {
    return {num % 10, num / 10 - (num / 100) * 10, num / 100 - (num / 1000) * 10};
}

int32_t Tools::TextLength(std::string_view Text) {
    int32_t width = 0;
    for (std::size_t i = 0; i < Text.size();) {
        const char32_t cp = NextCodePoint(Text, i);
        width += cp < 0x80 ? 1 : cp >= 0x10000 ? 4 : 2;
    }
    return width;
}

std::string Tools::showHMS(int32_t sec) {
    const int64_t s = sec;
    return TwoDigits(s / 3600) + ":" + TwoDigits((s % 3600) / 60) + ":" + TwoDigits(s % 60);
}

std::string Tools::ToLowerUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(s, i);
        if (cp == kReplacement)
            out.append(s.substr(start, i - start));
        else
            AppendUtf8(out, LowerCodePoint(cp));
    }
    return out;
}

std::string Tools::SplitNumber(double value) {
    std::string text;
    if (!std::isfinite(value)) {
        text = DoubleText(value);
    } else {
        // Rounded by the C library (ties of exactly representable values go to even).
        const int n = std::snprintf(nullptr, 0, "%.2f", value);
        std::string raw(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(raw.data(), raw.size(), "%.2f", value);
        raw.resize(static_cast<std::size_t>(n));
        const bool negative = raw.front() == '-';
        const std::size_t intStart = negative ? 1 : 0;
        const std::size_t dot = raw.find('.');
        const std::string intPart = raw.substr(intStart, dot - intStart);
        std::string grouped;
        for (std::size_t k = 0; k < intPart.size(); ++k) {
            if (k > 0 && (intPart.size() - k) % 3 == 0)
                grouped += ',';
            grouped += intPart[k];
        }
        text = (negative ? "-" : "") + grouped + raw.substr(dot);
    }

    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0)
        return text;
    std::string s(TrimWhite(text));
    const auto lastNonZero = s.find_last_not_of('0');
    if (lastNonZero + 1 < s.size())
        s = s.substr(0, lastNonZero + 1) + " ";
    s = std::string(TrimWhite(s));
    if (!s.empty() && s.back() == '.')
        s.back() = ' ';
    return s;
}

std::string Tools::ObjToStr(const nlohmann::json& obj) {
    switch (obj.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return "";
        case nlohmann::json::value_t::string:
            return obj.get_ref<const std::string&>();
        case nlohmann::json::value_t::boolean:
            return obj.get<bool>() ? "True" : "False";
        case nlohmann::json::value_t::number_integer:
            return std::to_string(obj.get<int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(obj.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return DoubleText(obj.get<double>());
        default:
            return obj.dump();
    }
}

int32_t Tools::ObjToInt32(const nlohmann::json& obj) {
    if (obj.is_null())
        return 0;
    int32_t value = 0;
    return ParseInt32(ObjToStr(obj), value) ? value : 0;
}

int32_t Tools::FloatToInt100(float value, int32_t t) {
    const float product = value * static_cast<float>(t);
    return ObjToInt32(nlohmann::json(static_cast<double>(std::floor(product))));
}

// ---- Time -----------------------------------------------------------------

Tools::DateTime Tools::Now() {
    const auto now = system_clock::now();
    const int64_t offset = LocalOffsetSeconds(system_clock::to_time_t(now));
    return DateTime(floor<TimeTicks>(now.time_since_epoch()) + seconds(offset));
}

int64_t Tools::Ticks(DateTime dt) {
    return dt.time_since_epoch().count() + kTicksAtUnixEpoch;
}

Tools::DateTime Tools::FromTicks(int64_t ticks) {
    return DateTime(TimeTicks(ticks - kTicksAtUnixEpoch));
}

int32_t Tools::ConvertDateTimeInt(DateTime time) {
    const auto localEpoch = DateTime(seconds(LocalOffsetSeconds(0)));
    const int64_t s = duration_cast<seconds>(time - localEpoch).count();
    return static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t Tools::GetDayOfWeek(DateTime date) {
    return static_cast<int32_t>(weekday(floor<days>(date)).iso_encoding());
}

int64_t Tools::TimeCycle(DateTime dt, int32_t size) {
    if (size == 0)
        return 0;
    return Ticks(dt) / kTicksPerSecond / size;
}

Tools::DateTime Tools::TimeCycleBack(int64_t dt, int32_t size) {
    int64_t ticks = 0;
    if (__builtin_mul_overflow(dt, int64_t{size}, &ticks) ||
        __builtin_mul_overflow(ticks, kTicksPerSecond, &ticks) || ticks < 0 || ticks > kMaxTicks) {
        engine::LogError("Tools.TimeCycleBack: period " + std::to_string(dt) + " of " +
                         std::to_string(size) + " s lies outside the years 1 to 9999");
        return FromTicks(0);
    }
    return FromTicks(ticks);
}

std::string Tools::GetRecordID() {
    auto& state = Shared();
    if (state.iRDID2 > 990)
        state.iRDID2 = 0;
    ++state.iRDID2;

    const DateTime now = Now();
    const auto day = floor<days>(now);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> hms(floor<seconds>(now - day));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u%02d%02d%02d%03d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), state.iRDID2);
    return buf;
}

// ---- Hashing and encoding -------------------------------------------------

std::string Tools::Md5Sum(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        engine::LogError("Tools.Md5Sum: the MD5 digest is not available");
        return "";
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int k = 0; k < length; ++k) {
        hex += kHex[digest[k] >> 4];
        hex += kHex[digest[k] & 0x0F];
    }
    return hex;
}

std::string Tools::CommonMD5(const std::string& str) {
    return Md5Sum(str);
}

std::string Tools::EncodeBase64(const std::string& source) {
    // EVP_EncodeBlock takes an int length.
    if (source.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4 * 3)) {
        return source;
    }
    std::string out(4 * ((source.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(source.data()),
                                  static_cast<int>(source.size()));
    if (n < 0)
        return source;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Tools::DecodeBase64(const std::string& result) {
    std::string clean;
    clean.reserve(result.size());
    for (char c : result) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            clean += c;
    }
    if (clean.size() % 4 != 0)
        return result;
    if (clean.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return result;

    // EVP_DecodeBlock neither checks where '=' stands nor drops the padding bytes.
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (std::size_t k = 0; k < clean.size() - padding; ++k) {
        const auto c = static_cast<unsigned char>(clean[k]);
        if (!std::isalnum(c) && c != '+' && c != '/')
            return result;
    }
    if (clean.empty())
        return "";

    std::string bytes(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0 || static_cast<std::size_t>(n) < padding)
        return result;
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return SanitizeUtf8(std::move(bytes));
}

std::string Tools::DecodeBase64_Comm(const std::string& result) {
    return DecodeBase64(result);
}

// ---- Dictionaries to text -------------------------------------------------

std::string Tools::DicToStrA(const ObjectDictionary& dataDic) {
    std::vector<const ObjectDictionary::value_type*> entries;
    entries.reserve(dataDic.size());
    for (const auto& entry : dataDic)
        entries.push_back(&entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text;
    for (const auto* entry : entries)
        text += entry->first + "=" + ObjToStr(entry->second) + "&";
    return text;
}

std::string Tools::DicToUrlParams(const ObjectDictionary& map) {
    std::string text;
    for (const auto& [key, value] : map)
        text += key + "=" + ObjToStr(value) + "&";
    const auto first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

// ---- Files and paths ------------------------------------------------------

std::string Tools::WebLocalPath() {
    return std::string(filelink) + engine::Application::PersistentDataPath();
}

std::string Tools::WebLocalAssetsPath() {
    return std::string(filelink) + engine::Application::StreamingAssetsPath();
}

std::string Tools::ReplaceFileStart(const std::string& path) {
    const std::string_view prefix(filelink);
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
    return !local.empty() && fs::is_regular_file(local, ec);
}

std::string Tools::GetFileDirectory(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    p = ReplaceFileStart(p);
    const auto slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return p.size() > 1 ? "/" : "";
    return p.substr(0, slash);
}

std::string Tools::StreamReader(const std::string& path) {
    const std::string local = ReplaceFileStart(path);
    if (!FileExists(local))
        return "";
    std::ifstream in(local, std::ios::binary);
    if (!in)
        return "";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

namespace {

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The rename itself only survives a power cut once the folder is flushed too.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool Tools::WriteFileAtomic(const std::string& path, const std::string& content,
                            std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return fail("cannot create folder " + target.parent_path().string() + ": " +
                        ec.message());
    }
    std::string tmp = TempPathFor(path) + "XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(ErrnoText("cannot create", tmp));
    ::fchmod(fd, 0644);
    if (!WriteAll(fd, content)) {
        const std::string why = ErrnoText("cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::fsync(fd) != 0) {
        const std::string why = ErrnoText("cannot flush", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::close(fd) != 0) {
        const std::string why = ErrnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = ErrnoText("cannot rename over", path);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    SyncFolder(target.parent_path());
    return true;
}

// ---- Geometry -------------------------------------------------------------

bool Tools::InRect(engine::Vector3 centerPos, float height, float width,
                   engine::Vector3 targetPoint) {
    // Compared as intervals rather than through cross products: same answer,
    // edges included, but a zero-sized side does not let every point through.
    const float halfW = std::fabs(width) / 2;
    const float halfH = std::fabs(height) / 2;
    return targetPoint.x >= centerPos.x - halfW && targetPoint.x <= centerPos.x + halfW &&
           targetPoint.y >= centerPos.y - halfH && targetPoint.y <= centerPos.y + halfH;
}

float Tools::GetCross(engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p) {
    return (p1.x - p2.x) * (p1.y - p.y) - (p1.y - p2.y) * (p1.x - p.x);
}

// ---- Scene objects --------------------------------------------------------

void Tools::SetParentKeepScale(engine::Transform* self, engine::Transform* parent) {
    if (!self) {
        engine::LogError("Tools.SetParentKeepScale: no transform to re-parent");
        return;
    }
    self->SetParent(parent, true);
    if (self->parent() != parent)
        return;  // refused (and logged) by the transform
    self->SetLocalPosition(engine::Vector3::Zero());
    self->SetLocalEulerAngles(engine::Vector3::Zero());
}

void Tools::SetParent(engine::Transform* self, engine::Transform* parent) {
    if (!self) {
        engine::LogError("Tools.SetParent: no transform to re-parent");
        return;
    }
    SetParentKeepScale(self, parent);
    self->SetLocalScale(engine::Vector3::One());
}

}  // namespace DemoLogic
