#include "app/kernelworks/GameRunner.h"
#include "platform/standins/AttributionStandIn.h"
#include "platform/standins/EventStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The ad test scene, run headless from its committed input script: the buttons reach the facade, the
// stand-ins answer, and the paid impressions end in the event store.
TEST(AdTestScene, AScriptedRunPressesEveryButtonAndLeavesAdRevenueInTheEventStore) {
    kw::TempFolder data;
    kw::CommandLine options;
    options.headless = true;
    options.scene = 3; // the ad test scene, after the splash, the game and the sandbox
    options.seconds = 66;
    options.inputFile = std::string(KERNELWORKS_TEST_DIR) + "/app/adtest.jsonl";
    options.dataDir = data.Path().string();
    ASSERT_EQ(kw::RunGame(options), 0);

    kw::EventStore store(data.File("events.db"));
    std::vector<std::string> formats;
    for (const auto& e : store.Events(kw::AttributionStandIn::SERVICE))
        if (e.name == kw::AttributionStandIn::AD_REVENUE_EVENT)
            formats.push_back(e.params.value("adUnitId", ""));
    EXPECT_EQ(formats.size(), 4u)
        << "a rewarded ad, the banner twice (shown, then refreshed), an interstitial";
    EXPECT_EQ(store.Count("attribution", "Stage_10"), 1) << "Clear Stage 10 sends its milestone";

    std::ifstream in(data.File("kernelworks.log"));
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(Occurrences(text, "-- Your Reward --"), 1);
    EXPECT_EQ(Occurrences(text, "[TAVLIN] You are trying to show interstitial ad too frequently."), 1);
    EXPECT_EQ(Occurrences(text, "SHOW LOADING CANVAS"), 2);
    EXPECT_EQ(Occurrences(text, "HIDE LOADING CANVAS"), 2);
    for (const char* wait : {"retrying in 2 s", "retrying in 4 s", "retrying in 8 s"})
        EXPECT_EQ(Occurrences(text, wait), 1) << wait;
    EXPECT_EQ(Occurrences(text, "[TAVLIN] Disposing Interstitial Ad"), 1);

    // Every SDK line of the run, in order, as the committed list has them.
    std::vector<std::string> lines;
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\S+ )");
    const std::regex sdkTag(R"(^\[\w+\] (Tavlin|TavlinAdTestScript|SkipOffsetWorkaround): )");
    std::istringstream rows(text);
    bool inSdkLine = false;
    for (std::string row; std::getline(rows, row);) {
        if (std::regex_search(row, stamp)) {
            row = std::regex_replace(row, stamp, "");
            inSdkLine = std::regex_search(row, sdkTag);
            if (inSdkLine) lines.push_back(row);
        } else if (inSdkLine && !row.empty()) {
            lines.back() += "\n" + row; // a message of more than one line
        }
    }
    std::ifstream expectedFile(std::string(KERNELWORKS_TEST_DIR) + "/app/adtest.sdk-lines.json");
    const auto expected = nlohmann::json::parse(expectedFile)["lines"].get<std::vector<std::string>>();
    EXPECT_EQ(lines, expected);
}

} // namespace
