#pragma once
// The one test every machine part makes before it touches a body: is it an active piece (tagged "Popcorn")
// with a body of its own? Other objects pass through the parts untouched.
namespace kw {
class Collider;
class GameObject;
class Rigidbody;
} // namespace kw

namespace game {

struct PieceBody {
    static constexpr const char* PIECE_TAG = "Popcorn";

    // The piece's object, or null when the collider is not an active piece.
    static kw::GameObject* Piece(kw::Collider* other);
    // The piece's body, or null when the collider is not an active piece with a body.
    static kw::Rigidbody* Body(kw::Collider* other);
};

} // namespace game
