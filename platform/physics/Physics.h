#pragma once
// The static physics queries and settings game code uses.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace kw {

class Collider;

class Physics {
  public:
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Colliders whose shapes overlap the axis-aligned (or rotated) box.
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = {});
};

} // namespace kw
