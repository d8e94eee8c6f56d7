#pragma once
// Taps the screen at a steady rate, at a fixed point or at seeded random points, for soak and monkey runs.
#include "platform/input/AutoTapperSettings.h"
#include "platform/input/IInputBackend.h"

#include <cstdint>
#include <random>

namespace kw {

class AutoTapper : public IInputBackend {
  public:
    // After a stall longer than this the missed taps are dropped rather than fired in one burst.
    static constexpr double MAX_CATCH_UP = 1.0;

    explicit AutoTapper(AutoTapperSettings settings, std::uint32_t seed = 1);

    // The first tap lands on the first polled frame, then one every 1/rate seconds. Each tap is a
    // touch on the smallest free fingerId, Began on its frame and Ended on the next.
    void Poll(InputState& state, double time) override;
    long long TapCount() const { return _taps; }
    const AutoTapperSettings& Settings() const { return _settings; }

  private:
    Vector2 NextPoint(const InputState& state);

    AutoTapperSettings _settings;
    std::mt19937 _rng;
    bool _started = false;
    double _start = 0;
    long long _scheduled = 0; // taps fired since _start
    long long _taps = 0;
};

} // namespace kw
