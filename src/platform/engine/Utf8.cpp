/*
 * Decodes, encodes and measures UTF-8 text. Utf8Next does all the decoding, and the counting,
 * slicing and sanitizing functions step through the text with it, so they agree on where a code
 * point starts. A step moves the index by at least one byte, which ends their loops on malformed
 * input too.
 */
#include "engine/Utf8.h"

namespace engine {

char32_t Utf8Next(std::string_view s, std::size_t& i) {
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
        return kUtf8Replacement;
    }
    // Needs i < s.size(), or the subtraction would wrap. A sequence cut off by the end of the text
    // costs one byte.
    if (len > s.size() - i) {
        ++i;
        return kUtf8Replacement;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kUtf8Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` catches overlong forms: C0 80 decodes to 0, below 0x80, so C0 is replaced and 80 is
    // read next, as a stray byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kUtf8Replacement;
    }
    i += len;
    return cp;
}

void Utf8Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kUtf8Replacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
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

int Utf8Length(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
        Utf8Next(s, i);
    return n;
}

std::size_t Utf8PrefixBytes(std::string_view s, int count) {
    std::size_t i = 0;
    // A zero or negative count takes no bytes.
    for (int n = 0; n < count && i < s.size(); ++n)
        Utf8Next(s, i);
    return i;
}

std::size_t Utf8LastStart(std::string_view s) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size();) {
        last = i;
        Utf8Next(s, i);
    }
    return last;
}

std::string Utf8Sanitize(std::string s) {
    bool clean = true;
    for (std::size_t i = 0; i < s.size() && clean;) {
        const std::size_t at = i;
        // A literal U+FFFD is three bytes; a replaced bad byte is one.
        clean = Utf8Next(s, i) != kUtf8Replacement || i - at == 3;
    }
    if (clean)
        return s;
    std::string out;
    // A bad byte grows from one byte to three, so the spare 8 cover four of them before the buffer
    // must grow.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();)
        Utf8Append(out, Utf8Next(s, i));
    return out;
}

}  // namespace engine
