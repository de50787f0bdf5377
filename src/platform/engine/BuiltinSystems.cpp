#include "engine/Engine.h"

namespace engine {

void InstallBuiltinSystems(Engine& engine) {
    (void)engine;
}

}  // namespace engine
