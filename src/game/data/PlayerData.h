#pragma once
// The player's save record and its per-song and per-skin records. The member
// names are the save file's keys.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/JsonFwd.h"
#include "data/MusicData.h"
#include "data/StoreData.h"

namespace DemoLogic {

/// What reading a save had to mend, one line per field. `lossy` is set when a
/// value could not be kept as written (the new-player value or a clamped one
/// stands in its place, or a list element was not a record): writing the record
/// back would then lose what the file held.
struct SaveReadNotes {
    std::vector<std::string> warnings;
    bool lossy = false;

    /// A field the save does not have, by its path with list indices left out
    /// ("playerMusicDatas[].passed"): where it was first missed, and how often.
    struct Missing {
        std::string firstPath;
        std::string hint;
        std::string readAs;
        int count = 0;
    };
    std::map<std::string, Missing> missing;
    /// Turns `missing` into warnings, one per field.
    void SayMissing();
};

/// Stands for a song's star level or a skin's state that could not be read;
/// the load replaces it by the catalogue's new-record value.
inline constexpr int32_t kUnreadableField = std::numeric_limits<int32_t>::min();

/// What the player achieved on one song.
struct PlayerMusicData {
    int32_t id = 0;
    int32_t musicStarLevel = 0;    ///< -1 locked, 0..3 best stars
    int32_t musicMaxScoreNum = 0;  ///< best score
    int32_t musicListened = 0;     ///< 1 once played, previewed or unlocked; 0 marks it new
    int32_t passed = 0;            ///< 1 once a run was completed

    /// A new player's record of `song`: locked unless its unlock_state is 0.
    static PlayerMusicData New(const MusicData& song);
    static PlayerMusicData FromJson(const Json::Value& obj, SaveReadNotes* notes = nullptr,
                                    const std::string& where = "");
    Json::Writer ToJson() const;
    /// Appends the compact text of ToJson() to `out`, without building it.
    void AppendJsonText(std::string& out) const;
    friend bool operator==(const PlayerMusicData&, const PlayerMusicData&) = default;
};

/// The player's state of one skin; cats and foods share the layout.
struct PlayerSkinData {
    int32_t id = 0;
    int32_t state = 0;  ///< 0 in use, 1 owned, 2..5 locked by unlock_type + 2
    int32_t ad_count = 0;
    int32_t play_progress = 0;
    int32_t previewed = 0;  ///< 0 shows the "new" dot

    Json::Writer ToJson() const;
    friend bool operator==(const PlayerSkinData&, const PlayerSkinData&) = default;

  protected:
    static void Fill(PlayerSkinData& d, const SkinData& skin);
    static void Read(PlayerSkinData& d, const Json::Value& obj, SaveReadNotes* notes,
                     const std::string& where);
};

struct PlayerActorData : PlayerSkinData {
    /// The record a skin gets when the player first meets it.
    static PlayerActorData New(const ActorData& skin);
    static PlayerActorData FromJson(const Json::Value& obj, SaveReadNotes* notes = nullptr,
                                    const std::string& where = "");
};

struct PlayerFoodData : PlayerSkinData {
    static PlayerFoodData New(const FoodData& skin);
    static PlayerFoodData FromJson(const Json::Value& obj, SaveReadNotes* notes = nullptr,
                                   const std::string& where = "");
};

/// The save's song records, read one by one while its text is parsed (see
/// Json::ParseKeepingFirst with a list key), so that a million of them never
/// stand as one document. PlayerData::FromJson takes them in place of the
/// document's list, with the same notes in the same order.
struct SaveSongRecords {
    static constexpr const char* kKey = "playerMusicDatas";
    std::vector<PlayerMusicData> records;
    SaveReadNotes notes;
    /// Element `index` of the list as the parser hands it over.
    void Read(size_t index, const Json::Value& element);

  private:
    std::string m_Where;  ///< the element's path, rewritten for each
};

/// The whole save record.
struct PlayerData {
    int32_t openEffectSound = 0;
    int32_t canListenLoopBGM = 0;
    std::optional<MusicData> curMusicData;  ///< none while the catalogue has no song
    int32_t Coin = 0;
    std::vector<PlayerMusicData> playerMusicDatas;
    std::vector<PlayerActorData> playerActorDatas;
    std::vector<PlayerFoodData> playerFoodDatas;
    int32_t totalStarNum_Meower = 0;
    int32_t totalStarNum_KPop = 0;
    int32_t curUsingActorSkinId_Lf = 0;
    int32_t curUsingActorSkinId_Rt = 0;
    int32_t curUsingFoodSkinId = 0;
    int32_t signDay = 0;
    int32_t getSignReward = 0;
    std::string lastLoginDay;  ///< "dd-MM-yyyy"
    int32_t guideState = 0;
    int32_t winCount = 0;
    int32_t hasRecommend = 0;
    int32_t hasRated = 0;
    std::string userType;
    int32_t numberOfSettlements = 0;

    /// Reads a save document. Nullopt (with the reason in `error`) when it is
    /// not an object or one of the three lists is missing: such a file is not a
    /// save we can continue from. Otherwise every field is read leniently: a
    /// number written as a string or a whole number written with a fraction
    /// reads as its value; anything else of the wrong type keeps the new-player
    /// value; counters out of range are clamped (coins never below 0). Each such
    /// field adds one line to `notes`. With `readAhead`, its records (and their
    /// notes) stand for the document's song list, which the parse left empty.
    static std::optional<PlayerData> FromJson(const Json::Value& doc, std::string* error = nullptr,
                                              SaveReadNotes* notes = nullptr,
                                              SaveSongRecords* readAhead = nullptr);
    /// The save file's content without the byte-order mark: one compact object.
    std::string ToJsonText() const;

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

}  // namespace DemoLogic
