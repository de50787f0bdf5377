#include "data/RemoteConfig.h"

#include "data/Json.h"

namespace DemoLogic {

RemoteConfig RemoteConfig::FromJson(const Json::Value& obj) {
    RemoteConfig c;
    c.ab_test = Json::ReadString(obj, "ab_test");
    c.next_level_type = Json::ReadInt(obj, "next_level_type");
    c.default_life = Json::ReadInt(obj, "default_life");
    return c;
}

std::optional<RemoteConfig> RemoteConfig::Parse(std::string_view text, std::string* error) {
    auto doc = Json::Parse(text, error);
    if (!doc)
        return std::nullopt;
    if (!doc->is_object()) {
        if (error)
            *error = std::string("a JSON ") + doc->type_name() + ", not an object";
        return std::nullopt;
    }
    return FromJson(*doc);
}

}  // namespace DemoLogic
