#include "platform/standins/AdMediationStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kw::AdMediationStandIn;
using kw::AdNetworkSimulation;

struct Clocked {
    double now = 0;
    AdMediationStandIn sdk;
    // The clock function holds this object's address, so a Clocked must stay where it was built.
    // The time is declared before the SDK and so is set before the SDK can ask for it.
    explicit Clocked(AdNetworkSimulation sim) : sdk(sim, [this] { return now; }) {}
    void Run(double seconds) {
        // Steps of 0.05 do not add up exactly. The small margin stops a sum that falls just short
        // of the end from causing an extra step, so Run(1) makes 20.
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
    // Rates 1 and 0 must be exact. At 0.5 the count of 200 loads has a standard deviation of about
    // 7, so a tolerance of 25 leaves room for chance but not for a wrong rate.
    for (const Case c : {Case{1, 200, 0, 0}, Case{0, 0, 200, 0}, Case{0.5, 100, 100, 25}}) {
        AdNetworkSimulation sim;
        sim.fillRate = c.fillRate;
        sim.loadLatency = 1;
        Clocked s(sim);
        s.sdk.InitializeSdk();
        int initialized = 0;
        // Attached after InitializeSdk and still in time, since the answer waits for an Update.
        // The result must be kept: a dropped Subscription ends its handler.
        auto onSdkInitialized =
            s.sdk.OnSdkInitializedEvent.Add([&](const kw::SdkConfiguration&) { ++initialized; });
        EXPECT_EQ(initialized, 0) << "never inside the call";
        s.Run(1);
        ASSERT_EQ(initialized, 1);
        int loaded = 0, failed = 0;
        auto onAdLoaded =
            s.sdk.Interstitial.OnAdLoadedEvent.Add([&](const std::string&, const kw::AdInfo&) { ++loaded; });
        auto onAdLoadFailed = s.sdk.Interstitial.OnAdLoadFailedEvent.Add(
            [&](const std::string&, const kw::AdErrorInfo&) { ++failed; });
        for (int i = 0; i < 200; ++i)
            s.sdk.LoadInterstitial("unit-" + std::to_string(i));
        // With a latency of 1 nothing may have answered after 0.9; at 1.1 all 200 loads must have.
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
        auto onAdDisplayed =
            s.sdk.Rewarded.OnAdDisplayedEvent.Add([&](auto&, auto&) { events.push_back("displayed"); });
        auto onAdRevenuePaid = s.sdk.Rewarded.OnAdRevenuePaidEvent.Add(
            [&](auto&, const kw::AdInfo& i) { events.push_back("paid " + std::to_string(i.Revenue > 0)); });
        auto onAdHidden =
            s.sdk.Rewarded.OnAdHiddenEvent.Add([&](auto&, auto&) { events.push_back("hidden"); });
        auto onAdReceivedReward = s.sdk.Rewarded.OnAdReceivedRewardEvent.Add(
            [&](auto&, auto&, auto&) { events.push_back("reward"); });
        s.sdk.LoadRewardedAd("rv");
        s.Run(1.1);
        ASSERT_TRUE(s.sdk.IsRewardedAdReady("rv"));
        s.sdk.ShowRewardedAd("rv", "", "");
        s.Run(2);
        ASSERT_TRUE(s.sdk.Fullscreen());
        // Two of the five seconds have gone. The tolerance covers the steps of the clock.
        EXPECT_NEAR(s.sdk.Fullscreen()->remaining, 3, 0.1);
        EXPECT_FALSE(s.sdk.CloseFullscreen()) << "no closing during the countdown";
        // Brings the total to 5.2, just past the ad's duration: with autoClose it has gone by
        // itself, otherwise it now waits for the button.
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

// Each field on its own: what cannot be used keeps its default with one warning naming the file and the
// field; the rest of the document still counts.
TEST(AdNetworkSimulation, EachFieldIsReadOnItsOwnAndWhatCannotBeUsedIsWarnedAbout) {
    struct Case {
        const char* doc;
        double fillRate; // what the simulation ends with
        double loadLatency;
        const char* mentions; // in the one warning; "" for none
    };
    // Two kinds of bad number are told apart. One outside the editor range is warned about but
    // used, so fillRate stays 1.5; one that cannot work, such as a latency of -1, gives way to the
    // default of 1.
    const Case cases[] = {
        {R"({})", 1.0, 1.0, ""},
        {R"({"fillRate": 0.25, "rewardTiming": "AfterClose", "autoClose": false})", 0.25, 1.0, ""},
        {R"({"fillRate": 1.5, "loadLatency": 2})", 1.5, 2.0,
         "fillRate is 1.5, outside its editor range 0 to 1"},
        {R"({"fillRate": "high", "loadLatency": 2})", 1.0, 2.0, "fillRate: expected a number"},
        {R"({"loadLatency": -1})", 1.0, 1.0, "loadLatency is -1, which cannot work"},
        {R"({"loadLatency": 1e300})", 1.0, 1e300, "loadLatency is 1e+300, outside its editor range"},
        {R"({"rewardTiming": "Sometimes", "fillRate": 0})", 0.0, 1.0,
         "rewardTiming: expected \"BeforeClose\""},
        {R"({"loadLatancy": 3, "fillRate": 0})", 0.0, 1.0, "loadLatancy: unknown field; it is ignored"},
        {R"({"autoClose": 3})", 1.0, 1.0, "autoClose: expected true, false or \"headless\""},
        {R"({"seed": 1.5})", 1.0, 1.0, "seed: expected a whole number"},
        {R"([1, 2])", 1.0, 1.0, "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        kw::FieldWarnings warnings;
        const AdNetworkSimulation sim =
            AdNetworkSimulation::FromJson(nlohmann::json::parse(c.doc), "AdNetworkSimulation.json", warnings);
        EXPECT_EQ(sim.fillRate, c.fillRate);
        EXPECT_EQ(sim.loadLatency, c.loadLatency);
        if (std::string(c.mentions).empty()) {
            // The streamed text is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("AdNetworkSimulation.json: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.mentions), std::string::npos) << warnings[0];
    }
    // What the test scene's panel writes reads back the same.
    AdNetworkSimulation changed;
    changed.rewardTiming = kw::RewardTiming::Never;
    changed.autoClose = false;
    changed.seed = 9;
    kw::FieldWarnings warnings;
    const AdNetworkSimulation back = AdNetworkSimulation::FromJson(changed.ToJson(), "panel", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(back.ToJson(), changed.ToJson());
    // Checked directly as well, because comparing two ToJson results would not notice a field that
    // ToJson itself leaves out.
    EXPECT_EQ(back.rewardTiming, kw::RewardTiming::Never);
}

} // namespace
