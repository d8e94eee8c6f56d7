#pragma once
// A screen-space UI rectangle drawn over everything, in list order, with optional fill and rotation.
#include "platform/engine/Color.h"
#include "platform/render/RenderRect.h"
#include "platform/render/ResourceHandle.h"

namespace kw {

struct OverlayQuad {
    enum class Fill { None, Horizontal, Radial360 };
    enum class Origin { Left, Right, Top }; // Left/Right for Horizontal, Top for Radial360

    RenderRect rect{0, 0, 0, 0}; // pixels of the overlay space, bottom-left origin
    TextureHandle texture;       // none: solid colour
    Color color = Color::White();
    RenderRect uv;
    Fill fill = Fill::None;
    Origin origin = Origin::Left;
    bool clockwise = true; // Radial360 only
    float fillAmount = 1;  // 0..1
    float rotation = 0;    // degrees, counter-clockwise about the rect centre
    // Only the part inside clip is drawn (UI masks); the cut keeps texture coordinates where they were.
    bool clipped = false;
    RenderRect clip{0, 0, 0, 0};
};

} // namespace kw
