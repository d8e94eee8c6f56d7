#pragma once
// Registers the physics components and their document fields.
namespace kw {
void RegisterPhysicsTypes();
}
