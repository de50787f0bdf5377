/*
 * Reads a hex colour two digits at a time into channels of 0 to 1, writing the result only once
 * every digit has proved valid.
 */
#include "engine/Math.h"

namespace engine {

bool ParseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#')
        return false;
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8)
        return false;
    // Without an alpha pair the last channel stays 1, so "#ff8000" gives 1, about 0.502, 0 and 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < v.size() / 2; ++k) {
        int n = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = v[k * 2 + j];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            n = n * 16 + d;
        }
        ch[k] = static_cast<float>(n) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace engine
