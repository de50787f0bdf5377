#pragma once
// A stand-in for particle effects: a burst with a duration that plays and
// stops. While playing it draws its sprite (if any) growing and fading out.

#include "render/Renderer.h"

namespace engine {

class ParticleSystem : public Cloneable<ParticleSystem, Renderer> {
  public:
    /// Seconds one burst lasts.
    float duration = 0.5f;
    bool loop = false;
    bool playOnAwake = false;
    /// Tint of what it draws (the game sets the eat colour here).
    Color startColor = Color::White();
    /// Drawn while playing; none draws nothing.
    SpritePtr sprite;
    /// Scale of the sprite at the end of a burst, 1 at its start.
    float endScale = 1.5f;

    /// Restarts the burst from its beginning.
    void Play();
    /// Ends the burst at once.
    void Stop();
    bool isPlaying() const { return m_Playing; }
    /// Seconds into the current burst.
    float time() const { return m_Time; }

    void AppendDrawItems(std::vector<DrawItem>& out) const override;

  protected:
    bool HasSomethingToDraw() const override;
    void OnEnable() override;
    void Update() override;

  private:
    bool m_Playing = false;
    float m_Time = 0;
};

}  // namespace engine
