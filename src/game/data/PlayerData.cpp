/*
 * Builds the records a new song or skin starts with, and converts the whole save record between
 * JSON and memory. Reading runs from PlayerData::FromJson down into each record's own FromJson,
 * and writing runs from ToJsonText down into each record's ToJson. Reader and writer spell out
 * their key strings separately, so a field that is added or renamed must change on both sides, or
 * its value is lost at the next load.
 */
#include "data/PlayerData.h"

#include "data/Saturating.h"

namespace DemoLogic {

// With unlock_state 0 the song starts at 0 stars; with 2, for example, it starts at -1. Since -1
// is below every star count, a later maximum with a run's stars also lifts a song out of the
// locked state.
PlayerMusicData PlayerMusicData::New(const MusicData& song) {
    PlayerMusicData d;
    d.id = song.id;
    d.musicStarLevel = song.unlock_state != 0 ? -1 : 0;
    return d;
}

PlayerMusicData PlayerMusicData::FromJson(const Json::Value& obj) {
    PlayerMusicData d;
    d.id = Json::ReadInt(obj, "id");
    d.musicStarLevel = Json::ReadInt(obj, "musicStarLevel");
    d.musicMaxScoreNum = Json::ReadInt(obj, "musicMaxScoreNum");
    d.musicListened = Json::ReadInt(obj, "musicListened");
    d.passed = Json::ReadInt(obj, "passed");
    return d;
}

Json::Writer PlayerMusicData::ToJson() const {
    Json::Writer j = Json::Writer::object();
    j["id"] = id;
    j["musicStarLevel"] = musicStarLevel;
    j["musicMaxScoreNum"] = musicMaxScoreNum;
    j["musicListened"] = musicListened;
    j["passed"] = passed;
    return j;
}

// A zero unlock_num wins over unlock_type: such a skin is owned (state 1) and already previewed,
// so it shows no dot. With unlock_num 500 and unlock_type 1 the state is 3 and previewed is 0. The
// offset of 2 keeps locked states apart from 0 (in use) and 1 (owned). ad_count and play_progress
// are not written, so `d` should be a fresh record.
void PlayerSkinData::Fill(PlayerSkinData& d, const SkinData& skin) {
    d.id = skin.id;
    const bool free = skin.unlock_num == 0;
    d.state = free ? 1 : Saturating::Add(skin.unlock_type, 2);
    d.previewed = free ? 1 : 0;
}

void PlayerSkinData::Read(PlayerSkinData& d, const Json::Value& obj) {
    d.id = Json::ReadInt(obj, "id");
    d.state = Json::ReadInt(obj, "state");
    d.ad_count = Json::ReadInt(obj, "ad_count");
    d.play_progress = Json::ReadInt(obj, "play_progress");
    d.previewed = Json::ReadInt(obj, "previewed");
}

Json::Writer PlayerSkinData::ToJson() const {
    Json::Writer j = Json::Writer::object();
    j["id"] = id;
    j["state"] = state;
    j["ad_count"] = ad_count;
    j["play_progress"] = play_progress;
    j["previewed"] = previewed;
    return j;
}

// Fill writes through a reference to the base part, which lets cats and foods share one set of
// starting rules while New still returns the concrete type.
PlayerActorData PlayerActorData::New(const ActorData& skin) {
    PlayerActorData d;
    Fill(d, skin);
    return d;
}

PlayerActorData PlayerActorData::FromJson(const Json::Value& obj) {
    PlayerActorData d;
    Read(d, obj);
    return d;
}

PlayerFoodData PlayerFoodData::New(const FoodData& skin) {
    PlayerFoodData d;
    Fill(d, skin);
    return d;
}

PlayerFoodData PlayerFoodData::FromJson(const Json::Value& obj) {
    PlayerFoodData d;
    Read(d, obj);
    return d;
}

std::optional<PlayerData> PlayerData::FromJson(const Json::Value& doc, std::string* error) {
    // Callers may pass no `error`, so the reason is stored only when there is somewhere to put it.
    auto fail = [&](const char* why) -> std::optional<PlayerData> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!doc.is_object())
        return fail("the save is not a JSON object");
    // All three lists are looked up before any field is filled, so a rejected document never
    // yields a half-read record.
    const Json::Value* songs = Json::ReadArray(doc, "playerMusicDatas");
    const Json::Value* actors = Json::ReadArray(doc, "playerActorDatas");
    const Json::Value* foods = Json::ReadArray(doc, "playerFoodDatas");
    if (!songs)
        return fail("the save has no \"playerMusicDatas\" list");
    if (!actors)
        return fail("the save has no \"playerActorDatas\" list");
    if (!foods)
        return fail("the save has no \"playerFoodDatas\" list");

    PlayerData d;
    d.openEffectSound = Json::ReadInt(doc, "openEffectSound");
    d.canListenLoopBGM = Json::ReadInt(doc, "canListenLoopBGM");
    // curMusicData stays empty when no object is found; the writer puts null under this key for a
    // record without a song.
    if (const Json::Value* cur = Json::ReadObject(doc, "curMusicData"))
        d.curMusicData = MusicData::FromJson(*cur);
    d.Coin = Json::ReadInt(doc, "Coin");
    d.playerMusicDatas = Json::ReadList<PlayerMusicData>(*songs, PlayerMusicData::FromJson);
    d.playerActorDatas = Json::ReadList<PlayerActorData>(*actors, PlayerActorData::FromJson);
    d.playerFoodDatas = Json::ReadList<PlayerFoodData>(*foods, PlayerFoodData::FromJson);
    d.totalStarNum_Meower = Json::ReadInt(doc, "totalStarNum_Meower");
    d.totalStarNum_KPop = Json::ReadInt(doc, "totalStarNum_KPop");
    d.curUsingActorSkinId_Lf = Json::ReadInt(doc, "curUsingActorSkinId_Lf");
    d.curUsingActorSkinId_Rt = Json::ReadInt(doc, "curUsingActorSkinId_Rt");
    d.curUsingFoodSkinId = Json::ReadInt(doc, "curUsingFoodSkinId");
    d.signDay = Json::ReadInt(doc, "signDay");
    d.getSignReward = Json::ReadInt(doc, "getSignReward");
    d.lastLoginDay = Json::ReadString(doc, "lastLoginDay");
    d.guideState = Json::ReadInt(doc, "guideState");
    d.winCount = Json::ReadInt(doc, "winCount");
    d.hasRecommend = Json::ReadInt(doc, "hasRecommend");
    d.hasRated = Json::ReadInt(doc, "hasRated");
    d.userType = Json::ReadString(doc, "userType");
    d.numberOfSettlements = Json::ReadInt(doc, "numberOfSettlements");
    return d;
}

std::string PlayerData::ToJsonText() const {
    // One generic lambda serves the three record types, as it needs only their ToJson. An empty
    // vector still gives an array, so the key is present and FromJson accepts the save.
    auto list = [](const auto& records) {
        Json::Writer a = Json::Writer::array();
        for (const auto& r : records)
            a.push_back(r.ToJson());
        return a;
    };
    Json::Writer j = Json::Writer::object();
    j["openEffectSound"] = openEffectSound;
    j["canListenLoopBGM"] = canListenLoopBGM;
    j["curMusicData"] = curMusicData ? curMusicData->ToJson() : Json::Writer(nullptr);
    j["Coin"] = Coin;
    j["playerMusicDatas"] = list(playerMusicDatas);
    j["playerActorDatas"] = list(playerActorDatas);
    j["playerFoodDatas"] = list(playerFoodDatas);
    j["totalStarNum_Meower"] = totalStarNum_Meower;
    j["totalStarNum_KPop"] = totalStarNum_KPop;
    j["curUsingActorSkinId_Lf"] = curUsingActorSkinId_Lf;
    j["curUsingActorSkinId_Rt"] = curUsingActorSkinId_Rt;
    j["curUsingFoodSkinId"] = curUsingFoodSkinId;
    j["signDay"] = signDay;
    j["getSignReward"] = getSignReward;
    j["lastLoginDay"] = lastLoginDay;
    j["guideState"] = guideState;
    j["winCount"] = winCount;
    j["hasRecommend"] = hasRecommend;
    j["hasRated"] = hasRated;
    j["userType"] = userType;
    j["numberOfSettlements"] = numberOfSettlements;
    return Json::Dump(j);
}

}  // namespace DemoLogic
