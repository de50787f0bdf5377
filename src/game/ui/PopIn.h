#pragma once
// The pop-ups' opening motion, shared by the small dialogs.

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

}  // namespace DemoLogic
