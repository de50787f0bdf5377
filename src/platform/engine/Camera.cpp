/*
 * Converts between screen pixels and world units for an orthographic camera, from its position,
 * its half-height and the global screen size, and picks the main camera. Camera rotation and scale
 * play no part.
 */
#include "engine/Camera.h"

namespace engine {
namespace {
int g_Width = 1080;
int g_Height = 2160;
}  // namespace

int Screen::Width() {
    return g_Width;
}
int Screen::Height() {
    return g_Height;
}
void Screen::SetSize(int width, int height) {
    // Zero or negative sizes are dropped, which keeps the divisions by width and height below
    // defined.
    if (width > 0 && height > 0) {
        g_Width = width;
        g_Height = height;
    }
}

float Camera::aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 c = transform()->position();
    const float h = orthographicSize, w = orthographicSize * aspect();
    // At 1080 x 2160 with orthographicSize 5, w is 2.5: pixel x 1080 gives c.x + 2.5, and pixel y
    // 540 gives c.y - 2.5.
    return {c.x + (screen.x / static_cast<float>(Screen::Width()) - 0.5f) * 2 * w,
            c.y + (screen.y / static_cast<float>(Screen::Height()) - 0.5f) * 2 * h, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 c = transform()->position();
    const float h = orthographicSize, w = orthographicSize * aspect();
    return {((world.x - c.x) / (2 * w) + 0.5f) * static_cast<float>(Screen::Width()),
            ((world.y - c.y) / (2 * h) + 0.5f) * static_cast<float>(Screen::Height()), world.z};
}

Rect Camera::WorldRect() const {
    const Vector3 c = transform()->position();
    const float h = orthographicSize, w = orthographicSize * aspect();
    return {c.x - w, c.y - h, 2 * w, 2 * h};
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (GameObject* root : Scene::Current().roots()) {
        for (Camera* cam : root->GetComponentsInChildren<Camera>()) {
            if (!cam->isActiveAndEnabled())
                continue;
            if (cam->gameObject()->tag == "MainCamera")
                return cam;
            // Held as the fallback while the search for a tagged camera goes on.
            if (!first)
                first = cam;
        }
    }
    return first;
}

}  // namespace engine
