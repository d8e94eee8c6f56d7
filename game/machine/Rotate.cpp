/*
 * Scales each frame's turn by deltaTime, so frame rate does not change the speed: 0.02 s gives 0.6
 * degrees.
 */
#include "game/machine/Rotate.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Quillfen {

void Rotate::Update() {
    transform()->Rotate({0, DEGREES_PER_SECOND * kw::Time::deltaTime, 0});
}

} // namespace Quillfen
