#include "game/machine/Entrance_Force.h"

#include "game/machine/PieceBody.h"
#include "platform/engine/Random.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void Entrance_Force::OnTriggerEnter(kw::Collider* other) {
    kw::Rigidbody* body = PieceBody::Body(other);
    if (!body) return;
    // Drawn in this order (a, b, then F) so a seeded run scatters the same way.
    const float a = kw::Random::Range(-1.0f, 1.0f);
    const float b = kw::Random::Range(-1.0f, 1.0f);
    const float F = kw::Random::Range(Min_Force, Max_Force);
    body->AddForce({a * F, 0, b * F}, kw::ForceMode::Force);
}

} // namespace game
