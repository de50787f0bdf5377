/*
 * Registers four named classes and answers the calls made on their objects with messages to scene
 * objects. A content call reserves a slot in `answers`, the source fills it, and FlushAnswers
 * hands ready slots from the front to SendContent, which sends or delays them. An ad call goes
 * through ShowAd, which opens, queues or drops the show, and Open and EndAd report it. The
 * PreUpdate system the constructor adds drives what takes time: it flushes answers, sends the
 * pending messages that are due, then ends an expired ad.
 */
#include "native/DesktopSdk.h"

#include <algorithm>
#include <deque>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "native/ContentSource.h"
#include "native/NativeBridge.h"

namespace engine::native {

namespace {
constexpr const char* kMediationClass = "com.quenta.orvane.OrvaneMediationManager";
constexpr const char* kMusicClass = "com.quenta.orvane.OrvaneMusicManager";
constexpr const char* kAnalyticsClass = "com.quenta.orvane.OrvaneFirebaseManager";
constexpr const char* kToolsClass = "com.quenta.orvane.OrvaneToolsManager";

// Due times and ad ends are both set and checked on this clock, so they can be compared directly.
double Now() {
    return Time::UnscaledTimeSinceStart();
}

// A missing argument and one of another type both read as empty text; HasTextArg tells them from a
// text that really is empty.
std::string ArgText(const std::vector<Arg>& args, std::size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i]))
            return *s;
    return {};
}

bool HasTextArg(const std::vector<Arg>& args, std::size_t i) {
    return i < args.size() && std::holds_alternative<std::string>(args[i]);
}
}  // namespace

// The id becomes part of a file path, so digits alone leave no room for a separator or a dot.
// Leading zeros are kept: "007" passes and names another file than "7".
bool IsPlainDecimalId(const std::string& id) {
    if (id.empty() || id.size() > 10)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Held by shared_ptr in the class factories, the frame system and the objects handed to the game,
// so an object the game still keeps has a valid state after DesktopSdk is destroyed. `source` is
// null by then, and Ask does nothing.
struct DesktopSdk::State {
    struct Pending {
        double due;
        std::string receiver, method, arg;
    };
    /// A content answer in request order; sent once it and all before it are in.
    struct Answer {
        // While this is false for the front slot, the ones behind it wait, ready or not.
        bool ready = false;
        std::string method, arg;  ///< no method: nothing is sent
    };
    struct Ad {
        AdKind kind;
        std::string placement;
        // On the Now() clock. It is 0 for a queued ad, as Open works out the end when the ad comes
        // up.
        double endsAt;
    };

    DesktopSdkSettings settings;
    std::unique_ptr<ContentSource> source;
    std::deque<std::shared_ptr<Answer>> answers;
    std::deque<Pending> pending;
    std::optional<Ad> ad;
    /// Shows asked for while `ad` was up, in the order they come: rewarded ads first.
    std::deque<Ad> queued;
    // Kept apart from `ad`, so a banner can be up together with a full-screen ad, has no end time
    // and stays until OrvaneHideBannerView.
    bool bannerShown = false;

    static bool Asked(AdKind kind) { return kind == AdKind::Reward; }
    // A rewarded ad needs only adsReady; the other kinds need unaskedAds as well. The readiness
    // calls and ShowAd share this test, so a kind reported ready is not refused when it is shown.
    bool Serves(AdKind kind) const {
        return settings.adsReady && (Asked(kind) || settings.unaskedAds);
    }

    void Send(const std::string& receiver, const std::string& method, const std::string& arg,
              double delay = 0) {
        // Without a delay the message skips `pending` and is handed over within the caller's own
        // call.
        if (delay <= 0) {
            SendMessage(receiver, method, arg);
            return;
        }
        // Kept in due order, so equal delays answer in request order.
        const double due = Now() + delay;
        // The search runs from the back and stops at the first due time that is not later. With
        // 1.0, 2.0 and 3.0 waiting, a new 2.0 goes in between 2.0 and 3.0.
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

    /// The game relies on answers in request order (a failure names no song),
    /// so one that comes early from the network waits for those before it.
    void SendInOrder(const std::string& method, const std::string& arg) {
        // The slot is ready from the start: with nothing ahead of it, it goes out in the flush
        // below, otherwise it waits its turn.
        answers.push_back(std::make_shared<Answer>(Answer{true, method, arg}));
        FlushAnswers();
    }
    using MakeAnswer = std::function<void(ContentReply, Answer&)>;
    void Ask(const ContentSource::Request& request, MakeAnswer make);
    void FlushAnswers() {
        while (!answers.empty() && answers.front()->ready) {
            // Taken off the queue before it is sent, so a request that comes in during the send
            // and flushes again cannot meet this answer a second time.
            const auto answer = std::move(answers.front());
            answers.pop_front();
            if (!answer->method.empty())
                SendContent(answer->method, answer->arg);
        }
    }

    // A show that is not served only leaves a log line: the game gets neither OPEN nor CLOSE for
    // it.
    void ShowAd(AdKind kind, const std::string& placement) {
        if (!settings.adsReady) {
            LogWarning("desktop ads: no ad ready for \"" + placement + "\"");
            return;
        }
        if (!Serves(kind)) {
            Log("desktop ads: no fill for \"" + placement + "\" (unseen ads are not served)");
            return;
        }
        // EndAd is told not to open the next ad. If it did, a queued ad would take the screen and
        // the rewarded one would have to wait behind it. The queue stays as it is and resumes when
        // the rewarded ad ends.
        if (ad && Asked(kind) && !Asked(ad->kind)) {
            // The player asked for this one: the ad nobody asked for gives way.
            EndAd(false, false);
        }
        if (ad) {
            const auto same = [&](const Ad& a) { return a.kind == kind && a.placement == placement; };
            // A show already waiting with the same kind and placement is not queued twice. The ad
            // on screen is not compared, so the same show can wait behind it.
            if (std::none_of(queued.begin(), queued.end(), same)) {
                // With rewarded A and splash B waiting, a new rewarded ad goes between them and a
                // new interstitial goes after B.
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
        // Indexed by AdKind, so the entries must keep the order of the enum, from Splash at 0 to
        // Reward at 4.
        static const char* kOpen[] = {"Orvane_SPLASH_OPEN", "Orvane_BANNER_OPEN",
                                      "Orvane_INTERSTITIAL_OPEN", "Orvane_NATIVE_OPEN",
                                      "Orvane_REWARD_OPEN"};
        // Set before OPEN is sent, so a show asked for in response already finds this ad up.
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
                // COMPLETE comes before CLOSE, and only for an ad that ran its full time: the
                // frame system passes `watched` as true, CloseCurrentAd as false.
                if (watched)
                    SendAd("Orvane_REWARD_COMPLETE");
                SendAd("Orvane_REWARD_CLOSE");
                break;
            // The banner's CLOSE is sent by OrvaneHideBannerView instead.
            case AdKind::Banner:
                break;
        }
        if (next && !queued.empty()) {
            // Copied before the pop, since Open takes the placement by reference and pop_front
            // destroys the element.
            const Ad following = queued.front();
            queued.pop_front();
            Open(following.kind, following.placement);
        }
    }
};

// The slot joins `answers` before the source is asked, so the order is that of the requests, not
// of the replies. If the second of two requests is answered first, its slot turns ready and waits
// for the first. `make` fills in the message; a slot it leaves without a method is dropped when it
// reaches the front.
void DesktopSdk::State::Ask(const ContentSource::Request& request, MakeAnswer make) {
    if (!source)
        return;  // the stand-in is going away
    auto answer = std::make_shared<Answer>();
    answers.push_back(answer);
    // Weak, so a reply does not keep the slot alive: one that comes when the slot is gone is
    // ignored.
    std::weak_ptr<Answer> slot = answer;
    // The source answers now (a folder) or between frames (the network); the
    // state outlives it, as the source is its member.
    source->Get(request, [slot, make = std::move(make)](ContentReply reply) {
        if (const auto a = slot.lock()) {
            // Filled first and marked ready after, as FlushAnswers takes a ready slot to be
            // complete.
            make(std::move(reply), *a);
            a->ready = true;
        }
    });
    // A later answer goes out from the frame system, never between frames.
    FlushAnswers();
}

namespace {

using StatePtr = std::shared_ptr<DesktopSdk::State>;

// Maps method names to the ad functions of the shared state. The readiness calls return a boolean
// at once; the shows return nothing, and what becomes of them is told by messages to adsReceiver.
class MediationObject : public NativeObject {
  public:
    explicit MediationObject(StatePtr s) : m_State(std::move(s)) {}
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        auto& s = *m_State;
        const std::string scene = ArgText(args, 0);
        if (method == "OrvaneIsRewardADReady")
            return s.Serves(AdKind::Reward);
        // Interstitial and native ads are both unasked, so Serves gives the same answer for either
        // kind.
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
            // Waiting splashes go first, because EndAd opens the head of the queue and could
            // otherwise bring up one that is being cancelled here.
            std::erase_if(s.queued, [](const auto& a) { return a.kind == AdKind::Splash; });
            if (s.ad && s.ad->kind == AdKind::Splash)
                s.EndAd(false);
            return {};
        }
        if (method == "OrvaneShowBannerView") {
            // Repeated shows send one OPEN, and a hide sends CLOSE only when a banner is up.
            // Banners depend on adsReady alone, not on unaskedAds.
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

// Turns a content call into a request for one file and the name of the message that carries the
// result: the text for lists, charts and configuration, a local path for audio. Except for the
// named resources, a failure goes out as OrvaneCallBackFailure with the failure's name as its
// argument.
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
            // The name is matched against this fixed set before it becomes part of a file name, so
            // no other text from the caller gets to the source.
            const char* answer = name == "store_list"    ? "OrvaneOnShopListData"
                                 : name == "actor"       ? "OrvaneOnActorDataCallback"
                                 : name == "game_config" ? "OrvaneOnGameConfigDataCallback"
                                                         : nullptr;
            if (!answer) {
                LogWarning("desktop content: no resource \"" + name + "\"");
                return {};
            }
            // These answers have no failure message: a refused file is not sent.
            s.Ask(
                {name + ".json", ContentSource::Kind::Text, kMaxListBytes, s.settings.textTimeout},
                [answer](ContentReply reply, DesktopSdk::State::Answer& out) {
                    // On failure the method stays empty, so the slot is dropped in its turn and
                    // the answers behind it move up. An empty `why` is not even logged.
                    if (reply.ok) {
                        out.method = answer;
                        out.arg = std::move(reply.data);
                    } else if (!reply.why.empty()) {
                        LogWarning("desktop content: " + reply.why + "; not sent");
                    }
                });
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
                // A refused id is still answered, in its place among the other answers. A cover
                // call gets its result from the return value, so no message is sent for it.
                if (!cover)
                    s.SendInOrder("OrvaneCallBackFailure",
                                  chart ? "OrvaneGetTableFailure" : "OrvaneGetMusicPathFailure");
                return cover ? Value{std::string()} : Value{};
            }
            // No file is looked up for a cover: a good id gets the same empty text as a refused
            // one.
            if (cover)
                return std::string();
            if (chart) {
                Answer("charts/" + id + ".json", kMaxChartBytes, "OrvaneOnMusicConfigData",
                       "OrvaneGetTableFailure");
            } else {
                // A retry is asked for when the last answer did not play: no old copy.
                const bool retry = method == "OrvaneRetryLoadAndPostMusicPath";
                // The braces follow the field order of ContentSource::Request, so `retry` lands in
                // `fresh`.
                Answer({"audio/" + id + ".ogg", ContentSource::Kind::File, kMaxAudioBytes,
                        s.settings.audioTimeout, retry},
                       "OrvaneOnMusicPathData", "OrvaneGetMusicPathFailure",
                       "no audio for song " + id);
            }
            return {};
        }
        LogWarning("desktop content: unknown method " + method);
        return {};
    }

  private:
    // The short form for text files: it uses textTimeout and leaves `fresh` false.
    void Answer(const std::string& relative, std::uintmax_t maxBytes, const char* success,
                const char* failure) {
        Answer({relative, ContentSource::Kind::Text, maxBytes, m_State->settings.textTimeout},
               success, failure, std::string("nothing to answer ") + success + " with");
    }
    /// `missing` is said when the source says no more than that the file is not there.
    void Answer(const ContentSource::Request& request, const char* success, const char* failure,
                std::string missing) {
        // This can run after the call has returned, so `missing` is moved in. `success` and
        // `failure` are kept as bare pointers, which requires callers to pass string literals, as
        // those here do.
        m_State->Ask(request, [success, failure, missing = std::move(missing)](
                                  ContentReply reply, DesktopSdk::State::Answer& out) {
            if (reply.ok) {
                out.method = success;
                out.arg = std::move(reply.data);
                return;
            }
            LogWarning("desktop content: " + (reply.why.empty() ? missing : reply.why) +
                       "; sending " + failure);
            out.method = "OrvaneCallBackFailure";
            out.arg = failure;
        });
    }
    StatePtr m_State;
};

// Needs no shared state, as it sends nothing back to the game: calls end in the log and the trace.
class AnalyticsObject : public NativeObject {
  public:
    Value Call(const std::string& method, const std::vector<Arg>& args) override {
        if (method == "OrvaneLogFirebaseEvent") {
            const std::string event = ArgText(args, 0);
            // The ordered type keeps the keys as the game wrote them. Null stands for no
            // parameters, and the log line then ends with the event name.
            nlohmann::ordered_json params = nullptr;
            if (HasTextArg(args, 1)) {
                // Parsing is told not to throw. Text that is not JSON comes back discarded and is
                // recorded as a plain string: {"a":1} is traced as an object, a=1 as the text
                // "a=1".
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
        // Value has no float, so the height travels as a double; CallAs<float> converts it back.
        if (method == "OrvaneGetStatusBarHeight")
            return static_cast<double>(m_State->settings.statusBarHeight);
        if (method == "OrvaneGetVersionName")
            return Application::Version();
        if (method == "OrvaneTurnToStoreDetail") {
            Application::OpenURL(m_State->settings.storeUrl);
            return {};
        }
        // Accepted without effect, which keeps it from the unknown-method warning below.
        if (method == "OrvaneVibrator")
            return {};
        LogWarning("desktop tools: unknown method " + method);
        return {};
    }

  private:
    StatePtr m_State;
};

}  // namespace

DesktopSdk::DesktopSdk(Engine& engine, DesktopSdkSettings settings,
                       std::unique_ptr<ContentSource> source)
    : m_Engine(engine), m_State(std::make_shared<State>()) {
    m_State->settings = std::move(settings);
    // The settings must be in the state by now: the default source is built from them, and the
    // parameter has been moved from.
    m_State->source = source ? std::move(source) : MakeContentSource(m_State->settings);
    StatePtr state = m_State;
    // The factories capture the state, not `this`. Each call makes a new object, but all of them
    // work on the one state, so to the game they behave as a single instance. Another static
    // method name gets null.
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
    // Answers are flushed first, so one that arrived between frames goes out in this frame when
    // there is no delay, or is in `pending` before the due times are checked.
    m_SystemId = m_Engine.AddSystem(FramePhase::PreUpdate, [state](float) {
        state->FlushAnswers();
        // The margin absorbs rounding: a message due at 0.1 + 0.2, which is 0.30000000000000004,
        // still goes out when the clock reads 0.3.
        while (!state->pending.empty() && state->pending.front().due <= Now() + 1e-9) {
            // Taken out before it is sent, because a send may lead to new entries in `pending`.
            auto p = std::move(state->pending.front());
            state->pending.pop_front();
            SendMessage(p.receiver, p.method, p.arg);
        }
        // At most one ad expires per frame. The one EndAd opens next gets its full adSeconds from
        // now.
        if (state->ad && state->ad->endsAt <= Now() + 1e-9)
            state->EndAd(true);
    });
}

DesktopSdk::~DesktopSdk() {
    // Requests still out are dropped: nothing answers into a game that is gone.
    m_State->source.reset();
    // m_Engine is a reference and may outlive its engine, so it is used only while that engine is
    // still the current one.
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
    // Clamped, because an ad can be past its end until the next PreUpdate closes it.
    return ShownAd{m_State->ad->kind, m_State->ad->placement,
                   std::max(0.0, m_State->ad->endsAt - Now())};
}

// The first queued ad, if there is one, opens right after.
void DesktopSdk::CloseCurrentAd() {
    m_State->EndAd(false);
}

}  // namespace engine::native
