// The review component over the store's review service stand-in: request, then launch on success; the
// rating sheet the player closes; which component is the instance.
#include "sdk/core/CustomReviewManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/standins/ReviewStandIn.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/ui/Button.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class CustomReviewManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kw::Engine::Get().Reset();
        service = std::make_shared<kw::ReviewStandIn>();
        kw::ServiceRegistry::SetReview(service);
    }
    // The instance is static, so it is cleared here to keep one test's component from being seen
    // by the next.
    void TearDown() override {
        kw::Engine::Get().Reset();
        kw::ServiceRegistry::SetReview(nullptr);
        CustomReviewManager::instance.Reset();
    }
    CustomReviewManager* Make(const std::string& name) {
        return kw::SceneManager::GetActiveScene()
            ->CreateGameObject(name)
            ->AddComponent<CustomReviewManager>();
    }
    // Adding 0.5 rounds to the nearest whole frame, because the float quotient can fall just below
    // it. Run(0.1f) gives 6 frames and Run(FRAME) gives 1.
    void Run(float seconds) {
        for (int f = 0; f < int(seconds / FRAME + 0.5f); ++f)
            loop.RunFrame(FRAME);
    }
    // The sheet's button of that name, as the player would press it.
    kw::UI::Button* SheetButton(const std::string& name) const {
        // Null when no sheet is open or no button has that name, so callers assert on the result
        // before using it where that is in question.
        kw::GameObject* sheet = service->Sheet();
        if (!sheet) return nullptr;
        for (auto* b : sheet->GetComponentsInChildren<kw::UI::Button>())
            if (b->gameObject()->Name() == name) return b;
        return nullptr;
    }

    kw::FrameLoop loop;
    kw::LogCapture log;
    std::shared_ptr<kw::ReviewStandIn> service;
};

TEST_F(CustomReviewManagerTest, ASuccessfulRequestShowsTheSheetUntilThePlayerClosesIt) {
    CustomReviewManager* review = Make("Review");
    review->StoreReview();
    EXPECT_EQ(service->Requests(), 1);
    Run(0.2f);
    EXPECT_EQ(service->Sheet(), nullptr) << "the request is still under way";
    Run(0.3f);
    ASSERT_NE(service->Sheet(), nullptr);
    EXPECT_EQ(service->Launches(), 1);

    ASSERT_NE(SheetButton("Submit"), nullptr);
    EXPECT_FALSE(SheetButton("Submit")->interactable) << "nothing to send before a star is chosen";
    SheetButton("Star_4")->onClick.Invoke();
    EXPECT_TRUE(SheetButton("Submit")->interactable);
    SheetButton("Submit")->onClick.Invoke();
    // No frame has run since the click, so the sheet has to go within the button's own handler.
    EXPECT_EQ(service->Sheet(), nullptr);
    Run(0.1f);
    EXPECT_EQ(service->Ratings(), std::vector<int>{4});

    // Each call is a run of its own.
    review->StoreReview();
    Run(0.5f);
    ASSERT_NE(SheetButton("Not_Now"), nullptr);
    SheetButton("Not_Now")->onClick.Invoke();
    // Closing with Not_Now is recorded as a rating of 0, after the 4 from the first run.
    EXPECT_EQ(service->Ratings(), (std::vector<int>{4, 0}));
    EXPECT_EQ(service->Requests(), 2);
}

TEST_F(CustomReviewManagerTest, AFailedRequestLaunchesNothingAndLogsNothing) {
    service->Settings().errorCode = 3;
    Make("Review")->StoreReview();
    // Two seconds is well past the half second in which a successful request shows its sheet, so a
    // late launch would be noticed.
    Run(2);
    EXPECT_EQ(service->Requests(), 1);
    EXPECT_EQ(service->Launches(), 0);
    EXPECT_EQ(service->Sheet(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Joined();
}

// The first component stays the instance while it lives; once destroyed it is no longer named, and the
// next one made takes its place.
TEST_F(CustomReviewManagerTest, TheFirstComponentIsTheInstanceUntilItIsDestroyed) {
    CustomReviewManager* first = Make("First");
    Make("Second");
    EXPECT_EQ(CustomReviewManager::instance.Get(), first);
    kw::Destroy(first->gameObject());
    Run(FRAME);
    // The component named Second does not move up when the first goes: the instance stays empty
    // until another component is made.
    EXPECT_FALSE(CustomReviewManager::instance);
    CustomReviewManager* third = Make("Third");
    EXPECT_EQ(CustomReviewManager::instance.Get(), third);
}

TEST_F(CustomReviewManagerTest, WithoutAServiceARequestIsReportedAndNothingHappens) {
    // Only the registry loses the service. The fixture keeps its own pointer, so the request count
    // can still be read and must be 0.
    kw::ServiceRegistry::SetReview(nullptr);
    Make("Review")->StoreReview();
    Run(1);
    EXPECT_EQ(service->Requests(), 0);
    // Exactly one line at warning level or above, unlike a request the service itself fails, which
    // logs nothing.
    ASSERT_EQ(log.AtLeast(kw::LogLevel::Warning).size(), 1u);
}

} // namespace
