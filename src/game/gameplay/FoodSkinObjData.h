#pragma once
// One food skin: the sprites of every food note and its dropped form, the
// long-food segment length and spacing, and the cats' eat colour. Loaded by
// the skin id as address ("6001"), from resources/FoodSkinData/<id>.json:
//   {"Breve": "Art/Foods/Fish", "Breve_DropOut": "Art/Foods/FishDrop",
//    "Long": ..., "Long_DropOut": ..., "Stress": ..., "Stress_DropOut": ...,
//    "LongNoteCut": 120, "LongNoteOffset": 0.3, "EatColor": [1, 0.6, 0.3, 1], "Isback": false}

#include <memory>
#include <string>

#include "engine/Math.h"
#include "render/Sprite.h"

namespace DemoLogic {

class FoodSkinObjData {
  public:
    /// The skin every failed skin falls back to.
    static constexpr int32_t kDefaultSkinId = 6001;

    std::string name;
    engine::SpritePtr Breve, Breve_DropOut;
    engine::SpritePtr Long, Long_DropOut;
    engine::SpritePtr Stress, Stress_DropOut;
    /// Milliseconds of chart time per long-food segment; always > 0 once parsed.
    float LongNoteCut = 0;
    /// World units between long-food segments.
    float LongNoteOffset = 0;
    engine::Color EatColor = engine::Color::White();
    /// Single foods draw with order 999 - id, so later notes lie behind earlier ones.
    bool Isback = false;

    void SetName(std::string n) { name = std::move(n); }

    /// Parses one skin; null with one log line naming `source` and the fault
    /// (bad JSON, a missing or unreadable sprite, LongNoteCut not above 0).
    static std::shared_ptr<FoodSkinObjData> Parse(const std::string& text,
                                                  const std::string& source);

    /// Lets Resources and the address store load this type. Idempotent.
    static void RegisterResourceLoader();
};

}  // namespace DemoLogic
