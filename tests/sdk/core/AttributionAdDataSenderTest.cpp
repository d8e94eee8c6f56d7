#include "sdk/core/AttributionAdDataSender.h"

#include "platform/standins/AttributionStandIn.h"
#include "platform/standins/EventStore.h"
#include "platform/services/ServiceRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Quillfen::AttributionAdDataSender;

constexpr const char* ATTRIBUTION = kw::AttributionStandIn::SERVICE;
constexpr const char* AD_REVENUE = kw::AttributionStandIn::AD_REVENUE_EVENT;

class AttributionAdDataSenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RestartProcess();
        kw::ServiceRegistry::SetAttribution(_attribution);
    }
    // The registry outlives the fixture, so the services are taken out before the members they
    // rely on are destroyed.
    void TearDown() override {
        kw::ServiceRegistry::SetAnalytics(nullptr);
        kw::ServiceRegistry::SetAttribution(nullptr);
        kw::ServiceRegistry::SetSocial(nullptr);
    }

    // The counters live in memory only: a new process starts them at 0.
    static void RestartProcess() {
        AttributionAdDataSender::IS_COUNT = 0;
        AttributionAdDataSender::RV_COUNT = 0;
    }

    kw::EventStore _store{":memory:"};
    std::shared_ptr<kw::AttributionStandIn> _attribution = std::make_shared<kw::AttributionStandIn>(_store);
};

TEST_F(AttributionAdDataSenderTest, EveryPaidImpressionSendsItsRevenueRecord) {
    // The store is not emptied between rounds, so each round looks at the last event. One ad of
    // each format stays far below the fifth, so no milestone can follow the revenue record.
    for (const char* format : {"INTER", "REWARDED", "BANNER"}) {
        SCOPED_TRACE(format);
        const kw::AdInfo info{std::string("unit-") + format, format, "NetworkA", "Shop", 0.0125, ""};
        // The notification's own ad unit id is not what gets reported.
        AttributionAdDataSender::SendAdData("notification-unit", info);

        const auto events = _store.Events(ATTRIBUTION);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, AD_REVENUE);
        // The whole JSON object is compared, so an extra or missing field fails as well as a wrong
        // value.
        const nlohmann::json expected = {{"adPlatform", AttributionAdDataSender::MEDIATION_PLATFORM},
                                         {"currency", "USD"},
                                         {"revenue", 0.0125},
                                         {"adUnitId", info.AdUnitIdentifier},
                                         {"networkName", "NetworkA"},
                                         {"placement", "Shop"}};
        EXPECT_EQ(events.back().params, expected);
    }
}

TEST_F(AttributionAdDataSenderTest, FifthAndTenthRewardedAndInterstitialAreMarked) {
    struct Case {
        const char* name;
        std::vector<std::string> formats;
        std::vector<std::string> milestones;
        int rv, is;
    };
    const auto times = [](int n, const char* format) { return std::vector<std::string>(n, format); };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Twelve ads go past the tenth to show that the eleventh and twelfth add no milestone. In
    // "counted apart", four of each leave both counters at 4, so the ninth ad gives RV_5 and the
    // tenth IS_5; a shared counter would already reach 5 at the first interstitial. The last case
    // includes a trailing space, since a format must match exactly.
    const Case cases[] = {
        {"rewarded up to the twelfth", times(12, "REWARDED"), {"RV_5", "RV_10"}, 12, 0},
        {"interstitial up to the twelfth", times(12, "INTER"), {"IS_5", "IS_10"}, 0, 12},
        {"counted apart",
         join({times(4, "REWARDED"), times(4, "INTER"), times(1, "REWARDED"), times(1, "INTER")}),
         {"RV_5", "IS_5"},
         5,
         5},
        {"banners count for neither",
         join({times(4, "REWARDED"), times(6, "BANNER"), times(1, "REWARDED")}),
         {"RV_5"},
         5,
         0},
        {"formats are case-sensitive",
         join({times(5, "rewarded"), times(5, "Inter"), times(5, "REWARDED ")}),
         {},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartProcess();
        // A new store for each case keeps the events of earlier cases out of the totals.
        kw::EventStore store(":memory:");
        kw::ServiceRegistry::SetAttribution(std::make_shared<kw::AttributionStandIn>(store));

        for (const auto& format : c.formats)
            AttributionAdDataSender::SendAdData("unit",
                                                kw::AdInfo{"unit", format, "NetworkA", "Main", 0.01, ""});

        std::vector<std::string> milestones;
        int revenues = 0;
        for (const auto& e : store.Events(ATTRIBUTION)) {
            // Whatever is not a revenue record is kept as a milestone, in order, so an event with
            // an unexpected name makes the comparison fail.
            if (e.name == AD_REVENUE)
                ++revenues;
            else
                milestones.push_back(e.name);
        }
        EXPECT_EQ(milestones, c.milestones);
        // Revenue does not depend on the format being recognised: the last case counts no ad as
        // rewarded or interstitial, yet must give 15 records.
        EXPECT_EQ(revenues, static_cast<int>(c.formats.size()));
        EXPECT_EQ(AttributionAdDataSender::RV_COUNT, c.rv);
        EXPECT_EQ(AttributionAdDataSender::IS_COUNT, c.is);
    }
}

} // namespace
