/*
 * Requests go out by native method name and return nothing; their answers enter through OnMessage,
 * which picks a handler by name, and the handler passes the text to its slot through Fire.
 * Failures share one message whose text selects the slot. Slots belong to a kind of answer, not to
 * a single request, so writing a slot again before its answer arrives replaces the earlier
 * callback. The cover is the exception, returned directly to the caller.
 */
#include "sdk/OrvaneMusicManager.h"

#include "engine/Log.h"
#include "engine/Routine.h"

namespace {

// Both parameters are kept in the coroutine's frame, so the delegate outlives the call to Delay
// that started the wait.
engine::Routine TimeWait(OrvaneMusicManager::CustomVoid pDelegate, float time) {
    co_await engine::WaitSeconds{time};
    if (pDelegate)
        pDelegate();
}

}  // namespace

void OrvaneMusicManager::Awake() {
    // The first live component stays the shared one; a new one takes its place only if it wakes
    // after the old one is gone.
    if (!s_Instance)
        s_Instance = this;
    AnalyitcsInstance =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMusicManager", "instance");
}

bool OrvaneMusicManager::OnMessage(const std::string& method, const std::string& arg) {
    using Answer = void (OrvaneMusicManager::*)(const std::optional<std::string>&);
    struct Entry {
        const char* name;
        Answer answer;
    };
    // Names are compared exactly, case included, so each must equal what the native side sends. A
    // new kind of answer needs a handler of the common signature and a row here.
    static const Entry kAnswers[] = {
        {"OrvaneOnMusicListData", &OrvaneMusicManager::OrvaneOnMusicListData},
        {"OrvaneOnShopListData", &OrvaneMusicManager::OrvaneOnShopListData},
        {"OrvaneOnMusicConfigData", &OrvaneMusicManager::OrvaneOnMusicConfigData},
        {"OrvaneOnActorDataCallback", &OrvaneMusicManager::OrvaneOnActorDataCallback},
        {"OrvaneOnGameConfigDataCallback", &OrvaneMusicManager::OrvaneOnGameConfigDataCallback},
        {"OrvaneOnMusicPathData", &OrvaneMusicManager::OrvaneOnMusicPathData},
        {"OrvaneOnRemoteConfigData", &OrvaneMusicManager::OrvaneOnRemoteConfigData},
        {"OrvaneCallBackFailure", &OrvaneMusicManager::OrvaneCallBackFailure},
    };
    for (const auto& e : kAnswers) {
        // For example, "OrvaneOnShopListData" fails on the first row, matches the second and
        // reaches onShopListCallBack through its handler; the remaining rows are not tried.
        if (method == e.name) {
            (this->*e.answer)(arg);
            return true;
        }
    }
    engine::LogWarning("OrvaneMusicManager: unknown native answer \"" + method + "\" dropped");
    return true;
}

void OrvaneMusicManager::Request(const char* method) {
    // Without a native object the request ends here and neither the success nor the failure slot
    // is called, so anything written to them stays armed.
    if (AnalyitcsInstance)
        AnalyitcsInstance->Call(method, {});
}

void OrvaneMusicManager::Request(const char* method, const std::string& arg) {
    if (AnalyitcsInstance)
        AnalyitcsInstance->Call(method, {arg});
}

void OrvaneMusicManager::getMusicList() {
    Request("OrvaneLoadAndPostMusicList");
}
// The shop, actor and game configuration requests use the same native method and differ only in
// the resource name, while their answers have separate message names and slots.
void OrvaneMusicManager::getShopList() {
    Request("OrvaneLoadAndPostResource", "store_list");
}
void OrvaneMusicManager::getActorResource() {
    Request("OrvaneLoadAndPostResource", "actor");
}
void OrvaneMusicManager::getGameConfigResource() {
    Request("OrvaneLoadAndPostResource", "game_config");
}
void OrvaneMusicManager::getMusicConfig(const std::string& song_id) {
    Request("OrvaneLoadAndPostMusicConfig", song_id);
}
void OrvaneMusicManager::getMusicPath(const std::string& song_id) {
    Request("OrvaneLoadAndPostMusicPath", song_id);
}
void OrvaneMusicManager::retryMusicPath(const std::string& song_id) {
    Request("OrvaneRetryLoadAndPostMusicPath", song_id);
}
void OrvaneMusicManager::getRemoteConfig(bool /*test*/) {
    Request("OrvaneLoadFirebaseRemoteConfig");
}

std::string OrvaneMusicManager::getMusicCover(const std::string& song_id) {
    if (!AnalyitcsInstance)
        return {};
    // This call waits for the native result on the calling thread, unlike the requests above, and
    // touches no slot.
    return AnalyitcsInstance->CallAs<std::string>("OrvaneLoadAndPostMusicCover", {song_id});
}

// The slot comes by reference so that clearing it changes the member itself; `what` serves only as
// the label of the guarded call. A present but empty text counts as an answer: it uses up the slot
// and reaches the callback.
void OrvaneMusicManager::Fire(engine::Action<std::string>& slot,
                              const std::optional<std::string>& text, const char* what) {
    if (!text)
        return;
    // Emptied before the call, so a callback that arms its own slot again
    // (the retries of the content loader) keeps the new callback.
    engine::Action<std::string> callback = std::move(slot);
    slot = nullptr;
    // The lambda captures locals by reference, so this relies on Guarded running it before Fire
    // returns.
    if (callback)
        engine::Guarded(std::string("OrvaneMusicManager ") + what, [&] { callback(*text); });
}

void OrvaneMusicManager::OrvaneOnMusicListData(const std::optional<std::string>& jsonStr) {
    Fire(onMusicListCallBack, jsonStr, "OrvaneOnMusicListData");
}
void OrvaneMusicManager::OrvaneOnShopListData(const std::optional<std::string>& jsonStr) {
    Fire(onShopListCallBack, jsonStr, "OrvaneOnShopListData");
}
void OrvaneMusicManager::OrvaneOnMusicConfigData(const std::optional<std::string>& json) {
    Fire(onMusicConfigCallBack, json, "OrvaneOnMusicConfigData");
}
void OrvaneMusicManager::OrvaneOnActorDataCallback(const std::optional<std::string>& json) {
    Fire(onActorResourceCallBack, json, "OrvaneOnActorDataCallback");
}
void OrvaneMusicManager::OrvaneOnGameConfigDataCallback(const std::optional<std::string>& json) {
    Fire(onGameConfigResourceCallBack, json, "OrvaneOnGameConfigDataCallback");
}
void OrvaneMusicManager::OrvaneOnMusicPathData(const std::optional<std::string>& path) {
    Fire(onMusicPathCallBack, path, "OrvaneOnMusicPathData");
}
void OrvaneMusicManager::OrvaneOnRemoteConfigData(const std::optional<std::string>& json) {
    Fire(onRemoteConfigCallBack, json, "OrvaneOnRemoteConfigData");
}

void OrvaneMusicManager::OrvaneCallBackFailure(const std::optional<std::string>& message) {
    if (!message)
        return;
    // Stays null when no text matches, so an unknown failure returns below without using up a
    // slot.
    engine::Action<> OrvaneMusicManager::*slot = nullptr;
    if (*message == GetMusicPathFailure)
        slot = &OrvaneMusicManager::onMusicPathCallBackFailure;
    else if (*message == GetTableFailure)
        slot = &OrvaneMusicManager::onTableCallBackFailure;
    else if (*message == GetMusicListFailure)
        slot = &OrvaneMusicManager::onMusicListCallBackFailure;
    else if (*message == GetRemoteConfigFailure)
        slot = &OrvaneMusicManager::onRemoteConfigCallBackFailure;
    if (!slot)
        return;
    // Only the failure slot is emptied. After "OrvaneGetMusicPathFailure", onMusicPathCallBack is
    // still armed, so a retry started from the failure callback can be answered through it without
    // writing it again.
    engine::Action<> callback = std::move(this->*slot);
    this->*slot = nullptr;
    if (callback)
        engine::Guarded("OrvaneMusicManager " + *message, callback);
}

void OrvaneMusicManager::Delay(CustomVoid pDelegate, float time) {
    engine::StartRoutine(this, TimeWait(std::move(pDelegate), time));
}
