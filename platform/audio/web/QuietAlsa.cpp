// The browser's sound has no ALSA to quiet.
#include "platform/audio/QuietAlsa.h"

namespace kw {

QuietAlsa::QuietAlsa() = default;
QuietAlsa::~QuietAlsa() = default;

} // namespace kw
