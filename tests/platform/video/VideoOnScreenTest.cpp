// A clip on a full-screen raw image under a real GL context: what is on screen is the decoded picture,
// the right way up, and it moves on. The frames are written as PNGs one can open.
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

#include "support/OnScreen.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class VideoOnScreen : public ::testing::Test {
  protected:
    static constexpr int W = 270, H = 480;
    void SetUp() override {
        Engine::Get().Reset(); // before the screen wires its renderer in
        if (std::string why = screen.Open(W, H); !why.empty()) GTEST_SKIP() << why;
        UISystem::Instance().SetRenderer(screen.Renderer());
        Camera::SetScreenSize(W, H);
        Canvas::SetScreenSize(W, H);
    }
    void TearDown() override {
        Engine::Get().Reset(); // while the screen's renderer still exists
        screen.Close();
    }
    // Mean difference per channel between the screen and the decoded picture.
    static double MeanDifference(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return 255;
        double sum = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        return sum / (double(a.width) * a.height * 3);
    }
    test::OnScreen screen;
    FrameLoop loop;
};

} // namespace

TEST_F(VideoOnScreen, TheClipIsOnScreenTheRightWayUpAndMovesOn) {
    Scene& scene = *SceneManager::GetActiveScene();
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 0};
    GameObject* canvas = scene.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = scene.CreateGameObject("Screen", canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    go->AddComponent<UI::RawImage>();
    auto* player = go->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    player->muted = true;
    player->clip = "Video/StrollTown";
    ASSERT_TRUE(player->Play());

    std::string error;
    Image first = screen.Shot("video_frame_0.png", error);
    ASSERT_FALSE(first.IsEmpty()) << error;
    EXPECT_LT(MeanDifference(first, player->currentImage()), 6.0) << "the decoded picture, unflipped";

    for (int i = 0; i < 60; ++i)
        loop.RunFrame(1.0f / 60);
    ASSERT_EQ(player->frame(), 24);
    Image later = screen.Shot("video_frame_24.png", error);
    ASSERT_FALSE(later.IsEmpty()) << error;
    EXPECT_LT(MeanDifference(later, player->currentImage()), 6.0);
    EXPECT_GT(test::OnScreen::PixelsThatDiffer(first, later), 500) << "a second later the picture has moved";
}
