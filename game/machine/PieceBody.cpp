#include "game/machine/PieceBody.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

kw::GameObject* PieceBody::Piece(kw::Collider* other) {
    if (!other) return nullptr;
    kw::GameObject* go = other->gameObject();
    // A piece recycled earlier in this physics step may still have contacts queued: it is out of play.
    if (!go || !go->activeInHierarchy() || !go->CompareTag(PIECE_TAG)) return nullptr;
    return go;
}

kw::Rigidbody* PieceBody::Body(kw::Collider* other) {
    kw::GameObject* go = Piece(other);
    return go ? go->GetComponent<kw::Rigidbody>() : nullptr;
}

} // namespace game
