// Linked into every program that uses the SDK, so the SDK registers its start-up hooks by itself; the
// program never calls it.
#include "sdk/core/Tavlin.h"

namespace {
[[maybe_unused]] const bool g_registered = Quillfen::Tavlin::RegisterStartupHooks();
}
