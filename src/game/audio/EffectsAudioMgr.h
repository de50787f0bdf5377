#pragma once
// Sound effects and the menus' looping music: clips loaded by resource path
// and cached, one playback record per play, sources returned to a free queue
// when a once-played clip's length has elapsed.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/GlobalEnum.h"
#include "core/Singleton.h"
#include "engine/Action.h"

namespace DemoLogic {

class EffectsAudioMgr;

/// One play of a clip on one source. Owned by EffectsAudioMgr; its timer task
/// is identified by its own FinishCallBack (with a callBack) or PlayEnd. Main thread.
class AudioData : public std::enable_shared_from_this<AudioData> {
  public:
    AudioData(engine::Ref<engine::AudioSource> audioSource, std::shared_ptr<engine::AudioClip> clip,
              bool loop, float volume, engine::Action<> callBack);

    const std::shared_ptr<engine::AudioClip>& Clip() const { return clip; }
    /// The source it plays on; null once destroyed.
    engine::Ref<engine::AudioSource> AudioSource() const { return audioSource; }
    bool Loop() const { return loop; }
    /// BGM for a looping record, Effect for a once-played one.
    GlobalEnum::GameAudioTye AudioTye() const { return audioTye; }
    bool IsPaused() const { return pauce; }
    bool IsStopped() const { return stop; }

    /// Starts the clip from 0 s; a once-played record arms its end timer.
    void Play();
    void Pauce();
    void Resume();
    /// Continues at `timer` seconds; at or past the clip's end the record ends there.
    void Resume(float timer);
    void Stop();

  private:
    friend class EffectsAudioMgr;
    float Volume() const { return volume; }
    void FinishCallBack();
    void PlayEnd();
    engine::Action<> TimerCallBack();
    float Length() const;

    engine::Action<> callBack;
    std::shared_ptr<engine::AudioClip> clip;
    engine::Ref<engine::AudioSource> audioSource;
    GlobalEnum::GameAudioTye audioTye;
    bool loop;
    float volume;
    bool pauce = false;
    bool stop = true;
};

/// Scene-component singleton on its own object, which carries the sources.
/// Plays nothing while the player's sound switch is off. Main thread.
class EffectsAudioMgr : public Singleton<EffectsAudioMgr> {
  public:
    using ClipPtr = std::shared_ptr<engine::AudioClip>;
    using SourceRef = engine::Ref<engine::AudioSource>;
    using RecordPtr = std::shared_ptr<AudioData>;

    /// Block every new play / new looping plays / new once-played plays.
    bool pauceAll = false;
    bool pauceMusicAll = false;
    bool pauceSoundEffectAll = false;

    /// Plays the clip at resource `path` ("Audio/1008"), loading and caching it
    /// on first use. A clip that fails to load is not cached; the play is dropped.
    void Play(const std::string& path, bool loop, float volume, engine::Action<> callBack);
    /// Stops the looping records of the clip at `path` and frees their sources.
    void StopLoopClip(const std::string& path);
    /// Plays `ac`, caching it under its own name.
    void PlayClip(const ClipPtr& ac, bool loop, float volume, engine::Action<> callBack);
    void Pauce(const std::string& path);
    void Resume(const std::string& path, float timer);
    /// Stops every record of the clip at `path` and frees their sources.
    void Stop(const std::string& path);
    /// Does nothing.
    void Stop(int audioId);
    bool ContainsClip(const std::string& clipName) const;
    ClipPtr GetAudioClip(const std::string& clipName) const;
    /// Stops every record; their sources are not reused.
    void StopAll();
    void PauceAll();
    void ResumeAll();
    void PauceAllAudioByType(GlobalEnum::GameAudioTye _AudioTye);
    void ResumeAllAudioByType(GlobalEnum::GameAudioTye _AudioTye);
    void OnChangeAudioTypePitch(float pitch);
    /// The oldest free source, or a new one on this object.
    SourceRef GetFreeAudioSource();
    /// Frees the record's source and drops the record from its clip's list,
    /// unless the source is free already.
    void DisposeAudioSource(AudioData* audioData);

    /// The live records of the clip at `path` (empty when none).
    std::vector<RecordPtr> GetAudioDatas(const std::string& path) const;
    /// Sources waiting in the free queue.
    std::size_t FreeSourceCount() const { return m_FreeAudioSources.size(); }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    friend class AudioData;
    bool Blocked(bool loop) const;
    void PlayClipNow(const ClipPtr& ac, bool loop, float volume, engine::Action<> callBack);
    void FreeSource(const SourceRef& src);
    template <class F>
    void ForEachRecordBackwards(F&& fn);

    std::deque<SourceRef> m_FreeAudioSources;
    std::map<const engine::AudioClip*, std::vector<RecordPtr>> m_AudioToAudioDatas;
    std::map<std::string, ClipPtr> m_NameToAudioClip;
    /// Once-played records whose clip list StopLoopClip dropped: they sound on
    /// until their end frees them.
    std::vector<RecordPtr> m_Ending;
};

}  // namespace DemoLogic
