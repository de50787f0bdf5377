/*
 * Turns the configuration's JSON text into a RemoteConfig: Parse checks the text and its top-level
 * type, then FromJson reads the fields and shortens an overlong group name with a warning.
 */
#include "data/RemoteConfig.h"

#include "data/Json.h"
#include "engine/Log.h"

namespace DemoLogic {

RemoteConfig RemoteConfig::FromJson(const Json::Value& obj) {
    RemoteConfig c;
    c.ab_test = Json::ReadString(obj, "ab_test");
    // The group is kept in the save as the player's type.
    if (Json::CutText(c.ab_test))
        engine::LogWarning("RemoteConfig: \"ab_test\" is longer than " +
                           std::to_string(Json::kMaxContentText) + " bytes; cut to that length");
    c.next_level_type = Json::ReadInt(obj, "next_level_type");
    c.default_life = Json::ReadInt(obj, "default_life");
    return c;
}

std::optional<RemoteConfig> RemoteConfig::Parse(std::string_view text, std::string* error) {
    auto doc = Json::Parse(text, error);
    if (!doc)
        return std::nullopt;
    // Valid JSON such as [1] or 5 also gets this far, so the type is tested before FromJson looks
    // for fields by name.
    if (!doc->is_object()) {
        if (error)
            *error = std::string("a JSON ") + doc->type_name() + ", not an object";
        return std::nullopt;
    }
    return FromJson(*doc);
}

}  // namespace DemoLogic
