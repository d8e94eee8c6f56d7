#include "tests/game/core/GameSceneFixture.h"

#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdsManager.h"

namespace {

// The controller follows the mediation SDK's interstitials: the audio logo goes quiet when one shows and
// plays after every second close.
class InterstitialAudioLogoTest : public game_test::GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        kw::AdNetworkSimulation sim;
        sim.initLatency = 0.1;
        mediation = std::make_shared<kw::AdMediationStandIn>(sim);
        audio = std::make_shared<kw::AudioAdStandIn>(sim);
        kw::ServiceRegistry::SetAdMediation(mediation);
        kw::ServiceRegistry::SetAudioAds(audio);
        auto settings = std::make_shared<Quillfen::AdSettings>();
        settings->audioLogoAPIKey_Android = "audio-key";
        settings->delay = 0;
        Quillfen::AdsManager::PrepareManager(settings);
        Quillfen::AdsManager::Initialize(Quillfen::AdType::All);
    }
    void TearDown() override {
        Quillfen::AdsManager::ResetState();
        kw::ServiceRegistry::SetAdMediation(nullptr);
        kw::ServiceRegistry::SetAudioAds(nullptr);
        GameSceneTest::TearDown();
    }
    void Pump(float seconds) {
        // The small tolerance keeps rounding in the summed frame times from adding one frame too
        // many.
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until) {
            Frame();
            mediation->Update();
            audio->Update();
        }
    }
    // -1 means no logo exists yet, which keeps it apart from a logo that exists but was shown 0
    // times.
    int Shows() const { return audio->Logos().empty() ? -1 : audio->Logos()[0]->shows; }
    bool Playing() const { return !audio->Logos().empty() && audio->Logos()[0]->playing; }

    std::shared_ptr<kw::AdMediationStandIn> mediation;
    std::shared_ptr<kw::AudioAdStandIn> audio;
};

TEST_F(InterstitialAudioLogoTest, EverySecondCloseShowsTheAudioLogoAndAShowHidesIt) {
    Launch();
    Pump(0.5); // the audio SDK is up
    ASSERT_TRUE(audio->IsInitialized());
    std::vector<int> shows;
    for (int close = 1; close <= 4; ++close) {
        mediation->Interstitial.OnAdDisplayedEvent.Raise("is", kw::AdInfo{});
        mediation->Interstitial.OnAdHiddenEvent.Raise("is", kw::AdInfo{});
        shows.push_back(Shows());
        if (close == 2) {
            ASSERT_TRUE(Playing());
            mediation->Interstitial.OnAdDisplayedEvent.Raise("is", kw::AdInfo{});
            EXPECT_FALSE(Playing()) << "the next interstitial's show stops the logo";
            mediation->Interstitial.OnAdHiddenEvent.Raise("is", kw::AdInfo{}); // that one's close: the 3rd
            // The close raised inside this branch counts too, so the body runs three times for
            // four closes: 1, then 2 and 3, then 4.
            ++close;
            shows.push_back(Shows());
        }
        Pump(5); // the logo has finished
    }
    EXPECT_EQ(shows, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(gm->_audioLogoCnt, 4);
}

TEST_F(InterstitialAudioLogoTest, AControllerThatIsGoneHearsNothing) {
    Launch();
    Pump(0.5);
    // The count of one proves the controller had subscribed, so the zero after unloading means it
    // unsubscribed.
    EXPECT_EQ(mediation->Interstitial.OnAdHiddenEvent.Count(), 1u);
    kw::SceneManager::UnloadAll();
    EXPECT_EQ(mediation->Interstitial.OnAdHiddenEvent.Count(), 0u);
    mediation->Interstitial.OnAdHiddenEvent.Raise("is", kw::AdInfo{}); // no call into a destroyed controller
}

} // namespace
