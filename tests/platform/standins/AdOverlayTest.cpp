#include "platform/standins/AdOverlay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/NullRenderer.h"
#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

namespace {

using namespace kw;

// The overlay over real stand-ins on a 540 x 960 screen, windowed: ads wait for the close button.
class AdOverlayTest : public ::testing::Test {
  protected:
    // The engine is reset first, so that nothing from an earlier test remains, and the screen size
    // and renderer are set before the overlay is created. Initialisation takes 0.1 s and the
    // closing run lasts 0.2 s, so each test starts with mediation past its start-up. Audio is only
    // constructed here; the test that needs it initialises it.
    void SetUp() override {
        Engine::Get().Reset();
        Canvas::SetScreenSize(540, 960);
        UISystem::Instance().SetRenderer(&renderer);
        AdNetworkSimulation sim;
        sim.autoClose = false;
        sim.loadLatency = 0.2;
        sim.initLatency = 0.1;
        mediation = std::make_shared<AdMediationStandIn>(sim);
        audio = std::make_shared<AudioAdStandIn>(sim);
        overlay = AdOverlay::Create(mediation, audio);
        mediation->InitializeSdk();
        Run(0.2);
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Advances in steps of 0.05 s until the engine clock has moved by the given time, so 0.2 s is
    // four frames. The loop ends only because RunFrame moves that clock.
    void Run(double seconds) {
        // The small allowance keeps floating-point rounding from adding a frame when the steps add
        // up to just under the target.
        const double end = Time::realtimeSinceStartup + seconds - 1e-6;
        while (Time::realtimeSinceStartup < end) {
            loop.RunFrame(0.05f);
            mediation->Update();
            audio->Update();
        }
    }
    // Sends press and release at the same point in two separate calls, so the UI handles the press
    // before it sees the release. Each span covers one local event, which lives until the call
    // returns.
    void Tap(Vector2 p) {
        PointerEvent down{PointerEventType::Down, 0, p}, up{PointerEventType::Up, 0, p};
        UISystem::Instance().ProcessPointers(std::span<const PointerEvent>(&down, 1));
        UISystem::Instance().ProcessPointers(std::span<const PointerEvent>(&up, 1));
    }
    NullRenderer renderer;
    FrameLoop loop;
    std::shared_ptr<AdMediationStandIn> mediation;
    std::shared_ptr<AudioAdStandIn> audio;
    // Not owned by the fixture: Create returns it and no test deletes it.
    AdOverlay* overlay = nullptr;
};

TEST_F(AdOverlayTest, AFullscreenAdCoversTheScreenAndClosesOnlyByItsButtonAfterTheCountdown) {
    int hidden = 0;
    auto onAdHidden = mediation->Rewarded.OnAdHiddenEvent.Add([&](auto&, auto&) { ++hidden; });
    mediation->LoadRewardedAd("rv");
    // Longer than the 0.2 s load latency, so the ad is ready to be shown.
    Run(0.3);
    mediation->ShowRewardedAd("rv", "", "");
    Run(1);
    ASSERT_TRUE(overlay->FullscreenShown());
    const Vector2 corner{540 - 55, 960 - 55}; // where the close button comes
    GameObject* hit = UISystem::Instance().HitTest({270, 480});
    ASSERT_NE(hit, nullptr) << "the ad takes every tap; nothing reaches the scene below";
    EXPECT_EQ(hit->transform()->root(), overlay->transform()->root());
    EXPECT_FALSE(overlay->PressClose()) << "no close button during the countdown";
    // One second into the ad this tap lands where the button will be, at (485, 905), and must do
    // nothing. The same tap at about 5.6 s closes the ad, so the countdown has to end between
    // those two moments.
    Tap(corner);
    Run(0.1);
    EXPECT_TRUE(overlay->FullscreenShown());
    Run(4.5);
    Tap(corner);
    Run(0.1);
    EXPECT_FALSE(overlay->FullscreenShown()) << "the close button, tapped, closes the ad";
    // Exactly one hidden event also shows that the early tap and the refused PressClose did not
    // report a close.
    EXPECT_EQ(hidden, 1);
}

TEST_F(AdOverlayTest, TheBannerSitsAtItsPlaceOnlyWhileShownAndLoaded) {
    mediation->CreateBanner("bn", BannerPosition::TopCenter);
    mediation->ShowBanner("bn");
    // Loading takes 0.2 s: at 0.1 s the banner has been asked for but is not there, and at 0.4 s
    // it is.
    Run(0.1);
    EXPECT_FALSE(overlay->BannerShown()) << "not loaded yet";
    Run(0.3);
    ASSERT_TRUE(overlay->BannerShown());
    // Screen y grows upwards, so 940 is 20 below the top edge of a 960 high screen.
    GameObject* banner = UISystem::Instance().HitTest({270, 960 - 20});
    ASSERT_NE(banner, nullptr) << "a top banner is at the top";
    mediation->HideBanner("bn");
    Run(0.1);
    EXPECT_FALSE(overlay->BannerShown());
}

TEST_F(AdOverlayTest, TheAudioLogoShowsOnItsRectangleWhilePlaying) {
    GameObject* canvasGo = SceneManager::GetActiveScene()->CreateGameObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>();
    GameObject* place = SceneManager::GetActiveScene()->CreateGameObject("Place", canvasGo->transform());
    auto* rect = place->AddComponent<RectTransform>();
    // The place is off centre on purpose: a logo that ignored the linked rectangle and sat in the
    // middle of the screen would fail the comparison below.
    rect->anchoredPosition = Vector2{200, -300};
    rect->sizeDelta = {300, 150};
    auto unit = audio->CreateAdUnit(IAudioAdService::AUDIO_LOGO_AD_UNIT);
    audio->Initialize("key", "");
    // Covers the 0.1 s initialisation, so the unit can be linked and played afterwards.
    Run(0.2);
    unit->LinkLogoToRectTransform(AudioLogoPosition::Center, rect, canvasGo->GetComponent<Canvas>());
    Run(0.1);
    EXPECT_FALSE(overlay->AudioLogoShown()) << "placed, not playing";
    unit->ShowAd();
    Run(0.1);
    ASSERT_TRUE(overlay->AudioLogoShown());
    UIRect placeRect{}, logoRect{};
    ASSERT_TRUE(UISystem::Instance().ScreenRect(*rect, placeRect));
    GameObject* logo = overlay->transform()->Find("AudioLogo")->gameObject();
    ASSERT_TRUE(UISystem::Instance().ScreenRect(*logo->GetComponent<RectTransform>(), logoRect));
    // Centres are compared, not edges, because the logo may differ in size from the rectangle it
    // is placed on. One unit of difference is allowed for rounding.
    EXPECT_NEAR(logoRect.x + logoRect.width / 2, placeRect.x + placeRect.width / 2, 1);
    EXPECT_NEAR(logoRect.y + logoRect.height / 2, placeRect.y + placeRect.height / 2, 1);
    Run(5);
    EXPECT_FALSE(overlay->AudioLogoShown()) << "over after its few seconds";
}

} // namespace

#include "platform/render/Camera.h"
#include "platform/standins/InGameAdBoard.h"
#include "platform/standins/InGameAdStandIn.h"
#include "platform/services/ServiceRegistry.h"

namespace {

// The board is given neither the SDK nor a camera directly, so it has to find the service through
// the registry. Its picture needs two things, a camera and a started SDK, and the steps add them
// one at a time to show that the camera alone is not enough.
TEST_F(AdOverlayTest, AnInGameBoardShowsItsPictureOnlyForTheSdksCameraWhileTheSdkRuns) {
    auto sdk = std::make_shared<InGameAdStandIn>();
    ServiceRegistry::SetInGameAds(sdk);
    auto* scene = SceneManager::GetActiveScene();
    Camera* main = scene->CreateGameObject("Main Camera")->AddComponent<Camera>();
    Camera* store = scene->CreateGameObject("Store_Cam")->AddComponent<Camera>();
    auto* board = scene->CreateGameObject("Board")->AddComponent<InGameAdBoard>();
    Run(0.1);
    EXPECT_FALSE(board->Showing()) << "no SDK session yet";
    sdk->SetCamera(main);
    Run(0.1);
    EXPECT_FALSE(board->Showing()) << "a camera, but the SDK has not started";
    sdk->Initialize("key", InGamePlatformMode::Mobile, false, {}, {});
    Run(0.1);
    EXPECT_EQ(board->ShownFor(), main);
    sdk->SetCamera(store);
    Run(0.1);
    EXPECT_EQ(board->ShownFor(), store) << "the picture follows the camera in use";
    sdk->Terminate();
    Run(0.1);
    EXPECT_FALSE(board->Showing());
    ServiceRegistry::SetInGameAds(nullptr);
}

} // namespace
