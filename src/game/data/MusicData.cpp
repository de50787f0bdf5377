/*
 * Maps a song record to and from a JSON object under the same five keys. A bpm that is not finite
 * is written as 0, so it reads back as 0.
 */
#include "data/MusicData.h"

#include "data/Json.h"

namespace DemoLogic {

MusicData MusicData::FromJson(const Json::Value& obj) {
    MusicData d;
    d.id = Json::ReadInt(obj, "id");
    d.name = Json::ReadString(obj, "name");
    d.unlock_state = Json::ReadInt(obj, "unlock_state");
    d.type = Json::ReadInt(obj, "type");
    d.bpm = Json::ReadFloat(obj, "bpm");
    return d;
}

Json::Writer MusicData::ToJson() const {
    Json::Writer j = Json::Writer::object();
    j["id"] = id;
    j["name"] = name;
    j["unlock_state"] = unlock_state;
    j["type"] = type;
    j["bpm"] = Json::FloatValue(bpm);
    return j;
}

}  // namespace DemoLogic
