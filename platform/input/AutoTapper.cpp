#include "platform/input/AutoTapper.h"

#include "platform/input/InputState.h"

namespace kw {

namespace {
// Frame times are sums of float steps; a tap due a hair after the frame still belongs to it.
constexpr double TIME_SLACK = 1e-9;
} // namespace

AutoTapper::AutoTapper(AutoTapperSettings settings, std::uint32_t seed) : _settings(settings), _rng(seed) {}

void AutoTapper::Poll(InputState& state, double time) {
    if (!_started) {
        _started = true;
        _start = time;
        _scheduled = 0;
    }
    double interval = 1.0 / _settings.rate;
    if (time - (_start + _scheduled * interval) > MAX_CATCH_UP) {
        _start = time;
        _scheduled = 0;
    }
    // Scheduling from a fixed start avoids drift from adding the interval up.
    while (_start + _scheduled * interval <= time + TIME_SLACK) {
        Vector2 p = NextPoint(state);
        int id = state.FreeTouchId();
        state.TouchDown(id, p);
        state.TouchUp(id, p); // held to the next frame by the state
        ++_scheduled;
        ++_taps;
    }
}

Vector2 AutoTapper::NextPoint(const InputState& state) {
    switch (_settings.target) {
    case AutoTapperSettings::Target::Point:
        return _settings.point;
    case AutoTapperSettings::Target::ScreenCenter:
        return state.ScreenSize() * 0.5f;
    case AutoTapperSettings::Target::Random:
        break;
    }
    Vector2 lo = _settings.areaMin, hi = _settings.areaMax;
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        lo = {};
        hi = state.ScreenSize();
    }
    std::uniform_real_distribution<float> x(lo.x, hi.x), y(lo.y, hi.y);
    float px = x(_rng);
    float py = y(_rng);
    return {px, py};
}

} // namespace kw
