#pragma once
// The pop-ups' opening and closing motions, shared by the small dialogs.

#include <utility>

#include "engine/Action.h"
#include "engine/Object.h"
#include "tween/Tween.h"

namespace DemoLogic {

/// Grows `body` from nothing to its template scale (`restScale`, taken on the
/// first open). An open while the pop-up is still shrinking away cancels that
/// close, so the pop-up stays open.
template <class ClosePtr>
void PopIn(engine::Transform* body, engine::Vector3& restScale, ClosePtr& closing, float seconds) {
    if (closing) {
        closing->Kill();
        closing = nullptr;
    }
    if (restScale == engine::Vector3{0, 0, 0})
        restScale = body->localScale();
    engine::Tween::Kill(body);
    body->SetLocalScale({0, 0, 0});
    engine::Tween::Scale(body, restScale, seconds);
}

/// Starts the shrink of `body` to nothing unless one runs (`closing` is set
/// while it does); `done` runs when it ends.
inline void PopOut(engine::Transform* body, engine::TweenPtr& closing, float seconds,
                   engine::Action<> done) {
    if (closing)
        return;
    engine::Tween::Kill(body);
    closing = engine::Tween::Scale(body, 0.0f, seconds)->OnComplete(std::move(done));
}

}  // namespace DemoLogic
