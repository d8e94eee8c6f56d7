#pragma once
// The calendar clock: UTC seconds since 1970, for what must survive a restart (the time of a save). It is a
// seam so that a test or a tool can set the date instead of waiting for it; the engine's reset puts the
// system clock back.
#include <functional>

namespace kw {

class WallClock {
  public:
    // Seconds since 1970-01-01 UTC, from the system clock unless a source is set.
    static double UtcSeconds();
    // A source of UTC seconds in place of the system clock; an empty one restores it.
    static void SetSource(std::function<double()> source);
    static void Reset() { SetSource(nullptr); }
};

} // namespace kw
