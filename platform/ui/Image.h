#pragma once
// A sprite or a plain coloured rectangle; can be sliced (rounded panels keep their corners at any size)
// or filled horizontally or radially (gauges, timers).
#include "platform/ui/Graphic.h"

#include <string>

namespace kw::UI {

class Image : public Graphic {
  public:
    const char* TypeName() const override { return "Image"; }
    // Resource path of a PNG under assets/ ("Sprites/Coin"); empty: a plain rectangle.
    std::string sprite;
    // 0 simple, 1 sliced (by the sprite's border), 3 filled.
    int type = 0;
    // 0 horizontal, 4 radial 360.
    int fillMethod = 0;
    // Horizontal: 0 left, 1 right. Radial: 2 top.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: a sprite pixel is one canvas unit divided by this (2 draws the corners at half size).
    float pixelsPerUnitMultiplier = 1.0f;

    void SetFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Sizes the element to its sprite's pixels.
    void SetNativeSize();
};

} // namespace kw::UI
