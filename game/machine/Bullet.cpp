#include "game/machine/Bullet.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Bullet::OnTriggerEnter(kw::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(CHANGE_COLOR_TAG)) return;
    auto* theirs = other->gameObject()->GetComponent<kw::MeshRenderer>();
    auto* mine = GetComponent<kw::MeshRenderer>();
    if (theirs && mine) mine->SetColor(theirs->color);
}

void Bullet::Update() {
    _age += kw::Time::deltaTime;
    if (_age >= LIFETIME && !gameObject()->IsDestroying()) kw::Destroy(gameObject());
}

} // namespace game
