/*
 * Builds tweens for UI values out of a getter, a setter, an end value and a duration, all handed
 * to Tween::To. The callbacks hold the widget as a raw pointer, so each tween also names that
 * widget as its target, which ties its life to the widget's. A null widget is logged and answered
 * with a tween that changes nothing, so callers still get a tweener back. Scale is the exception
 * and passes straight to Tween::Scale.
 */
#include "ui/UiTween.h"

#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace engine::UiTween {

namespace {
// The message names the function that was called, which is why each caller passes its own name.
TweenerPtr Missing(const char* what) {
    LogError(std::string("UiTween::") + what + ": no target given; nothing will change");
    return Tween::To<float>(nullptr, nullptr, 0.f, 0.f);
}
}  // namespace

TweenerPtr Fade(Graphic* g, float endAlpha, float duration) {
    if (!g)
        return Missing("Fade");
    return Tween::To<float>(
        TweenTarget(g), [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, endAlpha,
        duration);
}

// Moves only the alpha. The group's interactable and blocksRaycasts flags stay as they are, even
// at 0.
TweenerPtr Fade(CanvasGroup* g, float endAlpha, float duration) {
    if (!g)
        return Missing("Fade");
    return Tween::To<float>(
        TweenTarget(g), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, endAlpha,
        duration);
}

// The type is written engine::Color because this function hides the plain name here. The whole
// colour is written, alpha included, so a Fade running on the same graphic would compete with it.
TweenerPtr Color(Graphic* g, engine::Color endValue, float duration) {
    if (!g)
        return Missing("Color");
    return Tween::To<engine::Color>(
        TweenTarget(g), [g] { return g->color; }, [g](engine::Color c) { g->color = c; }, endValue,
        duration);
}

TweenerPtr FillAmount(Image* image, float endValue, float duration) {
    if (!image)
        return Missing("FillAmount");
    // Each step is clamped, not the end value: a step of 1.05 from an overshooting ease is stored
    // as 1.
    return Tween::To<float>(
        TweenTarget(image), [image] { return image->fillAmount; },
        [image](float f) { image->fillAmount = math::Clamp01(f); }, endValue, duration);
}

TweenerPtr SizeDelta(RectTransform* t, Vector2 endValue, float duration) {
    if (!t)
        return Missing("SizeDelta");
    return Tween::To<Vector2>(
        TweenTarget(static_cast<const Transform*>(t)), [t] { return t->sizeDelta(); },
        [t](Vector2 v) { t->SetSizeDelta(v); }, endValue, duration);
}

TweenerPtr AnchorPos(RectTransform* t, Vector2 endValue, float duration) {
    if (!t)
        return Missing("AnchorPos");
    return Tween::To<Vector2>(
        TweenTarget(static_cast<const Transform*>(t)), [t] { return t->anchoredPosition(); },
        [t](Vector2 v) { t->SetAnchoredPosition(v); }, endValue, duration);
}

TweenerPtr AnchorPosX(RectTransform* t, float endValue, float duration) {
    if (!t)
        return Missing("AnchorPosX");
    return Tween::To<float>(
        TweenTarget(static_cast<const Transform*>(t)), [t] { return t->anchoredPosition().x; },
        [t](float x) {
            // Takes y afresh at each step, so AnchorPosX and AnchorPosY can run together without
            // undoing each other.
            t->SetAnchoredPosition({x, t->anchoredPosition().y});
        },
        endValue, duration);
}

TweenerPtr AnchorPosY(RectTransform* t, float endValue, float duration) {
    if (!t)
        return Missing("AnchorPosY");
    return Tween::To<float>(
        TweenTarget(static_cast<const Transform*>(t)), [t] { return t->anchoredPosition().y; },
        [t](float y) {
            t->SetAnchoredPosition({t->anchoredPosition().x, y});
        },
        endValue, duration);
}

TweenerPtr Scale(RectTransform* t, float endValue, float duration) {
    return Tween::Scale(t, endValue, duration);
}

}  // namespace engine::UiTween
