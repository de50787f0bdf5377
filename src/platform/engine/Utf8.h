#pragma once
// The one UTF-8 decoder: the text layout, the input field and the game's tools
// all read text through it, so they agree on bad input. A byte that does not
// start a well-formed sequence (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a value beyond U+10FFFF) is consumed alone
// and reads as U+FFFD; the bytes after it are read afresh.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kUtf8Replacement = 0xFFFD;

/// Decodes the code point at s[i] (i < s.size()) and advances i past it.
char32_t Utf8Next(std::string_view s, std::size_t& i);
/// Appends `cp` encoded as UTF-8 (a surrogate or a value beyond U+10FFFF as U+FFFD).
void Utf8Append(std::string& out, char32_t cp);
/// Code points of `s`, each bad byte counting as one.
int Utf8Length(std::string_view s);
/// Bytes taken by the first `count` code points of `s` (all of it when it has fewer).
std::size_t Utf8PrefixBytes(std::string_view s, int count);
/// Where the last code point of `s` starts (0 for empty text): a backspace
/// takes out s.substr(Utf8LastStart(s)).
std::size_t Utf8LastStart(std::string_view s);
/// `s` with every bad byte replaced by U+FFFD; well-formed text comes back as it is.
std::string Utf8Sanitize(std::string s);

}  // namespace engine
