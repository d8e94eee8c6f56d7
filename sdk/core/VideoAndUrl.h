#pragma once
// One promoted game of the cross-promotion list: its label, clip, chance of being shown and store links.
#include "platform/engine/RecordFields.h"

#include <optional>
#include <string>

namespace Quillfen {

struct VideoAndUrl {
    std::string name;       // label used in log lines
    std::string videoClip;  // resource path of the clip ("Video/PopPile"); empty: no clip
    float weight = 1.0f;    // relative chance of being shown
    std::string iosUrl;     // store link of iOS builds; not read by this build
    std::string androidUrl; // store link opened on a tap

    // The store link of the running platform.
    const std::string& url() const { return androidUrl; }
    // The promoted game's application identifier: what follows the first "?id=" of androidUrl, up to the
    // next "&" (a link may carry more parameters after it); nothing when the link has no "?id=".
    std::optional<std::string> bundleID() const;

    static void Describe(kw::RecordFields<VideoAndUrl>& f);
};

} // namespace Quillfen
