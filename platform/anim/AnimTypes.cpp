/*
 * Makes "Animator" a known component type whose controller and speed can be set from documents.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"

namespace kw {

void RegisterAnimTypes() {
    ComponentRegistry::Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed);
}

} // namespace kw
