#pragma once
// Tweens of UI values, aimed at the widget (they die with it). Durations in
// seconds; positions and sizes in the parent's canvas units.

#include "engine/Math.h"
#include "tween/Tween.h"

namespace engine {

class Image;
class Text;
class Graphic;
class CanvasGroup;
class RectTransform;

namespace UiTween {

TweenerPtr Fade(Graphic* g, float endAlpha, float duration);
TweenerPtr Fade(CanvasGroup* g, float endAlpha, float duration);
TweenerPtr Color(Graphic* g, engine::Color endValue, float duration);
TweenerPtr FillAmount(Image* image, float endValue, float duration);
TweenerPtr SizeDelta(RectTransform* t, Vector2 endValue, float duration);
TweenerPtr AnchorPos(RectTransform* t, Vector2 endValue, float duration);
TweenerPtr AnchorPosX(RectTransform* t, float endValue, float duration);
TweenerPtr AnchorPosY(RectTransform* t, float endValue, float duration);
/// Local scale; the same as Tween::Scale on the transform.
TweenerPtr Scale(RectTransform* t, float endValue, float duration);

}  // namespace UiTween
}  // namespace engine
