#pragma once
// The single door for analytics: every Part logs its events and user
// properties here.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/Singleton.h"

namespace DemoLogic {

class NetworkManager : public Singleton<NetworkManager> {
public:
    /// One analytics parameter value: a whole number or a text.
    using ParamValue = std::variant<int64_t, std::string>;
    /// Analytics parameters in the order added, e.g. {{"song_id", 3}, {"type", 1}}.
    using ParamDic = std::vector<std::pair<std::string, ParamValue>>;

    /// Logs an analytics event; without parameters no parameter text is sent.
    void OnLogEvent(const std::string& eventName, const ParamDic& paramDic = {});
    /// Sets an analytics user property.
    void OnLogUserProperty(const std::string& key, const std::string& value);

    /// The parameters as one compact JSON object (numbers as numbers, texts as
    /// strings, keys in the order added; a repeated key keeps its first place and
    /// takes the last value). Empty text for no parameters.
    static std::string ParamsToJson(const ParamDic& paramDic);
};

}  // namespace DemoLogic
