#pragma once
// Sound clips among the built-in resources, named by path: "Audio/1001" is
// Audio/1001.ogg under the first resource root that has it.

#include <chrono>
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "engine/Action.h"

namespace engine {

/// Loads clips from the resource roots of `Application` (resources/, then the
/// build's generated/resources). Effects are decoded whole; pass `streamed`
/// for long sounds. Every failure writes one engine log line naming the path
/// and the reason, and yields null. Main thread.
class AudioResources {
  public:
    /// The file a resource path names ("<path>.ogg"); empty when no root has it
    /// or the path is absolute or climbs out of the roots.
    static std::string Resolve(const std::string& path);

    /// Loads at once. The clip is named after the last part of `path` ("1001").
    /// An effect preloaded in this world comes decoded already.
    static std::shared_ptr<AudioClip> Load(const std::string& path, bool streamed = false);
    /// Decodes an effect now and keeps it for this world, so that its first
    /// Load does no decoding (the window preloads in its frames' idle time).
    /// False, logged, when it does not load.
    static bool Preload(const std::string& path);
    /// Preload spread over calls: decodes `path` until `deadline` (at least a
    /// block) and keeps it for this world once whole. True when that one is
    /// done (kept, or failed and logged); call again with the same path until then.
    static bool PreloadSome(const std::string& path,
                            std::chrono::steady_clock::time_point deadline);

    /// Loads at the first `PumpAll` after the call, so the result arrives in a
    /// later frame; `done` gets the clip or null. A throwing handler is logged.
    static void LoadAsync(const std::string& path, Action<std::shared_ptr<AudioClip>> done,
                          bool streamed = false);
    /// Completes the loads started before this call (the frame loop pumps once a frame).
    static void PumpAll();
    static int PendingCount();
    /// Forgets loads not yet completed (a new world starts clean).
    static void DropPending();
};

}  // namespace engine
