/*
 * Plays songs by clip name on pooled audio sources. The manager finds or creates a record in one
 * of two name-keyed tables, and the record drives its source and, when played once, a timer task
 * that marks its end. When that task fires, the record goes back through the manager, which stops
 * it and puts its source in the free list while the record stays registered. A later play then
 * takes a source again, so a record must touch a source only while it holds it.
 */
#include "audio/MusicAudioMgr.h"

#include <algorithm>
#include <cmath>

#include "audio/RecordTimer.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"

namespace DemoLogic {

namespace {

// Gives null when no manager exists instead of asking Instance for one, so a record that ends
// during teardown can still finish by itself.
MusicAudioMgr* ExistingManager() {
    return MusicAudioMgr::Exists() ? MusicAudioMgr::Instance() : nullptr;
}

}  // namespace

MusicAudioData::MusicAudioData(engine::Ref<engine::AudioSource> _audioSource,
                               std::shared_ptr<engine::AudioClip> _clip, bool _loop, float _volume,
                               engine::Action<> _callBack)
    : callBack(std::move(_callBack)),
      clip(std::move(_clip)),
      audioSource(std::move(_audioSource)),
      loop(_loop),
      volume(_volume) {}

// Start, pause and removal of the end task all find it by this value. It depends on whether
// callBack is set, so callBack must not change between empty and set while a task is armed, or the
// task could no longer be found.
engine::Action<> MusicAudioData::TimerCallBack() {
    return callBack ? engine::Action<>(this, &MusicAudioData::FinishCallBack)
                    : engine::Action<>(this, &MusicAudioData::PlayEnd);
}

float MusicAudioData::Length() const {
    return clip ? clip->length() : 0.0f;
}

engine::AudioSource* MusicAudioData::HeldSource() const {
    // A source given back to the free list may already play another record's clip.
    return m_HoldsSource ? audioSource.Get() : nullptr;
}

void MusicAudioData::Play() {
    // A record that was stopped or ran out has given its source away. Starting without taking one
    // back could cut off another record's clip.
    if (!m_HoldsSource) {
        if (auto* mgr = ExistingManager())
            mgr->ReclaimSource(*this);
    }
    audio_detail::StartSource(audioSource.Get(), clip, loop, volume);
    // A restart of a running record moves its end, and a paused one runs again.
    if (!loop)
        audio_detail::ArmEnd(TimerCallBack(), Length(), stop, pause);
}

void MusicAudioData::Pause() {
    if (auto* src = HeldSource())
        src->Pause();
    audio_detail::PauseEnd(TimerCallBack(), loop, pause, stop);
}

void MusicAudioData::Resume() {
    if (auto* src = HeldSource())
        src->UnPause();
    audio_detail::ResumeEnd(TimerCallBack(), loop, pause, stop);
}

// For a 180 s clip, 170 re-arms the end for 10 s later, while 180 or more ends the record inside
// this call. Negative or non-finite values count as 0.
void MusicAudioData::Resume(float timer) {
    const float at = audio_detail::ResumePosition(timer);
    if (auto* src = HeldSource()) {
        src->SetTime(at);
        src->UnPause();
    }
    audio_detail::ContinueAt(TimerCallBack(), at, Length(), loop, stop, pause);
}

void MusicAudioData::Stop() {
    if (auto* src = HeldSource())
        src->Stop();
    audio_detail::RemoveEnd(TimerCallBack(), loop, stop);
}

void MusicAudioData::PlayEnd() {
    // Keeps the record alive to the last line even if the tables let go of it meanwhile.
    auto self = shared_from_this();
    // The firing task leaves the timer list by itself; removing it here would make the
    // timer skip the task after it in this tick.
    stop = true;
    pause = false;
    if (auto* mgr = ExistingManager())
        mgr->DisposeAudioSource(this);
    // With a manager the source is already released and this does nothing; without one, this is
    // what silences the source.
    Stop();
}

void MusicAudioData::FinishCallBack() {
    // Copied because the callback may drop this record, and the member with it. It runs after
    // PlayEnd, so the source is already free and the callback can start the clip again.
    const engine::Action<> done = callBack;
    PlayEnd();
    Tools::Notify(done);
}

void MusicAudioMgr::Start() {
    // Keeps the object, and the sources added to it, across scene loads.
    engine::DontDestroyOnLoad(gameObject());
}

void MusicAudioMgr::OnDestroy() {
    DropRecords(m_NameToAudioDatas);
    DropRecords(m_NameToLoopAudioDatas);
    FreeAudioSources.clear();
    Singleton<MusicAudioMgr>::OnDestroy();
}

MusicAudioMgr::SourceRef MusicAudioMgr::GetFreeAudioSource() {
    while (!FreeAudioSources.empty()) {
        SourceRef src = FreeAudioSources.front();
        // Removed before the test, so references to destroyed sources are discarded on the way to
        // a live one.
        FreeAudioSources.erase(FreeAudioSources.begin());
        if (src)
            return src;
    }
    return SourceRef(gameObject()->AddComponent<engine::AudioSource>());
}

void MusicAudioMgr::ReleaseSource(MusicAudioData& record) {
    // Makes a second release harmless. Queuing one source twice would hand it to two records.
    if (!record.m_HoldsSource)
        return;
    record.m_HoldsSource = false;
    if (record.audioSource)
        FreeAudioSources.push_back(record.audioSource);
}

// Prefers the record's former source and takes it out of the free list so nobody else gets it. If
// another record has it by now, or it was destroyed, any free or new source serves.
void MusicAudioMgr::ReclaimSource(MusicAudioData& record) {
    auto it = std::find(FreeAudioSources.begin(), FreeAudioSources.end(), record.audioSource);
    if (record.audioSource && it != FreeAudioSources.end()) {
        FreeAudioSources.erase(it);
    } else {
        record.audioSource = GetFreeAudioSource();
    }
    record.m_HoldsSource = true;
}

void MusicAudioMgr::OnAddMusic(const ClipPtr& ac, bool isLoop) {
    if (!ac)
        return;
    Table& table = isLoop ? m_NameToLoopAudioDatas : m_NameToAudioDatas;
    if (table.contains(ac->name()))
        return;
    // The record takes its source and the current volume at registration, not at first play; later
    // changes to volume do not reach it.
    table.emplace(ac->name(), std::make_shared<MusicAudioData>(GetFreeAudioSource(), ac, isLoop,
                                                               volume, engine::Action<>()));
}

void MusicAudioMgr::Play(const ClipPtr& ac, bool loop, engine::Action<> callBack) {
    if (!ac)
        return;
    Table& table = loop ? m_NameToLoopAudioDatas : m_NameToAudioDatas;
    auto it = table.find(ac->name());
    if (it == table.end()) {
        it = table
                 .emplace(ac->name(),
                          std::make_shared<MusicAudioData>(GetFreeAudioSource(), ac, loop, volume,
                                                           std::move(callBack)))
                 .first;
    }
    // Holds a reference of its own for the duration of the call.
    auto record = it->second;
    record->Play();
}

void MusicAudioMgr::Play(const std::string& acName, bool loop, engine::Action<> callBack) {
    ClipPtr clip = GetAudioClip(acName, loop);
    if (!clip) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "播放的音频找到不到acName：" + acName);
        return;
    }
    Play(clip, loop, std::move(callBack));
}

void MusicAudioMgr::Pause(const std::string& acName) {
    if (auto* record = GetAudioData(acName, false))
        record->Pause();
}

void MusicAudioMgr::Resume(const std::string& acName, float timer) {
    if (auto it = m_NameToAudioDatas.find(acName); it != m_NameToAudioDatas.end()) {
        // Resuming at or past the end runs the record's callback right here, and that may empty
        // the table, so a shared copy keeps the record alive.
        auto record = it->second;
        record->Resume(timer);
    }
}

void MusicAudioMgr::PauseLoop(const std::string& acName) {
    if (auto* record = GetAudioData(acName, true))
        record->Pause();
}

void MusicAudioMgr::ResumeLoop(const std::string& acName) {
    // Has no effect after StopLoopAudio, because the record no longer holds a source; only Play
    // starts it again.
    if (auto* record = GetAudioData(acName, true))
        record->Resume();
}

void MusicAudioMgr::StopLoopAudio(const std::string& acName) {
    if (auto* record = GetAudioData(acName, true)) {
        // Stop has to come before the release: afterwards the record no longer reaches its source,
        // which would sound on in the free list.
        record->Stop();
        ReleaseSource(*record);
    }
}

void MusicAudioMgr::StopAllLoop() {
    for (auto& [name, record] : m_NameToLoopAudioDatas) {
        record->Stop();
        ReleaseSource(*record);
    }
}

void MusicAudioMgr::StopAll() {
    for (auto& [name, record] : m_NameToAudioDatas) {
        record->Stop();
        ReleaseSource(*record);
    }
}

MusicAudioMgr::ClipPtr MusicAudioMgr::GetAudioClip(const std::string& clipName,
                                                   bool hasLoop) const {
    const auto* record = GetAudioData(clipName, hasLoop);
    return record ? record->Clip() : nullptr;
}

bool MusicAudioMgr::GetIsPlaying(const std::string& audioName, bool isLoop) const {
    const auto* record = GetAudioData(audioName, isLoop);
    if (!record)
        return false;
    const auto* src = record->audioSource.Get();
    return src && src->clip() && src->clip()->name() == audioName;
}

// The pointer is borrowed from the table and is valid only until the records are dropped.
MusicAudioData* MusicAudioMgr::GetAudioData(const std::string& name, bool isLoop) const {
    const Table& table = isLoop ? m_NameToLoopAudioDatas : m_NameToAudioDatas;
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

void MusicAudioMgr::DisposeAudioSource(MusicAudioData* audioData) {
    if (!audioData || !audioData->clip)
        return;
    // The search goes by clip name, in the once-played table only. Coming from PlayEnd, the record
    // is already marked stopped, so Stop leaves the timer list alone.
    auto it = m_NameToAudioDatas.find(audioData->clip->name());
    if (it == m_NameToAudioDatas.end())
        return;
    auto record = it->second;
    record->Stop();
    ReleaseSource(*record);
}

void MusicAudioMgr::DropRecords(Table& table) {
    // A record's timer task calls into the record, so the task goes before the record does.
    auto* timers = audio_detail::ExistingTimers();
    for (auto& [name, record] : table) {
        // Only a running or paused once-played record has a task to remove.
        if (timers && !record->loop && !record->stop)
            timers->RemoveTask(record->TimerCallBack());
    }
    table.clear();
}

void MusicAudioMgr::OnDelete() {
    std::vector<SourceRef> sources;
    for (Table* table : {&m_NameToAudioDatas, &m_NameToLoopAudioDatas}) {
        for (auto& [name, record] : *table) {
            // Collected before the records go. A record without a hold is skipped because its
            // former source is in the free list or with another record, and would be listed twice.
            if (record->m_HoldsSource)
                sources.push_back(record->audioSource);
        }
    }
    DropRecords(m_NameToAudioDatas);
    DropRecords(m_NameToLoopAudioDatas);
    sources.insert(sources.end(), FreeAudioSources.begin(), FreeAudioSources.end());
    FreeAudioSources.clear();
    // Nothing refers to these sources any more; leaving them on the object would pile them up
    // with every song.
    for (const SourceRef& ref : sources) {
        if (auto* src = ref.Get()) {
            src->Stop();
            src->SetClip(nullptr);
            engine::Destroy(src);
        }
    }
}

}  // namespace DemoLogic
