// Tools: text and number formatting, object values and dictionaries to text.
#include "core/Tools.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/Utf8.h"

namespace DemoLogic {
namespace {

// ---- Number text ----------------------------------------------------------

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result is a view into the argument's text, so it lives no longer than that text. All-white
// input gives an empty view.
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
    // Writes the shortest digits that read back as v, such as "1.2345e+02". NaN and infinity have
    // no exponent part to split, so they had to return before this.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string sign;
    if (!sci.empty() && sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const auto ePos = sci.find('e');
    std::string digits;
    // Joins the digits without the point: "1.2345e+02" gives "12345" with exponent 2, and the
    // branches below place the point anew.
    for (char c : sci.substr(0, ePos)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    const auto expText = sci.substr(ePos + 1);
    // from_chars accepts a minus but no plus, so a plus is stepped over.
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
        // 0.00012 has the digits "12" and exponent -4, so three zeros go between the point and the
        // digits.
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // Exponent 2 means three digits before the point: "12345" becomes "123.45". When there are too
    // few digits, zeros fill up: 1500 is "15" with exponent 3 and becomes "1500".
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits)
        return sign + digits + std::string(intDigits - digits.size(), '0');
    return sign + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

// Accepts one optional sign and decimal digits with white space around them, nothing else. On
// failure out keeps its old value.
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
        // Lets 2147483648 through because it is the magnitude of the lowest int32_t; the test
        // after the sign is applied refuses it when positive. Checking at each digit also keeps
        // the 64-bit value from overflowing on long input.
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
    // The sign stays out of the padding, so -5 gives "-05".
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return (v < 0 ? "-" : "") + digits;
}

// Simple (one to one) lower-case mapping of the scripts song names use.
char32_t LowerCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned, so neither has a lower case.
    if ((c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // Must come before the even rule below, which would turn 0x130 into 0x131, the dotless i.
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

}  // namespace

// ---- Text and numbers -----------------------------------------------------

std::vector<int32_t> Tools::GetDigitNum(int32_t num) {
    // Units, tens and hundreds, in that order: 472 gives {2, 7, 4}. Higher digits are dropped, so
    // 1472 gives the same.
    return {num % 10, num / 10 - (num / 100) * 10, num / 100 - (num / 1000) * 10};
}

int32_t Tools::TextLength(std::string_view Text) {
    int32_t width = 0;
    for (std::size_t i = 0; i < Text.size();) {
        // Utf8Next moves i past the character it reads, which is what advances the loop. An ASCII
        // letter followed by an accented Latin one has width 3.
        const char32_t cp = engine::Utf8Next(Text, i);
        width += cp < 0x80 ? 1 : cp >= 0x10000 ? 4 : 2;
    }
    return width;
}

std::string Tools::showHMS(int32_t sec) {
    const int64_t s = sec;
    // Hours do not wrap at a day: 3725 gives "01:02:05" and 360000 gives "100:00:00".
    return TwoDigits(s / 3600) + ":" + TwoDigits((s % 3600) / 60) + ":" + TwoDigits(s % 60);
}

std::string Tools::ToLowerUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = engine::Utf8Next(s, i);
        // When decoding yields the replacement character, the source bytes are copied as they
        // stand instead of being encoded again.
        if (cp == engine::kUtf8Replacement)
            out.append(s.substr(start, i - start));
        else
            engine::Utf8Append(out, LowerCodePoint(cp));
    }
    return out;
}

std::string Tools::SplitNumber(double value) {
    std::string text;
    if (!std::isfinite(value)) {
        text = DoubleText(value);
    } else {
        // Rounded by the C library (ties of exactly representable values go to even).
        // The longest finite double is 309 digits before the point.
        char buf[400];
        const int n = std::snprintf(buf, sizeof buf, "%.2f", value);
        std::string raw(buf, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof buf} - 1)));
        const bool negative = raw.front() == '-';
        const std::size_t intStart = negative ? 1 : 0;
        const std::size_t dot = raw.find('.');
        const std::string intPart = raw.substr(intStart, dot - intStart);
        std::string grouped;
        for (std::size_t k = 0; k < intPart.size(); ++k) {
            // A comma goes before a digit when the digits left are a multiple of three: in "1234"
            // that is at k = 1. k > 0 prevents a leading comma in "123".
            if (k > 0 && (intPart.size() - k) % 3 == 0)
                grouped += ',';
            grouped += intPart[k];
        }
        text = (negative ? "-" : "") + grouped + raw.substr(dot);
    }

    // NaN and infinity have no point and return here.
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0)
        return text;
    std::string s(TrimWhite(text));
    // The point stops this search, so zeros of the whole part are kept: "1,200.50" becomes
    // "1,200.5".
    const auto lastNonZero = s.find_last_not_of('0');
    if (lastNonZero + 1 < s.size())
        s = s.substr(0, lastNonZero + 1) + " ";
    s = std::string(TrimWhite(s));
    // A whole number has lost both decimals by now, and its bare point turns into a space: 1234
    // gives "1,234 ", with that space at the end.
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
            // Returned without the quotes that dump would add.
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
    // The value goes through its text, so 3.0 becomes "3" and gives 3, while 3.5, true and numbers
    // outside int32_t do not parse and give 0.
    return ParseInt32(ObjToStr(obj), value) ? value : 0;
}

int32_t Tools::FloatToInt100(float value, int32_t t) {
    // The product is rounded to float before floor: 0.29f * 100 is 29 here, while in double it
    // would fall just below and floor to 28.
    const float product = value * static_cast<float>(t);
    return ObjToInt32(nlohmann::json(static_cast<double>(std::floor(product))));
}

// ---- Dictionaries to text -------------------------------------------------

std::string Tools::DicToStrA(const ObjectDictionary& dataDic) {
    std::vector<const ObjectDictionary::value_type*> entries;
    entries.reserve(dataDic.size());
    for (const auto& entry : dataDic)
        entries.push_back(&entry);
    // Sorts pointers, so no entry is copied. The text then depends on the keys and not on the
    // dictionary's own order; it keeps the "&" after the last pair.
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
    // Strips "&" from both ends, so two pairs give "a=1&b=2" in the dictionary's own order. An
    // empty map leaves nothing to find and returns "".
    const auto first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

}  // namespace DemoLogic
