#pragma once
// Everything one frame draws: the cameras, the light and the screen-space overlay on top.
#include "platform/render/CameraView.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/OverlayQuad.h"

#include <vector>

namespace kw {

struct RenderFrame {
    int width = 0; // target size in pixels (the window's drawable size)
    int height = 0;
    std::vector<CameraView> cameras; // drawn in ascending depth; equal depths keep list order
    DirectionalLight light;
    std::vector<OverlayQuad> overlay; // drawn last, in list order
    // Size of the space overlay rects are given in; zero means target pixels. Lets UI lay out in window
    // points while a high-DPI drawable has more pixels.
    float overlayWidth = 0;
    float overlayHeight = 0;
};

} // namespace kw
