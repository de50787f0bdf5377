/*
 * Empties the current draw list, then registers its rebuild as a Render-phase system.
 */
#include "render/RenderSystems.h"

#include "engine/Engine.h"
#include "render/DrawList.h"

namespace engine {

void InstallRenderSystems(Engine& engine) {
    DrawList::Current().Clear();
    engine.AddSystem(FramePhase::Render, [](float) { DrawList::Build(); });
}

}  // namespace engine
