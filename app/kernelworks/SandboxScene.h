#pragma once
// A lit bin with a ramp; every tap drops pieces that fall, roll and pile up. Opens until the game scene exists.
#include "platform/engine/Scene.h"

namespace kw {

void BuildSandboxScene(Scene& scene);
// Pieces dropped since the start, for the run report.
long long SandboxPiecesMade();
// A hash of where every piece lies (to a millimetre): equal runs give equal piles.
unsigned long long SandboxPileHash();

} // namespace kw
