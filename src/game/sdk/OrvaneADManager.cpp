/*
 * Ad requests leave through Ask, which returns the native answer at once, or Tell, which returns
 * nothing; what happens to a shown ad arrives later through OnMessage and OrvaneCallback. The
 * matching slot must be filled before the ad is shown, because an event that finds its slot empty
 * has no effect. Awake has to run before any request: until it sets the native object, readiness
 * reads false and show calls do nothing.
 */
#include "sdk/OrvaneADManager.h"

#include "engine/Log.h"
#include "engine/Routine.h"

namespace OrvaneSDK {
namespace {

// The delegate is taken by value so that it lives in the coroutine's frame during the wait; a
// reference could dangle once Delay has returned.
engine::Routine TimeWait(OrvaneADManager::CustomVoid pDelegate, float time) {
    co_await engine::WaitSeconds{time};
    if (pDelegate)
        pDelegate();
}

}  // namespace

void OrvaneADManager::Awake() {
    // A later component leaves the shared one in place, yet still fetches a native object of its
    // own below.
    if (!s_Instance)
        s_Instance = this;
    AndroidAdsManager =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMediationManager", "getInstance");
}

bool OrvaneADManager::OnMessage(const std::string& method, const std::string& arg) {
    if (method != "OrvaneCallback") {
        engine::LogWarning("OrvaneADManager: unknown native message \"" + method + "\" dropped");
        return true;
    }
    // The string becomes a present optional, so an empty argument is still looked up; it matches
    // no row and runs nothing.
    OrvaneCallback(arg);
    return true;
}

bool OrvaneADManager::Ask(const char* method, const std::string& scenes) {
    if (!AndroidAdsManager)
        return false;
    return AndroidAdsManager->CallAs<bool>(method, {scenes});
}

void OrvaneADManager::Tell(const char* method, const std::string& scenes) {
    if (AndroidAdsManager)
        AndroidAdsManager->Call(method, {scenes});
}

void OrvaneADManager::Tell(const char* method) {
    if (AndroidAdsManager)
        AndroidAdsManager->Call(method, {});
}

bool OrvaneADManager::IsAvailableRewardVideo(const std::string& scenes) {
    return Ask("OrvaneIsRewardADReady", scenes);
}
bool OrvaneADManager::IsAvailableIntertitial(const std::string& scenes) {
    return Ask("OrvaneIsIntertitialADReady", scenes);
}
bool OrvaneADManager::IsAvailableNative(const std::string& scenes) {
    return Ask("OrvaneIsNativeADReady", scenes);
}
void OrvaneADManager::ShowRewardVideo(const std::string& scenes) {
    Tell("OrvaneShowRewardAdHost", scenes);
}
void OrvaneADManager::ShowInterstitial(const std::string& scenes) {
    Tell("OrvaneShowInterstitialHost", scenes);
}
void OrvaneADManager::ShowNative(const std::string& scenes) {
    Tell("OrvaneShowNativeHost", scenes);
}
void OrvaneADManager::ShowSplashView(const std::string& scenes) {
    Tell("OrvaneShowSplashADWithHost", scenes);
}
void OrvaneADManager::ShowBannerView() {
    Tell("OrvaneShowBannerView");
}
void OrvaneADManager::HideBannerView() {
    Tell("OrvaneHideBannerView");
}
void OrvaneADManager::CancelSplashView() {
    Tell("OrvaneCancelSplashADWithHost");
}

void OrvaneADManager::OrvaneCallback(const std::optional<std::string>& message) {
    engine::Log("====HostCallback:" + message.value_or(std::string()));
    if (!message)
        return;
    struct Slot {
        const char* text;
        engine::Action<> OrvaneADManager::*slot;
    };
    // The rows hold pointers to members, not to one object's slots, so a single static table
    // serves every instance. A new event needs a text constant, a slot and a row here.
    static const Slot kSlots[] = {
        {INTERSTITIAL_OPEN, &OrvaneADManager::onInterstitialOpen},
        {INTERSTITIAL_CLOSE, &OrvaneADManager::onInterClose},
        {NATIVE_OPEN, &OrvaneADManager::onNativeOpen},
        {NATIVE_CLOSE, &OrvaneADManager::onNativeClose},
        {REWARD_OPEN, &OrvaneADManager::onRewardOpen},
        {REWARD_COMPLETE, &OrvaneADManager::onRewardComplete},
        {REWARD_CLOSE, &OrvaneADManager::onRewardClose},
        {BANNER_CLOSE, &OrvaneADManager::onBannerClose},
        {BANNER_OPEN, &OrvaneADManager::onBannerOpen},
        {SPLASH_CLOSE, &OrvaneADManager::onSplashClose},
        {SPLASH_OPEN, &OrvaneADManager::onSplashOpen},
    };
    for (const auto& s : kSlots) {
        if (*message != s.text)
            continue;
        // Emptied before the call, so a callback that arms its own slot again
        // (a retry) keeps the new callback.
        engine::Action<> callback = std::move(this->*s.slot);
        // Cleared explicitly rather than trusting the move to leave the slot empty, so the same
        // event arriving twice runs the callback once.
        this->*s.slot = nullptr;
        // Only the matched slot is used up: "Orvane_REWARD_CLOSE" runs onRewardClose and leaves
        // onRewardComplete as it was.
        if (callback)
            engine::Guarded(std::string("OrvaneADManager ") + s.text, callback);
        return;
    }
}

void OrvaneADManager::Delay(CustomVoid pDelegate, float time) {
    engine::StartRoutine(this, TimeWait(std::move(pDelegate), time));
}

}  // namespace OrvaneSDK
