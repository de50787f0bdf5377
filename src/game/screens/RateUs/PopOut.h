#pragma once
// The pop-ups' closing motion: the dialog shrinks to nothing, then `done` runs.

#include "engine/Action.h"
#include "engine/Object.h"
#include "tween/Tween.h"

namespace DemoLogic {

/// Starts the shrink of `body` unless one runs (`closing` is set while it
/// does); `done` runs when it ends.
inline void PopOut(engine::Transform* body, engine::TweenPtr& closing, float seconds,
                   engine::Action<> done) {
    if (closing)
        return;
    engine::Tween::Kill(body);
    closing = engine::Tween::Scale(body, 0.0f, seconds)->OnComplete(std::move(done));
}

}  // namespace DemoLogic
