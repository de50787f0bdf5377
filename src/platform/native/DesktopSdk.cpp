#include "native/DesktopSdk.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/BoundedRead.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "native/NativeBridge.h"

namespace engine::native {

namespace fs = std::filesystem;

namespace {
constexpr const char* kMediationClass = "com.quenta.orvane.OrvaneMediationManager";
constexpr const char* kMusicClass = "com.quenta.orvane.OrvaneMusicManager";
constexpr const char* kAnalyticsClass = "com.quenta.orvane.OrvaneFirebaseManager";
constexpr const char* kToolsClass = "com.quenta.orvane.OrvaneToolsManager";

double Now() {
    return Time::UnscaledTimeSinceStart();
}

std::string ArgText(const std::vector<Arg>& args, std::size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i]))
            return *s;
    return {};
}

bool HasTextArg(const std::vector<Arg>& args, std::size_t i) {
    return i < args.size() && std::holds_alternative<std::string>(args[i]);
}

/// The file's text, or nullopt; `refusal` says why when the file is there but
/// larger than `maxBytes`.
std::optional<std::string> ReadTextFile(const fs::path& path, std::uintmax_t maxBytes,
                                        std::string& refusal) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    BoundedRead read = ReadFileBounded(path, maxBytes);
    if (read.status == BoundedRead::Status::TooLarge)
        refusal = path.filename().string() + " is larger than the " + ShownBytes(maxBytes) +
                  " it may have";
    if (read.status != BoundedRead::Status::Ok)
        return std::nullopt;
    return std::move(read.text);
}
}  // namespace

bool IsPlainDecimalId(const std::string& id) {
    if (id.empty() || id.size() > 10)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

struct DesktopSdk::State {
    struct Pending {
        double due;
        std::string receiver, method, arg;
    };
    struct Ad {
        AdKind kind;
        std::string placement;
        double endsAt;
    };

    DesktopSdkSettings settings;
    std::deque<Pending> pending;
    std::optional<Ad> ad;
    /// Shows asked for while `ad` was up, in the order they come: rewarded ads first.
    std::deque<Ad> queued;
    bool bannerShown = false;

    static bool Asked(AdKind kind) { return kind == AdKind::Reward; }
    bool Serves(AdKind kind) const {
        return settings.adsReady && (Asked(kind) || settings.unaskedAds);
    }

    void Send(const std::string& receiver, const std::string& method, const std::string& arg,
              double delay = 0) {
        if (delay <= 0) {
            SendMessage(receiver, method, arg);
            return;
        }
        // Kept in due order, so equal delays answer in request order.
        const double due = Now() + delay;
        auto it = pending.end();
        while (it != pending.begin() && std::prev(it)->due > due)
            --it;
        pending.insert(it, Pending{due, receiver, method, arg});
    }
    void SendContent(const std::string& method, const std::string& arg) {
        Send(settings.contentReceiver, method, arg, settings.contentDelay);
    }
    void SendAd(const std::string& message) {
        Send(settings.adsReceiver, "OrvaneCallback", message);
    }

    /// A file of the content folder up to `maxBytes`; nothing outside it is
    /// ever served. `refusal` says why a file that is there was not.
    std::optional<std::string> ContentText(const std::string& relative, std::uintmax_t maxBytes,
                                           std::string& refusal) const {
        if (settings.contentDir.empty())
            return std::nullopt;
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(settings.contentDir, ec);
        if (ec)
            return std::nullopt;
        const fs::path file = fs::weakly_canonical(root / relative, ec);
        if (ec)
            return std::nullopt;
        const auto rel = file.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            return std::nullopt;
        return ReadTextFile(file, maxBytes, refusal);
    }
    std::string ContentPath(const std::string& relative) const {
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(settings.contentDir, ec);
        const fs::path file = fs::weakly_canonical(root / relative, ec);
        if (ec || !fs::is_regular_file(file, ec))
            return {};
        const auto rel = file.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            return {};
        return file.string();
    }

    void ShowAd(AdKind kind, const std::string& placement) {
        if (!settings.adsReady) {
            LogWarning("desktop ads: no ad ready for \"" + placement + "\"");
            return;
        }
        if (!Serves(kind)) {
            Log("desktop ads: no fill for \"" + placement + "\" (unseen ads are not served)");
            return;
        }
        if (ad && Asked(kind) && !Asked(ad->kind)) {
            // The player asked for this one: the ad nobody asked for gives way.
            EndAd(false, false);
        }
        if (ad) {
            const auto same = [&](const Ad& a) { return a.kind == kind && a.placement == placement; };
            if (std::none_of(queued.begin(), queued.end(), same)) {
                auto at = queued.end();
                if (Asked(kind))
                    at = std::find_if(queued.begin(), queued.end(),
                                      [](const Ad& a) { return !Asked(a.kind); });
                queued.insert(at, Ad{kind, placement, 0});
            }
            Log("desktop ads: \"" + placement + "\" comes after the ad showing now");
            return;
        }
        Open(kind, placement);
    }
    void Open(AdKind kind, const std::string& placement) {
        static const char* kOpen[] = {"Orvane_SPLASH_OPEN", "Orvane_BANNER_OPEN",
                                      "Orvane_INTERSTITIAL_OPEN", "Orvane_NATIVE_OPEN",
                                      "Orvane_REWARD_OPEN"};
        ad = Ad{kind, placement, Now() + settings.adSeconds};
        SendAd(kOpen[static_cast<int>(kind)]);
    }
    /// Ends the ad on screen; with `next`, the first queued one opens.
    void EndAd(bool watched, bool next = true) {
        if (!ad)
            return;
        const AdKind kind = ad->kind;
        ad.reset();
        switch (kind) {
            case AdKind::Splash:
                SendAd("Orvane_SPLASH_CLOSE");
                break;
            case AdKind::Interstitial:
                SendAd("Orvane_INTERSTITIAL_CLOSE");
                break;
            case AdKind::Native:
                SendAd("Orvane_NATIVE_CLOSE");
                break;
            case AdKind::Reward:
                if (watched)
                    SendAd("Orvane_REWARD_COMPLETE");
                SendAd("Orvane_REWARD_CLOSE");
                break;
            case AdKind::Banner:
                break;
        }
        if (next && !queued.empty()) {
            const Ad following = queued.front();
            queued.pop_front();
            Open(following.kind, following.placement);
        }
    }
};

namespace {

using StatePtr = std::shared_ptr<DesktopSdk::State>;

class MediationObject : public NativeObject {
  public:
    explicit MediationObject(StatePtr s) : m_State(std::move(s)) {}
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        auto& s = *m_State;
        const std::string scene = ArgText(args, 0);
        if (method == "OrvaneIsRewardADReady")
            return s.Serves(AdKind::Reward);
        if (method == "OrvaneIsIntertitialADReady" || method == "OrvaneIsNativeADReady")
            return s.Serves(AdKind::Native);
        if (method == "OrvaneShowRewardAdHost")
            return s.ShowAd(AdKind::Reward, scene), Value{};
        if (method == "OrvaneShowInterstitialHost")
            return s.ShowAd(AdKind::Interstitial, scene), Value{};
        if (method == "OrvaneShowNativeHost")
            return s.ShowAd(AdKind::Native, scene), Value{};
        if (method == "OrvaneShowSplashADWithHost")
            return s.ShowAd(AdKind::Splash, scene), Value{};
        if (method == "OrvaneCancelSplashADWithHost") {
            std::erase_if(s.queued, [](const auto& a) { return a.kind == AdKind::Splash; });
            if (s.ad && s.ad->kind == AdKind::Splash)
                s.EndAd(false);
            return {};
        }
        if (method == "OrvaneShowBannerView") {
            if (s.settings.adsReady && !s.bannerShown) {
                s.bannerShown = true;
                s.SendAd("Orvane_BANNER_OPEN");
            }
            return {};
        }
        if (method == "OrvaneHideBannerView") {
            if (s.bannerShown) {
                s.bannerShown = false;
                s.SendAd("Orvane_BANNER_CLOSE");
            }
            return {};
        }
        LogWarning("desktop ads: unknown method " + method);
        return {};
    }

  private:
    StatePtr m_State;
};

class MusicObject : public NativeObject {
  public:
    explicit MusicObject(StatePtr s) : m_State(std::move(s)) {}
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        auto& s = *m_State;
        if (method == "OrvaneLoadAndPostMusicList") {
            Answer("song_list.json", kMaxListBytes, "OrvaneOnMusicListData",
                   "OrvaneGetMusicListFailure");
            return {};
        }
        if (method == "OrvaneLoadFirebaseRemoteConfig") {
            Answer("remote_config.json", kMaxRemoteConfigBytes, "OrvaneOnRemoteConfigData",
                   "OrvaneGetRemoteConfigFailure");
            return {};
        }
        if (method == "OrvaneLoadAndPostResource") {
            const std::string name = ArgText(args, 0);
            const char* answer = name == "store_list"    ? "OrvaneOnShopListData"
                                 : name == "actor"       ? "OrvaneOnActorDataCallback"
                                 : name == "game_config" ? "OrvaneOnGameConfigDataCallback"
                                                         : nullptr;
            if (!answer) {
                LogWarning("desktop content: no resource \"" + name + "\"");
                return {};
            }
            // These answers have no failure message: a refused file is not sent.
            std::string refusal;
            if (auto text = s.ContentText(name + ".json", kMaxListBytes, refusal))
                s.SendContent(answer, *text);
            else if (!refusal.empty())
                LogWarning("desktop content: " + refusal + "; not sent");
            return {};
        }
        if (method == "OrvaneLoadAndPostMusicConfig" || method == "OrvaneLoadAndPostMusicPath" ||
            method == "OrvaneRetryLoadAndPostMusicPath" ||
            method == "OrvaneLoadAndPostMusicCover") {
            const std::string id = ArgText(args, 0);
            const bool chart = method == "OrvaneLoadAndPostMusicConfig";
            const bool cover = method == "OrvaneLoadAndPostMusicCover";
            if (!IsPlainDecimalId(id)) {
                LogWarning("desktop content: refused song id \"" + id +
                           "\" (not a plain decimal number)");
                if (!cover)
                    s.SendContent("OrvaneCallBackFailure",
                                  chart ? "OrvaneGetTableFailure" : "OrvaneGetMusicPathFailure");
                return cover ? Value{std::string()} : Value{};
            }
            if (cover)
                return std::string();
            if (chart) {
                Answer("charts/" + id + ".json", kMaxChartBytes, "OrvaneOnMusicConfigData",
                       "OrvaneGetTableFailure");
            } else {
                const std::string path = s.ContentPath("audio/" + id + ".ogg");
                if (path.empty()) {
                    LogWarning("desktop content: no audio for song " + id);
                    s.SendContent("OrvaneCallBackFailure", "OrvaneGetMusicPathFailure");
                } else {
                    s.SendContent("OrvaneOnMusicPathData", path);
                }
            }
            return {};
        }
        LogWarning("desktop content: unknown method " + method);
        return {};
    }

  private:
    void Answer(const std::string& relative, std::uintmax_t maxBytes, const char* success,
                const char* failure) {
        std::string refusal;
        if (const auto text = m_State->ContentText(relative, maxBytes, refusal)) {
            m_State->SendContent(success, *text);
            return;
        }
        LogWarning("desktop content: " +
                   (refusal.empty() ? std::string("nothing to answer ") + success + " with"
                                    : refusal) +
                   "; sending " + failure);
        m_State->SendContent("OrvaneCallBackFailure", failure);
    }
    StatePtr m_State;
};

class AnalyticsObject : public NativeObject {
  public:
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        if (method == "OrvaneLogFirebaseEvent") {
            const std::string event = ArgText(args, 0);
            nlohmann::ordered_json params = nullptr;
            if (HasTextArg(args, 1)) {
                params = nlohmann::ordered_json::parse(ArgText(args, 1), nullptr, false);
                if (params.is_discarded())
                    params = ArgText(args, 1);
            }
            std::string line = "analytics: " + event;
            if (!params.is_null())
                line.append(" ").append(params.dump());
            Log(line);
            Trace::Write("analytics", {{"event", event}, {"params", params}});
            return {};
        }
        if (method == "OrvaneLogFirebaseUserProperty") {
            const std::string key = ArgText(args, 0), value = ArgText(args, 1);
            Log("analytics: property " + key + " = " + value);
            Trace::Write("property", {{"key", key}, {"value", value}});
            return {};
        }
        LogWarning("desktop analytics: unknown method " + method);
        return {};
    }
};

class ToolsObject : public NativeObject {
  public:
    explicit ToolsObject(StatePtr s) : m_State(std::move(s)) {}
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        if (method == "OrvaneGetStatusBarHeight")
            return static_cast<double>(m_State->settings.statusBarHeight);
        if (method == "OrvaneGetVersionName")
            return Application::Version();
        if (method == "OrvaneTurnToStoreDetail") {
            Application::OpenURL(m_State->settings.storeUrl);
            return {};
        }
        if (method == "OrvaneVibrator")
            return {};
        LogWarning("desktop tools: unknown method " + method);
        return {};
    }

  private:
    StatePtr m_State;
};

}  // namespace

DesktopSdk::DesktopSdk(Engine& engine, DesktopSdkSettings settings)
    : m_Engine(engine), m_State(std::make_shared<State>()) {
    m_State->settings = std::move(settings);
    StatePtr state = m_State;
    RegisterClass(kMediationClass, [state](const std::string& m) -> std::shared_ptr<NativeObject> {
        return m == "getInstance" ? std::make_shared<MediationObject>(state) : nullptr;
    });
    RegisterClass(kMusicClass, [state](const std::string& m) -> std::shared_ptr<NativeObject> {
        return m == "instance" ? std::make_shared<MusicObject>(state) : nullptr;
    });
    RegisterClass(kAnalyticsClass, [](const std::string& m) -> std::shared_ptr<NativeObject> {
        return m == "instance" ? std::make_shared<AnalyticsObject>() : nullptr;
    });
    RegisterClass(kToolsClass, [state](const std::string& m) -> std::shared_ptr<NativeObject> {
        return m == "instance" ? std::make_shared<ToolsObject>(state) : nullptr;
    });
    m_SystemId = m_Engine.AddSystem(FramePhase::PreUpdate, [state](float) {
        while (!state->pending.empty() && state->pending.front().due <= Now() + 1e-9) {
            auto p = std::move(state->pending.front());
            state->pending.pop_front();
            SendMessage(p.receiver, p.method, p.arg);
        }
        if (state->ad && state->ad->endsAt <= Now() + 1e-9)
            state->EndAd(true);
    });
}

DesktopSdk::~DesktopSdk() {
    if (Engine::Current() == &m_Engine)
        m_Engine.RemoveSystem(m_SystemId);
    for (const char* c : {kMediationClass, kMusicClass, kAnalyticsClass, kToolsClass})
        UnregisterClass(c);
}

const DesktopSdkSettings& DesktopSdk::settings() const {
    return m_State->settings;
}

bool DesktopSdk::BannerShown() const {
    return m_State->bannerShown;
}

std::optional<ShownAd> DesktopSdk::CurrentAd() const {
    if (!m_State->ad)
        return std::nullopt;
    return ShownAd{m_State->ad->kind, m_State->ad->placement,
                   std::max(0.0, m_State->ad->endsAt - Now())};
}

void DesktopSdk::CloseCurrentAd() {
    m_State->EndAd(false);
}

}  // namespace engine::native
