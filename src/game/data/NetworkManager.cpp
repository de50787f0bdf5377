#include "data/NetworkManager.h"

#include "data/Json.h"
#include "engine/Log.h"

namespace DemoLogic {

std::string NetworkManager::ParamsToJson(const ParamDic& paramDic) {
    if (paramDic.empty()) return {};
    Json::Writer j = Json::Writer::object();
    for (const auto& [key, value] : paramDic)
        std::visit([&, &k = key](const auto& v) { j[k] = v; }, value);
    return Json::Dump(j);
}

void NetworkManager::OnLogEvent(const std::string& eventName, const ParamDic& paramDic) {
    const std::string params = ParamsToJson(paramDic);
    engine::Log(params.empty() ? "analytics event " + eventName
                               : "analytics event " + eventName + " " + params);
}

void NetworkManager::OnLogUserProperty(const std::string& key, const std::string& value) {
    engine::Log("user property " + key + "=" + value);
}

}  // namespace DemoLogic
