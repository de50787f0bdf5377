#include "data/NetworkManager.h"

#include <utility>

#include "data/Json.h"
#include "engine/Log.h"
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

void NetworkManager::GetMusicConfig(const MusicData& musicData, engine::Action<> action) {
    (void)action;
    engine::LogError("NetworkManager: no content bridge, chart and audio of song " +
                     std::to_string(musicData.id) + " not requested");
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
