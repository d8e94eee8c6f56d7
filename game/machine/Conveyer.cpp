/*
 * Changes the velocity directly instead of applying a force, so a piece's mass makes no difference
 * to its gain.
 */
#include "game/machine/Conveyer.h"

#include "game/machine/PieceBody.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void Conveyer::OnTriggerStay(kw::Collider* other) {
    kw::Rigidbody* body = PieceBody::Body(other);
    if (!body || Speed == 0) return;
    body->SetVelocity(body->velocity() + transform()->forward() * Speed);
}

} // namespace game
