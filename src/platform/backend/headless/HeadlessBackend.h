#pragma once
// No window, no audio device: every frame is exactly 1/fps seconds.

#include "engine/Engine.h"

namespace engine {

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(float fps = 60.0f) : m_Delta(fps > 0 ? 1.0f / fps : 1.0f / 60.0f) {}
    float NextFrameDelta() override { return m_Delta; }
    bool IsHeadless() const override { return true; }

  private:
    float m_Delta;
};

}  // namespace engine
