#pragma once
// Sprites: a named region of a picture file (PNG or SVG) with a pivot and a
// pixels-per-unit scale. The platform keeps only where the pixels are; the
// backend loads and rasterises the file when it first draws it.

#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class Sprite {
  public:
    /// A region of `texturePath` (a file on disk). `rect` is in pixels from the
    /// picture's lower-left corner; a zero size means "the whole picture".
    /// `pivot` is normalised (0.5, 0.5 = centre).
    Sprite(std::string name, std::string texturePath, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.f);

    /// Reads the picture's size from its header (PNG) or root element (SVG).
    /// Null, with one log line naming the file, when it is neither or unreadable.
    static std::shared_ptr<Sprite> FromFile(const std::string& file, std::string name,
                                            float pixelsPerUnit = 100.f);

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    /// File on disk holding the pixels.
    const std::string& texturePath() const { return m_TexturePath; }
    bool isVector() const;
    Rect rect() const { return m_Rect; }
    Vector2 pivot() const { return m_Pivot; }
    float pixelsPerUnit() const { return m_PixelsPerUnit; }
    /// Size in world units (rect / pixels per unit).
    Vector2 size() const;
    /// The quad in the sprite's own units, pivot at the origin.
    Rect localBounds() const { return m_LocalBounds; }

    /// A copy under another name (atlases hand these out).
    std::shared_ptr<Sprite> CloneAs(std::string name) const;

  private:
    std::string m_Name;
    std::string m_TexturePath;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit;
    // Every draw of the sprite reads it; the values it comes from never change.
    Rect m_LocalBounds;
};

using SpritePtr = std::shared_ptr<Sprite>;

/// Pixel size of a PNG or SVG file; false when it cannot be read.
bool ReadPictureSize(const std::string& file, int& width, int& height);

}  // namespace engine
