/*
 * Writes Change_Mesh straight to the renderer of an entering piece; whatever PieceBody::Piece
 * rejects, or has no renderer, is left alone.
 */
#include "game/machine/MeshChanger.h"

#include "game/machine/PieceBody.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void MeshChanger::OnTriggerEnter(kw::Collider* other) {
    if (kw::GameObject* go = PieceBody::Piece(other))
        if (auto* look = go->GetComponent<kw::MeshRenderer>()) look->mesh = Change_Mesh;
}

} // namespace game
