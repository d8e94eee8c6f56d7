// The stand-ins as the executable installs them: what the SDK layer reaches through the registry works.
#include "app/kernelworks/ServiceStandIns.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/standins/ReviewStandIn.h"
#include "sdk/core/CustomReviewManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

TEST(ServiceStandIns, TheGamesReviewRequestShowsTheRatingSheet) {
    kw::TempFolder data;
    // The data path outlives this test, so the old one is kept and put back at the end.
    const std::string before = kw::Application::persistentDataPath();
    ASSERT_TRUE(kw::Application::SetPersistentDataPath(data.Path().string()));
    kw::Engine::Get().Reset();
    kw::LogCapture log;
    kw::ServiceStandIns::Install();
    {
        auto* review = kw::SceneManager::GetActiveScene()
                           ->CreateGameObject("CustomReviewManager")
                           ->AddComponent<CustomReviewManager>();
        review->StoreReview();
        // Sixty frames of 1/60 s give the request about a second of game time to reach the review
        // service and open its sheet.
        kw::FrameLoop loop;
        for (int f = 0; f < 60; ++f)
            loop.RunFrame(FRAME);
        auto* service = dynamic_cast<kw::ReviewStandIn*>(kw::ServiceRegistry::Review().get());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->Launches(), 1) << log.Joined();
        EXPECT_NE(service->Sheet(), nullptr);
        EXPECT_TRUE(log.AtLeast(kw::LogLevel::Exception).empty()) << log.Joined();
    }
    kw::Engine::Get().Reset();
    // This static outlives the scene, so it is cleared once the engine reset has dropped the
    // objects, lest a later test find a manager from this one.
    CustomReviewManager::instance.Reset();
    kw::ServiceStandIns::Uninstall();
    kw::Application::SetPersistentDataPath(before);
}

} // namespace
