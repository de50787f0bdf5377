#pragma once
// The screen (window size in pixels) and the orthographic world camera.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Screen {
  public:
    static int Width();
    static int Height();
    /// The backend sets it at start and on every resize.
    static void SetSize(int width, int height);
};

class Camera : public Cloneable<Camera> {
  public:
    /// Half the visible height, in world units.
    float orthographicSize = 5;
    Color backgroundColor = Color::Black();
    int depth = 0;

    float aspect() const;
    /// Screen pixels (origin bottom-left) to world units; z is kept.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// The visible world rectangle.
    Rect WorldRect() const;

    /// The camera tagged "MainCamera", else the first enabled camera; may be null.
    static Camera* main();
};

}  // namespace engine
