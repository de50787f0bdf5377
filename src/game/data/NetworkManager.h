#pragma once
// The single door for analytics: every Part logs its events and user
// properties here.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/Singleton.h"
#include "data/MusicData.h"
#include "engine/Action.h"

namespace DemoLogic {

class NetworkManager : public Singleton<NetworkManager> {
  public:
    /// One analytics parameter value: a whole number or a text.
    using ParamValue = std::variant<int64_t, std::string>;
    /// Analytics parameters in the order added, e.g. {{"song_id", 3}, {"type", 1}}.
    using ParamDic = std::vector<std::pair<std::string, ParamValue>>;

    /// Fetches the song's chart and audio through the content bridge, hands
    /// them to the run state and the music player, then calls `action`.
    /// Until the content bridge exists it logs an error and calls nothing.
    void GetMusicConfig(const MusicData& musicData, engine::Action<> action);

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
};

}  // namespace DemoLogic
