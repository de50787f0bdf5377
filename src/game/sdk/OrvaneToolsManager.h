#pragma once
// Device requests and analytics for the native side: plain classes with static
// members that fetch their native object the first time a world uses them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "native/NativeBridge.h"

namespace OrvaneSDK {

class OrvaneToolsManager {
  public:
    /// Status-bar height in UI units; 0 without a native object.
    static float GetStatusBarHeight();
    /// The app's version name; "1.0.0" without a native object.
    static std::string GetAppVersion();
    /// Opens the store page; `appid` is not passed on.
    static void TurnToStoreDetail(const std::string& appid);
    static void Vibrator(std::int64_t milliseconds);

    static std::shared_ptr<engine::native::NativeObject> ToolsInstance();
    static engine::native::Activity currentActivity() { return {}; }
};

class OrvaneFirebaseRepoter {
  public:
    /// `parameters` is a JSON object's text, or none.
    static void LogFirebaseEvent(const std::string& eventName,
                                 const std::optional<std::string>& parameters);
    static void LogUserProperty(const std::string& key, const std::string& value);

    static std::shared_ptr<engine::native::NativeObject> AnalyitcsInstance();
};

}  // namespace OrvaneSDK
