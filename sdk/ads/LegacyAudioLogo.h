#pragma once
// Fixed screen placement of the audio logo, used instead of pinning it to a UI rectangle when switched on.
#include "platform/engine/RecordFields.h"
#include "platform/services/IAudioAdService.h"

#include <cstdint>

namespace Quillfen {

struct LegacyAudioLogo {
    bool useLegacyAudioLogoPositioning = false;
    kw::AudioLogoPosition logoAnchor = kw::AudioLogoPosition::TopLeft;
    struct Offset {
        std::int32_t x = 0;
        std::int32_t y = 150;
        static void Describe(kw::RecordFields<Offset>& f) { f.Field("x", &Offset::x).Field("y", &Offset::y); }
    } logoOffset;
    std::int32_t logoSize = 64;

    static void Describe(kw::RecordFields<LegacyAudioLogo>& f) {
        f.Field("useLegacyAudioLogoPositioning", &LegacyAudioLogo::useLegacyAudioLogoPositioning)
            .Field("logoAnchor", &LegacyAudioLogo::logoAnchor)
            .Within(0, 8)
            .Field("logoOffset", &LegacyAudioLogo::logoOffset)
            .Field("logoSize", &LegacyAudioLogo::logoSize);
    }
};

} // namespace Quillfen
