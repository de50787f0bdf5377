#pragma once
// Floating-point to_chars/from_chars through printf/strtod, for a libc++
// without them (emscripten's 13). Locale-free where the C library has only the
// C locale, as emscripten's does; the game reads numbers alike in every locale.
// Written against the std names so that the native tests can compare the two.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace engine::webcompat {

using std::chars_format;
using std::errc;
using std::from_chars_result;
using std::is_same_v;
using std::to_chars_result;

/// Writes `text` into [first, last) or reports the range too small.
inline to_chars_result Put(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n)
        return {last, errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, errc()};
}

/// The fewest significant digits that read back as `value`, in printf's %e form.
template <class T>
int ShortestScientific(T value, char* buf, std::size_t size) {
    constexpr int kMaxDigits = is_same_v<T, float> ? 9 : 17;
    int n = 0;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        n = std::snprintf(buf, size, "%.*e", digits - 1, static_cast<double>(value));
        const T back = is_same_v<T, float> ? static_cast<T>(std::strtof(buf, nullptr))
                                           : static_cast<T>(std::strtod(buf, nullptr));
        if (back == value)
            break;
    }
    return n;
}

/// Shortest round-trip text, as std::to_chars: scientific when asked, else the
/// shorter of plain and scientific (plain on a tie).
template <class T>
to_chars_result ToChars(char* first, char* last, T value, bool scientificOnly) {
    if (std::isnan(value))
        return Put(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value))
        return Put(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    char sci[64];
    const int sciLen = ShortestScientific(value, sci, sizeof sci);
    if (scientificOnly)
        return Put(first, last, sci, static_cast<std::size_t>(sciLen));
    const char* p = sci;
    char plain[400];
    std::size_t len = 0;
    if (*p == '-') {
        plain[len++] = '-';
        ++p;
    }
    char digits[24];
    std::size_t nd = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits[nd++] = *p;
    }
    const int exponent = std::atoi(p + 1);
    if (value == 0) {
        plain[len++] = '0';
    } else if (exponent + 1 >= static_cast<int>(nd)) {
        // A whole number is written with its exact digits, not zeros after
        // the shortest ones (123456792, not 123456790, for that float).
        len += static_cast<std::size_t>(
            std::snprintf(plain + len, sizeof plain - len, "%.0f", std::fabs(static_cast<double>(value))));
    } else if (exponent >= 0) {
        for (std::size_t k = 0; k < nd || static_cast<int>(k) <= exponent; ++k) {
            if (static_cast<int>(k) == exponent + 1)
                plain[len++] = '.';
            plain[len++] = k < nd ? digits[k] : '0';
        }
    } else {
        plain[len++] = '0';
        plain[len++] = '.';
        for (int k = 0; k < -exponent - 1; ++k)
            plain[len++] = '0';
        for (std::size_t k = 0; k < nd; ++k)
            plain[len++] = digits[k];
    }
    if (static_cast<int>(len) <= sciLen)
        return Put(first, last, plain, len);
    return Put(first, last, sci, static_cast<std::size_t>(sciLen));
}

/// std::from_chars for floating point: no leading space or '+', C locale.
template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value, chars_format fmt) {
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n == 0 || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    char buf[512];
    if (n >= sizeof buf)
        return {first, errc::invalid_argument};
    std::memcpy(buf, first, n);
    buf[n] = '\0';
    // strtod would read hex ("0x1p3") where from_chars reads "0" and stops.
    const char* digitsAt = buf + (buf[0] == '-' ? 1 : 0);
    if (fmt != chars_format::hex && digitsAt[0] == '0' && (digitsAt[1] == 'x' || digitsAt[1] == 'X'))
        buf[digitsAt + 1 - buf] = '\0';
    if (fmt == chars_format::fixed) {
        if (char* e = std::strpbrk(buf, "eE"))
            *e = '\0';
    }
    errno = 0;
    char* end = nullptr;
    const T parsed = is_same_v<T, float> ? static_cast<T>(std::strtof(buf, &end))
                                         : static_cast<T>(std::strtod(buf, &end));
    if (end == buf)
        return {first, errc::invalid_argument};
    const char* ptr = first + (end - buf);
    if (errno == ERANGE)
        return {ptr, errc::result_out_of_range};
    value = parsed;
    return {ptr, errc()};
}

}  // namespace engine::webcompat
