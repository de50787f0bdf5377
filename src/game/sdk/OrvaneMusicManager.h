#pragma once
// Asks the native music object for content (song list, charts, audio paths,
// the remote configuration) and hands each answer, which comes back later as
// a message, to the one-shot callback the requester wrote beforehand.

#include <memory>
#include <optional>
#include <string>

#include "engine/Action.h"
#include "engine/Object.h"
#include "native/NativeBridge.h"

class OrvaneMusicManager : public engine::Component {
  public:
    using CustomVoid = engine::Action<>;

    /// The bridge the game uses: the first one created; null once it is gone.
    static OrvaneMusicManager* instance() { return s_Instance.Get(); }

    static constexpr const char* GetMusicListFailure = "OrvaneGetMusicListFailure";
    static constexpr const char* GetMusicPathFailure = "OrvaneGetMusicPathFailure";
    static constexpr const char* GetTableFailure = "OrvaneGetTableFailure";
    static constexpr const char* GetRemoteConfigFailure = "OrvaneGetRemoteConfigFailure";

    /// One-shot success slots, each called with the answer's text.
    engine::Action<std::string> onMusicListCallBack;
    engine::Action<std::string> onShopListCallBack;
    engine::Action<std::string> onMusicConfigCallBack;
    engine::Action<std::string> onMusicPathCallBack;
    engine::Action<std::string> onActorResourceCallBack;
    engine::Action<std::string> onGameConfigResourceCallBack;
    engine::Action<std::string> onRemoteConfigCallBack;
    /// One-shot failure slots.
    engine::Action<> onMusicListCallBackFailure;
    engine::Action<> onTableCallBackFailure;
    engine::Action<> onMusicPathCallBackFailure;
    engine::Action<> onRemoteConfigCallBackFailure;

    /// The native music object; null where the platform has none (requests are
    /// then dropped and no answer comes).
    std::shared_ptr<engine::native::NativeObject> AnalyitcsInstance;

    void getMusicList();
    void getShopList();
    void getActorResource();
    void getGameConfigResource();
    void getMusicConfig(const std::string& song_id);
    void getMusicPath(const std::string& song_id);
    void retryMusicPath(const std::string& song_id);
    /// `test` is not passed on.
    void getRemoteConfig(bool test);
    /// The cover's text at once; empty without a native object.
    std::string getMusicCover(const std::string& song_id);

    // Answers of the native side; an absent text leaves the slot armed.
    void OrvaneOnMusicListData(const std::optional<std::string>& jsonStr);
    void OrvaneOnShopListData(const std::optional<std::string>& jsonStr);
    void OrvaneOnMusicConfigData(const std::optional<std::string>& json);
    void OrvaneOnActorDataCallback(const std::optional<std::string>& json);
    void OrvaneOnGameConfigDataCallback(const std::optional<std::string>& json);
    void OrvaneOnMusicPathData(const std::optional<std::string>& path);
    void OrvaneOnRemoteConfigData(const std::optional<std::string>& json);
    void OrvaneCallBackFailure(const std::optional<std::string>& message);

    /// Runs `pDelegate` once after `time` seconds of the frame clock.
    void Delay(CustomVoid pDelegate, float time);

  protected:
    void Awake() override;
    /// Only the contract's method names are dispatched; any other is logged
    /// and dropped.
    bool OnMessage(const std::string& method, const std::string& arg) override;

  private:
    void Request(const char* method);
    void Request(const char* method, const std::string& arg);
    void Fire(engine::Action<std::string>& slot, const std::optional<std::string>& text,
              const char* what);

    static inline engine::Ref<OrvaneMusicManager> s_Instance;
};
