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

}  // namespace DemoLogic
