#pragma once
// A world with one full-screen canvas at the design resolution, and helpers
// that make UI objects and tap through engine::Input.

#include <gtest/gtest.h>

#include <string>

#include "World.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace engine::test {

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLogToStderr(false);
        Screen::SetSize(1024, 2048);
        engine = std::make_unique<World>();
        canvasObject = GameObject::CreateWith<RectTransform>("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<CanvasScaler>();
        root = RectTransform::Of(canvasObject);
    }
    void TearDown() override {
        engine.reset();
        Screen::SetSize(1080, 2160);
        SetLogToStderr(true);
    }

    /// A rect transform object of `size` centred at `pos` (parent-centre anchors).
    RectTransform* Rect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent ? parent : root);
        auto* rt = RectTransform::Of(go);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    Image* ImageAt(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        return Rect(name, parent, pos, size)->gameObject()->AddComponent<Image>();
    }

    void Frame() { engine->RunFrame(1.0f / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Screen point of a canvas point (canvas centre is the origin) at scale 1.
    static Vector2 At(Vector2 canvas) { return {512 + canvas.x, 1024 + canvas.y}; }
    void Tap(Vector2 screen, int finger = 0) {
        Input::InjectTouchDown(finger, screen);
        Frame();
        Input::InjectTouchUp(finger, screen);
        Frame();
    }

    std::unique_ptr<World> engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
};

}  // namespace engine::test
