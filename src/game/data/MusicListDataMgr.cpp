#include "data/MusicListDataMgr.h"

#include "data/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/Tools.h"
#include "data/PlayerDataMgr.h"
#include "data/Saturating.h"
#include "engine/Log.h"

namespace DemoLogic {
namespace {

// A song's notes fall at (60 / bpm) x 15 units per second: a tempo that is not
// a positive finite number would send them off to infinity.
bool UsableBpm(float bpm) {
    // Both tests matter: ReadFloat gives 0 for a missing tempo and infinity for one beyond the
    // float range.
    return std::isfinite(bpm) && bpm > 0.0f;
}

std::optional<int32_t> PositiveId(const Json::Value& entry) {
    const auto it = entry.find("id");
    if (it == entry.end() || !it->is_number())
        return std::nullopt;
    const double d = it->get<double>();
    if (it->is_number_float() && (!std::isfinite(d) || std::trunc(d) != d))
        return std::nullopt;
    if (it->is_number_integer() && !it->is_number_unsigned() && it->get<int64_t>() <= 0)
        return std::nullopt;
    if (d < 1 || d > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return Json::ReadInt(entry, "id");
}

std::string ShownScalar(const Json::Value& v) {
    if (v.is_object() || v.is_array())
        return v.is_object() ? "an object" : "a list";
    std::string text = v.dump(-1, ' ', false, Json::Value::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// The player's first record of each song id. The questions below ask it of
// every catalogue song, and a search of the list per song is quadratic in the
// catalogue's size.
std::unordered_map<int32_t, const PlayerMusicData*> RecordsById() {
    const auto& records = PlayerDataMgr::Instance()->MusicDataList();
    std::unordered_map<int32_t, const PlayerMusicData*> byId;
    byId.reserve(records.size());
    for (const auto& record : records)
        byId.emplace(record.id, &record);
    return byId;
}

const PlayerMusicData* Find(const std::unordered_map<int32_t, const PlayerMusicData*>& byId,
                            int32_t id) {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

}  // namespace

void MusicListDataMgr::OnInit(const std::string& content) {
    int skipped = 0;
    int cut = 0;
    int32_t firstCut = 0;
    std::vector<MusicData> songs;
    std::unordered_map<int32_t, size_t> indexById;
    // Held back until the whole text has read as a list: a list that turns out
    // broken halfway leaves the catalogue as it was, with no word on its entries.
    std::vector<std::string> warnings;
    const auto read = [&](size_t i, const Json::Value& entry) {
        if (!entry.is_object()) {
            ++skipped;
            return;
        }
        // The id names the song's audio file and keys the player's record of
        // it: one that is not a positive whole number, or is taken, has no song.
        const auto id = PositiveId(entry);
        if (!id) {
            const auto it = entry.find("id");
            warnings.push_back("MusicListDataMgr: song list entry " + std::to_string(i + 1) +
                               " left out, its \"id\" " +
                               (it == entry.end()
                                    ? std::string("is missing")
                                    : "is not a positive whole number: " + ShownScalar(*it)));
            return;
        }
        MusicData song = MusicData::FromJson(entry);
        if (!UsableBpm(song.bpm)) {
            warnings.push_back("MusicListDataMgr: song " + std::to_string(song.id) +
                               " left out of the catalogue, its \"bpm\" is missing, zero, "
                               "negative or not finite");
            return;
        }
        if (!indexById.emplace(*id, songs.size()).second) {
            warnings.push_back("MusicListDataMgr: song list entry " + std::to_string(i + 1) +
                               " left out, its \"id\" " + std::to_string(*id) +
                               " repeats an earlier song's");
            return;
        }
        if (Json::CutText(song.name) && cut++ == 0)
            firstCut = song.id;
        songs.push_back(std::move(song));
    };
    // A million songs held as one document take half a gigabyte and a second
    // to build and free: read them entry by entry.
    if (!Json::ForEachCatalogueEntry(content, {"id", "name", "unlock_state", "type", "bpm"}, read,
                                     "音乐列表获得失败", "MusicListDataMgr: song list ignored, ",
                                     "; the catalogue stays as it was"))
        return;
    for (const std::string& line : warnings)
        engine::LogWarning(line);
    if (skipped > 0)
        engine::LogWarning("MusicListDataMgr: " + std::to_string(skipped) +
                           " song list entries are not objects and were left out");
    if (cut > 0)
        engine::LogWarning("MusicListDataMgr: " + std::to_string(cut) + " song names longer than " +
                           std::to_string(Json::kMaxContentText) +
                           " bytes were cut to that length (the first: song " +
                           std::to_string(firstCut) + ")");
    m_AllMusicDatas = std::move(songs);
    m_IndexById = std::move(indexById);
}

const MusicData* MusicListDataMgr::FindMusicDataById(int32_t id) const {
    const auto it = m_IndexById.find(id);
    return it == m_IndexById.end() ? nullptr : &m_AllMusicDatas[it->second];
}

const MusicData* MusicListDataMgr::GetMusicDataById(int32_t id) const {
    if (const MusicData* song = FindMusicDataById(id))
        return song;
    Tools::Debug(GlobalEnum::DebugColor::Red, "当前id:" + std::to_string(id) + "不存在。");
    return nullptr;
}

int32_t MusicListDataMgr::GetNewSongNum() const {
    int32_t n = 0;
    for (const auto& record : PlayerDataMgr::Instance()->MusicDataList())
        if (record.musicListened == 0)
            ++n;
    return n;
}

int32_t MusicListDataMgr::GetTypeNewSongNum(GlobalEnum::MusicType type) const {
    const auto wanted = static_cast<int32_t>(type);
    const auto records = RecordsById();
    bool any = false;
    int32_t n = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != wanted)
            continue;
        any = true;
        const PlayerMusicData* record = Find(records, song.id);
        if (record && record->musicListened == 0)
            ++n;
    }
    if (!any) {
        Tools::Debug(GlobalEnum::DebugColor::Red,
                     "没有找到类型为" + GlobalEnum::Name(type) + "的音乐数据。");
    }
    return n;
}

int32_t MusicListDataMgr::GetListNewSongNum() const {
    const auto records = RecordsById();
    int32_t n = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != static_cast<int32_t>(GlobalEnum::MusicType::Meower) &&
            song.type != static_cast<int32_t>(GlobalEnum::MusicType::KPop))
            continue;
        const PlayerMusicData* record = Find(records, song.id);
        if (record && record->musicListened == 0)
            ++n;
    }
    return n;
}

int32_t MusicListDataMgr::GetTypeStarNum(GlobalEnum::MusicType type) const {
    const auto wanted = static_cast<int32_t>(type);
    const auto records = RecordsById();
    int32_t sum = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != wanted)
            continue;
        const PlayerMusicData* record = Find(records, song.id);
        if (record && record->musicStarLevel > 0)
            sum = Saturating::Add(sum, record->musicStarLevel);
    }
    return sum;
}

const MusicData* MusicListDataMgr::GetFreeData() const {
    const auto kpop = static_cast<int32_t>(GlobalEnum::MusicType::KPop);
    const auto records = RecordsById();
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != kpop)
            continue;
        const PlayerMusicData* record = Find(records, song.id);
        if (record && record->musicStarLevel < 0)
            return &song;
    }
    if (m_AllMusicDatas.empty())
        return nullptr;
    // The draw's upper bound is exclusive, so the last song is never offered.
    const auto count = static_cast<int32_t>(m_AllMusicDatas.size());
    const int32_t index = count >= 2 ? std::clamp(Tools::SysRandom(0, count - 1), 0, count - 1) : 0;
    return &m_AllMusicDatas[static_cast<size_t>(index)];
}

}  // namespace DemoLogic
