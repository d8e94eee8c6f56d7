#pragma once
// The cross-promotion list, a settings document loaded by the name "VideoList". Loaded once and shared:
// what a button prunes and sorts stays changed for everyone else in the process (not on disk).
#include "sdk/core/VideoAndUrl.h"

#include <vector>

namespace Quillfen {

struct CPVideoList {
    static constexpr const char* SETTINGS_TYPE = "CPVideoList";
    static constexpr const char* RESOURCE_NAME = "VideoList";
    static constexpr bool READ_FIELD_BY_FIELD = true;

    std::vector<VideoAndUrl> list;

    int count() const { return int(list.size()); }
    VideoAndUrl& operator[](int i) { return list[size_t(i)]; }
    const VideoAndUrl& operator[](int i) const { return list[size_t(i)]; }

    static void Describe(kw::RecordFields<CPVideoList>& f) { f.Field("list", &CPVideoList::list); }
};

} // namespace Quillfen
