#pragma once
// The game's sorting layers, first drawn first. The app gives them to the
// platform when it makes the engine; a test that builds the game's world makes
// its engine with GameEngineConfig() too.

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace DemoLogic {

inline std::vector<std::string> GameSortingLayers() {
    return {"Default", "Bg", "sort", "Note", "Actor", "Entity", "Effect", "UI"};
}

inline engine::EngineConfig GameEngineConfig() {
    engine::EngineConfig config;
    config.sortingLayers = GameSortingLayers();
    return config;
}

}  // namespace DemoLogic
