#pragma once
// Wires the engine's subsystems for one run, windowed or headless, and drives the frame loop to the end.
#include "app/kernelworks/CommandLine.h"

namespace kw {

// Returns the process exit code.
int RunGame(const CommandLine& options);

} // namespace kw
