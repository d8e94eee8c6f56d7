#pragma once
// How often and where the auto-tapper taps, and the parser for its command-line form.
#include "platform/engine/Vector2.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct AutoTapperSettings {
    static constexpr double MAX_RATE = 1000.0;

    enum class Target { ScreenCenter, Point, Random };

    double rate = 1.0; // taps per second, fractional allowed
    Target target = Target::ScreenCenter;
    Vector2 point;            // Target::Point, pixels from bottom-left
    Vector2 areaMin, areaMax; // Target::Random; an empty area means the whole screen

    // "RATE" (screen centre), "RATE@X,Y" or "RATE@random". On bad text returns nullopt and sets error.
    static std::optional<AutoTapperSettings> Parse(std::string_view text, std::string& error);
};

} // namespace kw
