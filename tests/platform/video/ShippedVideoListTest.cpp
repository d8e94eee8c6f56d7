// The cross-promotion list that ships with the game names clips that exist and play.
#include "platform/engine/Resources.h"
#include "platform/video/VideoClip.h"

#include "support/VideoListRecord.h"

#include <gtest/gtest.h>

using namespace kw;

using List = test::VideoListRecord;
using Entry = test::VideoListEntry;

// Loads the list through the resource system, requires it to be the single record at VideoList
// with three entries, then loads each entry's clip and checks its link and weight.
TEST(ShippedVideoList, EveryEntryHasAStoreLinkAndAClipThatLoads) {
    Resources::ClearCache();
    auto lookup = Resources::LoadOne<List>("");
    ASSERT_TRUE(lookup.Found()) << Resources::LastError();
    EXPECT_EQ(lookup.paths, std::vector<std::string>{"VideoList"});
    ASSERT_EQ(lookup.record->list.size(), 3u);
    for (const Entry& e : lookup.record->list) {
        std::string error;
        // These checks do not stop the loop, so one run reports each bad entry by name.
        EXPECT_NE(VideoClip::Load(e.videoClip, error), nullptr) << e.name << ": " << error;
        EXPECT_NE(e.androidUrl.find("?id="), std::string::npos) << e.name;
        EXPECT_GT(e.weight, 0) << e.name;
    }
    Resources::ClearCache();
}
