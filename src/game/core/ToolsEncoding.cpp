// Tools: MD5 and Base64.
#include "core/Tools.h"

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace DemoLogic {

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
    if (source.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) / 4 * 3) {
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
    return engine::Utf8Sanitize(std::move(bytes));
}

std::string Tools::DecodeBase64_Comm(const std::string& result) {
    return DecodeBase64(result);
}

}  // namespace DemoLogic
