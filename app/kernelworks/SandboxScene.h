#pragma once
// The sandbox's behaviour: its dropper drops pieces on every tap, to fall, roll and pile up in the bin
// that the scene document Scenes/Sandbox.json lays out.

namespace kw {

// Makes the dropper known to scene documents.
void RegisterSandboxTypes();
// Pieces dropped since the start, for the run report.
long long SandboxPiecesMade();
// A hash of where every piece lies (to a millimetre): equal runs give equal piles.
unsigned long long SandboxPileHash();

} // namespace kw
