/*
 * Fills gaps in namespace std with thin forwarding: the number conversions pass to the templates
 * in Numbers.h, and bit_cast to a compiler builtin.
 */
#pragma once
// What emscripten's libc++ 13 lacks of the C++20 the game uses: std::bit_cast
// and floating-point to_chars/from_chars. Force-included in the web build only.

#include <type_traits>

#include "backend/web/compat/Numbers.h"

namespace std {

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    // The builtin also works in constant expressions, where memcpy would not.
    return __builtin_bit_cast(To, from);
}


// Kept apart from double so the shortest digits are sought as a float: 0.1f gives 0.1, while
// widened it would give 0.10000000149011612.
inline to_chars_result to_chars(char* first, char* last, float value) {
    return engine::webcompat::ToChars(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return engine::webcompat::ToChars(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    // Scientific forces the exponent form: 1500 becomes 1.5e+03, not the shorter 1500.
    return engine::webcompat::ToChars(first, last, value, fmt == chars_format::scientific);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return engine::webcompat::ToChars(first, last, value, fmt == chars_format::scientific);
}
// On any error `value` keeps what it held, so check `ec` before using it.
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
    return engine::webcompat::FromChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    return engine::webcompat::FromChars(first, last, value, fmt);
}

}  // namespace std
