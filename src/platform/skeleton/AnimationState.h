#pragma once
// Animation tracks over one skeleton. Tracks apply in index order, so track 1
// overlays track 0 on the bones and slots its animation keys; others keep
// track 0's pose.

#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace engine {

/// One animation playing (or queued) on a track. Shared: the state and the
/// caller both hold it; it stays readable after it was replaced.
class TrackEntry {
  public:
    const Animation& animation() const { return *m_Animation; }
    const std::string& AnimationName() const { return m_Animation->name; }
    /// Seconds of one play-through.
    float Duration() const { return m_Animation->duration; }
    int TrackIndex() const { return m_Track; }
    bool Loop = false;
    /// Multiplies the state's time scale for this entry.
    float TimeScale = 1;
    /// Seconds since the entry started playing.
    float TrackTime = 0;
    /// Queued entries: seconds after the previous entry started.
    float Delay = 0;
    /// Where the pose is taken from: TrackTime wrapped (looping) or held at the end.
    float AnimationTime() const;
    /// True once a non-looping entry has run its length, or a looping one at least once.
    bool IsComplete() const { return m_CompletedLoops > 0; }

    /// Fires each time the animation runs its length (once per loop).
    Action<TrackEntry&> Complete;
    /// Fires when the entry stops being current (replaced or cleared).
    Action<TrackEntry&> End;

    TrackEntry(std::shared_ptr<const SkeletonDataAsset> data, const Animation* animation, int track,
               bool loop)
        : Loop(loop), m_Data(std::move(data)), m_Animation(animation), m_Track(track) {}

  private:
    friend class AnimationState;
    std::shared_ptr<const SkeletonDataAsset> m_Data;  ///< keeps `m_Animation` alive
    const Animation* m_Animation;
    int m_Track;
    int m_CompletedLoops = 0;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
  public:
    /// `data` must not be null.
    explicit AnimationState(std::shared_ptr<const SkeletonDataAsset> data);

    /// Plays `name` on `track` at once, replacing what it played and queued.
    /// An unknown name is logged and changes nothing (returns null).
    TrackEntryPtr SetAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` to follow the track's last entry `delay` seconds after
    /// that entry starts; a delay <= 0 counts from that entry's end.
    TrackEntryPtr AddAnimation(int track, const std::string& name, bool loop, float delay = 0);
    /// The entry playing on `track`, or null.
    TrackEntryPtr GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return static_cast<int>(m_Tracks.size()); }

    /// Multiplies every entry's time.
    float TimeScale = 1;

    /// Advances every track by `dt` seconds (scaled) and fires completions.
    void Update(float dt);
    /// Poses `skeleton`: setup pose, then each track in order. Updates world transforms.
    void Apply(Skeleton& skeleton) const;

    /// Fired for every entry that completes a loop, after the entry's own handler.
    Action<TrackEntry&> Complete;

  private:
    struct Track {
        TrackEntryPtr current;
        std::vector<TrackEntryPtr> queue;
    };
    const Animation* Find(const std::string& name) const;
    void EndEntry(const TrackEntryPtr& e);
    Track& At(int track);

    std::shared_ptr<const SkeletonDataAsset> m_Data;
    std::vector<Track> m_Tracks;
};

}  // namespace engine
