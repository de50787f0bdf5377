#include "data/PlayerDataMgr.h"

#include "data/Json.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <unordered_set>

#include "core/EventManager.h"
#include "core/PathConfig.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/Saturating.h"
#include "data/SaveFile.h"
#include "data/StoreDataMgr.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace DemoLogic {
namespace {

// Returns a pointer into the vector itself, so edits through it change the record in place. It
// must not be kept across a push_back on that list, which may move the elements. If an id occurs
// twice, the first entry is returned; if it is absent, the result is null.
template <class List>
auto* FindById(List& list, int32_t id) {
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& r) { return r.id == id; });
    return it == list.end() ? nullptr : &*it;
}

template <class List>
bool ContainsId(const List& list, int32_t id) {
    return std::any_of(list.begin(), list.end(), [id](const auto& r) { return r.id == id; });
}

template <class List>
int32_t CountNotPreviewed(const List& list) {
    return static_cast<int32_t>(
        std::count_if(list.begin(), list.end(), [](const auto& r) { return r.previewed == 0; }));
}

// A skin state the save could not tell takes the state a new player starts
// with; one the store no longer sells stays locked.
template <class Records, class Catalogue>
void MendUnreadableStates(Records& records, const Catalogue& catalogue) {
    for (auto& record : records) {
        if (record.state != kUnreadableField)
            continue;
        const auto* skin = FindById(catalogue, record.id);
        record.state = skin ? std::remove_cvref_t<decltype(record)>::New(*skin).state : 2;
    }
}

/// A key written twice keeps its first value, as our writer never repeats
/// one; the later values are lost, so the file as read is kept. The song
/// records are read into `songs` as they are parsed.
std::optional<Json::Value> ParseSave(const std::string& text, std::string* error,
                                     SaveReadNotes& notes, SaveSongRecords& songs) {
    std::vector<std::string> duplicates;
    auto doc = Json::ParseKeepingFirst(
        text, error, duplicates, SaveSongRecords::kKey,
        [&songs](size_t index, const Json::Value& element) { songs.Read(index, element); });
    std::set<std::string> said;
    for (const std::string& key : duplicates)
        if (said.insert(key).second)
            notes.warnings.push_back(
                "save field " + key +
                ": written more than once; the first is read, the others left out");
    notes.lossy = notes.lossy || !duplicates.empty();
    return doc;
}

// Without a NetworkManager instance the property is dropped, and the caller's change to the record
// still stands.
void SendUserProperty(const std::string& key, int32_t value) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->OnLogUserProperty(key, std::to_string(value));
}

}  // namespace

std::string PlayerDataMgr::SaveFilePath() {
    return engine::Application::PersistentDataPath() + PathConfig::DATAFILENAME;
}

void PlayerDataMgr::LoadSaveFile() {
    const std::string path = SaveFilePath();
    // Under the data folder's lock no other game writes here: what is left of
    // a temporary file belongs to a game that died while writing.
    if (const int stale = SaveFile::RemoveStaleTemps(path); stale > 0)
        engine::LogWarning("PlayerDataMgr: removed " + std::to_string(stale) +
                           " unfinished save write(s) left beside " + path);
    const SaveFile::ReadResult file = SaveFile::Read(path);
    std::string fault;
    std::optional<PlayerData> saved;
    SaveReadNotes notes;
    switch (file.kind) {
        case SaveFile::ReadResult::Kind::Missing:
            OnInit("");
            return;
        case SaveFile::ReadResult::Kind::Empty:
            // Our writes are atomic, so an empty file was never a save of ours.
            fault = "it is empty (0 bytes)";
            break;
        case SaveFile::ReadResult::Kind::Unreadable:
            fault = "it cannot be read (" + file.error + ")";
            break;
        case SaveFile::ReadResult::Kind::Text: {
            std::string error;
            SaveSongRecords songs;
            if (auto doc = ParseSave(file.text, &error, notes, songs)) {
                saved = PlayerData::FromJson(*doc, &error, &notes, &songs);
                if (!saved)
                    fault = error;
            } else {
                fault = "it is not valid JSON (" + error + ")";
            }
            break;
        }
    }
    if (saved) {
        for (const std::string& line : notes.warnings)
            engine::LogWarning("PlayerDataMgr: " + line);
        InitExisting(std::move(*saved));
        if (notes.lossy)
            m_CopyBeforeOverwrite = file.text;
        return;
    }

    std::string moveError;
    const std::string aside = SaveFile::MoveAside(path, &moveError);
    if (aside.empty()) {
        // Starting over must not cost the player the old file: refuse to save
        // over it for the rest of this launch.
        m_KeepBrokenSave = true;
        engine::LogError("PlayerDataMgr: save file " + path + " is unusable, " + fault +
                         "; it could not be moved aside (" + moveError +
                         "), so this launch starts as a new player and will not save");
    } else {
        engine::LogError("PlayerDataMgr: save file " + path + " is unusable, " + fault +
                         "; moved it to " + aside + " and starting as a new player");
    }
    InitNewPlayer();
}

void PlayerDataMgr::OnInit(const std::string& content) {
    if (Json::SkipBom(content).empty()) {
        InitNewPlayer();
        return;
    }
    std::string error;
    std::optional<PlayerData> saved;
    SaveReadNotes notes;
    SaveSongRecords songs;
    if (auto doc = ParseSave(content, &error, notes, songs))
        saved = PlayerData::FromJson(*doc, &error, &notes, &songs);
    if (!saved) {
        engine::LogError("PlayerDataMgr: save content ignored, " + error +
                         "; starting as a new player");
        InitNewPlayer();
        return;
    }
    for (const std::string& line : notes.warnings)
        engine::LogWarning("PlayerDataMgr: " + line);
    InitExisting(std::move(*saved));
}

void PlayerDataMgr::InitExisting(PlayerData saved) {
    m_IsNewUser = false;
    m_HasRecord = true;
    m_PlayerData = std::move(saved);
    for (const auto& entry : StoreDataMgr::Instance()->AllStoreData()) {
        if (entry.type != 0) {
            OnAddFoodDatas(FoodData::From(entry));
        } else {
            OnAddActorDatas(ActorData::From(entry));
        }
    }
    MendAgainstCatalogues();
    m_LastWritten = m_PlayerData;
    m_LastPacedWrite.reset();
    m_WaitingForRoomSince.reset();
    m_Staged.Abandon();
    m_RecordPath = SaveFilePath();
}

void PlayerDataMgr::InitNewPlayer() {
    m_IsNewUser = true;
    m_HasRecord = true;
    m_PlayerData = PlayerData{};
    const auto& songs = MusicListDataMgr::Instance()->AllMusicDatas();
    if (songs.empty()) {
        engine::LogError(
            "PlayerDataMgr: new player without a current song, the song catalogue is "
            "empty");
    } else {
        m_PlayerData.curMusicData = songs.front();
    }
    for (const auto& song : songs)
        m_PlayerData.playerMusicDatas.push_back(PlayerMusicData::New(song));
    m_PlayerData.curUsingActorSkinId_Lf = kDefaultActorSkinLf;
    m_PlayerData.curUsingActorSkinId_Rt = kDefaultActorSkinRt;
    m_PlayerData.curUsingFoodSkinId = kDefaultFoodSkin;
    for (const auto& skin : StoreDataMgr::Instance()->AllActorDatas())
        OnAddActorDatas(skin);
    for (const auto& skin : StoreDataMgr::Instance()->AllFoodDatas())
        OnAddFoodDatas(skin);
    m_PlayerData.openEffectSound = 1;
    m_PlayerData.guideState = 1;
    m_LastWritten = m_PlayerData;
    m_LastPacedWrite.reset();
    m_WaitingForRoomSince.reset();
    m_Staged.Abandon();
    m_RecordPath = SaveFilePath();
}

// A save outlives catalogue updates: songs and skins may have come or gone
// since it was written. An empty catalogue means its loading failed, and then
// the save is left as it is rather than "mended" against nothing.
void PlayerDataMgr::MendAgainstCatalogues() {
    const auto* catalogue = MusicListDataMgr::Instance();
    const auto& songs = catalogue->AllMusicDatas();
    auto& records = m_PlayerData.playerMusicDatas;
    // Both lists may hold a million songs: every lookup here is by hash.
    std::unordered_set<int32_t> recorded;
    recorded.reserve(records.size());
    for (auto& record : records) {
        recorded.insert(record.id);
        if (record.musicStarLevel != kUnreadableField)
            continue;
        const MusicData* song = catalogue->FindMusicDataById(record.id);
        record.musicStarLevel = song ? PlayerMusicData::New(*song).musicStarLevel : -1;
    }
    MendUnreadableStates(m_PlayerData.playerActorDatas, StoreDataMgr::Instance()->AllActorDatas());
    MendUnreadableStates(m_PlayerData.playerFoodDatas, StoreDataMgr::Instance()->AllFoodDatas());
    for (const auto& song : songs) {
        if (!recorded.contains(song.id))
            records.push_back(PlayerMusicData::New(song));
    }
    if (!songs.empty()) {
        auto& cur = m_PlayerData.curMusicData;
        const MusicData* found = cur ? catalogue->FindMusicDataById(cur->id) : nullptr;
        cur = found ? *found : songs.front();
    }

    const auto* store = StoreDataMgr::Instance();
    if (!store->AllActorDatas().empty()) {
        if (!ContainsId(store->AllActorDatas(), m_PlayerData.curUsingActorSkinId_Lf))
            m_PlayerData.curUsingActorSkinId_Lf = kDefaultActorSkinLf;
        if (!ContainsId(store->AllActorDatas(), m_PlayerData.curUsingActorSkinId_Rt))
            m_PlayerData.curUsingActorSkinId_Rt = kDefaultActorSkinRt;
    }
    if (!store->AllFoodDatas().empty() &&
        !ContainsId(store->AllFoodDatas(), m_PlayerData.curUsingFoodSkinId))
        m_PlayerData.curUsingFoodSkinId = kDefaultFoodSkin;
}

bool PlayerDataMgr::SaveData() {
    // A write asked for at once replaces one half done.
    m_Staged.Abandon();
    return WriteRecord(false);
}

bool PlayerDataMgr::SaveFailed(const std::string& why) {
    // A write that keeps failing (a full disk) is logged once, not every second.
    if (m_LastSaveError.empty())
        engine::LogError("文件写入失败:" + SaveFilePath() + " Error:" + why);
    m_LastSaveError = why;
    return false;
}

void PlayerDataMgr::Written(const PlayerData& record) {
    m_LastWritten = record;
    m_LastSaveError.clear();
    ++m_SaveCount;
}

bool PlayerDataMgr::WriteRecord(bool stageOnly) {
    if (!m_HasRecord)
        return false;
    const std::string path = SaveFilePath();
    if (m_KeepBrokenSave)
        return SaveFailed("an unusable save that could not be moved aside is kept");
    std::string error;
    if (m_CopyBeforeOverwrite) {
        const std::string copy =
            SaveFile::KeepCopy(path, "as-read", *m_CopyBeforeOverwrite, &error);
        if (copy.empty())
            return SaveFailed("the save as read could not be kept before overwriting it (" +
                              error + ")");
        engine::LogWarning("PlayerDataMgr: the save as read, before its mends, is kept in " + copy);
        m_CopyBeforeOverwrite.reset();
    }
    const std::string text = std::string(SaveFile::kBom) + m_PlayerData.ToJsonText();
    if (stageOnly) {
        if (!m_Staged.Stage(path, text, &error))
            return SaveFailed(error);
        m_StagedRecord = m_PlayerData;
        return true;
    }
    if (!SaveFile::WriteAtomic(path, text, &error))
        return SaveFailed(error);
    Written(m_PlayerData);
    return true;
}

bool PlayerDataMgr::CommitStaged() {
    std::string error;
    if (!m_Staged.Commit(&error))
        return SaveFailed(error);
    Written(m_StagedRecord);
    return true;
}

bool PlayerDataMgr::WaitedForRoom(double now) {
    if (!m_WaitingForRoomSince || now < *m_WaitingForRoomSince)
        m_WaitingForRoomSince = now;
    return now - *m_WaitingForRoomSince >= kRoomWait;
}

bool PlayerDataMgr::SaveIfChanged(double now, bool frameHasRoom, bool inSteps) {
    // A record read or built for another data folder (a new world started in
    // the same process before its own start-up has loaded) is not this one's.
    if (m_RecordPath != SaveFilePath()) {
        m_Staged.Abandon();
        return false;
    }
    if (m_Staged.Staged()) {
        if (!frameHasRoom && !WaitedForRoom(now))
            return false;
        m_WaitingForRoomSince.reset();
        return CommitStaged();
    }
    if (!m_HasRecord || m_KeepBrokenSave || m_PlayerData == m_LastWritten) {
        m_WaitingForRoomSince.reset();
        return false;
    }
    // A clock that went back belongs to a new world: the interval is over.
    if (m_LastPacedWrite && now >= *m_LastPacedWrite && now - *m_LastPacedWrite < kSaveInterval)
        return false;
    if (!frameHasRoom && !WaitedForRoom(now))
        return false;
    m_WaitingForRoomSince.reset();
    m_LastPacedWrite = now;
    if (inSteps) {
        WriteRecord(true);
        return false;
    }
    return WriteRecord(false);
}

// Returns 0 when there is no current song, so callers must read 0 as "none".
int32_t PlayerDataMgr::CurPlayMusicId() const {
    return m_PlayerData.curMusicData ? m_PlayerData.curMusicData->id : 0;
}

// Points at the copy held in the record, not at the catalogue entry; SetCurMusicData changes what
// it shows. Null without a current song.
const MusicData* PlayerDataMgr::CurMusicData() const {
    return m_PlayerData.curMusicData ? &*m_PlayerData.curMusicData : nullptr;
}

// The balance is stored before the property is sent and the event broadcast, so a listener that
// reads Coin gets the new amount.
void PlayerDataMgr::OnAddCoin(int32_t num) {
    m_PlayerData.Coin = Saturating::Add(m_PlayerData.Coin, num);
    SendUserProperty("gold_num", m_PlayerData.Coin);
    EventManager::OnUpdataCoin.BroadCastEvent();
}

// `num` is the positive amount to take away. It is not compared with the balance here, so the
// caller decides beforehand whether the player can afford it.
void PlayerDataMgr::OnReduceCoin(int32_t num) {
    m_PlayerData.Coin = Saturating::Sub(m_PlayerData.Coin, num);
    SendUserProperty("gold_num", m_PlayerData.Coin);
    EventManager::OnUpdataCoin.BroadCastEvent();
}

void PlayerDataMgr::SetCurMusicData(const MusicData& musicData) {
    m_PlayerData.curMusicData = musicData;
}

// The current song and its achievement record are stored apart and joined by id. The result is
// null without a current song or when no record has its id.
PlayerMusicData* PlayerDataMgr::GetCurPlayMusicData() {
    if (!m_PlayerData.curMusicData)
        return nullptr;
    return GetPlayMusicDataById(m_PlayerData.curMusicData->id);
}

PlayerMusicData* PlayerDataMgr::GetPlayMusicDataById(int32_t id) {
    return FindById(m_PlayerData.playerMusicDatas, id);
}

// Keeps the best of each value on its own: with 2 stars and 900 points stored, a run of 1 star and
// 1200 points leaves 2 stars and 1200 points. The totals are replaced by the catalogue's figures
// instead of being added to. They are set after the broadcast, so a listener running during it
// still sees the old totals.
void PlayerDataMgr::UpdataCurPlayMusicData(int32_t score, int32_t starNum) {
    PlayerMusicData* record = GetCurPlayMusicData();
    if (!record)
        return;
    record->musicStarLevel = std::max(record->musicStarLevel, starNum);
    record->musicMaxScoreNum = std::max(record->musicMaxScoreNum, score);
    EventManager::OnUpdataMusicItem.BroadCastEvent(CurPlayMusicId());
    const auto* catalogue = MusicListDataMgr::Instance();
    m_PlayerData.totalStarNum_Meower = catalogue->GetTypeStarNum(GlobalEnum::MusicType::Meower);
    m_PlayerData.totalStarNum_KPop = catalogue->GetTypeStarNum(GlobalEnum::MusicType::KPop);
    SendUserProperty("star_num", Saturating::Add(m_PlayerData.totalStarNum_Meower,
                                                 m_PlayerData.totalStarNum_KPop));
}

// Writes the level as given, so unlike the end-of-run update it can also lower it. The star totals
// are not recalculated here.
void PlayerDataMgr::SetPlayerMusicDataMusicStarLevelByID(int32_t id, int32_t starLevel) {
    PlayerMusicData* record = GetPlayMusicDataById(id);
    if (!record) {
        engine::Log("find no music");
        return;
    }
    record->musicStarLevel = starLevel;
    EventManager::OnUpdataMusicItem.BroadCastEvent(id);
}

void PlayerDataMgr::OnSetMusicListenedById(int32_t id) {
    if (PlayerMusicData* record = GetPlayMusicDataById(id))
        record->musicListened = 1;
}

// Changes the chosen id without broadcasting an event, while the food counterpart does broadcast
// one. Neither touches the skins' state fields.
void PlayerDataMgr::UpdataCurUsingActorSkinId(int32_t id, bool isleft) {
    if (isleft) {
        m_PlayerData.curUsingActorSkinId_Lf = id;
    } else {
        m_PlayerData.curUsingActorSkinId_Rt = id;
    }
}

void PlayerDataMgr::UpdataCurUsingFoodSkinId(int32_t id) {
    m_PlayerData.curUsingFoodSkinId = id;
    EventManager::OnChangeFoodSkin.BroadCastEvent();
}

PlayerActorData* PlayerDataMgr::GetPlayerActorDataByID(int32_t id) {
    return FindById(m_PlayerData.playerActorDatas, id);
}

PlayerFoodData* PlayerDataMgr::GetPlayerFoodDataByID(int32_t id) {
    return FindById(m_PlayerData.playerFoodDatas, id);
}

// Changes this one record only. Giving skin 4 state 0 leaves another skin that already has state 0
// as it was, and the curUsing ids do not follow, so a caller switching skins has to update those
// as well.
void PlayerDataMgr::SetPlayerActorDataStateByID(int32_t id, int32_t state) {
    PlayerActorData* record = GetPlayerActorDataByID(id);
    if (!record) {
        engine::Log("find no actor");
        return;
    }
    record->state = state;
}

void PlayerDataMgr::SetPlayerFoodDataStateByID(int32_t id, int32_t state) {
    PlayerFoodData* record = GetPlayerFoodDataByID(id);
    if (!record) {
        engine::Log("find no food");
        return;
    }
    record->state = state;
}

void PlayerDataMgr::PreviewPlayerActorData(int32_t id) {
    if (PlayerActorData* record = GetPlayerActorDataByID(id))
        record->previewed = 1;
}

void PlayerDataMgr::PreviewPlayerFoodData(int32_t id) {
    if (PlayerFoodData* record = GetPlayerFoodDataByID(id))
        record->previewed = 1;
}

// Counts records with previewed at 0. Skins that start out free are created with 1 and so never
// add to this number.
int32_t PlayerDataMgr::GetNewActorSkinNum() const {
    return CountNotPreviewed(m_PlayerData.playerActorDatas);
}

int32_t PlayerDataMgr::GetNewFoodSkinNum() const {
    return CountNotPreviewed(m_PlayerData.playerFoodDatas);
}

// An id that is already present is left alone, which makes repeated calls harmless to progress.
// Appending may move the list, so fetch record pointers again afterwards.
void PlayerDataMgr::OnAddActorDatas(const ActorData& data) {
    if (!ContainsId(m_PlayerData.playerActorDatas, data.id))
        m_PlayerData.playerActorDatas.push_back(PlayerActorData::New(data));
}

void PlayerDataMgr::OnAddFoodDatas(const FoodData& data) {
    if (!ContainsId(m_PlayerData.playerFoodDatas, data.id))
        m_PlayerData.playerFoodDatas.push_back(PlayerFoodData::New(data));
}

void PlayerDataMgr::OnAddSignDay() {
    m_PlayerData.signDay = Saturating::Add(m_PlayerData.signDay, 1);
}

void PlayerDataMgr::OnAddWinCount() {
    m_PlayerData.winCount = Saturating::Add(m_PlayerData.winCount, 1);
}

void PlayerDataMgr::OnChangeNumberOfSettlements() {
    m_PlayerData.numberOfSettlements = Saturating::Add(m_PlayerData.numberOfSettlements, 1);
}

void PlayerDataMgr::OnChangeEffectSoundSwitch() {
    if (!m_HasRecord)
        return;
    // Any value other than 1 counts as off and becomes 1, so an unexpected stored value returns to
    // the 0/1 pair after one switch.
    m_PlayerData.openEffectSound = m_PlayerData.openEffectSound == 1 ? 0 : 1;
}

}  // namespace DemoLogic
