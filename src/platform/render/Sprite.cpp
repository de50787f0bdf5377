/*
 * Finds a picture's pixel dimensions from the start of its file, without decoding pixels, and
 * turns them into sprites measured in world units. The file name's ending picks the reader: .svg
 * goes to the root tag's attributes, anything else must carry a PNG signature. Both readers report
 * failure by returning false, which sprite creation from a file turns into a log line and a null
 * pointer. A sprite's quad is computed once in the constructor, and copies carry it along.
 */
#include "render/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/Log.h"

namespace engine {

namespace {

// Lower-cases only the end of `s`, so `suffix` must be given in lower case: "A.SVG" matches
// ".svg", but nothing would match ".SVG".
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    if (s.size() < t.size())
        return false;
    std::string tail = s.substr(s.size() - t.size());
    for (auto& ch : tail)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return tail == t;
}

// The 24 bytes are the 8-byte signature, the first chunk's length and type (4 each), then width at
// 16 and height at 20; a shorter file fails the read. `w` and `h` are written only on success.
bool ReadPngSize(std::ifstream& in, int& w, int& h) {
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSig), std::end(kSig), head))
        return false;
    // PNG stores numbers high byte first: 00 00 01 2C gives 256 + 44 = 300. Widening to unsigned
    // before the shift keeps a high top byte out of a sign bit.
    auto be32 = [&](int at) {
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
               (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    const std::uint32_t uw = be32(16), uh = be32(20);
    if (uw == 0 || uh == 0 || uw > 1u << 16 || uh > 1u << 16)
        return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

/// The value of attribute `name` in the start tag `tag` ("<svg ...").
/// Walks the tag attribute by attribute, so a name inside another's value
/// (style="width: 3") or a longer name (stroke-width) is never taken for it.
std::optional<std::string_view> TagAttribute(std::string_view tag, std::string_view name) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t i = tag.find_first_of(" \t\r\n");  // past the element's own name
    while (i < tag.size()) {
        while (i < tag.size() && space(tag[i]))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !space(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const std::string_view attrName = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && space(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=') {
            if (attrName.empty())
                ++i;   // a stray '/' or '='
            continue;  // an attribute without a value
        }
        ++i;
        while (i < tag.size() && space(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return std::nullopt;  // not well formed from here on
        const char quote = tag[i++];
        const size_t end = tag.find(quote, i);
        if (end == std::string_view::npos)
            return std::nullopt;
        if (attrName == name)
            return tag.substr(i, end - i);
        i = end + 1;
    }
    return std::nullopt;
}

bool ReadSvgSize(std::ifstream& in, int& w, int& h) {
    // Only the root element matters: read until its start tag is whole (a
    // comment or a long header before it stays within 64 KiB).
    constexpr size_t kChunk = 4096, kLimit = 65536;
    std::string text;
    size_t open = std::string::npos, close = std::string::npos;
    while (text.size() < kLimit) {
        const size_t had = text.size();
        text.resize(had + kChunk);
        in.read(text.data() + had, static_cast<std::streamsize>(kChunk));
        // Trimming a short last chunk to what arrived keeps filler zeros out of the search; the
        // short read also fails the stream, which ends the loop below.
        text.resize(had + static_cast<size_t>(in.gcount()));
        // Steps back three characters, since "<svg" may straddle two chunks: with 4096 already
        // read, the search resumes at 4093.
        if (open == std::string::npos)
            open = text.find("<svg", had >= 3 ? had - 3 : 0);
        if (open != std::string::npos)
            close = text.find('>', open);
        if (close != std::string::npos || !in)
            break;
    }
    if (open == std::string::npos)
        return false;
    const std::string_view tag = std::string_view(text).substr(
        open, close == std::string::npos ? std::string::npos : close - open);
    auto attr = [&](std::string_view name, std::string& out) {
        const auto value = TagAttribute(tag, name);
        if (!value)
            return false;
        out = std::string(*value);
        return true;
    };
    std::string sw, sh, box;
    double fw = 0, fh = 0;
    if (attr("width", sw) && attr("height", sh) && sw.find('%') == std::string::npos &&
        sh.find('%') == std::string::npos) {
        // Parsing stops at a unit, so "24px" reads as 24; text with no leading number gives 0 and
        // leaves the size to the viewBox.
        fw = std::atof(sw.c_str());
        fh = std::atof(sh.c_str());
    }
    // Percentages leave both at 0, so the viewBox decides; its third and fourth numbers are the
    // size: "0,0,24,16" gives 24 by 16.
    if ((fw <= 0 || fh <= 0) && attr("viewBox", box)) {
        for (auto& ch : box)
            if (ch == ',')
                ch = ' ';
        std::istringstream ss(box);
        double x = 0, y = 0;
        ss >> x >> y >> fw >> fh;
    }
    // Written as a negated conjunction so that NaN, which atof can return, is refused too.
    if (!(fw > 0 && fh > 0 && fw < 65536 && fh < 65536))
        return false;
    w = static_cast<int>(std::lround(fw));
    h = static_cast<int>(std::lround(fh));
    // A size under half a pixel rounds to 0 and is refused here.
    return w > 0 && h > 0;
}

}  // namespace

Sprite::Sprite(std::string name, std::string texturePath, Rect rect, Vector2 pivot,
               float pixelsPerUnit)
    : m_Name(std::move(name)),
      m_TexturePath(std::move(texturePath)),
      m_Rect(rect),
      m_Pivot(pivot),
      m_PixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.f) {
    const Vector2 s = size();
    // Puts the pivot at the origin: 200 by 100 pixels at 100 per unit with pivot (0.5, 0.5) give
    // {-1, -0.5, 2, 1}.
    m_LocalBounds = {-m_Pivot.x * s.x, -m_Pivot.y * s.y, s.x, s.y};
}

bool ReadPictureSize(const std::string& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    if (EndsWith(file, ".svg"))
        return ReadSvgSize(in, width, height);
    return ReadPngSize(in, width, height);
}

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file, std::string name,
                                         float pixelsPerUnit) {
    int w = 0, h = 0;
    if (!ReadPictureSize(file, w, h)) {
        LogError("Sprite: cannot read the size of '" + file +
                 "' (it must be a PNG, or an SVG with width/height or a viewBox)");
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(name), file,
                                    Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
                                    Vector2{0.5f, 0.5f}, pixelsPerUnit);
}

bool Sprite::isVector() const {
    return EndsWith(m_TexturePath, ".svg");
}

Vector2 Sprite::size() const {
    return {m_Rect.width / m_PixelsPerUnit, m_Rect.height / m_PixelsPerUnit};
}

std::shared_ptr<Sprite> Sprite::CloneAs(std::string name) const {
    auto copy = std::make_shared<Sprite>(*this);
    copy->m_Name = std::move(name);
    return copy;
}

}  // namespace engine
