#pragma once
// Sprite atlases: a JSON file listing sprites by id, each a region of one
// picture or a picture (PNG/SVG) of its own:
//   {"texture": "Art/Skins", "pixelsPerUnit": 100,
//    "sprites": [{"id": "12", "rect": [0, 0, 128, 128], "pivot": [0.5, 0.5]},
//                {"id": "13", "file": "Art/Cat13"}]}
// Picture paths are resource paths (".png" or ".svg" found as for sprites).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/Resources.h"
#include "render/Sprite.h"

namespace engine {

class SpriteAtlas {
  public:
    /// Parses an atlas; null with one log line naming `source` and the fault.
    static std::shared_ptr<SpriteAtlas> Parse(const std::string& text, const std::string& source);

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    /// A new copy of the sprite `id`, named "<id>(Clone)"; null when the atlas has none.
    SpritePtr GetSprite(const std::string& id) const;
    bool Contains(const std::string& id) const { return m_Sprites.count(id) != 0; }
    int spriteCount() const { return static_cast<int>(m_Sprites.size()); }
    std::vector<std::string> SpriteIds() const;

  private:
    std::string m_Name;
    std::map<std::string, SpritePtr> m_Sprites;
};

}  // namespace engine
