#pragma once
// Sprites the UI draws in code, under "UI/...": rounded panels and buttons (sliced), their soft shadow,
// a circle and a ring (for radial timers and gauges). Drawn at twice the size they usually show at, with
// smooth edges, so they stay clean on a high-density screen.
#include "platform/render/Image.h"
#include "platform/ui/SpriteBorder.h"

#include <string>

namespace kw {

class BuiltinSprites {
  public:
    static constexpr const char* ROUNDED = "UI/Rounded";            // white rounded rectangle, sliced
    static constexpr const char* ROUNDED_SMALL = "UI/RoundedSmall"; // smaller corners, sliced
    static constexpr const char* SHADOW = "UI/Shadow"; // soft dark blur of a rounded rectangle, sliced
    static constexpr const char* CIRCLE = "UI/Circle";
    static constexpr const char* RING = "UI/Ring";

    // False for a name that is not built in.
    static bool Make(const std::string& name, Image& out, SpriteBorder& border);
};

} // namespace kw
