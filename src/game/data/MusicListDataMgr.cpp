#include "data/MusicListDataMgr.h"

#include <algorithm>
#include <cmath>

#include "core/Tools.h"
#include "data/PlayerDataMgr.h"
#include "data/Saturating.h"
#include "engine/Log.h"

namespace DemoLogic {
namespace {

// A song's notes fall at (60 / bpm) x 15 units per second: a tempo that is not
// a positive finite number would send them off to infinity.
bool UsableBpm(float bpm) {
    return std::isfinite(bpm) && bpm > 0.0f;
}

}  // namespace

void MusicListDataMgr::OnInit(const std::string& content) {
    if (content.empty()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "音乐列表获得失败");
        return;
    }
    std::string error;
    auto doc = Json::Parse(content, &error);
    if (doc && !doc->is_array())
        error = std::string("a JSON ") + doc->type_name() + ", not an array";
    if (!doc || !doc->is_array()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "音乐列表获得失败");
        engine::LogError("MusicListDataMgr: song list ignored, " + error +
                         "; the catalogue stays as it was");
        return;
    }
    int skipped = 0;
    std::vector<MusicData> songs = Json::ReadList<MusicData>(*doc, MusicData::FromJson, &skipped);
    if (skipped > 0)
        engine::LogWarning("MusicListDataMgr: " + std::to_string(skipped) +
                           " song list entries are not objects and were left out");
    std::erase_if(songs, [](const MusicData& song) {
        if (UsableBpm(song.bpm))
            return false;
        engine::LogWarning("MusicListDataMgr: song " + std::to_string(song.id) +
                           " left out of the catalogue, its \"bpm\" is missing, zero, negative "
                           "or not finite");
        return true;
    });
    m_AllMusicDatas = std::move(songs);
}

const MusicData* MusicListDataMgr::GetMusicDataById(int32_t id) const {
    for (const auto& song : m_AllMusicDatas)
        if (song.id == id)
            return &song;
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
    bool any = false;
    int32_t n = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != wanted)
            continue;
        any = true;
        const PlayerMusicData* record = PlayerDataMgr::Instance()->GetPlayMusicDataById(song.id);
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
    int32_t n = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != static_cast<int32_t>(GlobalEnum::MusicType::Meower) &&
            song.type != static_cast<int32_t>(GlobalEnum::MusicType::KPop))
            continue;
        const PlayerMusicData* record = PlayerDataMgr::Instance()->GetPlayMusicDataById(song.id);
        if (record && record->musicListened == 0)
            ++n;
    }
    return n;
}

int32_t MusicListDataMgr::GetTypeStarNum(GlobalEnum::MusicType type) const {
    const auto wanted = static_cast<int32_t>(type);
    int32_t sum = 0;
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != wanted)
            continue;
        const PlayerMusicData* record = PlayerDataMgr::Instance()->GetPlayMusicDataById(song.id);
        if (record && record->musicStarLevel > 0)
            sum = Saturating::Add(sum, record->musicStarLevel);
    }
    return sum;
}

const MusicData* MusicListDataMgr::GetFreeData() const {
    const auto kpop = static_cast<int32_t>(GlobalEnum::MusicType::KPop);
    for (const auto& song : m_AllMusicDatas) {
        if (song.type != kpop)
            continue;
        const PlayerMusicData* record = PlayerDataMgr::Instance()->GetPlayMusicDataById(song.id);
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
