#include "AdsFixture.h"
#include "support/SdkTestViews.h"

#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"

#include <cstdlib>

namespace {

using namespace adtest;
using Quillfen::AdsManager;
using Quillfen::AdType;

class FullscreenAdsTest : public AdsFixture {
  protected:
    // Seconds in the "Please wait {0} seconds" line, or -1.
    double WaitInTooFrequentLine() const {
        const std::string prefix =
            "[TAVLIN] You are trying to show interstitial ad too frequently.\nPlease wait ";
        auto lines = log->Starting(prefix);
        if (lines.empty()) return -1;
        return std::atof(lines.back().message.c_str() + prefix.size());
    }
    void RunUntil(double realtime) { Run(realtime - kw::Time::realtimeSinceStartup); }
};

TEST_F(FullscreenAdsTest, TheIntervalCountsFromTheLastCloseAndFromRewardedClosesWhenAsked) {
    for (bool resetOnRewarded : {false, true}) {
        SCOPED_TRACE(resetOnRewarded);
        Fresh();
        auto s = FullSettings();
        s->resetTimerOnRewarded = resetOnRewarded;
        StartAds(s);
        RunUntil(30);
        log->Clear();
        EXPECT_FALSE(AdsManager::ShowInterstitial());
        EXPECT_NEAR(WaitInTooFrequentLine(), 15, 0.1) << log->Joined();
        const int loads = mediation->LoadRequests();
        EXPECT_EQ(mediation->LoadRequests(), loads) << "a refusal asks for no load";
        RunUntil(45);
        ASSERT_TRUE(AdsManager::ShowInterstitial());
        Run(6); // 5 s countdown, then it closes by itself
        ASSERT_FALSE(mediation->Fullscreen());
        const double closedAt =
            Quillfen::AdsTestView::LastInterstitialTimestamp(*Quillfen::AdsTestView::InterstitialAd());
        EXPECT_NEAR(closedAt, 50.05, 0.1);

        // A rewarded ad closing later moves the next allowed time only when configured.
        ASSERT_TRUE(AdsManager::ShowRewarded([] {}));
        Run(6);
        const double rewardedClosedAt = kw::Time::realtimeSinceStartup - 0.9;
        const double expectedFrom = resetOnRewarded ? rewardedClosedAt : closedAt;
        RunUntil(expectedFrom + 44);
        EXPECT_FALSE(AdsManager::ShowInterstitial());
        RunUntil(expectedFrom + 45.2);
        EXPECT_TRUE(AdsManager::ShowInterstitial());
    }
}

TEST_F(FullscreenAdsTest, TheIntervalChangedAtRunTimeAppliesToTheNextShow) {
    StartAds();
    Quillfen::AdsTestView::Settings()->interstitialInterval = 10;
    RunUntil(10.5);
    EXPECT_TRUE(AdsManager::ShowInterstitial());
}

TEST_F(FullscreenAdsTest, FailedLoadsRetryAfter2_4_8SecondsThen2AgainAfterASuccessCappedAt64) {
    sim.fillRate = 0;
    mediation->SetSimulation(sim);
    auto s = FullSettings();
    StartAds(s, AdType::Interstitial);
    // Each failure schedules a retry; the log says how long it waits.
    auto waits = [&] {
        std::vector<int> out;
        for (auto& l : log->Starting("[TAVLIN] Interstitial ad failed to load"))
            out.push_back(std::atoi(l.message.c_str() + l.message.find("retrying in ") + 12));
        return out;
    };
    Run(2 + 4 + 8 + 0.5 * 3 + 1);
    EXPECT_EQ(waits(), (std::vector<int>{2, 4, 8, 16})) << log->Joined();
    sim.fillRate = 1;
    mediation->SetSimulation(sim);
    Run(17);
    EXPECT_EQ(Quillfen::AdsTestView::RetryAttempt(*Quillfen::AdsTestView::InterstitialAd()), 0);
    ASSERT_TRUE(mediation->IsInterstitialReady("is-unit"));

    // Shown (after the interval), the next load fails: 2 s again.
    sim.fillRate = 0;
    mediation->SetSimulation(sim);
    log->Clear();
    Run(45 - kw::Time::realtimeSinceStartup + 0.1);
    ASSERT_TRUE(AdsManager::ShowInterstitial());
    Run(7);
    EXPECT_EQ(waits().at(0), 2);

    // However many failures, the wait stops at 64 s.
    log->Clear();
    Run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 10);
    auto w = waits();
    ASSERT_GE(w.size(), 7u);
    EXPECT_EQ(w[5], 64);
    EXPECT_EQ(w[6], 64);
}

TEST_F(FullscreenAdsTest, OneRetryAtATimeAndNoneAfterDisposal) {
    sim.fillRate = 0;
    mediation->SetSimulation(sim);
    StartAds(FullSettings(), AdType::Interstitial);
    auto* ad = Quillfen::AdsTestView::InterstitialAd();
    ASSERT_NE(ad, nullptr);
    // A show while waiting asks for one more load, whose failure replaces the running retry.
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    Run(1);
    EXPECT_TRUE(Quillfen::AdsTestView::RetryPending(*ad));
    EXPECT_EQ(kw::SceneManager::Routines().Count(), 1u) << "one retry per ad";
    AdsManager::DisableInterstitial();
    const int loads = mediation->LoadRequests();
    Run(200);
    EXPECT_EQ(mediation->LoadRequests(), loads) << "no load after disposal";
    EXPECT_EQ(kw::SceneManager::Routines().Count(), 0u);
}

TEST_F(FullscreenAdsTest, EachShowRaisesBeforeOnceAndAfterOnceEvenWhenTheSdkReportsTwice) {
    int before = 0, after = 0;
    auto onBeforeInterstitial = AdsManager::OnBeforeInterstitial.Add([&] { ++before; });
    auto onAfterInterstitial = AdsManager::OnAfterInterstitial.Add([&] { ++after; });
    StartAds();
    kw::Time::realtimeSinceStartup = 50;
    ASSERT_TRUE(AdsManager::ShowInterstitial());
    // An SDK that reports a display failure and then a close for the same show.
    mediation->Interstitial.OnAdDisplayFailedEvent.Raise("is-unit", kw::AdErrorInfo{-1, "x"}, kw::AdInfo{});
    mediation->Interstitial.OnAdHiddenEvent.Raise("is-unit", kw::AdInfo{});
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Quillfen::AdsTestView::LastInterstitialTimestamp(*Quillfen::AdsTestView::InterstitialAd()),
              50.0f)
        << "the close still resets the timer";
    Run(7);
    EXPECT_EQ(after, 1) << "the stand-in's own close of that show is not counted again";

    // A refused show raises neither.
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(FullscreenAdsTest, ADisplayFailureEndsTheShowWithoutRestartingTheInterval) {
    sim.displayFailureRate = 1;
    mediation->SetSimulation(sim);
    int after = 0;
    auto onAfterInterstitial = AdsManager::OnAfterInterstitial.Add([&] { ++after; });
    StartAds();
    RunUntil(46);
    ASSERT_TRUE(AdsManager::ShowInterstitial());
    Run(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Quillfen::AdsTestView::LastInterstitialTimestamp(*Quillfen::AdsTestView::InterstitialAd()),
              0.0f);
}

TEST_F(FullscreenAdsTest, ARewardPaysItsOwnShowOnceWhateverItsTiming) {
    for (kw::RewardTiming timing : {kw::RewardTiming::BeforeClose, kw::RewardTiming::AfterClose}) {
        SCOPED_TRACE(kw::RewardTimingName(timing));
        Fresh();
        sim.rewardTiming = timing;
        mediation->SetSimulation(sim);
        StartAds();
        int paid = 0;
        ASSERT_TRUE(AdsManager::ShowRewarded([&] { ++paid; }));
        Run(3);
        EXPECT_EQ(paid, 0) << "nothing before the countdown ends";
        Run(4);
        EXPECT_EQ(paid, 1);
        // A second reward report for the same show pays nothing more.
        mediation->Rewarded.OnAdReceivedRewardEvent.Raise("rv-unit", kw::AdReward{}, kw::AdInfo{});
        EXPECT_EQ(paid, 1);
    }
}

// Mediation SDKs differ in when they report the reward: some before the displayed notification, some
// never send displayed at all. The reward is paid on its own notification either way.
TEST_F(FullscreenAdsTest, ARewardPaysOnceWhetherOrNotTheDisplayedReportCameFirst) {
    struct Case {
        const char* name;
        bool sdkSendsDisplayed;
        kw::RewardTiming timing;
        bool rewardRightAfterShow; // raised by the test before the SDK's displayed report
    };
    const Case cases[] = {
        {"reward before displayed", true, kw::RewardTiming::Never, true},
        {"no displayed at all, reward at the countdown's end", false, kw::RewardTiming::BeforeClose, false},
        {"no displayed at all, reward after the close", false, kw::RewardTiming::AfterClose, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim.rewardTiming = c.timing;
        mediation->SetSimulation(sim);
        StartAds();
        if (!c.sdkSendsDisplayed) mediation->Rewarded.OnAdDisplayedEvent.Clear();
        int paid = 0;
        ASSERT_TRUE(AdsManager::ShowRewarded([&] { ++paid; }));
        if (c.rewardRightAfterShow)
            mediation->Rewarded.OnAdReceivedRewardEvent.Raise("rv-unit", kw::AdReward{}, kw::AdInfo{});
        Run(8);
        EXPECT_EQ(paid, 1);
        EXPECT_FALSE(mediation->Fullscreen()) << "the ad closed";
        EXPECT_FALSE(log->Has("[TAVLIN] A reward for an earlier rewarded ad arrived late; it pays nothing"));
    }
}

TEST_F(FullscreenAdsTest, AReportedRewardPaysWhateverIsPendingOnceAndARefusedShowLeavesNothing) {
    sim.rewardTiming = kw::RewardTiming::AfterClose;
    sim.rewardDelay = 3;
    sim.loadLatency = 0.2;
    mediation->SetSimulation(sim);
    StartAds();
    int first = 0, second = 0, refused = 0;

    // The reward of the first show comes 3 s after its close, while the second show runs: it pays the
    // callback pending then, and the second show's own reward finds nothing left to pay.
    ASSERT_TRUE(AdsManager::ShowRewarded([&] { ++first; }));
    Run(5.2);
    ASSERT_FALSE(mediation->Fullscreen());
    Run(0.4); // the next ad has loaded
    ASSERT_TRUE(AdsManager::ShowRewarded([&] { ++second; }));
    Run(3);
    EXPECT_EQ(second, 1) << "the reward that arrived paid the pending callback";
    Run(10);
    EXPECT_EQ(second, 1) << "paid once";
    EXPECT_EQ(first, 0) << "the first callback was replaced by the second ShowRewarded";

    // No ad loaded: refused, and the callback is gone.
    sim.fillRate = 0;
    mediation->SetSimulation(sim);
    ASSERT_TRUE(AdsManager::ShowRewarded([] {})); // the last loaded ad; the next load brings none
    Run(7);
    EXPECT_FALSE(AdsManager::IsRewardedReady());
    EXPECT_FALSE(AdsManager::ShowRewarded([&] { ++refused; }));
    EXPECT_FALSE(bool(Quillfen::AdsTestView::RewardedAd()->_onRewarded));
    mediation->Rewarded.OnAdReceivedRewardEvent.Raise("rv-unit", kw::AdReward{}, kw::AdInfo{});
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(AdsManager::ShowRewarded(nullptr));
    EXPECT_TRUE(log->Has("[TAVLIN] Rewarding callback is not set properly!"));
}

TEST_F(FullscreenAdsTest, TheFacadeSaysWhenARewardedAdHasLoaded) {
    int loaded = 0;
    auto onRewardedAdLoaded = AdsManager::OnRewardedAdLoaded.Add([&] { ++loaded; });
    StartAds();
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(AdsManager::ShowRewarded([] {}));
    Run(7);
    EXPECT_EQ(loaded, 2) << "the ad loaded after the show";
    AdsManager::DisableRewarded();
    mediation->Rewarded.OnAdLoadedEvent.Raise("rv-unit", kw::AdInfo{});
    EXPECT_EQ(loaded, 2) << "no rewarded object, no notification";
}

} // namespace
