#pragma once
// Fixed screen placement of the audio logo, used instead of pinning it to a UI rectangle when switched on.
#include "platform/services/IAudioAdService.h"

#include <cstdint>

namespace Quillfen {

struct LegacyAudioLogo {
    bool useLegacyAudioLogoPositioning = false;
    kw::AudioLogoPosition logoAnchor = kw::AudioLogoPosition::TopLeft;
    struct Offset {
        std::int32_t x = 0;
        std::int32_t y = 150;
    } logoOffset;
    std::int32_t logoSize = 64;
};

} // namespace Quillfen
