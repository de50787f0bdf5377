#pragma once
// The pop-ups' opening and closing motions, shared by the small dialogs.

#include <utility>

#include "engine/Action.h"
#include "engine/Object.h"
#include "tween/Tween.h"
#include "ui/RectTransform.h"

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

/// One speech bubble of a pair: its rect, its full size, and the scale the
/// template gives it (taken on its first pop).
struct SpeechBubble {
    engine::RectTransform* rect = nullptr;
    engine::Vector2 size;
    engine::Vector3 restScale{0, 0, 0};
};

/// Pops a pair of speech bubbles out of their tails: each takes its full size
/// at once and grows from nothing with its text already in it, so no bubble is
/// ever seen empty. The sequence is returned for its caller to aim or kill.
inline engine::SequencePtr PopBubbles(SpeechBubble& left, SpeechBubble& right, float seconds) {
    engine::SequencePtr seq = engine::Tween::NewSequence();
    for (SpeechBubble* b : {&left, &right}) {
        if (!b->rect)
            continue;
        engine::Tween::Kill(b->rect);
        if (b->restScale == engine::Vector3{0, 0, 0})
            b->restScale = b->rect->localScale();
        b->rect->SetSizeDelta(b->size);
        b->rect->SetLocalScale({0, 0, b->restScale.z});
        auto grow =
            engine::Tween::Scale(b->rect, b->restScale, seconds)->SetEase(engine::Ease::OutBack);
        if (b == &left)
            seq->Append(grow);
        else
            seq->Join(grow);
    }
    return seq;
}

}  // namespace DemoLogic
