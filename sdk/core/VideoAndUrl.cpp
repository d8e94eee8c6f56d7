/*
 * Cuts the application identifier out of a store link by plain text search, and ties the record's
 * fields to their names in data.
 */
#include "sdk/core/VideoAndUrl.h"

namespace Quillfen {

std::optional<std::string> VideoAndUrl::bundleID() const {
    static constexpr std::string_view KEY = "?id=";
    const size_t at = androidUrl.find(KEY);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + KEY.size();
    const size_t end = androidUrl.find('&', from);
    // A link ending in "?id=a.b&hl=en" gives "a.b"; one ending right after "?id=" gives an empty
    // string, not nullopt.
    return androidUrl.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

void VideoAndUrl::Describe(kw::RecordFields<VideoAndUrl>& f) {
    f.Field("name", &VideoAndUrl::name)
        .Field("videoClip", &VideoAndUrl::videoClip)
        .Field("weight", &VideoAndUrl::weight)
        .Field("iosUrl", &VideoAndUrl::iosUrl)
        .Field("androidUrl", &VideoAndUrl::androidUrl);
}

} // namespace Quillfen
