#include "AdsFixture.h"
#include "support/SdkTestViews.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "sdk/ads/AudioLogoAd.h"
#include "sdk/ads/AudioLogoAnchor.h"

namespace {

using namespace adtest;
using Quillfen::AdsManager;
using Quillfen::AdType;
using Quillfen::AudioLogoAnchor;

class AudioLogoTest : public AdsFixture {
  protected:
    // A canvas with a child rectangle that carries an anchor; the anchor acts on its first frame.
    AudioLogoAnchor* MakeAnchor() {
        auto* scene = kw::SceneManager::GetActiveScene();
        kw::GameObject* canvas = scene->CreateGameObject("Canvas");
        canvas->AddComponent<kw::Canvas>();
        kw::GameObject* child = scene->CreateGameObject("LogoPlace", canvas->transform());
        child->AddComponent<kw::RectTransform>();
        auto* anchor = child->AddComponent<AudioLogoAnchor>();
        anchor->_anchor = kw::AudioLogoPosition::Center;
        return anchor;
    }
    bool AnchorStillThere() const {
        kw::GameObject* go = kw::SceneManager::Find("Canvas/LogoPlace");
        return go && go->GetComponent<AudioLogoAnchor>();
    }
};

TEST_F(AudioLogoTest, TheLogoShowsOnlyOnceItsSdkIsUpWithTheBootstrapsPrivacyValues) {
    AdsManager::US_PRIVACY_STRING = "1---";
    AdsManager::HAS_USER_CONSENT = true;
    auto s = FullSettings();
    s->delay = 0;
    AdsManager::PrepareManager(s);
    AdsManager::Initialize(AdType::All);
    ASSERT_TRUE(Quillfen::AdsTestView::HasAudioLogo());
    AdsManager::ShowAudioLogo();
    EXPECT_TRUE(log->Has("[TAVLIN] AudioLogo is not initialized"));
    EXPECT_FALSE(log->Has("[TAVLIN] Show AudioLogo"));
    Run(1);
    EXPECT_EQ(audio->ApiKey(), "audio-key");
    EXPECT_TRUE(audio->GdprConsent());
    EXPECT_FALSE(audio->DoNotSellFlag());
    EXPECT_EQ(audio->ConsentString(), "1---");
    EXPECT_FALSE(audio->ChildDirected());
    kw::GameObject* dispatcher = audio->DispatcherObject();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_NE(dispatcher->GetComponent<Quillfen::AudioLogoAd::ApplicationLifecycleTracker>(), nullptr);

    AdsManager::ShowAudioLogo();
    EXPECT_TRUE(log->Has("[TAVLIN] Show AudioLogo"));
    ASSERT_EQ(audio->Logos().size(), 1u);
    EXPECT_TRUE(audio->Logos()[0]->playing);
    AdsManager::HideAudioLogo();
    EXPECT_FALSE(audio->Logos()[0]->playing);

    // Pause and resume reach the SDK through the tracker.
    loop.NotifyPause(true);
    EXPECT_TRUE(audio->Paused());
    loop.NotifyPause(false);
    EXPECT_FALSE(audio->Paused());
}

TEST_F(AudioLogoTest, AnAnchorLinksWhenTheSdkReportsAndOneThatMissedTheReportDoesNotWaitForEver) {
    AudioLogoAnchor* early = MakeAnchor();
    (void)early;
    Run(0.1); // first frame: no audio logo yet, so it waits for the SDK
    EXPECT_TRUE(AnchorStillThere());
    EXPECT_EQ(audio->OnInitializationFinished.Count(), 1u);
    StartAds();
    EXPECT_FALSE(AnchorStillThere()) << "linked on the SDK's report, then removed";
    ASSERT_EQ(audio->Logos().size(), 1u);
    EXPECT_EQ(audio->Logos()[0]->rect.Get(),
              kw::SceneManager::Find("Canvas/LogoPlace")->GetComponent<kw::RectTransform>());
    EXPECT_EQ(audio->Logos()[0]->position, kw::AudioLogoPosition::Center);

    // The SDK is up now and will not report again: an anchor whose link fails goes with a warning.
    AdsManager::ResetState();
    AdsManager::Initialize(AdType::All); // no settings: no audio logo, so the link fails
    MakeAnchor();
    Run(0.1);
    EXPECT_FALSE(AnchorStillThere());
    EXPECT_EQ(audio->OnInitializationFinished.Count(), 0u);

    // Without an audio SDK at all no report will ever come either.
    AdsManager::ResetState();
    kw::ServiceRegistry::SetAudioAds(nullptr);
    AdsManager::Initialize(AdType::All);
    kw::Ref<AudioLogoAnchor> orphan = MakeAnchor();
    Run(0.1);
    EXPECT_FALSE(orphan) << "it does not wait for a report that never comes";
}

TEST_F(AudioLogoTest, LegacyPositioningPlacesTheLogoAndRefusesTheAnchorSilentlyToIt) {
    auto s = FullSettings();
    s->legacyAudioLogo->useLegacyAudioLogoPositioning = true;
    s->legacyAudioLogo->logoAnchor = kw::AudioLogoPosition::BottomRight;
    s->legacyAudioLogo->logoOffset = {10, 20};
    StartAds(s);
    MakeAnchor();
    Run(0.1);
    EXPECT_FALSE(AnchorStillThere()) << "the facade answered true, so the anchor went";
    EXPECT_TRUE(log->Has("[TAVLIN] Using legacy AudioLogo positioning! Do not use AudioLogoAnchor"));
    const auto& logo = *audio->Logos().at(0);
    EXPECT_TRUE(logo.fixed);
    EXPECT_EQ(logo.position, kw::AudioLogoPosition::BottomRight);
    EXPECT_EQ(logo.offsetX, 10);
    EXPECT_EQ(logo.offsetY, 20);

    // A record made in code without the legacy record places nothing the legacy way.
    Fresh();
    auto plain = FullSettings();
    plain->legacyAudioLogo.reset();
    StartAds(plain);
    EXPECT_FALSE(audio->Logos().at(0)->fixed);
}

} // namespace
