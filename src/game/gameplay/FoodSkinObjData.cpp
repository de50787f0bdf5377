/*
 * Turns a skin's JSON text into a FoodSkinObjData and registers that step as the Resources loader
 * for the type. Parse fills a new object through one field reader that gathers errors, and returns
 * it only when there are none, so a caller gets a fully read skin or null. The registered loader
 * runs the same parse and then names the skin after its file.
 */
#include "gameplay/FoodSkinObjData.h"

#include <nlohmann/json.hpp>

#include "assets/ComponentRegistry.h"
#include "assets/Resources.h"
#include "engine/Log.h"

namespace DemoLogic {

std::shared_ptr<FoodSkinObjData> FoodSkinObjData::Parse(const std::string& text,
                                                        const std::string& source) {
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object, so
    // one check covers syntax errors and a wrong top-level type.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        engine::LogError("FoodSkinObjData '" + source + "': not a JSON object");
        return nullptr;
    }
    auto skin = std::make_shared<FoodSkinObjData>();
    engine::TemplateFields f(j, "FoodSkinObjData '" + source + "'");
    struct SpriteField {
        const char* key;
        engine::SpritePtr* out;
    };
    const SpriteField sprites[] = {
        {"Breve", &skin->Breve},   {"Breve_DropOut", &skin->Breve_DropOut},
        {"Long", &skin->Long},     {"Long_DropOut", &skin->Long_DropOut},
        {"Stress", &skin->Stress}, {"Stress_DropOut", &skin->Stress_DropOut},
    };
    for (const auto& s : sprites) {
        f.Read(s.key, *s.out);
        // A sprite still null after a read without errors counts as missing. Once an error is
        // held, no more are added here, and the first one is what gets logged.
        if (!*s.out && f.errors().empty())
            f.Fail("sprite '" + std::string(s.key) + "' is missing");
    }
    f.Read("LongNoteCut", skin->LongNoteCut);
    f.Read("LongNoteOffset", skin->LongNoteOffset);
    f.Read("EatColor", skin->EatColor);
    f.Read("Isback", skin->Isback);
    // The segment count divides by the cut: 0 or less would make endless segments.
    if (f.errors().empty() && !(skin->LongNoteCut > 0))
        f.Fail("LongNoteCut must be above 0, not " + std::to_string(skin->LongNoteCut));
    if (!f.errors().empty()) {
        engine::LogError(f.errors().front());
        return nullptr;
    }
    return skin;
}

void FoodSkinObjData::RegisterResourceLoader() {
    if (engine::Resources::HasLoader<FoodSkinObjData>())
        return;
    engine::Resources::RegisterLoader<FoodSkinObjData>(
        "FoodSkinObjData", {".json"}, [](const engine::ResourceFile& file) {
            auto skin = Parse(file.ReadText(), file.path);
            if (skin)
                skin->SetName(file.Name());
            return skin;
        });
}

}  // namespace DemoLogic
