#pragma once
// The fields the shipped cross-promotion list document holds, read the way its settings record reads them.
#include "platform/engine/RecordFields.h"

#include <string>
#include <vector>

namespace kw::test {

struct VideoListEntry {
    std::string name, videoClip, iosUrl, androidUrl;
    float weight = 1;
    static void Describe(RecordFields<VideoListEntry>& f) {
        f.Field("name", &VideoListEntry::name)
            .Field("videoClip", &VideoListEntry::videoClip)
            .Field("weight", &VideoListEntry::weight)
            .Field("iosUrl", &VideoListEntry::iosUrl)
            .Field("androidUrl", &VideoListEntry::androidUrl);
    }
};

struct VideoListRecord {
    static constexpr const char* SETTINGS_TYPE = "CPVideoList";
    std::vector<VideoListEntry> list;
    static void Describe(RecordFields<VideoListRecord>& f) { f.Field("list", &VideoListRecord::list); }
};

} // namespace kw::test
