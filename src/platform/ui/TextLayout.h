#pragma once
// Text layout: rich-text runs, font metrics and the layout of runs in a box.
// The Text graphic (ui/Graphic.h) draws what this lays out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

/// Same order as TextAlign.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// A stretch of text with one style.
struct TextRun {
    std::string text;
    Color color;
    float fontSize = 14;
    bool bold = false;
    bool italic = false;
};

/// Splits rich text into styled runs. Known tags: <color=#rrggbb[aa]> or
/// <color=name>, <size=n>, <b>, <i> and their closing tags; an unknown tag or
/// a closing tag with nothing open is literal text, a tag left open styles the rest.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize);

/// Measures text for layout. The default is deterministic (headless): 0.55 em
/// per character, 1 em for wide (CJK) characters, lines 1.2 em apart.
class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    /// Width of UTF-8 `text` on one line, in the same units as `fontSize`.
    virtual float MeasureWidth(std::string_view text, float fontSize, const std::string& font,
                               bool bold) const;
    /// Distance between baselines of single-spaced lines.
    virtual float LineHeight(float fontSize, const std::string& font) const;
};
/// Replaces the metrics (null restores the default). Main thread.
void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics);
const FontMetrics& GetFontMetrics();
/// Changes whenever the metrics are replaced, so cached layouts know to redo.
std::uint64_t FontMetricsVersion();

/// One laid-out run: its style and its box in the label's local units.
struct TextLayoutRun {
    TextRun run;
    Rect box;
    int line = 0;
};
struct TextLayout {
    std::vector<TextLayoutRun> runs;
    int lineCount = 0;
    /// Widest line and total height of the lines, before truncation.
    float width = 0, height = 0;
};

/// Lays `runs` out in `box`; wraps when `wrap` and the box has a width.
TextLayout LayoutText(const std::vector<TextRun>& runs, Rect box, TextAnchor alignment, bool wrap,
                      bool truncate, float lineSpacing, const std::string& font);

}  // namespace engine
