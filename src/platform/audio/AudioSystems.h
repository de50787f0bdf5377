#pragma once
// The audio module's place in the frame loop.

namespace engine {

class Engine;

/// Installs, for a new world: the completion of clip loads (web loader and
/// resources) before the fixed steps, and the mixer's per-frame advance after
/// LateUpdate (headless: sources move by the frame's scaled time). Loads still
/// pending from an earlier world are dropped.
void InstallAudioSystems(Engine& engine);

}  // namespace engine
