#pragma once
// The single door for analytics: every Part logs its events and user
// properties here.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "audio/AudioClip.h"
#include "core/Singleton.h"
#include "data/MusicData.h"
#include "engine/Action.h"
#include "engine/Routine.h"

namespace DemoLogic {

class NetworkManager : public Singleton<NetworkManager> {
  public:
    /// One analytics parameter value: a whole number or a text.
    using ParamValue = std::variant<int64_t, std::string>;
    /// Analytics parameters in the order added, e.g. {{"song_id", 3}, {"type", 1}}.
    using ParamDic = std::vector<std::pair<std::string, ParamValue>>;

    /// The clip of a song's audio, streamed.
    using ClipPtr = std::shared_ptr<engine::AudioClip>;
    /// One start-up step: runs, then calls its "done" callback once.
    using LoadStep = std::function<void(std::function<void()> done)>;

    /// The remote configuration used when none arrives.
    static constexpr const char* kFallbackRemoteConfig = "{\"ab_test\":\"A\",\"default_life\":1}";
    /// Failed song-list and chart requests are sent again this many times.
    static constexpr int kRetryBudget = 3;
    /// Seconds a new player waits for the remote configuration.
    static constexpr float kRemoteConfigWindow = 2.0f;

    /// Builds the four start-up steps (song list, store list, save file,
    /// remote configuration) and runs them one after the other, reporting
    /// progress on the event bus.
    void OnInit();
    /// Replaces the steps and runs them (tests; OnInit uses it too).
    void RunSteps(std::vector<LoadStep> steps);
    /// Finished start-up steps.
    int LoadNum() const { return m_LoadNum; }
    /// The song list could not be had; start-up finishes with the network-error pop-up.
    bool IsLoadMusicFailed() const { return m_IsLoadMusicFailed; }

    /// Fetches the song's chart and audio through the content bridge, hands
    /// them to the run state and the music player, then calls `action`.
    /// `failAction` runs when the chart or the audio cannot be had (after the
    /// chart's retries, or when the audio file does not load).
    void GetMusicConfig(const MusicData& musicData, engine::Action<> action,
                        engine::Action<> failAction = nullptr);
    /// Fetches the song's audio and hands the clip (named by the id) to
    /// `action`; `failAction` gets the id when the file does not load.
    void GetMusicAudio(int musicId, engine::Action<ClipPtr> action,
                       engine::Action<int> failAction = nullptr);

    /// Runs when start-up ends with the song list missing; the panel issue
    /// opens the network-error pop-up here.
    static void SetNetworkErrorOpener(std::function<void()> open);

    /// Logs an analytics event; without parameters no parameter text is sent.
    void OnLogEvent(const std::string& eventName, const ParamDic& paramDic = {});
    /// Sets an analytics user property.
    void OnLogUserProperty(const std::string& key, const std::string& value);

    /// Sees every analytics event and user property after it is logged, e.g.
    /// the app's trace writer. Main thread only.
    struct AnalyticsObserver {
        /// Event name and its parameters as OnLogEvent sends them ("" for none).
        std::function<void(const std::string& eventName, const std::string& paramsJson)> OnEvent;
        std::function<void(const std::string& key, const std::string& value)> OnUserProperty;
    };
    /// Replaces the observer; an empty one ({}) removes it. Static, so it can be
    /// set before the scene exists.
    static void SetAnalyticsObserver(AnalyticsObserver observer);

    /// The parameters as one compact JSON object (numbers as numbers, texts as
    /// strings, keys in the order added; a repeated key keeps its first place and
    /// takes the last value). Empty text for no parameters.
    static std::string ParamsToJson(const ParamDic& paramDic);

  private:
    engine::Routine Runner();
    void SetLoadNum(int n);
    void MusicListStep(std::function<void()> done);
    void StoreListStep(std::function<void()> done);
    void SaveFileStep(std::function<void()> done);
    void RemoteConfigStep(std::function<void()> done);
    void RequestMusicList(int budget, std::function<void()> done);
    void RequestChart(const MusicData& musicData, int budget, engine::Action<> action,
                      engine::Action<> failAction);
    void OnMusicPath(const std::string& path);
    void ArmMusicPathSlot();
    /// The content could not serve the oldest audio request: its failure runs.
    void OnMusicPathFailure();

    std::vector<LoadStep> m_NetWorkList;
    bool m_IsLoadMusicFailed = false;
    int m_MaxLoadNum = 0;
    int m_LoadNum = 0;
    struct AudioRequest {
        engine::Action<ClipPtr> action;
        engine::Action<int> failAction;
    };
    /// Audio requests waiting for their path, by song id: the bridge has one
    /// path slot, so every answer is routed by the id its file name names.
    std::map<int, std::vector<AudioRequest>> m_PendingAudio;
    /// Song ids of the audio requests in the order they were asked: the
    /// content answers in that order, and its failure names no song.
    std::deque<int> m_AudioOrder;
    std::string m_RemoteConfigText;
    engine::Action<> m_RemoteConfigTimer;
};

}  // namespace DemoLogic
