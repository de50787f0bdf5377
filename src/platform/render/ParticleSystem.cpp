/*
 * Advances a burst clock each update while playing, wraps or stops it at the duration, and turns
 * it into one sprite quad whose scale and alpha follow the elapsed fraction.
 */
#include "render/ParticleSystem.h"

#include <cmath>

#include "engine/Time.h"

namespace engine {

void ParticleSystem::Play() {
    m_Playing = true;
    m_Time = 0;
}

void ParticleSystem::Stop() {
    m_Playing = false;
    m_Time = 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake)
        Play();
}

void ParticleSystem::Update() {
    if (!m_Playing)
        return;
    m_Time += Time::DeltaTime();
    if (m_Time < duration)
        return;
    if (loop && duration > 0) {
        // Keeps the overshoot so looping does not drift: 0.6 s into a 0.5 s burst becomes 0.1 s.
        m_Time = std::fmod(m_Time, duration);
    } else {
        Stop();
    }
}

bool ParticleSystem::HasSomethingToDraw() const {
    return m_Playing && sprite;
}

void ParticleSystem::AppendDrawItems(std::vector<DrawItem>& out) const {
    const float t = duration > 0 ? m_Time / duration : 1.f;
    const float s = 1.f + (endScale - 1.f) * t;
    Color c = startColor;
    c.a *= 1.f - t;
    if (c.a <= 0)
        return;
    AppendSpriteQuad(out, sprite, transform()->WorldMatrix() * Affine::TRS({0, 0}, 0, {s, s}), c,
                     this);
}

}  // namespace engine
