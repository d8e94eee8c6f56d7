#pragma once
// What a collision event tells each of the two objects about the other.
#include "platform/engine/Vector3.h"

namespace kw {

class GameObject;
class Collider;
class Rigidbody;
class Transform;

struct Collision {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity; // set on Enter; zero on Stay and Exit
};

} // namespace kw
