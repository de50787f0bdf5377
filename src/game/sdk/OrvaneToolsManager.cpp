/*
 * Fetches two native objects, one for device requests and one for analytics, and forwards the
 * static calls to them. Each public method goes through ToolsInstance or AnalyitcsInstance, which
 * call Fetch on a cache held in the current scene's state. Without a native object, queries return
 * a fixed fallback and the other calls do nothing.
 */
#include "sdk/OrvaneToolsManager.h"

#include "engine/Scene.h"

namespace OrvaneSDK {
namespace {

// Kept by the world, so a new engine fetches the native objects again.
struct Cached {
    // Kept apart from `object` so that a null answer is remembered as well as a real one.
    bool fetched = false;
    std::shared_ptr<engine::native::NativeObject> object;
};
// Two distinct types give State two separate slots; using Cached for both would make tools and
// analytics share one object.
struct ToolsObject : Cached {};
struct AnalyticsObject : Cached {};

Cached& Tools() {
    return engine::Scene::Current().State<ToolsObject>();
}

Cached& Analytics() {
    return engine::Scene::Current().State<AnalyticsObject>();
}

std::shared_ptr<engine::native::NativeObject> Fetch(Cached& c, const char* className) {
    if (!c.fetched) {
        // Set before the call, so a class without an instance is asked once per world and later
        // calls return the stored null.
        c.fetched = true;
        c.object = engine::native::CallStatic(className, "instance");
    }
    return c.object;
}

}  // namespace

std::shared_ptr<engine::native::NativeObject> OrvaneToolsManager::ToolsInstance() {
    return Fetch(Tools(), "com.quenta.orvane.OrvaneToolsManager");
}

float OrvaneToolsManager::GetStatusBarHeight() {
    auto tools = ToolsInstance();
    return tools ? tools->CallAs<float>("OrvaneGetStatusBarHeight", {currentActivity()}) : 0.0f;
}

std::string OrvaneToolsManager::GetAppVersion() {
    auto tools = ToolsInstance();
    return tools ? tools->CallAs<std::string>("OrvaneGetVersionName", {currentActivity()})
                 : "1.0.0";
}

void OrvaneToolsManager::TurnToStoreDetail(const std::string& /*appid*/) {
    if (auto tools = ToolsInstance())
        tools->Call("OrvaneTurnToStoreDetail", {currentActivity()});
}

void OrvaneToolsManager::Vibrator(std::int64_t milliseconds) {
    if (auto tools = ToolsInstance())
        tools->Call("OrvaneVibrator", {currentActivity(), milliseconds});
}

std::shared_ptr<engine::native::NativeObject> OrvaneFirebaseRepoter::AnalyitcsInstance() {
    return Fetch(Analytics(), "com.quenta.orvane.OrvaneFirebaseManager");
}

void OrvaneFirebaseRepoter::LogFirebaseEvent(const std::string& eventName,
                                             const std::optional<std::string>& parameters) {
    auto analytics = AnalyitcsInstance();
    if (!analytics)
        return;
    // Without parameters the native method gets one argument instead of two, not an empty text in
    // second place.
    if (parameters)
        analytics->Call("OrvaneLogFirebaseEvent", {eventName, *parameters});
    else
        analytics->Call("OrvaneLogFirebaseEvent", {eventName});
}

void OrvaneFirebaseRepoter::LogUserProperty(const std::string& key, const std::string& value) {
    if (auto analytics = AnalyitcsInstance())
        analytics->Call("OrvaneLogFirebaseUserProperty", {key, value});
}

}  // namespace OrvaneSDK
