/*
 * Turns marked-up text into styled runs and places runs as aligned lines in a box. LayoutText cuts
 * the runs into pieces with Tokenize, fills lines greedily, optionally drops the lines that do not
 * fit, and joins the remaining pieces into positioned boxes. Widths and line heights come from the
 * current FontMetrics, held in one global slot. Replacing the metrics raises a version number, by
 * which the holder of a layout can tell that it is out of date.
 */
#include "ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace engine {

// ---- metrics --------------------------------------------------------------

namespace {

// Beyond the default width of 1 em, this decides line breaking: Tokenize makes each wide character
// a piece of its own, so a line may break on either side of it.
bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::shared_ptr<const FontMetrics>& MetricsSlot() {
    static std::shared_ptr<const FontMetrics> slot;
    return slot;
}

// Bumped on every metrics swap, so cached layouts measured with the old ones go stale.
std::uint64_t g_MetricsVersion = 1;

}  // namespace

float FontMetrics::MeasureWidth(std::string_view text, float fontSize, const std::string&,
                                bool) const {
    float em = 0;
    // Utf8Next advances `i` by a whole character. Two Latin letters and one wide character at size
    // 20 measure (0.55 + 0.55 + 1) * 20 = 42.
    for (size_t i = 0; i < text.size();)
        em += IsWide(Utf8Next(text, i)) ? 1.0f : 0.55f;
    return em * fontSize;
}

float FontMetrics::LineHeight(float fontSize, const std::string&) const {
    return fontSize * 1.2f;
}

std::uint64_t FontMetricsVersion() {
    return g_MetricsVersion;
}

void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    // This may free the previous metrics, so a reference from GetFontMetrics must not be kept
    // across a swap.
    MetricsSlot() = std::move(metrics);
    ++g_MetricsVersion;
}

const FontMetrics& GetFontMetrics() {
    static const FontMetrics fallback;
    return MetricsSlot() ? *MetricsSlot() : fallback;
}

// ---- rich text ------------------------------------------------------------

namespace {

bool ParseColorValue(std::string_view v, Color& out) {
    if (ParseHexColor(v, out))
        return true;
    static const std::pair<const char*, Color> kNames[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.647f, 0, 1}},   {"lime", {0, 1, 0, 1}},
    };
    // Names match exactly, case included; a value that matches nothing leaves its tag in the text.
    for (const auto& [name, c] : kNames)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

std::string_view Unquote(std::string_view v) {
    // The size check keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// Colours and sizes are stacks and bold and italic are counters, so closing a tag brings back the
// style around it. Each kind is tracked apart, so tags of different kinds may close in any order.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize) {
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0, italic = 0;
    std::vector<TextRun> runs;
    std::string pending;

    auto style = [&] {
        TextRun r;
        r.color = colors.empty() ? baseColor : colors.back();
        r.fontSize = sizes.empty() ? baseSize : sizes.back();
        r.bold = bold > 0;
        r.italic = italic > 0;
        return r;
    };
    // Pending text takes the style in force at this moment, so every tag must flush before it
    // changes the style.
    auto flush = [&] {
        if (pending.empty())
            return;
        TextRun r = style();
        r.text = std::move(pending);
        pending.clear();
        runs.push_back(std::move(r));
    };
    // Applies a tag; false leaves it as literal text.
    auto apply = [&](std::string_view tag) {
        if (tag == "b" || tag == "i") {
            flush();
            (tag == "b" ? bold : italic)++;
            return true;
        }
        if (tag == "/b" || tag == "/i") {
            int& n = tag == "/b" ? bold : italic;
            // The counter must not go below 0, or a later opening tag would only bring it back to
            // 0 and have no effect.
            if (n == 0)
                return false;
            flush();
            --n;
            return true;
        }
        if (tag == "/color" || tag == "/size") {
            const bool isColor = tag == "/color";
            if (isColor ? colors.empty() : sizes.empty())
                return false;
            flush();
            isColor ? colors.pop_back() : sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            Color c;
            // A bad value returns before the flush, so the literal tag stays in one run with the
            // text around it.
            if (!ParseColorValue(Unquote(tag.substr(6)), c))
                return false;
            flush();
            colors.push_back(c);
            return true;
        }
        if (tag.starts_with("size=")) {
            // strtof needs a terminated string, which a string_view does not promise.
            const std::string v(Unquote(tag.substr(5)));
            char* end = nullptr;
            const float s = std::strtof(v.c_str(), &end);
            // The end check refuses trailing text such as "20px", and !(s > 0) refuses NaN along
            // with 0 and negatives.
            if (v.empty() || end != v.c_str() + v.size() || !(s > 0) || s > 10000)
                return false;
            flush();
            sizes.push_back(s);
            return true;
        }
        return false;
    };

    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos && apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // Only the '<' of a refused tag is consumed. In "a < b <i>x" the first try reads " b <i"
        // and fails, yet the scan goes on and still finds the real <i>.
        pending += text[i++];
    }
    flush();
    return runs;
}

// ---- layout ---------------------------------------------------------------

namespace {

// The smallest unit the line breaker handles: a stretch of word characters, a stretch of spaces,
// one wide character or one newline, always from a single run.
struct Piece {
    int run = 0;
    std::string text;
    float width = 0;
    enum Kind { Word, Space, Wide, Newline } kind = Word;
    bool glued = false;  ///< continues the previous word (no break before it)
};

struct Line {
    std::vector<Piece> pieces;
    // Start of each piece from the left end of the line, parallel to `pieces`.
    std::vector<float> xs;
    float width = 0;  ///< without trailing spaces
    float height = 0;
};

std::vector<Piece> Tokenize(const std::vector<TextRun>& runs, const FontMetrics& fm,
                            const std::string& font) {
    std::vector<Piece> out;
    auto measure = [&](Piece& p) {
        const TextRun& r = runs[static_cast<size_t>(p.run)];
        p.width = p.kind == Piece::Newline ? 0 : fm.MeasureWidth(p.text, r.fontSize, font, r.bold);
    };
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const std::string_view s = runs[ri].text;
        for (size_t i = 0; i < s.size();) {
            const size_t at = i;
            const char32_t cp = Utf8Next(s, i);
            const std::string_view bytes = s.substr(at, i - at);
            const Piece::Kind kind = cp == '\n'                ? Piece::Newline
                                     : cp == ' ' || cp == '\t' ? Piece::Space
                                     : IsWide(cp)              ? Piece::Wide
                                                               : Piece::Word;
            // Pieces never span runs, because a run's size and weight decide the width.
            const bool extend = !out.empty() && out.back().run == static_cast<int>(ri) &&
                                out.back().kind == kind &&
                                (kind == Piece::Word || kind == Piece::Space);
            if (extend) {
                out.back().text += bytes;
                continue;
            }
            Piece p;
            p.run = static_cast<int>(ri);
            p.kind = kind;
            p.text = std::string(bytes);
            // Two word pieces meet only where the run changes: "wo<b>rd</b>" gives "wo" and a
            // glued "rd", which must wrap as one word.
            p.glued = kind == Piece::Word && !out.empty() && out.back().kind == Piece::Word;
            out.push_back(std::move(p));
        }
    }
    // Measured only once merging is done, since a font's width for a word need not be the sum of
    // its characters.
    for (Piece& p : out)
        measure(p);
    return out;
}

}  // namespace

TextLayout LayoutText(const std::vector<TextRun>& runs, Rect box, TextAnchor alignment, bool wrap,
                      bool truncate, float lineSpacing, const std::string& font) {
    TextLayout layout;
    if (runs.empty())
        return layout;
    const FontMetrics& fm = GetFontMetrics();
    const std::vector<Piece> pieces = Tokenize(runs, fm, font);
    const bool wraps = wrap && box.width > 0;

    // Starts with one line so that lines.back() is valid from the first piece on.
    std::vector<Line> lines(1);
    float x = 0;
    auto heightOf = [&](const Piece& p) {
        return fm.LineHeight(runs[static_cast<size_t>(p.run)].fontSize, font) * lineSpacing;
    };
    auto place = [&](const Piece& p) {
        Line& line = lines.back();
        line.height = std::max(line.height, heightOf(p));
        line.pieces.push_back(p);
        line.xs.push_back(x);
        x += p.width;
        // Spaces advance x but do not widen the line, so trailing ones do not shift centred or
        // right-aligned text.
        if (p.kind != Piece::Space)
            line.width = x;
    };
    auto newLine = [&] {
        lines.emplace_back();
        x = 0;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.kind == Piece::Newline) {
            // Gives a blank line the height of the run its newline belongs to.
            lines.back().height = std::max(lines.back().height, heightOf(p));
            newLine();
            continue;
        }
        if (p.kind == Piece::Space) {
            if (wraps && x == 0 && lines.size() > 1)
                continue;  // no leading space on a wrapped line
            // A space never starts a new line itself and may hang past the edge; the word after it
            // wraps.
            place(p);
            continue;
        }
        // Glued pieces skip the test because the first piece of their group has already made room
        // for all of them.
        if (wraps && !p.glued) {
            float group = p.width;
            for (size_t j = i + 1; j < pieces.size() && pieces[j].glued; ++j)
                group += pieces[j].width;
            // At x 80 in a box of 100, a group 30 wide moves to the next line. Requiring x > 0
            // avoids an empty line before an oversized word, and the tolerance keeps rounding from
            // wrapping text that fits exactly.
            if (x > 0 && x + group > box.width + 1e-3f)
                newLine();
            if (p.kind == Piece::Word && p.width > box.width + 1e-3f) {
                // A word longer than the line breaks between characters.
                const TextRun& r = runs[static_cast<size_t>(p.run)];
                Piece part = p;
                part.text.clear();
                for (size_t k = 0; k < p.text.size();) {
                    const size_t at = k;
                    Utf8Next(p.text, k);
                    const std::string ch = p.text.substr(at, k - at);
                    const float w = fm.MeasureWidth(part.text + ch, r.fontSize, font, r.bold);
                    // Each line takes at least one character, so the loop advances even in a box
                    // narrower than a character. With characters 11 wide and a box of 30, "abcde"
                    // becomes "ab", "cd" and "e".
                    if (!part.text.empty() && x + w > box.width + 1e-3f) {
                        part.width = fm.MeasureWidth(part.text, r.fontSize, font, r.bold);
                        place(part);
                        newLine();
                        part.text.clear();
                    }
                    part.text += ch;
                }
                part.width = fm.MeasureWidth(part.text, r.fontSize, font, r.bold);
                // The remainder leaves x after it, so a glued piece that follows continues on the
                // same line.
                place(part);
                continue;
            }
        }
        place(p);
    }
    // A line without pieces, such as the one after a final newline, takes the height of the first
    // run.
    for (Line& line : lines)
        if (line.height == 0)
            line.height = fm.LineHeight(runs.front().fontSize, font) * lineSpacing;

    float total = 0;
    for (const Line& line : lines) {
        layout.width = std::max(layout.width, line.width);
        total += line.height;
    }
    layout.height = total;

    size_t kept = lines.size();
    if (truncate) {
        float used = 0;
        kept = 0;
        // Keeps whole lines only and stops at the first that does not fit: lines of 24 in a box of
        // 50 keep two. If the first is too tall, nothing is laid out.
        while (kept < lines.size() && used + lines[kept].height <= box.height + 1e-3f)
            used += lines[kept++].height;
        // The alignment below places only the kept lines.
        total = used;
    }
    layout.lineCount = static_cast<int>(kept);

    // Relies on TextAnchor listing its values row by row, three to a row: MiddleRight is 5, so
    // column 2 and row 1.
    const int col = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    // The y axis points up and `top` is the upper edge of the block. For a box from 0 to 100 and a
    // total of 48 it is 100, 74 or 48.
    float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + total / 2 : box.y + total;
    int lastRun = -1;
    for (size_t li = 0; li < kept; ++li) {
        const Line& line = lines[li];
        // Reset for each line, so a run that wraps gets a separate item on every line it touches.
        lastRun = -1;
        const float x0 = col == 0   ? box.x
                         : col == 1 ? box.x + (box.width - line.width) / 2
                                    : box.xMax() - line.width;
        const float bottom = top - line.height;
        for (size_t k = 0; k < line.pieces.size(); ++k) {
            const Piece& p = line.pieces[k];
            // A space that starts at or beyond the line's width has no word after it, so it is not
            // drawn.
            const bool trailingSpace = p.kind == Piece::Space && line.xs[k] >= line.width;
            if (trailingSpace)
                continue;
            // Pieces of one run side by side on a line draw as one item.
            if (p.run == lastRun && !layout.runs.empty() &&
                layout.runs.back().line == static_cast<int>(li)) {
                layout.runs.back().run.text += p.text;
                // Runs from the item's left edge to the right edge of this piece, so spaces
                // between words are covered.
                layout.runs.back().box.width = x0 + line.xs[k] + p.width - layout.runs.back().box.x;
                continue;
            }
            lastRun = p.run;
            TextLayoutRun out;
            out.run = runs[static_cast<size_t>(p.run)];
            out.run.text = p.text;
            // The box has the full line height, so runs of different sizes on a line share the
            // same bottom and top.
            out.box = {x0 + line.xs[k], bottom, p.width, line.height};
            out.line = static_cast<int>(li);
            layout.runs.push_back(std::move(out));
        }
        top = bottom;
    }
    return layout;
}

}  // namespace engine
