/*
 * Runs start-up loading as a chain of steps, then fetches charts and audio for songs and passes
 * analytics on. RunSteps starts a routine that takes the song list, store list, save file and
 * remote config one at a time; a step's done callback raises the load count, which broadcasts the
 * progress and lets the next step start. Content answers arrive through callback slots on the
 * bridge, so a request fills its slots before it asks. Audio requests share their slots and are
 * matched to answers by the song id in the path.
 */
#include "data/NetworkManager.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "assets/Resources.h"
#include "audio/AudioWebRequest.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/ResourceMgr.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"
#include "data/Json.h"
#include "data/MusicListDataMgr.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "gameplay/GameDataMgr.h"
#include "sdk/OrvaneMusicManager.h"
#include "sdk/OrvaneToolsManager.h"

namespace DemoLogic {
namespace {

NetworkManager::AnalyticsObserver& Observer() {
    static NetworkManager::AnalyticsObserver observer;
    return observer;
}

}  // namespace

void NetworkManager::SetAnalyticsObserver(AnalyticsObserver observer) {
    Observer() = std::move(observer);
}

namespace {

std::function<void()>& NetworkErrorOpener() {
    static std::function<void()> open;
    return open;
}

/// A "done" callback that counts once however often it is called, and not at
/// all once the manager is gone.
std::function<void()> Once(engine::Ref<NetworkManager> self,
                           std::function<void(NetworkManager&)> fn) {
    // Copies of the callback share this flag through the pointer, so a done held in both a success
    // and a failure slot still counts once.
    auto fired = std::make_shared<bool>(false);
    return [self, fired, fn = std::move(fn)] {
        if (*fired || !self)
            return;
        *fired = true;
        fn(*self);
    };
}

/// The song id a path names: its file name without extension, when that is a
/// plain decimal number.
std::optional<int> IdOfPath(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    // Nine digits at most keep the number within a 32-bit int, so stoi below cannot throw. For
    // example "audio/0012.mp3" gives 12, while "12.v2.mp3", whose stem is "12.v2", gives nothing.
    if (stem.empty() || stem.size() > 9)
        return std::nullopt;
    for (char c : stem)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::stoi(stem);
}

}  // namespace

void NetworkManager::SetNetworkErrorOpener(std::function<void()> open) {
    NetworkErrorOpener() = std::move(open);
}

void NetworkManager::OnInit() {
    engine::Ref<NetworkManager> self(this);
    std::vector<LoadStep> steps;
    steps.push_back([self](std::function<void()> done) {
        if (self)
            self->MusicListStep(std::move(done));
    });
    steps.push_back([self](std::function<void()> done) {
        if (self)
            self->StoreListStep(std::move(done));
    });
    steps.push_back([self](std::function<void()> done) {
        if (self)
            self->SaveFileStep(std::move(done));
    });
    steps.push_back([self](std::function<void()> done) {
        if (self)
            self->RemoteConfigStep(std::move(done));
    });
    RunSteps(std::move(steps));
}

void NetworkManager::RunSteps(std::vector<LoadStep> steps) {
    // Runner reads this list by index across frames, so it has to stay unchanged until the last
    // step has counted.
    m_NetWorkList = std::move(steps);
    engine::StartRoutine(this, Runner());
}

engine::Routine NetworkManager::Runner() {
    // Set before SetLoadNum, which divides by it. With no steps the progress is 1 at once and
    // loading finishes without entering the loop.
    m_MaxLoadNum = static_cast<int>(m_NetWorkList.size());
    SetLoadNum(0);
    for (int i = 0; i < m_MaxLoadNum; ++i) {
        auto done = Once(engine::Ref<NetworkManager>(this),
                         [](NetworkManager& m) { m.SetLoadNum(m.m_LoadNum + 1); });
        engine::Guarded("NetworkManager start-up step",
                        [&] { m_NetWorkList[static_cast<size_t>(i)](done); });
        // Waits for done to take the count from i to i + 1; a step that called it before returning
        // costs no frame. A step must call done on its failure paths too, or start-up stays here.
        while (m_LoadNum == i)
            co_await engine::NextFrame{};
    }
}

void NetworkManager::SetLoadNum(int n) {
    m_LoadNum = n;
    // With four steps the values are 0, 0.25, 0.5, 0.75 and 1; only the last passes the check
    // below, which leaves room for rounding.
    const float progress =
        m_MaxLoadNum > 0 ? static_cast<float>(n) / static_cast<float>(m_MaxLoadNum) : 1.0f;
    EventManager::OnLoadProgressNotity.BroadCastEvent(progress);
    if (progress < 0.999f)
        return;
    EventManager::OnLoadingFinishNotity.BroadCastEvent();
    // A failed song list is only remembered until loading has finished. The flag is cleared before
    // the opener runs, so one failure opens one pop-up.
    if (m_IsLoadMusicFailed) {
        m_IsLoadMusicFailed = false;
        if (NetworkErrorOpener())
            NetworkErrorOpener()();
        else
            engine::LogError(
                "NetworkManager: the song list could not be had and no network-error pop-up is "
                "set");
    }
}

void NetworkManager::MusicListStep(std::function<void()> done) {
    RequestMusicList(kRetryBudget, std::move(done));
}

void NetworkManager::RequestMusicList(int budget, std::function<void()> done) {
    OrvaneMusicManager* bridge = OrvaneMusicManager::instance();
    if (!bridge || !bridge->AnalyitcsInstance) {
        engine::LogError("NetworkManager: no content bridge, the song list cannot be had");
        // Set before done, because done may lead straight into the end of loading, where
        // SetLoadNum reads the flag.
        m_IsLoadMusicFailed = true;
        done();
        return;
    }
    // A text that does not parse also counts as done: the catalogue keeps its old songs and no
    // retry follows.
    bridge->onMusicListCallBack = [done](std::string text) {
        MusicListDataMgr::Instance()->OnInit(text);
        done();
    };
    engine::Ref<NetworkManager> self(this);
    bridge->onMusicListCallBackFailure = [self, budget, done] {
        if (!self)
            return;
        // A budget of n allows n + 1 requests: from 2, they run with 2, 1 and 0, and the last
        // failure falls through.
        if (budget > 0) {
            self->RequestMusicList(budget - 1, done);
            return;
        }
        // Counted as done, so start-up ends and the network-error pop-up opens.
        engine::LogError("NetworkManager: the song list failed after its retries");
        self->m_IsLoadMusicFailed = true;
        done();
    };
    bridge->getMusicList();
}

void NetworkManager::StoreListStep(std::function<void()> done) {
    IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource);
    if (!loader) {
        engine::LogError("NetworkManager: no resource loader for the store list");
        done();
        return;
    }
    loader->LoadAsset<engine::TextAsset>(
        "store_list",
        engine::Action<std::shared_ptr<engine::TextAsset>>(
            [done](std::shared_ptr<engine::TextAsset> text) {
                // An asset that came back null reads as an empty list text, so the step still
                // ends.
                StoreDataMgr::Instance()->InitStoreList(text ? text->text : std::string());
                done();
            }));
}

void NetworkManager::SaveFileStep(std::function<void()> done) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // The save has to be loaded first, since the current song and food skin read below come from
    // the player data.
    player->LoadSaveFile();
    GameDataMgr* game = GameDataMgr::Instance();
    if (const MusicData* song = player->CurMusicData())
        game->OnChangeCurPlayMusicData(*song);
    game->SetCurFoodSkinSpirte(player->CurUsingFoodSkinId(), engine::Action<>());
    done();
}

void NetworkManager::RemoteConfigStep(std::function<void()> done) {
    // The fallback stays unless an answer overwrites it, so there is a text to apply whichever way
    // the step ends.
    m_RemoteConfigText = kFallbackRemoteConfig;
    OrvaneMusicManager* bridge = OrvaneMusicManager::instance();
    if (!PlayerDataMgr::Instance()->IsNewUser() || !bridge) {
        GameDataMgr::Instance()->OnInitRemoteConfig(m_RemoteConfigText);
        done();
        return;
    }
    engine::Ref<NetworkManager> self(this);
    // The timer, not the answer, ends the step: the bridge callback only stores its text, so an
    // early answer is applied when the window closes. The member lets the task remove itself by
    // the same Action.
    m_RemoteConfigTimer = engine::Action<>([self, done] {
        if (!self)
            return;
        TimeMgr::Instance()->RemoveTask(self->m_RemoteConfigTimer);
        if (OrvaneMusicManager* b = OrvaneMusicManager::instance())
            b->onRemoteConfigCallBack = nullptr;
        Tools::Debug(GlobalEnum::DebugColor::Red, "====" + self->m_RemoteConfigText + "====");
        GameDataMgr::Instance()->OnInitRemoteConfig(self->m_RemoteConfigText);
        done();
    });
    TimeMgr::Instance()->AddTask(kRemoteConfigWindow, false, m_RemoteConfigTimer, false);
    bridge->onRemoteConfigCallBack = [self](std::string text) {
        if (self)
            self->m_RemoteConfigText = std::move(text);
    };
    bridge->getRemoteConfig(false);
}

void NetworkManager::GetMusicConfig(const MusicData& musicData, engine::Action<> action,
                                    engine::Action<> failAction) {
    RequestChart(musicData, kRetryBudget, std::move(action), std::move(failAction));
}

void NetworkManager::RequestChart(const MusicData& musicData, int budget, engine::Action<> action,
                                  engine::Action<> failAction) {
    OrvaneMusicManager* bridge = OrvaneMusicManager::instance();
    if (!bridge || !bridge->AnalyitcsInstance) {
        engine::LogError("NetworkManager: no content bridge, the chart of song " +
                         std::to_string(musicData.id) + " cannot be had");
        Tools::Notify(failAction);
        return;
    }
    engine::Ref<NetworkManager> self(this);
    // Only when the chart is here is the music stopped, the current song switched and the audio
    // asked for, so a failed chart changes none of these. The caller's action runs after the clip
    // has been added.
    bridge->onMusicConfigCallBack = [self, musicData, action, failAction](std::string chart) {
        if (!self)
            return;
        GameDataMgr::Instance()->SetCurMusicBarList(chart);
        if (MusicAudioMgr* music = MusicAudioMgr::Instance())
            music->StopAll();
        GameDataMgr::Instance()->OnChangeCurPlayMusicData(musicData);
        self->GetMusicAudio(musicData.id, engine::Action<ClipPtr>([action](ClipPtr clip) {
                                MusicAudioMgr::Instance()->OnAddMusic(clip, false);
                                Tools::Notify(action);
                            }),
                            engine::Action<int>([failAction](int) { Tools::Notify(failAction); }));
    };
    bridge->onTableCallBackFailure = [self, musicData, budget, action, failAction] {
        if (!self)
            return;
        if (budget > 0) {
            self->RequestChart(musicData, budget - 1, action, failAction);
            return;
        }
        engine::LogError("NetworkManager: the chart of song " + std::to_string(musicData.id) +
                         " failed after its retries");
        Tools::Notify(failAction);
    };
    bridge->getMusicConfig(std::to_string(musicData.id));
}

void NetworkManager::GetMusicAudio(int musicId, engine::Action<ClipPtr> action,
                                   engine::Action<int> failAction) {
    OrvaneMusicManager* bridge = OrvaneMusicManager::instance();
    if (!bridge || !bridge->AnalyitcsInstance) {
        engine::LogError("NetworkManager: no content bridge, the audio of song " +
                         std::to_string(musicId) + " cannot be had");
        Tools::Notify(failAction, musicId);
        return;
    }
    // Recorded before the bridge is asked, so that an answer finds its request however soon it
    // comes. m_AudioOrder holds one entry per waiting request: a song asked for twice stands in it
    // twice and needs two answers.
    m_PendingAudio[musicId].push_back({std::move(action), std::move(failAction)});
    m_AudioOrder.push_back(musicId);
    ArmMusicPathSlot();
    bridge->getMusicPath(std::to_string(musicId));
}

void NetworkManager::ArmMusicPathSlot() {
    OrvaneMusicManager* bridge = OrvaneMusicManager::instance();
    if (!bridge)
        return;
    engine::Ref<NetworkManager> self(this);
    bridge->onMusicPathCallBack = [self](std::string path) {
        if (self)
            self->OnMusicPath(path);
    };
    bridge->onMusicPathCallBackFailure = [self] {
        if (self)
            self->OnMusicPathFailure();
    };
}

void NetworkManager::OnMusicPathFailure() {
    if (m_AudioOrder.empty())
        return;
    // A failure names no song, so the oldest waiting request takes it: with songs 7 and 9 asked
    // for in that order, 7 fails.
    const int musicId = m_AudioOrder.front();
    m_AudioOrder.pop_front();
    auto it = m_PendingAudio.find(musicId);
    if (it == m_PendingAudio.end() || it->second.empty())
        return;
    // Taken off both lists before failAction runs, so that failAction may ask for audio again and
    // find the lists in order.
    AudioRequest request = std::move(it->second.front());
    it->second.erase(it->second.begin());
    if (it->second.empty())
        m_PendingAudio.erase(it);
    if (!m_PendingAudio.empty())
        ArmMusicPathSlot();
    engine::LogError("NetworkManager: the content has no audio for song " +
                     std::to_string(musicId));
    Tools::Notify(request.failAction, musicId);
}

void NetworkManager::OnMusicPath(const std::string& path) {
    const std::optional<int> id = IdOfPath(path);
    // A path whose name is no number, or names a song nobody waits for, takes nothing off the
    // lists.
    auto it = id ? m_PendingAudio.find(*id) : m_PendingAudio.end();
    if (it == m_PendingAudio.end() || it->second.empty()) {
        Tools::Debug(
            GlobalEnum::DebugColor::Red,
            "请检查逻辑，是否有问题。请求的id和获得的路径名称不相符，重新请求。路径为：" + path);
        if (!m_PendingAudio.empty())
            ArmMusicPathSlot();
        return;
    }
    AudioRequest request = std::move(it->second.front());
    it->second.erase(it->second.begin());
    if (it->second.empty())
        m_PendingAudio.erase(it);
    // Removes the oldest entry for the song, to match the request taken above: with 7, 9, 7
    // waiting, a path for 7 leaves 9, 7, and a failure after it goes to 9.
    if (auto at = std::find(m_AudioOrder.begin(), m_AudioOrder.end(), *id);
        at != m_AudioOrder.end())
        m_AudioOrder.erase(at);
    // Another song's path may still be on its way through the shared slot.
    if (!m_PendingAudio.empty())
        ArmMusicPathSlot();
    const int musicId = *id;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::LogError("NetworkManager: the audio of song " + std::to_string(musicId) +
                         " is not a local file: " + path);
        Tools::Notify(request.failAction, musicId);
        return;
    }
    auto web = engine::AudioWebRequest::Get("file://" + path);
    // The callback owns a copy of the request and does not hold the manager, so it can still
    // report to the caller once the manager is gone.
    web->completed = engine::Action<const engine::AudioWebRequest&>(
        [request, musicId](const engine::AudioWebRequest& done) {
            if (!done.succeeded() || !done.clip()) {
                Tools::Notify(request.failAction, musicId);
                return;
            }
            done.clip()->SetName(std::to_string(musicId));
            Tools::Notify(request.action, done.clip());
        });
}

std::string NetworkManager::ParamsToJson(const ParamDic& paramDic) {
    if (paramDic.empty())
        return {};
    Json::Writer j = Json::Writer::object();
    for (const auto& [key, value] : paramDic)
        std::visit([&, &k = key](const auto& v) { j[k] = v; }, value);
    return Json::Dump(j);
}

void NetworkManager::OnLogEvent(const std::string& eventName, const ParamDic& paramDic) {
    // One text serves both receivers, but with no parameters the SDK gets nullopt while the
    // observer gets the empty string.
    const std::string params = ParamsToJson(paramDic);
    OrvaneSDK::OrvaneFirebaseRepoter::LogFirebaseEvent(
        eventName, params.empty() ? std::nullopt : std::optional<std::string>(params));
    if (Observer().OnEvent)
        Observer().OnEvent(eventName, params);
}

void NetworkManager::OnLogUserProperty(const std::string& key, const std::string& value) {
    OrvaneSDK::OrvaneFirebaseRepoter::LogUserProperty(key, value);
    if (Observer().OnUserProperty)
        Observer().OnUserProperty(key, value);
}

}  // namespace DemoLogic
