#pragma once
// A texture drawn as is over its rectangle, with a uv window.
#include "platform/render/ResourceHandle.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace kw::UI {

class RawImage : public Graphic {
public:
    const char* TypeName() const override { return "RawImage"; }
    std::string texture; // resource path of a PNG under assets/
    UIRect uvRect{0, 0, 1, 1};
    // A texture made in code (a video player's frames); drawn instead of `texture` while set.
    TextureHandle liveTexture;
};

} // namespace kw::UI
