#pragma once
// How AddForce/AddTorque interpret their vector.
namespace kw {

enum class ForceMode {
    Force,         // Newtons over the next step: dv = F / m * dt
    Acceleration,  // over the next step regardless of mass: dv = a * dt
    Impulse,       // at once: dv = J / m
    VelocityChange // at once regardless of mass: dv = v
};

} // namespace kw
