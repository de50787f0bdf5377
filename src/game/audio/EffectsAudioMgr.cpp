/*
 * Plays clips on a pool of audio sources and keeps one record for each playback. A play request
 * passes the pause flags, finds its clip in the name cache, passes the player's sound switch, and
 * takes a source from the pool or adds a new one. Records are filed by clip, so calls that name a
 * path go from path to clip to records. A record that does not loop arms a timer task when it
 * starts; when that fires, the record reports its end and the manager takes back the source and
 * drops the record. Looping records have no such task and last until they are stopped.
 */
#include "audio/EffectsAudioMgr.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioResources.h"
#include "audio/RecordTimer.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"

namespace DemoLogic {

namespace {

// Asks Exists before Instance, so a record that ends without a manager gets null and skips the
// hand-back.
EffectsAudioMgr* ExistingManager() {
    return EffectsAudioMgr::Exists() ? EffectsAudioMgr::Instance() : nullptr;
}

// Only the value 1 counts as on. PlayClipNow asks this for loops and effects alike, and only at
// the start, so records already playing are not touched by it.
bool SoundSwitchOn() {
    return PlayerDataMgr::Instance()->OpenEffectSound() == 1;
}

}  // namespace

// The loop flag also fixes the type: a looping record counts as BGM, any other as Effect. The
// pause and resume calls by type filter on this.
AudioData::AudioData(engine::Ref<engine::AudioSource> _audioSource,
                     std::shared_ptr<engine::AudioClip> _clip, bool _loop, float _volume,
                     engine::Action<> _callBack)
    : callBack(std::move(_callBack)),
      clip(std::move(_clip)),
      audioSource(std::move(_audioSource)),
      audioTye(_loop ? GlobalEnum::GameAudioTye::BGM : GlobalEnum::GameAudioTye::Effect),
      loop(_loop),
      volume(_volume) {}

// The action is built afresh on each call, and the same one must come out when a task is armed and
// when it is removed. The choice depends on callBack, so changing callBack while a task is pending
// would make the removal name the wrong method.
engine::Action<> AudioData::TimerCallBack() {
    return callBack ? engine::Action<>(this, &AudioData::FinishCallBack)
                    : engine::Action<>(this, &AudioData::PlayEnd);
}

float AudioData::Length() const {
    return clip ? clip->length() : 0.0f;
}

void AudioData::Play() {
    audio_detail::StartSource(audioSource.Get(), clip, loop, Volume());
    if (!loop)
        audio_detail::ArmEnd(TimerCallBack(), Length(), stop, pauce);
}

void AudioData::Pauce() {
    if (auto* src = audioSource.Get())
        src->Pause();
    audio_detail::PauseEnd(TimerCallBack(), loop, pauce, stop);
}

void AudioData::Resume() {
    if (auto* src = audioSource.Get())
        src->UnPause();
    audio_detail::ResumeEnd(TimerCallBack(), loop, pauce, stop);
}

void AudioData::Resume(float timer) {
    // One position serves both the source and the end task, so the sound and its scheduled end
    // stay in step.
    const float at = audio_detail::ResumePosition(timer);
    if (auto* src = audioSource.Get()) {
        src->SetTime(at);
        src->UnPause();
    }
    audio_detail::ContinueAt(TimerCallBack(), at, Length(), loop, stop, pauce);
}

// Halts the sound and its end task but leaves the source with the record. Returning it to the pool
// is the caller's job, as StopLoopClip and Stop by path do.
void AudioData::Stop() {
    if (auto* src = audioSource.Get())
        src->Stop();
    audio_detail::RemoveEnd(TimerCallBack(), loop, stop);
}

void AudioData::FinishCallBack() {
    // The callback may stop this very clip by path, which drops the manager's reference; this one
    // keeps the record alive until PlayEnd has run.
    auto self = shared_from_this();
    const engine::Action<> done = callBack;
    Tools::Notify(done);
    PlayEnd();
}

void AudioData::PlayEnd() {
    // DisposeAudioSource erases the manager's reference, which may be the last one, while this
    // method is still running.
    auto self = shared_from_this();
    // The firing task leaves the timer list by itself.
    pauce = false;
    stop = true;
    if (auto* mgr = ExistingManager())
        mgr->DisposeAudioSource(this);
}

void EffectsAudioMgr::Start() {
    engine::DontDestroyOnLoad(gameObject());
}

void EffectsAudioMgr::OnDestroy() {
    // A record's timer task calls into the record, so the tasks go before the records do.
    if (auto* timers = audio_detail::ExistingTimers()) {
        // Loops never arm an end task, and a record marked stop is already over, so only the
        // remaining ones need a removal.
        auto drop = [timers](const RecordPtr& r) {
            if (!r->loop && !r->stop)
                timers->RemoveTask(r->TimerCallBack());
        };
        for (auto& [clip, list] : m_AudioToAudioDatas)
            std::for_each(list.begin(), list.end(), drop);
        std::for_each(m_Ending.begin(), m_Ending.end(), drop);
    }
    m_FreeAudioSources.clear();
    m_AudioToAudioDatas.clear();
    m_Ending.clear();
    m_NameToAudioClip.clear();
    Singleton<EffectsAudioMgr>::OnDestroy();
}

// A blocked request is dropped, not queued, and its callback is not called. With only
// pauceMusicAll set, for example, a play with loop true is refused while one with loop false goes
// ahead.
bool EffectsAudioMgr::Blocked(bool loop) const {
    return pauceAll || (pauceMusicAll && loop) || (pauceSoundEffectAll && !loop);
}

void EffectsAudioMgr::Play(const std::string& path, bool loop, float volume,
                           engine::Action<> callBack) {
    if (Blocked(loop))
        return;
    ClipPtr clip;
    if (auto it = m_NameToAudioClip.find(path); it != m_NameToAudioClip.end()) {
        clip = it->second;
    } else {
        clip = engine::AudioResources::Load(path);
        if (!clip) {
            // Not cached: a later play tries the resource again.
            engine::LogError(path + " load fail!");
            return;
        }
        // Cached before the sound switch is checked, so a play with the sound off still loads the
        // clip for later.
        m_NameToAudioClip.emplace(path, clip);
    }
    PlayClipNow(clip, loop, volume, std::move(callBack));
}

void EffectsAudioMgr::PlayClip(const ClipPtr& ac, bool loop, float volume,
                               engine::Action<> callBack) {
    if (Blocked(loop) || !ac)
        return;
    // The first clip seen under a name stays: if another clip with the same name comes in,
    // try_emplace keeps the old entry and that one is played.
    auto [it, added] = m_NameToAudioClip.try_emplace(ac->name(), ac);
    PlayClipNow(it->second, loop, volume, std::move(callBack));
}

void EffectsAudioMgr::PlayClipNow(const ClipPtr& ac, bool loop, float volume,
                                  engine::Action<> callBack) {
    if (!SoundSwitchOn())
        return;
    auto record =
        std::make_shared<AudioData>(GetFreeAudioSource(), ac, loop, volume, std::move(callBack));
    record->Play();
    // The key is the clip's bare address. The name cache holds the clip until OnDestroy, so the
    // address cannot pass to another clip while records are filed under it.
    m_AudioToAudioDatas[ac.get()].push_back(std::move(record));
}

EffectsAudioMgr::SourceRef EffectsAudioMgr::GetFreeAudioSource() {
    // Empty references are thrown away on the way, so the pool shrinks past them until a usable
    // source turns up or a new one is added.
    while (!m_FreeAudioSources.empty()) {
        SourceRef src = m_FreeAudioSources.front();
        m_FreeAudioSources.pop_front();
        if (src)
            return src;
    }
    return SourceRef(gameObject()->AddComponent<engine::AudioSource>());
}

void EffectsAudioMgr::FreeSource(const SourceRef& src) {
    // A source listed twice would later serve two records at once.
    if (!src || std::find(m_FreeAudioSources.begin(), m_FreeAudioSources.end(), src) !=
                    m_FreeAudioSources.end()) {
        return;
    }
    m_FreeAudioSources.push_back(src);
}

void EffectsAudioMgr::DisposeAudioSource(AudioData* audioData) {
    if (!audioData)
        return;
    const SourceRef src = audioData->audioSource;
    // The source is already free when the finish callback has stopped this clip by path; Stop has
    // then taken the record out of the map too.
    if (src && std::find(m_FreeAudioSources.begin(), m_FreeAudioSources.end(), src) !=
                   m_FreeAudioSources.end()) {
        return;
    }
    FreeSource(src);
    auto isThis = [audioData](const RecordPtr& r) { return r.get() == audioData; };
    if (auto it = m_AudioToAudioDatas.find(audioData->clip.get());
        it != m_AudioToAudioDatas.end()) {
        std::erase_if(it->second, isThis);
    }
    // A record set aside by StopLoopClip is no longer in the map, so it has to be looked for here
    // as well. Only addresses are compared.
    std::erase_if(m_Ending, isThis);
}

namespace {

// Takes the records of the clip named `path` out of `byClip`.
template <class Names, class ByClip>
auto TakeRecords(const Names& names, ByClip& byClip, const std::string& path) {
    // Stays empty when the path was never cached or its clip has no records, so callers simply
    // loop over nothing.
    typename ByClip::mapped_type records;
    auto clip = names.find(path);
    if (clip == names.end())
        return records;
    auto list = byClip.find(clip->second.get());
    if (list == byClip.end())
        return records;
    // The list leaves the map before any record is stopped, so the callers walk a vector that
    // nothing else can change.
    records = std::move(list->second);
    byClip.erase(list);
    return records;
}

}  // namespace

// Ends the loops of a clip and lets its effects play out. With one loop and one unfinished effect
// under the path, the loop is stopped and its source freed, while the effect moves to m_Ending and
// stays there until its timer calls PlayEnd.
void EffectsAudioMgr::StopLoopClip(const std::string& path) {
    const std::vector<RecordPtr> records =
        TakeRecords(m_NameToAudioClip, m_AudioToAudioDatas, path);
    for (const RecordPtr& r : records) {
        if (r->loop) {
            r->Stop();
            FreeSource(r->audioSource);
        } else if (!r->stop) {
            m_Ending.push_back(r);
        }
    }
}

void EffectsAudioMgr::Stop(const std::string& path) {
    const std::vector<RecordPtr> records =
        TakeRecords(m_NameToAudioClip, m_AudioToAudioDatas, path);
    for (const RecordPtr& r : records) {
        // Stopped before its source is pooled, so the next record never receives a source that is
        // still playing this one.
        r->Stop();
        FreeSource(r->audioSource);
    }
}

void EffectsAudioMgr::Stop(int /*audioId*/) {}

// Returns a copy that shares the records, so callers can go on looping even if a record leaves the
// manager's list meanwhile.
std::vector<EffectsAudioMgr::RecordPtr> EffectsAudioMgr::GetAudioDatas(
    const std::string& path) const {
    auto clip = m_NameToAudioClip.find(path);
    if (clip == m_NameToAudioClip.end())
        return {};
    auto list = m_AudioToAudioDatas.find(clip->second.get());
    return list == m_AudioToAudioDatas.end() ? std::vector<RecordPtr>{} : list->second;
}

void EffectsAudioMgr::Pauce(const std::string& path) {
    for (const RecordPtr& r : GetAudioDatas(path))
        r->Pauce();
}

void EffectsAudioMgr::Resume(const std::string& path, float timer) {
    for (const RecordPtr& r : GetAudioDatas(path))
        r->Resume(timer);
}

bool EffectsAudioMgr::ContainsClip(const std::string& clipName) const {
    return m_NameToAudioClip.contains(clipName);
}

EffectsAudioMgr::ClipPtr EffectsAudioMgr::GetAudioClip(const std::string& clipName) const {
    auto it = m_NameToAudioClip.find(clipName);
    return it == m_NameToAudioClip.end() ? nullptr : it->second;
}

template <class F>
void EffectsAudioMgr::ForEachRecordBackwards(F&& fn) {
    // On copies: a record that ends inside `fn` leaves its list.
    std::vector<std::vector<RecordPtr>> lists;
    for (const auto& [clip, list] : m_AudioToAudioDatas)
        lists.push_back(list);
    for (const auto& list : lists) {
        // New records are added at the back, so within each clip the newest is visited first.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            fn(*it);
    }
}

void EffectsAudioMgr::StopAll() {
    for (auto& [clip, list] : m_AudioToAudioDatas) {
        while (!list.empty()) {
            const RecordPtr r = list.back();
            r->Stop();
            list.pop_back();
        }
    }
}

// Paused records stay filed under their clips, which is how ResumeAll finds them again; the flag
// refuses new plays in the meantime.
void EffectsAudioMgr::PauceAll() {
    ForEachRecordBackwards([](const RecordPtr& r) { r->Pauce(); });
    pauceAll = true;
}

void EffectsAudioMgr::ResumeAll() {
    pauceAll = false;
    ForEachRecordBackwards([](const RecordPtr& r) { r->Resume(); });
}

void EffectsAudioMgr::PauceAllAudioByType(GlobalEnum::GameAudioTye _AudioTye) {
    // Any type other than BGM sets the effects flag, matching the two types a record can have.
    if (_AudioTye == GlobalEnum::GameAudioTye::BGM) {
        pauceMusicAll = true;
    } else {
        pauceSoundEffectAll = true;
    }
    ForEachRecordBackwards([_AudioTye](const RecordPtr& r) {
        if (r->audioTye == _AudioTye)
            r->Pauce();
    });
}

void EffectsAudioMgr::ResumeAllAudioByType(GlobalEnum::GameAudioTye _AudioTye) {
    if (_AudioTye == GlobalEnum::GameAudioTye::BGM) {
        pauceMusicAll = false;
    } else {
        pauceSoundEffectAll = false;
    }
    ForEachRecordBackwards([_AudioTye](const RecordPtr& r) {
        if (r->audioTye == _AudioTye)
            r->Resume();
    });
}

// Also covers the effects in m_Ending, which are still sounding. The pitch is not stored, so it
// reaches just the records held at the time of the call.
void EffectsAudioMgr::OnChangeAudioTypePitch(float pitch) {
    auto set = [pitch](const RecordPtr& r) {
        if (auto* src = r->audioSource.Get())
            src->SetPitch(pitch);
    };
    for (const auto& [clip, list] : m_AudioToAudioDatas)
        std::for_each(list.begin(), list.end(), set);
    std::for_each(m_Ending.begin(), m_Ending.end(), set);
}

}  // namespace DemoLogic
