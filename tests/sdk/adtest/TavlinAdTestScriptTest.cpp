/*
 * Runs the ad test scene's script against the simulated ad SDK: a rewarded show started by a
 * button tap, then repeated entering and leaving of the scene. Open builds the objects the script
 * needs and returns it running. The script's handlers sit on AdsManager's static events, which
 * outlive a scene, so the tests count them after entering and after unloading.
 */
#include "sdk/adtest/TavlinAdTestScript.h"

#include "../ads/AdsFixture.h"
#include "platform/ui/Button.h"

namespace {

using namespace adtest;
using Quillfen::AdsManager;
using Quillfen::TavlinAdTestScript;

class TavlinAdTestScriptTest : public AdsFixture {
  protected:
    // The scene's script with a loading canvas and two buttons; Awake runs as it is added.
    TavlinAdTestScript* Open() {
        auto* scene = kw::SceneManager::GetActiveScene();
        loading = scene->CreateGameObject("LoadingCanvas");
        loading->SetActive(false);
        kw::GameObject* buttons = scene->CreateGameObject("Buttons");
        showRV = scene->CreateGameObject("Ads_ShowRV", buttons->transform())->AddComponent<kw::UI::Button>();
        kw::GameObject* go = scene->CreateGameObject("AdTest");
        // The object stays inactive until both fields are set, so that activating it at the end
        // starts the script with its canvas and buttons in place.
        go->SetActive(false);
        auto* script = go->AddComponent<TavlinAdTestScript>();
        script->_bigBadCanvas = loading;
        script->_buttons = buttons;
        go->SetActive(true);
        return script;
    }
    kw::GameObject* loading = nullptr;
    kw::UI::Button* showRV = nullptr;
};

TEST_F(TavlinAdTestScriptTest, ARewardedShowCoversTheSceneAndPutsTheRewardOnThePanelOnce) {
    StartAds();
    TavlinAdTestScript* script = Open();
    showRV->onClick.Invoke();
    EXPECT_TRUE(loading->activeSelf());
    // Seven seconds cover the ad's 5 s countdown, its close and the reward.
    Run(7);
    EXPECT_FALSE(loading->activeSelf());
    int rewards = 0, shown = 0, hidden = 0;
    for (const auto& line : script->PanelLines()) {
        // Each comparison adds 1 on a match and 0 otherwise.
        rewards += line == TavlinAdTestScript::REWARD_LINE;
        shown += line == "SHOW LOADING CANVAS";
        hidden += line == "HIDE LOADING CANVAS";
    }
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(shown, 1) << "one handler on the shared before-show list, not two";
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(log->Count(TavlinAdTestScript::REWARD_LINE), 1) << "the panel's lines still reach the log";
}

TEST_F(TavlinAdTestScriptTest, ItsHandlersEndWithTheSceneAndReenteringDoesNotStackThem) {
    StartAds();
    for (int entry = 0; entry < 3; ++entry) {
        Open();
        // A handler left over from the entry before would make this 2 on the second pass.
        EXPECT_EQ(AdsManager::OnBeforeInterstitial.Count(), 1u) << entry;
        EXPECT_EQ(AdsManager::OnAfterRewarded.Count(), 1u) << entry;
        EXPECT_EQ(AdsManager::OnRewardedAdLoaded.Count(), 1u) << entry;
        kw::SceneManager::UnloadAll(); // leaving the scene
        EXPECT_EQ(AdsManager::OnBeforeInterstitial.Count(), 0u) << entry;
        EXPECT_EQ(AdsManager::OnRewardedAdLoaded.Count(), 0u) << entry;
    }
    // The panel's tap has stepped out of the logger: lines go where they went before.
    kw::Log::Message("Test", "after the scene");
    EXPECT_TRUE(log->Has("after the scene"));
    // A show after the scene is gone calls into nothing.
    kw::Time::realtimeSinceStartup = 60;
    // At 60 s the 45 s interstitial interval has passed, so the show is accepted and really raises
    // its before and after events.
    EXPECT_TRUE(AdsManager::ShowInterstitial());
    Run(7);
}

} // namespace
