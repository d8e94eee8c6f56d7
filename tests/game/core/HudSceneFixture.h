#pragma once
// The game scene with what the HUD talks to made observable: a silent audio backend that records every
// sound, haptics that record every pulse, and a review service that counts requests. Buttons are pressed
// through their click events, as the UI raises them.
#include "tests/game/core/GameSceneFixture.h"

#include "game/core/HudWidgets.h"
#include "game/machine/Spawner.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/standins/RecordingHaptics.h"
#include "platform/standins/ReviewStandIn.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/core/CustomReviewManager.h"

#include <functional>

namespace game_test {

class HudSceneTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        kw::Audio::SetBackend(&audio);
        haptics = std::make_shared<kw::RecordingHaptics>();
        kw::ServiceRegistry::SetHaptics(haptics);
        review = std::make_shared<kw::ReviewStandIn>();
        kw::ServiceRegistry::SetReview(review);
        // The silent backend ends voices on the clock it is given.
        loop.Add(kw::FramePhase::EndOfFrame, [this](float) { audio.Update(kw::Time::time); });
    }
    void TearDown() override {
        GameSceneTest::TearDown();
        kw::ServiceRegistry::SetReview(nullptr);
        kw::ServiceRegistry::SetHaptics(nullptr);
        kw::Audio::SetBackend(nullptr);
    }

    // Builds the scene, lets the test change scene values that the controller reads from its start on,
    // and runs the first frame.
    game::GameManager* LaunchWith(const std::function<void(game::GameManager&)>& sceneValues) {
        BuildScene();
        if (gm && sceneValues) sceneValues(*gm);
        Frame();
        return gm;
    }

    static void Press(const kw::Ref<kw::UI::Button>& button) {
        ASSERT_TRUE(button);
        button->onClick.Invoke();
    }
    // fingers new touches in one frame, lifted on the next.
    void Touches(int fingers) {
        for (int f = 0; f < fingers; ++f)
            input.TouchDown(f, {100.0f + 40 * f, 700});
        Frame();
        for (int f = 0; f < fingers; ++f)
            input.TouchUp(f);
        Frame();
    }
    int Plays(const std::string& clip) const { return audio.PlayCount(clip); }
    bool Shown(const kw::GameObject* go) const { return go && go->activeSelf(); }
    template <class T> bool Shown(const kw::Ref<T>& c) const { return c && c->gameObject()->activeSelf(); }
    // x of a widget in its parent, as the slides move it.
    static float X(const kw::Component* c) { return game::hud::LocalX(c->gameObject()); }
    static float X(const kw::GameObject* go) { return game::hud::LocalX(go); }

    kw::NullAudioBackend audio;
    std::shared_ptr<kw::RecordingHaptics> haptics;
    std::shared_ptr<kw::ReviewStandIn> review;
};

} // namespace game_test
