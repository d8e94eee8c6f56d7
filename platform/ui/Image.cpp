/*
 * Resizes an image to its sprite's pixel size, changing nothing without a RectTransform, a sprite
 * name or positive dimensions.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace kw::UI {

void Image::SetNativeSize() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || sprite.empty()) return;
    int w = 0, h = 0;
    UISystem::Instance().SpriteSize(sprite, w, h);
    if (w > 0 && h > 0) rt->sizeDelta = {float(w), float(h)};
}

} // namespace kw::UI
