#include "game/machine/Fan.h"

#include "game/machine/PieceBody.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Fan::Start() {
    // The editor shows the volume; in play the air is unseen.
    if (auto* r = GetComponent<kw::MeshRenderer>()) r->SetEnabled(false);
}

void Fan::OnTriggerStay(kw::Collider* other) {
    if (kw::Rigidbody* body = PieceBody::Body(other))
        body->AddForce(transform()->forward() * Speed, kw::ForceMode::Force);
}

} // namespace game
