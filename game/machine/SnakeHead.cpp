/*
 * Launches the head upwards from two triggers, a ground contact and a key, which share Hop.
 */
#include "game/machine/SnakeHead.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void SnakeHead::Start() {
    _rb = GetComponent<kw::Rigidbody>();
}

void SnakeHead::Update() {
    if (kw::Input::GetKeyDown(kw::KeyCode::Space)) Hop();
}

void SnakeHead::OnCollisionEnter(const kw::Collision& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag(GROUND_TAG)) Hop();
}

void SnakeHead::Hop() {
    // The velocity is replaced, not added to, so a hard fall does not weaken the next hop. Without
    // a Rigidbody nothing happens.
    if (kw::Rigidbody* rb = _rb.Get()) rb->SetVelocity({0, JumpPower, 0});
}

} // namespace game
