#include "platform/standins/AttributionStandIn.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kw {
namespace {

TEST(AttributionStandIn, EventsAndAdRevenueLandInTheStore) {
    TempFolder folder;
    EventStore store(folder.File("events.db"));
    AttributionStandIn attribution(store);
    attribution.SendEvent("first_purchase");
    attribution.SendAdRevenue({"applovin_max_sdk", "USD", 0.0125, "unit-inter-1", "AdMob", "level_end"});

    auto events = store.Events(AttributionStandIn::SERVICE);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "first_purchase");
    EXPECT_EQ(events[1].name, "ad_revenue");
    EXPECT_EQ(events[1].params, (nlohmann::json{{"adPlatform", "applovin_max_sdk"},
                                                {"currency", "USD"},
                                                {"revenue", 0.0125},
                                                {"adUnitId", "unit-inter-1"},
                                                {"networkName", "AdMob"},
                                                {"placement", "level_end"}}));
    // Revenue has to stay a JSON number, so that a query can add it up without parsing text.
    EXPECT_TRUE(events[1].params.at("revenue").is_number());
}

TEST(AttributionStandIn, UnusableReportsAreDroppedWithAnError) {
    TempFolder folder;
    EventStore store(folder.File("events.db"));
    AttributionStandIn attribution(store);
    // NaN and infinity need cases of their own: NaN compares false with everything, so a plain
    // test for less than zero would let both through, and JSON has no way to write either.
    for (double revenue : {-0.01, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(revenue);
        LogCapture log;
        attribution.SendAdRevenue({"max", "USD", revenue, "unit-7", "Meta", "shop"});
        ASSERT_EQ(log.AtLeast(LogLevel::Error).size(), 1u) << log.Joined();
        EXPECT_NE(log.Joined().find("unit-7"), std::string::npos) << log.Joined();
    }
    LogCapture log;
    attribution.SendEvent("");
    EXPECT_EQ(log.AtLeast(LogLevel::Error).size(), 1u) << log.Joined();
    // Covers the three revenue reports and the empty event name together: none left a row.
    EXPECT_TRUE(store.Events(AttributionStandIn::SERVICE).empty());
}

} // namespace
} // namespace kw
