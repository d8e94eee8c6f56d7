/*
 * Simulates short-lived points: Emit appends them at the object's position, and Update ages, moves
 * and drops them. Enabled systems are listed in g_systems, so a frame builder can reach their
 * particles through All.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace kw {

namespace {
std::vector<ParticleSystem*> g_systems;
}

void ParticleSystem::Emit(int count) {
    Vector3 origin = transform()->position();
    for (int i = 0; i < count; ++i) {
        // New particles go to the back, so the front one is the oldest.
        if (int(_particles.size()) >= maxParticles) _particles.erase(_particles.begin());
        Particle p;
        p.position = origin;
        Vector3 dir = Random::OnUnitSphere();
        dir.y = std::abs(dir.y); // bursts go up and out
        p.velocity = dir * (startSpeed * Random::Range(0.5f, 1.0f));
        p.lifetime = startLifetime * Random::Range(0.7f, 1.0f);
        p.size = startSize;
        p.color = startColor;
        _particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime;
    size_t w = 0;
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.age += dt;
        // Survivors have an age below their lifetime, so a fade of 1 - age / lifetime stays above
        // zero.
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        // Compacts in place: w never passes i, and the emission order that Emit relies on is kept.
        _particles[w++] = p;
    }
    _particles.resize(w);
}

void ParticleSystem::OnEnable() {
    g_systems.push_back(this);
}
void ParticleSystem::OnDisable() {
    std::erase(g_systems, this);
}
const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return g_systems;
}

} // namespace kw
