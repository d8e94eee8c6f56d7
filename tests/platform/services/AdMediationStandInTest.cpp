#include "platform/services/AdMediationStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kw::AdMediationStandIn;
using kw::AdNetworkSimulation;

// The clock callback captures this, so a Clocked must stay where it was constructed; a copy's SDK
// would go on reading the first object's time.
struct Clocked {
    double now = 0;
    AdMediationStandIn sdk;
    explicit Clocked(AdNetworkSimulation sim) : sdk(sim, [this] { return now; }) {}
    void Run(double seconds) {
        // The small margin absorbs rounding from adding 0.05 over and over; without it Run(1)
        // could take a 21st step.
        for (double end = now + seconds; now < end - 1e-9;) {
            now += 0.05;
            sdk.Update();
        }
    }
};

TEST(AdMediationStandIn, AnswersAfterItsLatencyAndFillsAsOftenAsTheSettingsSay) {
    struct Case {
        double fillRate;
        int loaded, failed; // of 200 loads
        int tolerance;
    };
    // Rates 1 and 0 must be exact. At 0.5 the number of fills among 200 loads has a standard
    // deviation of about 7, so a tolerance of 25 leaves roughly three and a half of them.
    for (const Case c : {Case{1, 200, 0, 0}, Case{0, 0, 200, 0}, Case{0.5, 100, 100, 25}}) {
        AdNetworkSimulation sim;
        sim.fillRate = c.fillRate;
        sim.loadLatency = 1;
        Clocked s(sim);
        s.sdk.InitializeSdk();
        int initialized = 0;
        // Added after InitializeSdk returns and still in time, because the answer comes from a
        // later Update.
        s.sdk.OnSdkInitializedEvent.Add(nullptr, [&](const kw::SdkConfiguration&) { ++initialized; });
        EXPECT_EQ(initialized, 0) << "never inside the call";
        s.Run(1);
        ASSERT_EQ(initialized, 1);
        int loaded = 0, failed = 0;
        s.sdk.Interstitial.OnAdLoadedEvent.Add(nullptr,
                                               [&](const std::string&, const kw::AdInfo&) { ++loaded; });
        s.sdk.Interstitial.OnAdLoadFailedEvent.Add(
            nullptr, [&](const std::string&, const kw::AdErrorInfo&) { ++failed; });
        for (int i = 0; i < 200; ++i)
            s.sdk.LoadInterstitial("unit-" + std::to_string(i));
        // Latency is 1 second: nothing may answer by 0.9, and everything has to be in by 1.1.
        s.Run(0.9);
        EXPECT_EQ(loaded + failed, 0) << "still loading";
        s.Run(0.2);
        EXPECT_NEAR(loaded, c.loaded, c.tolerance) << c.fillRate;
        EXPECT_NEAR(failed, c.failed, c.tolerance) << c.fillRate;
    }
}

TEST(AdMediationStandIn, AShownAdCountsDownPaysAndClosesByItselfOrByTheButton) {
    for (bool autoClose : {true, false}) {
        AdNetworkSimulation sim;
        sim.autoClose = autoClose;
        sim.adDuration = 5;
        sim.rewardTiming = kw::RewardTiming::Never;
        Clocked s(sim);
        s.sdk.InitializeSdk();
        s.Run(1);
        std::vector<std::string> events;
        s.sdk.Rewarded.OnAdDisplayedEvent.Add(nullptr, [&](auto&, auto&) { events.push_back("displayed"); });
        s.sdk.Rewarded.OnAdRevenuePaidEvent.Add(nullptr, [&](auto&, const kw::AdInfo& i) {
            events.push_back("paid " + std::to_string(i.Revenue > 0));
        });
        s.sdk.Rewarded.OnAdHiddenEvent.Add(nullptr, [&](auto&, auto&) { events.push_back("hidden"); });
        s.sdk.Rewarded.OnAdReceivedRewardEvent.Add(nullptr,
                                                   [&](auto&, auto&, auto&) { events.push_back("reward"); });
        s.sdk.LoadRewardedAd("rv");
        s.Run(1.1);
        ASSERT_TRUE(s.sdk.IsRewardedAdReady("rv"));
        s.sdk.ShowRewardedAd("rv", "", "");
        s.Run(2);
        ASSERT_TRUE(s.sdk.Fullscreen());
        EXPECT_NEAR(s.sdk.Fullscreen()->remaining, 3, 0.1);
        EXPECT_FALSE(s.sdk.CloseFullscreen()) << "no closing during the countdown";
        // With the 2 seconds above this makes 5.2, just past the 5-second ad. By then it has
        // either closed itself or waits for CloseFullscreen, and both ways must give the same
        // events.
        s.Run(3.2);
        if (!autoClose) {
            ASSERT_TRUE(s.sdk.Fullscreen());
            EXPECT_TRUE(s.sdk.Fullscreen()->canClose);
            EXPECT_TRUE(s.sdk.CloseFullscreen());
        }
        EXPECT_FALSE(s.sdk.Fullscreen());
        EXPECT_EQ(events, (std::vector<std::string>{"displayed", "paid 1", "hidden"}))
            << "Never pays no reward";
    }
}

TEST(AdNetworkSimulation, ADocumentWithAWrongFieldIsRefusedNamingIt) {
    struct Case {
        const char* doc;
        const char* mentions; // "" for a valid document
    };
    const Case cases[] = {
        {R"({})", ""},
        {R"({"fillRate": 0.25, "rewardTiming": "AfterClose", "autoClose": false})", ""},
        {R"({"fillRate": 1.5})", "\"fillRate\" is 1.5"},
        {R"({"fillRate": "high"})", "\"fillRate\" must be a number"},
        {R"({"rewardTiming": "Sometimes"})", "\"rewardTiming\""},
        {R"({"loadLatancy": 1})", "unknown field \"loadLatancy\""},
        {R"({"autoClose": 3})", "\"autoClose\""},
        {R"({"seed": 1.5})", "\"seed\""},
        {R"([1, 2])", "must be an object"},
    };
    for (const auto& c : cases) {
        std::string error;
        // json::parse throws on bad syntax, so the documents above are well-formed and just their
        // content is wrong. A refusal comes back as an empty result with the reason in error,
        // which must name the source passed in here.
        auto sim =
            AdNetworkSimulation::FromJson(nlohmann::json::parse(c.doc), "AdNetworkSimulation.json", error);
        if (std::string(c.mentions).empty()) {
            EXPECT_TRUE(sim) << c.doc << ": " << error;
            continue;
        }
        EXPECT_FALSE(sim) << c.doc;
        EXPECT_NE(error.find("AdNetworkSimulation.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace
