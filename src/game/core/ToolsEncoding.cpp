// Tools: MD5 and Base64.
#include "core/Tools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/Utf8.h"

namespace DemoLogic {

// ---- Hashing and encoding -------------------------------------------------

namespace {

/// MD5 (RFC 1321) over a whole string: small enough to carry in the game, so the
/// desktop and the web build hash alike without a crypto library.
std::array<std::uint8_t, 16> Md5(const std::string& input) {
    // One additive constant per step, read as kK[i]; the order is part of the algorithm.
    static constexpr std::uint32_t kK[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
        0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
        0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
        0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
        0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
        0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
        0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
        0xeb86d391};
    // Left-rotation amounts, four per round in a repeating cycle. All lie between 4 and 23, so
    // neither shift in the rotation below reaches 32, which would be undefined.
    static constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::string msg = input;
    // Taken before padding, since the trailer must hold the length of the original input in bits.
    const std::uint64_t bits = static_cast<std::uint64_t>(input.size()) * 8;
    // The marker byte is added even when the length already fits, then zeros leave exactly 8 bytes
    // free in the last block. "abc" grows from 3 to 4 to 56 bytes, and to 64 with the length; a
    // 56-byte input needs a second block and ends at 128.
    msg += '\x80';
    while (msg.size() % 64 != 56)
        msg += '\0';
    for (int k = 0; k < 8; ++k)
        msg += static_cast<char>((bits >> (8 * k)) & 0xFF);

    std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    // Blocks are chained: each starts from the h left by the one before, so they must run in
    // order.
    for (std::size_t block = 0; block < msg.size(); block += 64) {
        std::uint32_t m[16];
        for (int k = 0; k < 16; ++k) {
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + block + 4 * k);
            // Words are little-endian whatever the host. The top byte is cast first because a
            // promoted int shifted by 24 could run into the sign bit.
            m[k] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f = 0;
            int g = 0;
            // Each round of 16 steps has its own mixing function and its own order of message
            // words. The multipliers 5, 3 and 7 are odd, so every word is used exactly once per
            // round: step 16 takes word 1, step 17 word 6, step 32 word 5.
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Must be computed before the registers move along, because a is overwritten next.
            // Unsigned addition wraps modulo 2^32, as MD5 requires.
            const std::uint32_t sum = a + f + kK[i] + m[g];
            a = d;
            d = c;
            c = b;
            b += (sum << kShift[i]) | (sum >> (32 - kShift[i]));
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::array<std::uint8_t, 16> digest{};
    // Low byte of each word first: k = 5 takes h[1] >> 8.
    for (int k = 0; k < 16; ++k)
        digest[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(h[k / 4] >> (8 * (k % 4)));
    return digest;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' included, which is how DecodeBase64 notices
// misplaced padding.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Tools::Md5Sum(const std::string& input) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (std::uint8_t byte : Md5(input)) {
        // High half first, and a leading zero is kept (0x0A gives "0a"), so the result has 32
        // digits for every input.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    return hex;
}

std::string Tools::CommonMD5(const std::string& str) {
    return Md5Sum(str);
}

std::string Tools::EncodeBase64(const std::string& source) {
    std::string out;
    out.reserve(4 * ((source.size() + 2) / 3));
    for (std::size_t k = 0; k < source.size(); k += 3) {
        // Bytes really present in this group, 1 to 3. Missing ones count as zero bits, and n bytes
        // yield n + 1 characters before '=' fills the rest: "Ma" packs to 0x4D6100 and becomes
        // "TWE=".
        const std::size_t n = std::min<std::size_t>(3, source.size() - k);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < n ? static_cast<unsigned char>(source[k + j]) : 0u);
        for (std::size_t j = 0; j < 4; ++j)
            out += j <= n ? kBase64[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

std::string Tools::DecodeBase64(const std::string& result) {
    std::string clean;
    clean.reserve(result.size());
    for (char c : result) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            clean += c;
    }
    // This and the later failure exit return the argument itself, white space included, not the
    // cleaned copy.
    if (clean.size() % 4 != 0)
        return result;
    // Up to two '=' close the text; anywhere else it is not Base64.
    std::size_t padding = 0;
    // The limit of two matters: in "====" the first two signs are left to Base64Value, which
    // rejects them.
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string bytes;
    bytes.reserve(clean.size() / 4 * 3);
    for (std::size_t k = 0; k < clean.size(); k += 4) {
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // Padding places count as zero bits so the last group still fills 24 bits; the surplus
            // bytes are cut off after the loop.
            const bool pad = k + j >= clean.size() - padding;
            const int v = pad ? 0 : Base64Value(clean[k + j]);
            if (v < 0)
                return result;
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        for (int j = 2; j >= 0; --j)
            bytes += static_cast<char>((group >> (8 * j)) & 0xFF);
    }
    // Each '=' stands for one byte too many: "TWE=" decodes to 'M', 'a' and a zero byte, and the
    // zero is dropped.
    bytes.resize(bytes.size() - padding);
    return engine::Utf8Sanitize(std::move(bytes));
}

std::string Tools::DecodeBase64_Comm(const std::string& result) {
    return DecodeBase64(result);
}

}  // namespace DemoLogic
