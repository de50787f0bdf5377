#pragma once
// The desktop stand-in for the phone's native SDK: the four classes of the
// contract, registered by name so that the game's bridges find them as they
// would on a phone.
//  - content: serves a content folder (song list, charts, song audio, remote
//    configuration), answers optionally delayed and always in request order,
//    never a file outside it; the folder is a ContentSource (the page's
//    server on the web);
//  - mediation: ads that are ready or not; a shown ad lasts a few seconds of
//    game time (the window draws it as a card) and sends OPEN, COMPLETE and
//    CLOSE as the phone's would. A show asked for while an ad is up comes
//    after it; a rewarded ad ends an ad the player did not ask for at once;
//  - analytics: events and user properties go to the trace and the log;
//  - tools: status-bar height, version name, store page, vibration.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/ContentSource.h"

namespace engine {
class Engine;
}

namespace engine::native {

/// The largest content files served, in bytes; a larger one is refused with
/// one warning and its request answered with the failure message. A list of a
/// million songs is about 100 MB; a chart of an hour of notes a few MB.
inline constexpr std::uintmax_t kMaxListBytes = 256u << 20;  ///< song list, store list, resources
inline constexpr std::uintmax_t kMaxChartBytes = 64u << 20;
inline constexpr std::uintmax_t kMaxRemoteConfigBytes = 1u << 20;
/// Song audio fetched whole into memory (the web); a folder's is streamed.
/// An hour of Vorbis at 128 kbit/s is about 58 MB.
inline constexpr std::uintmax_t kMaxAudioBytes = 64u << 20;

struct DesktopSdkSettings {
    /// Folder with song_list.json, charts/<id>.json, audio/<id>.ogg and
    /// remote_config.json.
    std::string contentDir;
    /// Seconds of game time before every content answer.
    double contentDelay = 0;
    /// Wall-clock seconds a content request over the network may take before
    /// it is answered with the failure: text (lists, charts) and song audio.
    double textTimeout = 15;
    double audioTimeout = 60;
    bool adsReady = true;
    /// Whether splash, interstitial and native ads (the ones the player did
    /// not ask for) are served. Off, they answer "not ready" and a show does
    /// nothing, as with no fill: an ad nobody sees must not count as seen.
    bool unaskedAds = true;
    /// Seconds of game time a shown ad lasts.
    double adSeconds = 3;
    /// Status-bar height in UI units.
    float statusBarHeight = 0;
    /// The store page the tools object opens.
    std::string storeUrl = "https://play.google.com/store/apps/details?id=com.whiskerbeat.game";
    /// Scene objects the answers are sent to.
    std::string adsReceiver = "OrvaneADManager";
    std::string contentReceiver = "OrvaneMusicManager";
};

enum class AdKind { Splash, Banner, Interstitial, Native, Reward };

/// An ad on screen, for the window to draw.
struct ShownAd {
    AdKind kind;
    std::string placement;
    double secondsLeft;
};

class DesktopSdk {
  public:
    /// Registers the four classes and a per-frame system on `engine`. The
    /// content comes from `source`, by default the build's (MakeContentSource).
    DesktopSdk(Engine& engine, DesktopSdkSettings settings,
               std::unique_ptr<ContentSource> source = nullptr);
    /// Unregisters the classes and the system.
    ~DesktopSdk();
    DesktopSdk(const DesktopSdk&) = delete;
    DesktopSdk& operator=(const DesktopSdk&) = delete;

    const DesktopSdkSettings& settings() const;
    /// The full-screen ad being shown, if any (banners are not).
    std::optional<ShownAd> CurrentAd() const;
    bool BannerShown() const;
    /// The player closes the ad early: CLOSE is sent without COMPLETE.
    void CloseCurrentAd();

    struct State;

  private:
    Engine& m_Engine;
    int m_SystemId = 0;
    std::shared_ptr<State> m_State;
};

/// True for a non-empty run of ASCII digits of at most 10 characters.
bool IsPlainDecimalId(const std::string& id);

}  // namespace engine::native
