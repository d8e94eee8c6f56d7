#pragma once
// The HUD scene drawn on a hidden window of a virtual display, for tests that write pictures of it into a
// folder of their own and look at their pixels. Skips where there is no display to draw on.
#include "tests/game/core/HudSceneFixture.h"
#include "tests/support/OnScreen.h"

#include "game/core/HudSprites.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

#include <filesystem>
#include <string>

namespace game_test {

class HudPicturesTest : public HudSceneTest {
  protected:
    static constexpr int W = 540, H = 960;
    explicit HudPicturesTest(std::string dir) : _dir(std::move(dir)) {}

    void SetUp() override {
        HudSceneTest::SetUp();
        if (std::string why = screen.Open(W, H); !why.empty()) GTEST_SKIP() << why;
        UseShippedAssets();
        kw::UISystem::Instance().SetRenderer(screen.Renderer());
        kw::Camera::SetScreenSize(W, H);
        kw::Canvas::SetScreenSize(W, H);
        input.SetScreenSize(W, H);
        game::HudSprites::Register();
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        HudSceneTest::TearDown();
        kw::UISystem::Instance().SetRenderer(nullptr);
        screen.Close();
    }
    // Draws the scene as it is now and writes it as NAME.png into the test's folder; returns the picture.
    kw::Image Picture(const std::string& name) {
        std::string error;
        kw::Image img = screen.Shot(_dir + "/" + name + ".png", error);
        EXPECT_FALSE(img.IsEmpty()) << error;
        EXPECT_EQ(img.width, W);
        EXPECT_EQ(img.height, H);
        return img;
    }

    kw::test::OnScreen screen;

  private:
    std::string _dir;
};

} // namespace game_test
