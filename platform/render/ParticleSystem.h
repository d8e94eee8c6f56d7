#pragma once
// Simple particle bursts: Emit spawns points that fly out, fall and fade; drawn as camera-facing dots.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace kw {

class ParticleSystem : public Component {
  public:
    const char* TypeName() const override { return "ParticleSystem"; }
    float startSpeed = 2.0f;
    float startLifetime = 0.6f;
    float startSize = 0.08f;
    Color startColor = Color::White();
    float gravity = 4.0f;
    int burstCount = 16;
    // Emitting past this many live particles drops the oldest; keeps long runs flat.
    int maxParticles = 256;

    void Play() { Emit(burstCount); }
    void Emit(int count);
    void Clear() { _particles.clear(); }
    int particleCount() const { return int(_particles.size()); }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<ParticleSystem*>& All();

    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 0.1f;
        Color color;
    };
    const std::vector<Particle>& Particles() const { return _particles; }

  private:
    std::vector<Particle> _particles;
};

} // namespace kw
