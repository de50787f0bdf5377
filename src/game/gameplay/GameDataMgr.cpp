/*
 * Filters a loaded chart, hands the spawner's track out one record at a time, keeps score and
 * hearts, and fetches food skins. Chart text is parsed, stripped of unusable ids and times and
 * sorted by start; OnCreateNote then moves a shared cursor along the track and broadcasts the
 * record it reaches. Init must reset that cursor before a new run hands out records. Score changes
 * pass through SetGameScoreNum, which bounds the value and raises the event. Skins arrive through
 * a callback that dresses the spawner, with the default skin as the one fallback.
 */
#include "gameplay/GameDataMgr.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <set>

#include "core/EventManager.h"
#include "core/ResourceMgr.h"
#include "core/Tools.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/RemoteConfig.h"
#include "data/Saturating.h"
#include "engine/Log.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/GameRoot.h"

namespace DemoLogic {
namespace {

// Keeps the score a finite float that still truncates into an int.
constexpr float kScoreLimit = 2147483648.0f;

// Stands in when a new player's configuration text is empty or cannot be parsed. Its group is
// stored on the player like a parsed one, so it also decides the later launches.
RemoteConfig EmptyTextConfig() {
    RemoteConfig c;
    c.ab_test = "A";
    c.next_level_type = 4;
    c.default_life = 1;
    return c;
}

// Puts the skin on the spawner before asking for the re-skin, so the new one is already in place
// when the notes change. The callback runs even when there is no spawner, so whoever waits for the
// load can go on.
void ApplyFoodSkin(const std::shared_ptr<FoodSkinObjData>& skin, const engine::Action<>& callback) {
    EntityCtrl* ctrl = GameRoot::Exists() ? GameRoot::Instance()->EntityCtrl : nullptr;
    if (ctrl) {
        ctrl->CurFoodSkinObjData = skin;
        ctrl->ChangeAllNoteSkin();
    } else {
        engine::LogWarning("GameDataMgr: food skin '" + (skin ? skin->name : std::string()) +
                           "' loaded with no spawner in the scene to wear it");
    }
    Tools::Notify(callback);
}

}  // namespace

// Hearts above zero carry over into the new run, so extra ones from AddTwoHeart survive this call.
// With 3 hearts left it stays at 3; at 0 or below it goes back to the configured default.
void GameDataMgr::Init() {
    SetGameScoreNum(0.0f);
    m_MusicStarLevel = 0;
    CurMusicBarIndex = -1;
    if (m_Heart <= 0)
        m_Heart = DefaultLife();
}

void GameDataMgr::SetCurMusicBarList(const std::string& content) {
    if (content.empty()) {
        m_CurPlayMusicBars.reset();
        Tools::Debug(GlobalEnum::DebugColor::Red, "关卡乐谱获取失败");
        return;
    }
    std::string error;
    int skipped = 0;
    m_CurPlayMusicBars = MusicBar::ParseChart(content, &error, &skipped);
    if (!m_CurPlayMusicBars) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "关卡乐谱获取失败");
        engine::LogError("GameDataMgr: chart ignored, " + error);
        return;
    }
    if (skipped > 0)
        engine::LogWarning("GameDataMgr: " + std::to_string(skipped) +
                           " chart elements are not objects and were left out");
    // Ids are checked while the records are still in the chart's own order, so of two records
    // sharing an id the one written first is kept, whatever their start times.
    DropUnusableIds(*m_CurPlayMusicBars);
    DropUnusableTimes(*m_CurPlayMusicBars);
    // A chart that loses all its records stays a non-null empty list, unlike text that failed to
    // parse. Code that reads CurPlayMusicBars has to handle both cases.
    if (m_CurPlayMusicBars->empty())
        engine::LogError("GameDataMgr: the chart has no usable records; no run starts from it");
}

// The track follows the chart's order and keeps the nearest notes on it, so a
// chart out of time order loses notes; times past a day or running backwards
// are no song's, and bounded times keep every sum the spawner makes in range.
void GameDataMgr::DropUnusableTimes(std::vector<MusicBar>& bars) {
    // The first matching reason wins, so a record gets one warning at most. Start 500 with end 400
    // is dropped as ending before its start; start 500 with end 500 is kept, and so is a time of
    // exactly 86,400,000 ms.
    std::erase_if(bars, [](const MusicBar& bar) {
        const char* why = bar.s < 0 || bar.e < 0             ? "a negative time"
                          : bar.e < bar.s                    ? "an end before its start"
                          : bar.s > kMaxChartMs || bar.e > kMaxChartMs ? "a time beyond a day"
                                                             : nullptr;
        if (why)
            engine::LogWarning("GameDataMgr: chart record id " + std::to_string(bar.id) + " (s " +
                               std::to_string(bar.s) + ", e " + std::to_string(bar.e) + ") has " +
                               why + "; the record was left out");
        return why != nullptr;
    });
    // A stable sort keeps records with equal starts in chart order: starts 300, 100, 300 become
    // 100 and then the two 300s as they were written.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const MusicBar& a, const MusicBar& b) { return a.s < b.s; });
}

// Live notes are registered by id, and the spawner appends records of its
// own: a record sharing an id would be neither frozen, rewound nor cleared.
void GameDataMgr::DropUnusableIds(std::vector<MusicBar>& bars) {
    std::set<int32_t> seen;
    std::vector<MusicBar> kept;
    kept.reserve(bars.size());
    for (const MusicBar& bar : bars) {
        if (EntityCtrl::IsReservedId(bar.id)) {
            engine::LogWarning("GameDataMgr: chart record id " + std::to_string(bar.id) +
                               " is one the spawner keeps for itself; the record was left out");
            continue;
        }
        // The set's insert reports false for an id already present. For ids 5, 7, 5 the third
        // record is left out.
        if (!seen.insert(bar.id).second) {
            engine::LogWarning("GameDataMgr: chart record id " + std::to_string(bar.id) +
                               " repeats an earlier record's; the record was left out");
            continue;
        }
        kept.push_back(bar);
    }
    bars = std::move(kept);
}

// With no NetworkManager the failure action runs at once, so a caller waiting for one of the two
// actions still gets an answer.
void GameDataMgr::LoadingMusicData(const MusicData& musicData, engine::Action<> finishAction,
                                   engine::Action<> failAction) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->GetMusicConfig(musicData, std::move(finishAction), std::move(failAction));
    else
        Tools::Notify(failAction);
}

// At 120 bpm and the default offsetSpeed of 15 this gives 60 / 120 x 15 = 7.5 units per second.
// The tempo is tested first because zero would divide to infinity and a negative one would turn
// the fall around.
float GameDataMgr::EntityMoveSpeed() const {
    if (!m_CurPlayMusicData)
        return 0.0f;
    const float bpm = m_CurPlayMusicData->bpm;
    if (!std::isfinite(bpm) || bpm <= 0.0f)
        return 0.0f;
    return 60.0f / bpm * offsetSpeed;
}

// The cursor moves before the lookup, so the -1 set by Init makes the first call hand out record
// 0. On a track of 3 records the fourth call moves the cursor to 3 and raises no event.
void GameDataMgr::OnCreateNote(const std::vector<MusicBar>& curBars) {
    CurMusicBarIndex = Saturating::Add(CurMusicBarIndex, 1);
    if (CurMusicBarIndex < 0 || static_cast<size_t>(CurMusicBarIndex) >= curBars.size())
        return;
    EventManager::OnCreateNoteObj.BroadCastEvent(curBars[static_cast<size_t>(CurMusicBarIndex)]);
}

// try_emplace leaves the first note in place when the id is taken, so a second note under that id
// would not be reachable through the dictionary.
void GameDataMgr::AddToBaseNoteList(const MusicBar& musicBar, engine::Ref<BaseEntity> baseEntity) {
    Id2BaseEntityDictionary.try_emplace(musicBar.id, std::move(baseEntity));
}

void GameDataMgr::RemoveBaseNoteList(const MusicBar& musicBar) {
    Id2BaseEntityDictionary.erase(musicBar.id);
}

void GameDataMgr::SetGameScoreNum(float value) {
    // NaN compares false with both limits and would pass through the clamp, and every later
    // AddScore would then keep it, so it becomes 0 first. Infinities end at the limits.
    m_GameScoreNum = std::isnan(value) ? 0.0f : std::clamp(value, -kScoreLimit, kScoreLimit);
    EventManager::OnChangeScoreNum.BroadCastEvent(Saturating::Truncate(m_GameScoreNum));
}

void GameDataMgr::AddScore(float num) {
    SetGameScoreNum(m_GameScoreNum + num);
}

// The count may fall below zero; Init treats any value of 0 or less as no hearts left.
void GameDataMgr::RemoveHeart() {
    m_Heart = Saturating::Sub(m_Heart, 1);
}

void GameDataMgr::ResetHeart() {
    m_Heart = DefaultLife();
}

// Adds to the default and not to what is left: with a default of 1 the result is 3, whether 0 or 2
// hearts remained. The flag stays set until UseBoughtHearts clears it.
void GameDataMgr::AddTwoHeart() {
    m_Heart = Saturating::Add(DefaultLife(), 2);
    m_HeartsBought = true;
}

void GameDataMgr::OnChangeReadyNum() {
    m_ReadyNum = Saturating::Sub(m_ReadyNum, 1);
}

void GameDataMgr::OnInitRemoteConfig(const std::string& json) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    RemoteConfig config;
    if (player->UserType().empty()) {
        if (json.empty()) {
            config = EmptyTextConfig();
        } else {
            std::string error;
            if (auto parsed = RemoteConfig::Parse(json, &error)) {
                config = std::move(*parsed);
            } else {
                engine::LogError("GameDataMgr: remote configuration ignored, " + error +
                                 "; using group A with one heart");
                config = EmptyTextConfig();
            }
        }
        // Storing the group makes the next launch take the other branch, where `json` is not read
        // and the hearts follow from the group alone: 1 for A, 3 for any other.
        player->OnChangeUserType(config.ab_test);
    } else {
        // The group is drawn once, at first start; later launches rebuild it.
        config.ab_test = player->UserType();
        config.default_life = config.ab_test == "A" ? 1 : 3;
    }
    m_RemoteConfig = std::move(config);
    // Overwrites the current hearts, so a call in the middle of a run would discard what the
    // player has left or bought.
    m_Heart = m_RemoteConfig->default_life;
}

// Before the configuration arrives the built-in default (one heart) holds.
int32_t GameDataMgr::DefaultLife() const {
    return m_RemoteConfig ? m_RemoteConfig->default_life : 1;
}

// The callback runs only after a skin has been applied. It is copied into both the success and the
// failure path, because the fallback has to pass it on to its own load.
void GameDataMgr::SetCurFoodSkinSpirte(int32_t ID, engine::Action<> callback) {
    FoodSkinObjData::RegisterResourceLoader();
    IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource);
    if (!loader) {
        engine::LogError("GameDataMgr: no resource loader for food skin " + std::to_string(ID));
        return;
    }
    // Without a skin the spawner cannot size long foods, so a skin that fails
    // is replaced by the default one rather than left unset.
    engine::Action<> onFailed([ID, callback] {
        // This test ends the fallback chain. If skin 6003 fails, 6001 is requested through the
        // same method; if that fails too, the chain stops here without running the callback.
        if (ID == FoodSkinObjData::kDefaultSkinId) {
            engine::LogError("GameDataMgr: the default food skin " + std::to_string(ID) +
                             " did not load; the notes keep their skin");
            return;
        }
        engine::LogError("GameDataMgr: food skin " + std::to_string(ID) +
                         " did not load; using food skin " +
                         std::to_string(FoodSkinObjData::kDefaultSkinId));
        GameDataMgr::Instance()->SetCurFoodSkinSpirte(FoodSkinObjData::kDefaultSkinId, callback);
    });
    try {
        loader->LoadAsset<FoodSkinObjData>(std::to_string(ID),
                                           engine::Action<std::shared_ptr<FoodSkinObjData>>(
                                               [callback](std::shared_ptr<FoodSkinObjData> skin) {
                                                   ApplyFoodSkin(skin, callback);
                                               }),
                                           false, onFailed);
    } catch (const std::exception& e) {
        // Covers only what is thrown during the LoadAsset call itself. The error is logged and
        // passed on to the caller, and the default skin is not tried from here.
        Tools::Debug(GlobalEnum::DebugColor::Red, e.what());
        throw;
    }
}

}  // namespace DemoLogic
