/*
 * Counts a bullet's age each frame and, once the lifetime is over, hands it to its cannon or
 * destroys it; the colour read in Awake is the one Rearm restores after trigger volumes have
 * changed it.
 */
#include "game/machine/Bullet.h"

#include "game/machine/Cannon.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Bullet::Awake() {
    if (auto* mine = GetComponent<kw::MeshRenderer>()) _madeColor = mine->color;
}

void Bullet::OnTriggerEnter(kw::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(CHANGE_COLOR_TAG)) return;
    auto* theirs = other->gameObject()->GetComponent<kw::MeshRenderer>();
    auto* mine = GetComponent<kw::MeshRenderer>();
    if (theirs && mine) mine->SetColor(theirs->color);
}

void Bullet::Update() {
    _age += kw::Time::deltaTime;
    // A bullet already being destroyed is passed over, so it is neither handed back nor destroyed
    // a second time.
    if (_age < LIFETIME || gameObject()->IsDestroying()) return;
    if (Cannon* cannon = _cannon.Get())
        cannon->TakeBack(*this);
    else
        kw::Destroy(gameObject());
}

void Bullet::Rearm() {
    _age = 0;
    if (auto* mine = GetComponent<kw::MeshRenderer>()) mine->SetColor(_madeColor);
}

} // namespace game
