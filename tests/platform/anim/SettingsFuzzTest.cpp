// The shipped animator controller with one value replaced by something hostile, or cut off: each copy is
// either read, or refused with an error naming its file, and an animator given what was read either runs
// or says why not. Nothing may crash, hang or throw.
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/RenderTypes.h"

#include "support/LogCapture.h"
#include "support/SettingsDamage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class SettingsFuzz : public ::testing::Test {
  protected:
    void SetUp() override {
        _assets = Application::assetsPath();
        Engine::Get().Reset();
        RegisterRenderTypes();
        RegisterAnimTypes();
    }
    void TearDown() override {
        Application::SetAssetsPath(_assets);
        Engine::Get().Reset();
    }
    TempFolder dir;

  private:
    std::string _assets;
};

} // namespace

TEST_F(SettingsFuzz, DamagedControllersAreRefusedOrRunOrSayWhyNot) {
    nlohmann::json good = test::ShippedDocument("Anim/Walker");
    GameObject* figure = Resources::Instantiate("Prefab/Sample/Walker");
    ASSERT_NE(figure, nullptr) << Resources::LastError();
    auto* animator = figure->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    test::DamagedRounds<AnimatorController>(
        dir.Path(), good, 1500, [&](std::shared_ptr<AnimatorController> c) {
            LogCapture capture;
            if (animator->SetController(c, "Fuzz.json")) {
                animator->SetBool("Walking", true);
                for (int i = 0; i < 5; ++i)
                    animator->Step(0.1f);
                return;
            }
            auto errors = capture.AtLeast(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u) << capture.Joined();
            EXPECT_NE(errors[0].message.find("Fuzz.json"), std::string::npos) << errors[0].message;
        });
}
