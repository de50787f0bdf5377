#pragma once
// A material names how a backend should draw something (UI skeletons carry one).

#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

struct Material {
    std::string name;
    /// Free-form for the backend ("ui-premultiplied", ...); empty is the default.
    std::string shader;
    Color color = Color::White();
};

}  // namespace engine
