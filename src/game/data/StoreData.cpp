/*
 * Builds store entries from JSON objects and turns them into cat or food skin records, with one
 * template behind both kinds so that they carry over the same fields.
 */
#include "data/StoreData.h"

#include "data/Json.h"

namespace DemoLogic {
namespace {

// `type` is not copied: SkinData has no such field, and the choice of T takes its place.
template <class T>
T CopySkin(const StoreData& s) {
    T d;
    d.id = s.id;
    d.name = s.name;
    d.unlock_type = s.unlock_type;
    d.unlock_num = s.unlock_num;
    return d;
}

}  // namespace

StoreData StoreData::FromJson(const Json::Value& obj) {
    StoreData d;
    d.id = Json::ReadInt(obj, "id");
    d.name = Json::ReadString(obj, "name");
    d.type = Json::ReadInt(obj, "type");
    d.unlock_type = Json::ReadInt(obj, "unlock_type");
    d.unlock_num = Json::ReadInt(obj, "unlock_num");
    return d;
}

ActorData ActorData::From(const StoreData& s) {
    return CopySkin<ActorData>(s);
}
FoodData FoodData::From(const StoreData& s) {
    return CopySkin<FoodData>(s);
}

}  // namespace DemoLogic
