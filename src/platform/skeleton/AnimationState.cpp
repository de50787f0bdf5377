/*
 * Plays animations on numbered tracks and poses a skeleton from them. SetAnimation replaces a
 * track's entry at once, while AddAnimation queues one behind it. Update moves the clocks, fires
 * Complete handlers and promotes queued entries; Apply then samples the current entries into the
 * skeleton without changing the playback state. Handlers may call back into this object, so tracks
 * are brought into their new state before End runs and are looked up again afterwards.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {

// Linear interpolation between the two keys around `t`, holding the first and last values outside
// their range. `keys` must be non-empty and sorted by time. With keys 0 at 1 s and 10 at 3 s, t =
// 1.5 gives f = 0.25 and the result 2.5.
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time)
        return get(keys.front());
    if (t >= keys.back().time)
        return get(keys.back());
    size_t i = 1;
    while (keys[i].time < t)
        ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1.f;
    const auto va = get(a), vb = get(b);
    return va + (vb - va) * f;
}

// Keeps track bounds sane: a game passing a garbage index must not allocate without limit.
constexpr int kMaxTracks = 16;

}  // namespace

float TrackEntry::AnimationTime() const {
    const float d = m_Animation->duration;
    if (d <= 0)
        return 0;
    // A looping entry wraps, so 5 s into a 2 s animation samples 1 s; one that does not loop holds
    // its final pose.
    if (Loop)
        return std::fmod(TrackTime, d);
    return TrackTime < d ? TrackTime : d;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonDataAsset> data)
    : m_Data(std::move(data)) {}

const Animation* AnimationState::Find(const std::string& name) const {
    // A miss is logged with the names that do exist, and null is returned for the callers to pass
    // on.
    const Animation* a = m_Data->FindAnimation(name);
    if (!a) {
        std::string known;
        for (const auto& n : m_Data->AnimationNames())
            known += (known.empty() ? "" : ", ") + n;
        LogError("Skeleton '" + m_Data->name() + "': no animation '" + name +
                 "' (it has: " + known + ")");
    }
    return a;
}

// Grows the track list on demand. `track` must already be range-checked, and the reference is
// invalid once the list grows again.
AnimationState::Track& AnimationState::At(int track) {
    if (static_cast<int>(m_Tracks.size()) <= track)
        m_Tracks.resize(static_cast<size_t>(track) + 1);
    return m_Tracks[static_cast<size_t>(track)];
}

void AnimationState::EndEntry(const TrackEntryPtr& e) {
    if (e && e->End)
        Guarded("End of animation '" + e->AnimationName() + "'", [&] { e->End(*e); });
}

TrackEntryPtr AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        LogError("Skeleton '" + m_Data->name() + "': track " + std::to_string(track) +
                 " is out of range (0.." + std::to_string(kMaxTracks - 1) + ")");
        return nullptr;
    }
    const Animation* anim = Find(name);
    if (!anim)
        return nullptr;
    auto entry = std::make_shared<TrackEntry>(m_Data, anim, track, loop);
    Track& t = At(track);
    // The old entry is kept aside so that its End handler runs last, when the new entry is already
    // current. The handler may itself start animations and grow m_Tracks, so `t` must not be used
    // after it.
    const TrackEntryPtr old = std::move(t.current);
    t.current = entry;
    t.queue.clear();
    EndEntry(old);
    return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int track, const std::string& name, bool loop,
                                           float delay) {
    // SetAnimation logs the bad index and returns null, so the check's message lives in one place.
    if (track < 0 || track >= kMaxTracks)
        return SetAnimation(track, name, loop);
    const Animation* anim = Find(name);
    if (!anim)
        return nullptr;
    Track& t = At(track);
    // The new entry follows the last queued one, or the current one if nothing waits. On an idle
    // track there is nothing to wait for, and it starts immediately.
    const TrackEntryPtr last = t.queue.empty() ? t.current : t.queue.back();
    if (!last)
        return SetAnimation(track, name, loop);
    auto entry = std::make_shared<TrackEntry>(m_Data, anim, track, loop);
    // Delay is measured on the previous entry's clock. Zero or less counts back from that entry's
    // end: after a 2 s animation, -0.5 gives a takeover at 1.5 s, and the result is never below 0.
    entry->Delay = delay <= 0 ? std::max(0.f, last->Duration() + delay) : delay;
    t.queue.push_back(entry);
    return entry;
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(m_Tracks.size()))
        return nullptr;
    return m_Tracks[static_cast<size_t>(track)].current;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(m_Tracks.size()))
        return;
    Track& t = m_Tracks[static_cast<size_t>(track)];
    // As in SetAnimation, the track is emptied before the End handler runs, so anything the
    // handler starts here is not wiped out.
    const TrackEntryPtr old = std::move(t.current);
    t.current = nullptr;
    t.queue.clear();
    EndEntry(old);
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < static_cast<int>(m_Tracks.size()); ++i)
        ClearTrack(i);
}

void AnimationState::Update(float dt) {
    for (size_t ti = 0; ti < m_Tracks.size(); ++ti) {
        // A copy of the shared pointer, not a reference: it keeps the entry alive while its
        // handlers replace or clear the track.
        const TrackEntryPtr entry = m_Tracks[ti].current;
        if (!entry)
            continue;
        const float step = dt * TimeScale * entry->TimeScale;
        const float before = entry->TrackTime;
        entry->TrackTime += step;
        const float d = entry->Duration();
        int completions = 0;
        if (entry->Loop) {
            if (d > 0) {
                // Counts the loop boundaries crossed in this step. With a 2 s animation going from
                // 1.5 s to 4.5 s, floor(2.25) - floor(0.75) = 2 completions.
                completions =
                    static_cast<int>(std::floor(entry->TrackTime / d) - std::floor(before / d));
            } else if (step > 0) {
                // A looping animation without length has no boundaries to count, so it completes
                // once per forward step.
                completions = 1;
            }
        } else if (entry->m_CompletedLoops == 0 && entry->TrackTime >= d) {
            // The completed-loop count guards this branch, so an entry that does not loop reports
            // completion once although its clock keeps running.
            completions = 1;
        }
        for (int i = 0; i < completions; ++i) {
            ++entry->m_CompletedLoops;
            if (entry->Complete)
                Guarded("Complete of animation '" + entry->AnimationName() + "'",
                        [&] { entry->Complete(*entry); });
            if (Complete)
                Guarded("Complete of animation '" + entry->AnimationName() + "'",
                        [&] { Complete(*entry); });
            // A handler may have replaced or cleared the entry.
            if (ti >= m_Tracks.size() || m_Tracks[ti].current != entry)
                break;
        }
        if (ti >= m_Tracks.size() || m_Tracks[ti].current != entry)
            continue;
        // Queued entries take over once their delay has passed; left-over time carries on.
        // EndEntry handlers may change the tracks, so every step re-reads them.
        while (ti < m_Tracks.size() && m_Tracks[ti].current && !m_Tracks[ti].queue.empty() &&
               m_Tracks[ti].current->TrackTime >= m_Tracks[ti].queue.front()->Delay) {
            Track& t = m_Tracks[ti];
            TrackEntryPtr next = t.queue.front();
            t.queue.erase(t.queue.begin());
            // If the old entry stands at 2.3 s and the delay was 2 s, the next one starts at 0.3
            // s. The loop then tests it against its own successor, so one long step can pass
            // through several entries.
            next->TrackTime = t.current->TrackTime - next->Delay;
            const TrackEntryPtr old = t.current;
            t.current = next;
            EndEntry(old);
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose each time keeps offsets from piling up between calls and
    // restores whatever no track animates now.
    skeleton.SetBonesToSetupPose();
    skeleton.SetSlotsToSetupPose();
    const auto& setup = skeleton.data().bones();
    for (const Track& t : m_Tracks) {
        if (!t.current)
            continue;
        const float time = t.current->AnimationTime();
        const Animation& anim = t.current->animation();
        // Keys are relative to the setup pose: translation and rotation are added, scale is
        // multiplied. Tracks run in ascending order and write only the channels they have keys
        // for, so a higher track overrides a lower one channel by channel.
        for (const BoneTimeline& tl : anim.bones) {
            BonePose& b = skeleton.bones()[static_cast<size_t>(tl.bone)];
            const BoneData& s = setup[static_cast<size_t>(tl.bone)];
            if (!tl.translate.empty()) {
                const Vector2 v = Sample(tl.translate, time, [](const Vector2Key& k) {
                    return Vector2{k.x, k.y};
                });
                b.x = s.x + v.x;
                b.y = s.y + v.y;
            }
            if (!tl.rotate.empty())
                b.rotation =
                    s.rotation + Sample(tl.rotate, time, [](const AngleKey& k) { return k.angle; });
            if (!tl.scale.empty()) {
                const Vector2 v = Sample(tl.scale, time, [](const Vector2Key& k) {
                    return Vector2{k.x, k.y};
                });
                b.scaleX = s.scaleX * v.x;
                b.scaleY = s.scaleY * v.y;
            }
        }
        for (const SlotTimeline& tl : anim.slots) {
            // Before its first key a timeline leaves the attachment as the setup pose or a lower
            // track set it.
            if (tl.attachment.empty() || time < tl.attachment.front().time)
                continue;
            // Stepped: the last key at or before `time`.
            size_t i = 0;
            while (i + 1 < tl.attachment.size() && tl.attachment[i + 1].time <= time)
                ++i;
            skeleton.slots()[static_cast<size_t>(tl.slot)].attachment = tl.attachment[i].name;
        }
    }
    // Comes last because world transforms are derived from the local bone values written above.
    skeleton.UpdateWorldTransform();
}

}  // namespace engine
