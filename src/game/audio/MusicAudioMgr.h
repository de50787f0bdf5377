#pragma once
// Songs and song previews: one playback record per registered clip, kept by
// clip name in a table for clips played once and one for looping clips; the
// end of a once-played clip is a one-shot timer task of the clip's length.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Singleton.h"
#include "engine/Action.h"

namespace DemoLogic {

class MusicAudioMgr;

/// One registered clip and the source it plays on. Owned by MusicAudioMgr's
/// tables; its timer task is identified by its own FinishCallBack (with a
/// callBack) or PlayEnd (without). Main thread.
class MusicAudioData : public std::enable_shared_from_this<MusicAudioData> {
  public:
    MusicAudioData(engine::Ref<engine::AudioSource> audioSource,
                   std::shared_ptr<engine::AudioClip> clip, bool loop, float volume,
                   engine::Action<> callBack);

    const std::shared_ptr<engine::AudioClip>& Clip() const { return clip; }
    /// The source it plays on; null once destroyed.
    engine::Ref<engine::AudioSource> AudioSource() const { return audioSource; }
    bool Loop() const { return loop; }
    float Volume() const { return volume; }
    /// Paused by Pause (once-played records only).
    bool IsPaused() const { return pause; }
    /// Not playing; true from construction until the first Play (once-played records only).
    bool IsStopped() const { return stop; }

    /// Starts the clip from 0 s; arms the end timer of a stopped once-played record.
    void Play();
    void Pause();
    /// Continues where it was paused.
    void Resume();
    /// Continues at `timer` seconds of the clip; at or past its end the record ends there.
    void Resume(float timer);
    void Stop();

  private:
    friend class MusicAudioMgr;
    void FinishCallBack();
    void PlayEnd();
    /// The callback that names this record's timer task.
    engine::Action<> TimerCallBack();
    float Length() const;
    /// The source, while this record holds it.
    engine::AudioSource* HeldSource() const;

    engine::Action<> callBack;
    std::shared_ptr<engine::AudioClip> clip;
    engine::Ref<engine::AudioSource> audioSource;
    bool loop;
    float volume;
    bool pause = false;
    bool stop = true;
    /// Whether `audioSource` is this record's; false once it went back to the free list.
    bool m_HoldsSource = true;
};

/// Scene-component singleton on its own object, which also carries the audio
/// sources. Clips are named by the decimal song id. Main thread.
class MusicAudioMgr : public Singleton<MusicAudioMgr> {
  public:
    using ClipPtr = std::shared_ptr<engine::AudioClip>;
    using SourceRef = engine::Ref<engine::AudioSource>;

    /// Volume given to new records (0 to 1).
    float volume = 1;
    /// Sources no record holds, oldest first.
    std::vector<SourceRef> FreeAudioSources;

    /// Registers `ac` in the looping or once-played table without playing it.
    void OnAddMusic(const ClipPtr& ac, bool isLoop);
    /// Plays the registered clip of that name from its start; an unknown name
    /// writes a red console line and plays nothing.
    void Play(const std::string& acName, bool loop, engine::Action<> callBack);
    /// Plays `ac`, registering it first; a registered clip keeps its record's callback.
    void Play(const ClipPtr& ac, bool loop, engine::Action<> callBack);
    void Pause(const std::string& acName);
    /// Resumes a once-played clip at `timer` seconds.
    void Resume(const std::string& acName, float timer);
    void PauseLoop(const std::string& acName);
    void ResumeLoop(const std::string& acName);
    /// Stops a looping clip and frees its source; the record stays registered.
    void StopLoopAudio(const std::string& acName);
    void StopAllLoop();
    /// Stops every once-played clip and frees their sources; the records stay registered.
    void StopAll();

    ClipPtr GetAudioClip(const std::string& clipName, bool hasLoop) const;
    /// Whether the record of that name exists and its source holds a clip of that name.
    bool GetIsPlaying(const std::string& audioName, bool isLoop) const;
    /// The oldest free source, or a new one on this object.
    SourceRef GetFreeAudioSource();
    /// Stops the once-played record of `audioData`'s clip and frees its source.
    void DisposeAudioSource(MusicAudioData* audioData);
    /// Drops every record, clip and source.
    void OnDelete();

    /// The record of that name in the chosen table, or null.
    MusicAudioData* GetAudioData(const std::string& name, bool isLoop) const;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    friend class MusicAudioData;
    using Table = std::map<std::string, std::shared_ptr<MusicAudioData>>;

    /// Puts the record's source in the free list unless it is there already.
    void ReleaseSource(MusicAudioData& record);
    /// Gives a record that let its source go a source again: the same one when still free.
    void ReclaimSource(MusicAudioData& record);
    void DropRecords(Table& table);

    Table m_NameToAudioDatas;
    Table m_NameToLoopAudioDatas;
};

}  // namespace DemoLogic
