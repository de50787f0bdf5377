#pragma once
// Forwards the game's ad requests to the native mediation object and turns its
// ad events, which come back as text messages, into one-shot callbacks.

#include <memory>
#include <optional>
#include <string>

#include "engine/Action.h"
#include "engine/Object.h"
#include "native/NativeBridge.h"

namespace OrvaneSDK {

class OrvaneADManager : public engine::Component {
  public:
    using CustomVoid = engine::Action<>;

    /// The bridge the game uses: the first one created; null once it is gone.
    static OrvaneADManager* instance() { return s_Instance.Get(); }

    static constexpr const char* INTERSTITIAL_OPEN = "Orvane_INTERSTITIAL_OPEN";
    static constexpr const char* INTERSTITIAL_CLOSE = "Orvane_INTERSTITIAL_CLOSE";
    static constexpr const char* NATIVE_OPEN = "Orvane_NATIVE_OPEN";
    static constexpr const char* NATIVE_CLOSE = "Orvane_NATIVE_CLOSE";
    static constexpr const char* REWARD_OPEN = "Orvane_REWARD_OPEN";
    static constexpr const char* REWARD_COMPLETE = "Orvane_REWARD_COMPLETE";
    static constexpr const char* REWARD_CLOSE = "Orvane_REWARD_CLOSE";
    static constexpr const char* BANNER_CLOSE = "Orvane_BANNER_CLOSE";
    static constexpr const char* BANNER_OPEN = "Orvane_BANNER_OPEN";
    static constexpr const char* SPLASH_CLOSE = "Orvane_SPLASH_CLOSE";
    static constexpr const char* SPLASH_OPEN = "Orvane_SPLASH_OPEN";

    /// One-shot slots: callers write them before they show an ad.
    engine::Action<> onInterstitialOpen;
    engine::Action<> onInterClose;
    engine::Action<> onNativeOpen;
    engine::Action<> onNativeClose;
    engine::Action<> onRewardOpen;
    engine::Action<> onRewardComplete;
    engine::Action<> onRewardClose;
    engine::Action<> onBannerOpen;
    engine::Action<> onBannerClose;
    engine::Action<> onSplashOpen;
    engine::Action<> onSplashClose;

    /// The native mediation object; null where the platform has none.
    std::shared_ptr<engine::native::NativeObject> AndroidAdsManager;

    bool IsAvailableRewardVideo(const std::string& scenes);
    bool IsAvailableIntertitial(const std::string& scenes);
    bool IsAvailableNative(const std::string& scenes);
    void ShowRewardVideo(const std::string& scenes);
    void ShowInterstitial(const std::string& scenes);
    void ShowNative(const std::string& scenes);
    void ShowSplashView(const std::string& scenes);
    void ShowBannerView();
    void HideBannerView();
    void CancelSplashView();

    /// An ad event from the native side; an absent message only logs.
    void OrvaneCallback(const std::optional<std::string>& message);

    /// Runs `pDelegate` once after `time` seconds of the frame clock.
    void Delay(CustomVoid pDelegate, float time);

  protected:
    void Awake() override;
    bool OnMessage(const std::string& method, const std::string& arg) override;

  private:
    bool Ask(const char* method, const std::string& scenes);
    void Tell(const char* method, const std::string& scenes);
    void Tell(const char* method);

    static inline engine::Ref<OrvaneADManager> s_Instance;
};

}  // namespace OrvaneSDK
