#include "game/machine/Bullet.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Bullet::OnTriggerEnter(kw::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(CHANGE_COLOR_TAG)) return;
    auto* theirs = other->gameObject()->GetComponent<kw::MeshRenderer>();
    auto* mine = GetComponent<kw::MeshRenderer>();
    if (theirs && mine) mine->SetColor(theirs->color);
}

} // namespace game
