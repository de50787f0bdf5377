#pragma once
// The world a game or a test runs in: an Engine with the platform's own
// systems (audio, assets, render, UI, tweens) and the app's sorting layers.
// The engine's ground floor knows none of them; this file, above it, puts
// them together. A test makes one in a line: `engine::World world;`.

#include "engine/Engine.h"

namespace engine {

class World : public Engine {
  public:
    explicit World(EngineConfig config = {});
};

}  // namespace engine
