// The cross-promotion list that ships with the game names clips that exist and play.
#include "platform/engine/Resources.h"
#include "platform/video/VideoClip.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

// The fields the list's document holds, read the way its settings record reads them.
struct Entry {
    std::string name, videoClip, iosUrl, androidUrl;
    float weight = 1;
    static void Describe(RecordFields<Entry>& f) {
        f.Field("name", &Entry::name)
            .Field("videoClip", &Entry::videoClip)
            .Field("weight", &Entry::weight)
            .Field("iosUrl", &Entry::iosUrl)
            .Field("androidUrl", &Entry::androidUrl);
    }
};
struct List {
    static constexpr const char* SETTINGS_TYPE = "CPVideoList";
    std::vector<Entry> list;
    static void Describe(RecordFields<List>& f) { f.Field("list", &List::list); }
};

} // namespace

TEST(ShippedVideoList, EveryEntryHasAStoreLinkAndAClipThatLoads) {
    Resources::ClearCache();
    auto lookup = Resources::LoadOne<List>("");
    ASSERT_TRUE(lookup.Found()) << Resources::LastError();
    EXPECT_EQ(lookup.paths, std::vector<std::string>{"VideoList"});
    ASSERT_EQ(lookup.record->list.size(), 3u);
    for (const Entry& e : lookup.record->list) {
        std::string error;
        EXPECT_NE(VideoClip::Load(e.videoClip, error), nullptr) << e.name << ": " << error;
        EXPECT_NE(e.androidUrl.find("?id="), std::string::npos) << e.name;
        EXPECT_GT(e.weight, 0) << e.name;
    }
    Resources::ClearCache();
}
