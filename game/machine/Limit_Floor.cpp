#include "game/machine/Limit_Floor.h"

#include "game/core/GameManager.h"
#include "game/machine/Popcorn.h"
#include "game/machine/Spawner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Limit_Floor::Start() {
    _gamemanager = GameManager::instance;
    if (auto* renderer = GetComponent<kw::MeshRenderer>()) renderer->SetEnabled(false);
}

void Limit_Floor::OnCollisionEnter(const kw::Collision& collision) {
    kw::GameObject* go = collision.gameObject;
    if (!go || !go->CompareTag("Popcorn")) return;
    if (auto* piece = go->GetComponent<Popcorn>()) Return(*piece);
}

void Limit_Floor::Return(Popcorn& piece) {
    if (!_gamemanager) _gamemanager = GameManager::instance;
    // The piece goes home to the spawner that made it; the controller's current spawner is the same one in
    // play and stands in for pieces that do not know their spawner.
    Spawner* home = piece._owner.Get();
    if (!home && _gamemanager) home = _gamemanager->_spawner.Get();
    kw::Transform* pool = home ? home->Waiting_Pool.Get() : nullptr;
    if (!pool) {
        if (!_reported)
            kw::Log::Error("Limit_Floor",
                           "GameManager._spawner: no spawner with a Waiting_Pool to return pieces to",
                           Path());
        _reported = true;
        return;
    }
    kw::Transform* t = piece.transform();
    t->SetPosition({0, 0, 0});
    if (auto* body = piece.GetComponent<kw::Rigidbody>()) body->SetVelocity({0, 0, 0});
    t->SetParent(pool);
    piece.gameObject()->SetActive(false);
    ++home->Stats.Returned;
}

} // namespace game
