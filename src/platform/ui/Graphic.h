#pragma once
// Graphics: what a canvas draws and what pointers hit. Image draws a sprite
// (simple, nine-sliced or filled), Text draws laid-out runs of text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Affine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/DrawList.h"
#include "render/Sprite.h"
#include "ui/TextLayout.h"

namespace engine {

class RectTransform;

/// Base of everything a canvas draws.
class Graphic : public Component {
  public:
    Color color = Color::White();
    /// Whether pointers hit it (and stop at it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// A second colour multiplied in when drawn; selectables and toggles drive it.
    Color tintColor() const { return m_Tint; }
    void SetTintColor(Color c) { m_Tint = c; }

    /// Appends screen-space items; `toScreen` maps local units to pixels and
    /// `multiplier` (tint times group alpha) multiplies every colour drawn.
    virtual void AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                                 Color multiplier) const;
    /// Whether it draws anything at all (an empty image only catches pointers).
    virtual bool DrawsGeometry() const { return true; }

  private:
    Color m_Tint = Color::White();
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
/// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial360: Bottom 0, Right 1, Top 2,
/// Left 3.
using FillOrigin = int;

/// Nine-slice borders in sprite pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Image : public Cloneable<Image, Graphic> {
  public:
    /// Shared; null draws a flat colour.
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = 0;
    // Radial90 and Radial180 draw as Radial360 around the centre.
    /// 0..1 of the image shown by a filled image.
    float fillAmount = 1;
    bool fillClockwise = true;
    /// Fits the sprite inside the rectangle keeping its aspect (simple and filled).
    bool preserveAspect = false;
    /// Borders of a sliced image; sprites carry none of their own yet.
    SpriteBorder border;

    /// Sizes the rectangle to the sprite's pixels (100 pixels per canvas unit at 100 ppu).
    void SetNativeSize();
    void AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                         Color multiplier) const override;

    /// The part of `r` a preserved-aspect sprite covers.
    Rect DrawingRect(Rect r) const;
};

// ---- text -----------------------------------------------------------------

class Text : public Cloneable<Text, Graphic> {
  public:
    std::string text;
    /// Font file; empty is the backend's default.
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;

    /// Lays the text out in the current rectangle (allocates).
    TextLayout Layout() const;
    /// Width of the text on unwrapped lines.
    float preferredWidth() const;
    /// Height of the text wrapped to the current width.
    float preferredHeight() const;

    void AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                         Color multiplier) const override;

  private:
    // The last layout and everything it was made from; labels rarely change
    // between frames, and laying out is the costly part of drawing them. The
    // draw and each preferred size keep their own, as a fitted label asks for
    // all three every frame.
    struct LayoutKey {
        std::string text, font;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool supportRichText = false;
        bool wrap = false, truncate = false;
        float lineSpacing = 0;
        Color color;
        Rect box;
        std::uint64_t metricsVersion = 0;
    };
    struct LayoutCache {
        bool valid = false;
        LayoutKey key;
        TextLayout layout;
    };
    const TextLayout& CachedLayout(LayoutCache& cache, Rect box, bool wrap, bool truncate) const;
    const TextLayout& CachedLayout() const;
    mutable LayoutCache m_Drawn, m_Unwrapped, m_Wrapped;
};

}  // namespace engine
