#include "AdsFixture.h"
#include "support/SdkTestViews.h"

#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"

#include <cmath>
#include <functional>

namespace {

using namespace adtest;
using Quillfen::AdInitializationOrder;
using Quillfen::AdsManager;
using Quillfen::AdType;

// Compared as a whole by Count, not as a prefix, so any change to the facade's wording must be
// made here too.
constexpr const char* NOT_INITIALIZED = "[TAVLIN] Ads Manager is NOT initialized!";

class AdsManagerTest : public AdsFixture {};

TEST_F(AdsManagerTest, EveryCallBeforeInitializeIsRefusedButTheCameraStillGoesOver) {
    // The settings are supplied first, so that the refusals below come from the absent Initialize
    // and not from absent settings.
    AdsManager::PrepareManager(FullSettings());
    struct Case {
        const char* name;
        std::function<bool()> call; // false for the calls without a result
    };
    // The comma operator turns a call without a result into false. For those entries the check of
    // the result passes by itself, and only the logged refusal shows that the call was turned
    // away.
    const Case cases[] = {
        {"ShowInterstitial", [] { return AdsManager::ShowInterstitial(); }},
        {"ShowRewarded", [] { return AdsManager::ShowRewarded([] {}); }},
        {"IsRewardedReady", [] { return AdsManager::IsRewardedReady(); }},
        {"IsAudioLogoReady", [] { return AdsManager::IsAudioLogoReady(); }},
        {"LinkLogoToUiRect",
         [] { return AdsManager::LinkLogoToUiRect(kw::AudioLogoPosition::Center, nullptr, nullptr); }},
        {"InitializeInGameAds", [] { return AdsManager::InitializeInGameAds(nullptr); }},
        {"ShowBanner", [] { return AdsManager::ShowBanner(), false; }},
        {"HideBanner", [] { return AdsManager::HideBanner(), false; }},
        {"ShowAudioLogo", [] { return AdsManager::ShowAudioLogo(), false; }},
        {"HideAudioLogo", [] { return AdsManager::HideAudioLogo(), false; }},
        {"DisableAdType", [] { return AdsManager::DisableAdType(AdType::All), false; }},
        {"DisableBanner", [] { return AdsManager::DisableBanner(), false; }},
    };
    for (const auto& c : cases) {
        // Cleared for each case, otherwise the refusals of earlier cases would add up and the
        // count of exactly one would fail from the second case on.
        log->Clear();
        EXPECT_FALSE(c.call()) << c.name;
        // Exactly one line is wanted, also for DisableAdType(All), which covers several kinds: the
        // refusal comes once for the call, not once per kind.
        EXPECT_EQ(log->Count(NOT_INITIALIZED), 1) << c.name << "\n" << log->Joined();
    }
    Run(5);
    EXPECT_EQ(mediation->LoadRequests(), 0) << "nothing was created";
    EXPECT_FALSE(Quillfen::AdsTestView::Settings()->showBannerOnLoad)
        << "a refused ShowBanner changes nothing";

    kw::Camera* camera = MakeCamera("StoreCam");
    // The camera change is the one call here that works before Initialize. It reaches the in-game
    // service directly, while a null camera is refused and leaves StoreCam in place.
    AdsManager::ChangeInGameAdsCamera(camera);
    EXPECT_EQ(inGame->CurrentCamera(), camera);
    EXPECT_TRUE(log->Has("[TAVLIN] StoreCam is set to InGameAds main camera"));
    AdsManager::ChangeInGameAdsCamera(nullptr);
    EXPECT_TRUE(log->Has("[TAVLIN] Cannot set null as a InGameAds main camera!"));
    EXPECT_EQ(inGame->CurrentCamera(), camera);
}

TEST_F(AdsManagerTest, ASecondInitializeIsRefusedAndKeepsTheFirstTypes) {
    StartAds(FullSettings(), AdType::Interstitial);
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(log->Has("[TAVLIN] AdsManager is already initialized!"));
    // Longer than the roughly six seconds a full start takes, so kinds wrongly added by the
    // refused call would have appeared by now.
    Run(8);
    EXPECT_EQ(Quillfen::AdsTestView::ActiveAdTypes(), AdType::Interstitial);
    EXPECT_NE(Quillfen::AdsTestView::InterstitialAd(), nullptr);
    EXPECT_EQ(Quillfen::AdsTestView::RewardedAd(), nullptr);
    EXPECT_FALSE(Quillfen::AdsTestView::HasBanner());
    EXPECT_TRUE(log->Has("[TAVLIN] Skipping banner initialization"));
    EXPECT_TRUE(log->Has("[TAVLIN] Skipping rewarded initialization"));
}

// When each kind is created, in seconds after Initialize, from the "First/Second/Third" lines.
TEST_F(AdsManagerTest, KindsAreCreatedInTheConfiguredOrderWithThePauseAfterEachCreatedKind) {
    struct Case {
        // Read as three octal digits, first kind first, and each digit is shifted right by one to
        // pick the step. 84 is 0124: 1, 2, 4 become 0, 1, 2, which are banner, interstitial,
        // rewarded. 273 is 0421, the same kinds in reverse.
        unsigned order;
        float delay;
        bool bannerId;
        std::vector<std::string> created; // step label + operation, in order
        std::vector<double> at;           // seconds after Initialize
        // Only a kind that was really created is followed by a pause. In the 273 case the banner
        // has no id, so two pauses of 2 s put this at 4 and not at 6.
        double audioLogoAt;
        bool warned;
    };
    const Case cases[] = {
        {84,
         2,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 2, 4},
         6,
         false},
        {273,
         2,
         false,
         {"First ad type: CreateRewarded", "Second Ad Type: CreateInterstitial"},
         {0, 2},
         4,
         false},
        {84,
         0,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 0, 0},
         0,
         false},
        // 1 1 1: the banner three times, as written; the two repeats warn and do not wait.
        {0111, 2, true, {"First ad type: CreateBanner"}, {0}, 2, false},
        // 0 0 0 reads as the banner three times too: only what the digits name is created, without a warning.
        {0, 2, true, {"First ad type: CreateBanner"}, {0}, 2, false},
        // 1 2 5: a 5 shifted right by one is 2, the rewarded step, so 85 is the default order read digit by
        // digit.
        {85,
         2,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 2, 4},
         6,
         false},
        // A 7 or a 6 names no kind: the default order, with a warning.
        {0712,
         2,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 2, 4},
         6,
         true},
        {0146,
         1,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 1, 2},
         3,
         true},
        {65535,
         1,
         true,
         {"First ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 1, 2},
         3,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order));
        // Without this the second case's Initialize would be refused as a repeat. The engine's
        // clock is not reset and runs on from case to case, which is why times are taken relative
        // to start.
        AdsManager::ResetState();
        log->Clear();
        auto s = FullSettings();
        s->adInitializationOrder = AdInitializationOrder(c.order);
        s->delay = c.delay;
        if (!c.bannerId) s->AOS_BN_AdUnitID.clear();
        AdsManager::PrepareManager(s);
        const double start = kw::Time::realtimeSinceStartup;
        AdsManager::Initialize(AdType::All);
        // Creation can only happen on a frame, so the step must be finer than the 0.02 s tolerance
        // below; the fixture's usual 0.05 s would be too coarse. Eight seconds cover the latest
        // expected time, 6 s.
        Run(8, 0.01f);
        auto lines = log->Starting("[TAVLIN] ");
        std::vector<std::string> created;
        std::vector<double> at;
        // Stays at -1 if the line never comes, which fails the comparison below because no
        // expected time is negative.
        double audioAt = -1;
        bool warned = false;
        for (auto& l : lines) {
            for (const char* label :
                 {"[TAVLIN] First ad type: ", "[TAVLIN] Second Ad Type: ", "[TAVLIN] Third Ad Type: "})
                if (l.message.rfind(label, 0) == 0) {
                    // Drops the nine characters of "[TAVLIN] ", so 'created' holds the step label
                    // and operation in the form the cases use.
                    created.push_back(l.message.substr(9));
                    at.push_back(l.time - start);
                }
            // The time of the in-game ads line stands for the whole last step, audio logo
            // included.
            if (l.message.rfind("[TAVLIN] Initializing InGameAds", 0) == 0) audioAt = l.time - start;
            warned = warned ||
                     l.message.find("has a digit of 6 or 7, which names no ad kind") != std::string::npos;
        }
        EXPECT_EQ(created, c.created) << log->Joined();
        // Must stop the test on a mismatch, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(at.size(), c.at.size());
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(at[i], c.at[i], 0.02) << i;
        EXPECT_NEAR(audioAt, c.audioLogoAt, 0.02) << "the audio logo and in-game ads follow the last pause";
        EXPECT_EQ(warned, c.warned);
        if (!c.bannerId) {
            EXPECT_TRUE(log->Has("[TAVLIN] Skipping banner initialization"));
        }
        EXPECT_TRUE(Quillfen::AdsTestView::HasAudioLogo());
    }
}

TEST_F(AdsManagerTest, OnInitializedIsRaisedOnceAtTheEndAndALateHandlerIsNeverCalled) {
    int early = 0, late = 0;
    auto onInitialized = AdsManager::OnInitialized.Add([&] { ++early; });
    AdsManager::PrepareManager(FullSettings());
    AdsManager::Initialize(AdType::All);
    // Three pauses of 2 s end at about 6 s, so 5.9 s falls just before the event and the next 0.3
    // s just past it.
    Run(5.9);
    EXPECT_EQ(early, 0) << "still creating";
    Run(0.3);
    EXPECT_EQ(early, 1);
    // Added after the event has been raised. The event is not replayed for newcomers, so code that
    // subscribes late has to find out in another way that the ads are up.
    auto onInitialized2 = AdsManager::OnInitialized.Add([&] { ++late; });
    Run(10);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
}

TEST_F(AdsManagerTest, InitializeBeforeTheSettingsIsResumedByPrepareManager) {
    for (bool initializeOnLoad : {false, true}) {
        SCOPED_TRACE(initializeOnLoad);
        AdsManager::ResetState();
        log->Clear();
        // This call is remembered, not dropped: with initializeOnLoad false, PrepareManager below
        // is the only later call and the three kinds must still appear.
        AdsManager::Initialize(AdType::All);
        EXPECT_TRUE(log->Has("[TAVLIN] Ads Manager is not prepared. It will continue initialization after "
                             "settings are loaded."));
        auto s = FullSettings();
        s->initializeOnLoad = initializeOnLoad;
        AdsManager::PrepareManager(s);
        // The bootstrap's own Initialize(All) after PrepareManager is refused, as a second call is.
        if (initializeOnLoad) AdsManager::Initialize(AdType::All);
        Run(7);
        EXPECT_NE(Quillfen::AdsTestView::InterstitialAd(), nullptr);
        EXPECT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr);
        EXPECT_TRUE(Quillfen::AdsTestView::HasBanner());
    }
}

TEST_F(AdsManagerTest, BannerCallsBeforeTheBannerExistsDecideHowItStarts) {
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        AdsManager::ResetState();
        auto s = FullSettings();
        s->adInitializationOrder = AdInitializationOrder::Inter_Reward_Banner; // the banner comes last
        AdsManager::PrepareManager(s);
        AdsManager::Initialize(AdType::All);
        // Both calls are made in each case, only in opposite order, so the result shows that the
        // last one wins. The wish is kept until the banner is created, although ShowBanner logs
        // that there is none.
        if (show) {
            AdsManager::HideBanner();
            AdsManager::ShowBanner();
        } else {
            AdsManager::ShowBanner();
            AdsManager::HideBanner();
        }
        EXPECT_TRUE(
            log->Has("[TAVLIN] ShowBanner is called but banner ad is not created or has been destroyed"));
        Run(8);
        ASSERT_TRUE(Quillfen::AdsTestView::HasBanner());
        EXPECT_EQ(mediation->VisibleBanners().size(), show ? 1u : 0u);
    }
}

TEST_F(AdsManagerTest, DisablingRemovesEachKindInOrderAndAKindNotYetMadeIsStillCreated) {
    auto s = FullSettings();
    AdsManager::PrepareManager(s);
    AdsManager::Initialize(AdType::All);
    AdsManager::DisableAdType(AdType::Rewarded); // not made yet: nothing happens
    Run(7);
    ASSERT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr)
        << "disabling a kind that does not exist yet does nothing";
    log->Clear();
    AdsManager::DisableAdType(AdType::All);
    std::vector<std::string> order;
    for (auto& l : log->Starting("[TAVLIN] "))
        order.push_back(l.message);
    // The whole list is compared, so an additional facade line fails as well. Disposal follows a
    // fixed order, banner, rewarded, interstitial, whatever the creation order, and the banner is
    // hidden as part of its own disposal.
    const std::vector<std::string> expected = {"[TAVLIN] Disposing Banner Ad", "[TAVLIN] Hide Banner",
                                               "[TAVLIN] Disposing Rewarded Ad",
                                               "[TAVLIN] Disposing Interstitial Ad"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Quillfen::AdsTestView::ActiveAdTypes(), AdType(0));
    // The facade itself stays initialised after its kinds are gone, so the refusal names the
    // missing interstitial and not a missing Initialize.
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    EXPECT_TRUE(log->Has(
        "[TAVLIN] ShowInterstitial is called but interstitial ad is not created or has been destroyed"));
}

TEST_F(AdsManagerTest, AHandlerUnderBothBeforeNamesRunsTwicePerShow) {
    int before = 0;
    auto onBeforeInterstitial = AdsManager::OnBeforeInterstitial.Add([&] { ++before; });
    auto onBeforeRewarded = AdsManager::OnBeforeRewarded.Add([&] { ++before; });
    StartAds();
    ASSERT_TRUE(AdsManager::ShowRewarded([] {}));
    // A single rewarded show reaches both handlers, including the one added under the interstitial
    // name. Code that subscribes under both names must expect to run twice.
    EXPECT_EQ(before, 2);
}

TEST_F(AdsManagerTest, InitializeInGameAdsEndsTheOldSessionBeforeTheNewOne) {
    StartAds();
    // StartAds has already opened this session as the last step of initialisation, so the explicit
    // call below is the second start.
    ASSERT_EQ(inGame->Sessions(), 1);
    EXPECT_TRUE(AdsManager::InitializeInGameAds(MakeCamera("Main Camera")));
    EXPECT_TRUE(log->Has("[TAVLIN] InGameAds was already initialized. It will terminate current session and "
                         "create new session!"));
    EXPECT_EQ(inGame->Terminations(), 1) << "the first session is terminated";
    EXPECT_EQ(inGame->Sessions(), 2);
    EXPECT_TRUE(inGame->Running());
    // The service takes a restriction, the facade holds a consent, so the two flags must be
    // opposites.
    EXPECT_FALSE(inGame->RestrictUserData() == Quillfen::AdsManager::HAS_USER_CONSENT);

    // An empty key is noticed before the old session is ended; in the other order a skipped start
    // would leave no session running.
    Quillfen::AdsTestView::Settings()->inGameAdsApiKey_Android.clear();
    EXPECT_TRUE(AdsManager::InitializeInGameAds(nullptr)) << "true even when skipped for an empty key";
    EXPECT_TRUE(log->Has("[TAVLIN] InGameAds Api Key is empty! Skipping InGameAds initialization"));
    EXPECT_TRUE(inGame->Running()) << "a skipped start keeps the running session";
}

// The end of a run (the engine's reset, the program's exit) gives back what the kinds hold at the SDKs
// without a log line: nothing in the ad facade disposes at quit.
TEST_F(AdsManagerTest, TheEndOfARunReleasesEveryKindWithoutALogLine) {
    StartAds();
    AdsManager::ShowBanner();
    ASSERT_NE(Quillfen::AdsTestView::InterstitialAd(), nullptr);
    ASSERT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr);
    ASSERT_EQ(mediation->VisibleBanners().size(), 1u);
    ASSERT_TRUE(inGame->Running());
    log->Clear();

    AdsManager::ResetState();
    EXPECT_TRUE(log->Lines().empty()) << log->Joined();
    EXPECT_TRUE(mediation->VisibleBanners().empty()) << "the banner is gone from the screen";
    EXPECT_FALSE(inGame->Running());
    EXPECT_EQ(mediation->Interstitial.OnAdLoadedEvent.Count(), 0u);
    EXPECT_EQ(mediation->Rewarded.OnAdLoadedEvent.Count(), 0u);
    EXPECT_EQ(mediation->Rewarded.OnAdReceivedRewardEvent.Count(), 0u);
}

// Without an ad mediation SDK every kind still exists and answers neutrally; the missing SDK is said
// once, however many calls reach it. The next run takes the registry's services again.
TEST_F(AdsManagerTest, AMissingServiceIsSaidOnceAndTheKindsAnswerNeutrally) {
    kw::ServiceRegistry::SetAdMediation(nullptr);
    kw::ServiceRegistry::SetInGameAds(nullptr);
    StartAds();
    ASSERT_NE(Quillfen::AdsTestView::InterstitialAd(), nullptr);
    ASSERT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(AdsManager::ShowInterstitial());
        EXPECT_FALSE(AdsManager::ShowRewarded([] {}));
        AdsManager::ShowBanner();
        AdsManager::ChangeInGameAdsCamera(MakeCamera("Main Camera"));
    }
    // Counts lines of Error level only, by prefix, so the text after the prefix may vary.
    auto errors = [&](const std::string& prefix) {
        int n = 0;
        for (const auto& l : log->Starting(prefix))
            n += l.level == kw::LogLevel::Error;
        return n;
    };
    EXPECT_EQ(errors("[TAVLIN] No ad mediation service is set"), 1) << log->Joined();
    EXPECT_EQ(errors("[TAVLIN] No in-game ad service is set"), 1) << log->Joined();

    // The reset must come before the new start: it makes Initialize acceptable again and lets the
    // facade take the service registered next.
    AdsManager::ResetState();
    kw::ServiceRegistry::SetAdMediation(mediation);
    StartAds();
    EXPECT_GT(mediation->LoadRequests(), 0) << "the new run uses the service now in the registry";
}

} // namespace
