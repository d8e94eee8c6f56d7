// The HUD glue: the settings panel and its switches, sound on three players, haptic pulses with their
// pause, the rotating camera and the switch between the machine and the store views.
#include "platform/audio/AudioClip.h"
#include "tests/game/core/HudSceneFixture.h"
#include <filesystem>

#include "game/GameSetup.h"
#include "platform/render/Camera.h"
#include "platform/standins/InGameAdStandIn.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/ui/Canvas.h"

#include <cmath>

using game::GameData;
using game::GameManager;
using game_test::HudSceneTest;
using kw::HapticImpact;

namespace {

class HudTest : public HudSceneTest {
  protected:
    // The close button is found by position, as the panel's second child, so reordering the
    // panel's children in the scene breaks this lookup.
    kw::UI::Button* SettingClose() const {
        return gm->Setting_Panel->transform()->GetChild(1)->GetComponent<kw::UI::Button>();
    }
    // Goes through SetIsOn rather than setting the controller's flags, so the test also covers the
    // link from switch to flag. A failed ASSERT leaves only this helper, and the test goes on.
    static void Click(kw::UI::Toggle* toggle) {
        ASSERT_NE(toggle, nullptr);
        toggle->SetIsOn(!toggle->isOn());
    }
    // In degrees. An unturned pivot can read as 0 or as 360, so checks for the reset wrap the
    // value with fmod first.
    float PivotYaw() const { return gm->Mouse_Rot->eulerAngles().y; }
};

TEST_F(HudTest, TheSettingsPanelOpensClosesAndItsSwitchesSilenceSoundAndPulses) {
    Launch();
    ASSERT_FALSE(Shown(gm->Setting_Panel.Get()));
    Press(gm->Setting_Button);
    EXPECT_TRUE(Shown(gm->Setting_Panel.Get()));
    Press(SettingClose());
    EXPECT_FALSE(Shown(gm->Setting_Panel.Get()));
    Press(gm->Setting_Button);

    // One flip each has to end at off, so this relies on both switches starting on.
    Click(gm->Sound_Toggle.Get());
    Click(gm->Vibe_Toggle.Get());
    EXPECT_FALSE(gm->isSound);
    EXPECT_FALSE(gm->isVibe);
    // Cleared only after the presses and flips, so the empty checks below see nothing but the
    // calls made while both switches are off.
    audio.ClearPlays();
    haptics->Clear();
    // All nine pairs are tried, since players 0 and 1 start a clip by another rule than player 2
    // and each path has to respect the switch.
    for (int clip = 0; clip < 3; ++clip)
        for (int player = 0; player < 3; ++player)
            gm->Sound(clip, player);
    gm->Vibe(0);
    EXPECT_TRUE(audio.Plays().empty());
    EXPECT_TRUE(haptics->Calls().empty());

    Click(gm->Sound_Toggle.Get());
    Click(gm->Vibe_Toggle.Get());
    EXPECT_TRUE(gm->isSound && gm->isVibe);
    // One frame gives anything held back while the sound was off the chance to start before the
    // check.
    Frame();
    EXPECT_TRUE(audio.Plays().empty()) << "missed sounds are not replayed";
    gm->Sound(2, 0);
    // This comes one frame after the muted Vibe(0), well inside the 0.1 s pause, and must still be
    // felt: a pulse refused by the switch does not begin a pause.
    gm->Vibe(2);
    EXPECT_EQ(Plays("coin"), 1);
    EXPECT_EQ(haptics->Calls(), std::vector<HapticImpact>{HapticImpact::Heavy});
}

// The tune loops on a player of its own from the start; the sound switch mutes it and, switched back on,
// lets it go on where it has got to. Repeated pops take turns between the takes, each at another pitch.
TEST_F(HudTest, TheTuneLoopsOnItsOwnPlayerAndTheSoundSwitchMutesAndResumesIt) {
    std::filesystem::create_directories(assets.Path() / "Sounds");
    for (const char* name : {"music", "tap_2", "tap_3"}) {
        std::string error;
        const auto clip = kw::AudioClip::FromSamples(std::vector<std::int16_t>(4410, 900), 1, 44100, name);
        ASSERT_TRUE(clip.SaveWav((assets.Path() / "Sounds" / (std::string(name) + ".wav")).string(), error))
            << error;
    }
    Launch();
    std::vector<kw::NullAudioBackend::PlayRecord> tune;
    for (const auto& p : audio.Plays())
        if (p.clip == "music") tune.push_back(p);
    ASSERT_EQ(tune.size(), 1u);
    EXPECT_TRUE(tune[0].loop);
    ASSERT_EQ(gm->_audio.size(), 4u);
    EXPECT_TRUE(gm->_audio[3]->isPlaying());
    const kw::IAudioBackend::VoiceId voice = tune[0].voice;
    Run(2);
    EXPECT_TRUE(audio.IsPlaying(voice)) << "a tenth of a second of samples, looping";
    const float heard = audio.VoiceVolume(voice);
    EXPECT_GT(heard, 0);

    audio.ClearPlays();
    for (int i = 0; i < 4; ++i)
        gm->Sound(0, 0);
    const auto& pops = audio.Plays();
    ASSERT_EQ(pops.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{pops[0].clip, pops[1].clip, pops[2].clip, pops[3].clip}),
              (std::vector<std::string>{"pop", "tap_2", "tap_3", "pop"}));
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(pops[size_t(i)].pitch, pops[size_t(i) - 1].pitch) << i;

    Press(gm->Setting_Button);
    Click(gm->Sound_Toggle.Get());
    ASSERT_FALSE(gm->isSound);
    Run(1);
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_EQ(audio.VoiceVolume(voice), 0) << "muted with the clips";
    Click(gm->Sound_Toggle.Get());
    Run(1);
    EXPECT_EQ(audio.VoiceVolume(voice), heard) << "the same voice, heard again";
    EXPECT_EQ(audio.PlayCount("music"), 0) << "resumed, not started over";
}

// Players 0 and 1 restart whatever they play; player 2 waits its turn; any other number plays nothing.
TEST_F(HudTest, SoundPlaysItsClipOnItsPlayerByThePlayersRules) {
    Launch();
    audio.ClearPlays();
    struct Row {
        int clip, player;
        const char* heard; // empty: nothing starts
    };
    const Row rows[] = {{0, 0, "pop"}, {0, 0, "pop"}, {1, 1, "burst"}, {2, 2, "coin"},
                        {2, 2, ""},    {0, 2, ""},    {1, 3, ""},      {1, -1, ""}};
    // The rows share the players' state, so their order matters: "coin" in the fourth row keeps
    // player 2 busy, which is why the next two rows start nothing. 3 and -1 lie outside the three
    // players.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.clip) + " on " + std::to_string(r.player));
        const std::size_t before = audio.Plays().size();
        gm->Sound(r.clip, r.player);
        // The count is checked before the clip name, as back() would otherwise show an earlier
        // row's sound. An empty heard string begins with the terminating zero, so the expected
        // growth is 0.
        ASSERT_EQ(audio.Plays().size(), before + (*r.heard ? 1 : 0));
        if (*r.heard) {
            EXPECT_EQ(audio.Plays().back().clip, r.heard);
        }
    }
    EXPECT_TRUE(gm->_audio[2]->isPlaying());
    const auto& plays = audio.Plays();
    ASSERT_GE(plays.size(), 2u);
    // A voice stands for one start of a clip, not for a player. The first two entries are the pops
    // of the first two rows, both on player 0.
    EXPECT_FALSE(audio.IsPlaying(plays[0].voice)) << "player 0's second pop replaced its first";
    EXPECT_TRUE(audio.IsPlaying(plays[1].voice));
    Run(1); // the reward clip is over
    gm->Sound(2, 2);
    EXPECT_EQ(audio.Plays().back().clip, "coin");
}

// Two touches in one frame: two tap sounds on player 0 (the second restarts the first) and one pulse, as
// the second comes within the pause. The pause is 0.1 s; a pulse asked for during it is dropped.
TEST_F(HudTest, TouchesSoundEachTimeButPulseAtMostOncePerPause) {
    UseShippedAssets();
    Launch();
    // Long enough for the pause after any pulse at the start to run out, so the touches below meet
    // a player and haptics at rest.
    Run(0.5f);
    audio.ClearPlays();
    haptics->Clear();
    Touches(2);
    EXPECT_EQ(Plays("pop"), 2);
    EXPECT_EQ(haptics->Calls(), std::vector<HapticImpact>{HapticImpact::Light});

    // Outlasts the pause begun by the touches, so the first step, asked for after 0 frames, is
    // felt.
    Run(0.2f);
    haptics->Clear();
    struct Step {
        int frames; // before the pulse is asked for
        bool felt;
    };
    // 5 frames are 0.083 s, 7 are 0.117 s.
    const Step steps[] = {{0, true}, {3, false}, {2, false}, {2, true}, {12, true}};
    // Frames count from the step before. After the felt pulse, the requests come 3, 5 and 7 frames
    // later: 0.05 s and 0.083 s are dropped, 0.117 s is felt. Had a dropped request restarted the
    // pause, the third would come only 2 frames into it and fail.
    for (const Step& s : steps) {
        for (int f = 0; f < s.frames; ++f)
            Frame();
        const std::size_t before = haptics->Calls().size();
        gm->Vibe(1);
        EXPECT_EQ(haptics->Calls().size(), before + (s.felt ? 1 : 0)) << "after " << s.frames << " frames";
    }
    int vibeLines = 0;
    for (const auto& line : log.Lines())
        vibeLines += line.message == "Vibe";
    // The pulse of the touches and the three felt steps make four; more lines are allowed.
    EXPECT_GE(vibeLines, 4);
}

// The same button switches the camera on and off, and the pivot is turned by dragging a finger
// while it is on.
TEST_F(HudTest, SwitchingTheRotatingCameraOffResetsThePivot) {
    Launch();
    ASSERT_FALSE(Shown(gm->Rot_Cam.Get()));
    Press(gm->Cam_Rotate_Button);
    EXPECT_TRUE(Shown(gm->Rot_Cam.Get()));
    input.TouchDown(0, {100, 500});
    Frame();
    // Each move gets its own frame, so the controller sees three separate drags of 150, 150 and 1
    // pixels rather than one long one.
    for (float x : {250.0f, 400.0f, 401.0f}) {
        input.TouchMove(0, {x, 500});
        Frame();
    }
    input.TouchUp(0);
    Frame();
    EXPECT_NEAR(PivotYaw(), 30, 1e-3);
    Press(gm->Cam_Rotate_Button);
    EXPECT_FALSE(Shown(gm->Rot_Cam.Get()));
    EXPECT_NEAR(std::fmod(PivotYaw(), 360), 0, 1e-3);
    Press(gm->Cam_Rotate_Button);
    EXPECT_TRUE(Shown(gm->Rot_Cam.Get()));
    EXPECT_NEAR(std::fmod(PivotYaw(), 360), 0, 1e-3) << "on again, from the reset rotation";
}

// The three flags are compared together, so a view that shows its own canvas but leaves the other
// one up fails too.
TEST_F(HudTest, TheStoreViewSwapsTheCamerasAndCanvasesAndBack) {
    Launch();
    // The flags stand for the store camera, the main canvas and the store canvas, in that order,
    // read afresh at each call.
    auto views = [this] {
        return std::array<bool, 3>{Shown(gm->Store_Cam.Get()), Shown(gm->Main_Canvas.Get()),
                                   Shown(gm->Store_Canvas.Get())};
    };
    // The in-game ad boards follow the camera on screen, whether or not the ads have started.
    auto inGameAds = std::make_shared<kw::InGameAdStandIn>();
    // Registered after the launch, so the camera has to be handed over when the view is switched,
    // not just at the start.
    kw::ServiceRegistry::SetInGameAds(inGameAds);
    EXPECT_EQ(views(), (std::array<bool, 3>{false, true, false}));
    Press(gm->Store_Button);
    EXPECT_EQ(views(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(inGameAds->CurrentCamera(), gm->Store_Cam->GetComponent<kw::Camera>());
    Press(gm->Machine_Button);
    EXPECT_EQ(views(), (std::array<bool, 3>{false, true, false}));
    // Without this, the next check would also pass if both cameras were null.
    ASSERT_NE(inGameAds->CurrentCamera(), nullptr);
    EXPECT_EQ(inGameAds->CurrentCamera(), kw::Camera::main());
    EXPECT_NE(inGameAds->CurrentCamera(), gm->Store_Cam->GetComponent<kw::Camera>());
    kw::ServiceRegistry::SetInGameAds(nullptr);
}

// The scene as shipped wires every widget the controller looks up, so a start reports no set-up error.
TEST_F(HudTest, TheShippedSceneWiresEveryWidget) {
    UseShippedAssets();
    Launch();
    Frame();
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        EXPECT_NE(line.tag, "GameManager") << line.message;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(gm->Upgrade_Button_Text[i]) << i;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(gm->RV_Text[i]) << i;
        EXPECT_EQ(gm->RV_Button_Group[i]->onClick.ListenerCount(), 1u) << i;
    }
    EXPECT_TRUE(gm->Income_Text && gm->NextLevel_Price_text && gm->Sound_Toggle && gm->Vibe_Toggle);
    EXPECT_TRUE(gm->Check_Img && gm->Check_Line_Img && gm->Recive_Button);
    for (const auto& text : gm->Order_Text)
        EXPECT_TRUE(text);
    EXPECT_EQ(gm->_audio.size(), 4u) << "three players for the clips, one for the tune";
    EXPECT_EQ(gm->RV_Text[0]->text, "生产  X2");
    EXPECT_EQ(gm->RV_Text[3]->text, "金爆米花");
}

// Plays through one of each counted event on stage 0, then reads the report while the controller
// is still alive.
TEST_F(HudTest, TheRunReportCountsLevelsFeversBoostsAndOrdersPerStage) {
    UseShippedAssets();
    Launch();
    // Enough for every purchase below, so no press is refused for lack of money.
    gm->Money = 1e12;
    Press(gm->Upgrade_Button[0]);
    Press(gm->Upgrade_Button[0]);
    Press(gm->Upgrade_Button[2]);
    // Fills the gauge by hand instead of waiting; the frame lets the controller act on the full
    // gauge before the button is pressed.
    gm->Fever_time = gm->Max_Fever_time;
    Frame();
    Press(gm->Auto_Button);
    Press(gm->RV_Button_Group[0]);
    Run(60.1f);
    ASSERT_TRUE(gm->isOrder);
    // Completes the order without the taps or pieces it asks for. The 0.6 s let the check mark's
    // line fill, after which the receive button is offered.
    gm->Order_Current_Count = gm->Order_Max_Count;
    Run(0.6f);
    Press(gm->Recive_Button);

    const nlohmann::json report = game::GameSetup::ReportFields({});
    const nlohmann::json& first = report.at("stages").at(0);
    // Upgrade button 0 was pressed twice, button 1 not at all and button 2 once, which gives the
    // levels 2, 0 and 1.
    EXPECT_EQ(first.at("popcorn_level"), 2);
    EXPECT_EQ(first.at("income_level"), 0);
    EXPECT_EQ(first.at("object_level"), 1);
    EXPECT_EQ(first.at("fevers"), 1);
    EXPECT_EQ(first.at("boosts"), 1);
    EXPECT_EQ(first.at("orders_done"), 1);
    EXPECT_FALSE(report.at("stages").at(1).contains("popcorn_level")) << "stage 1 was not made";
    // One entry for each boost button: only button 0 was pressed, once.
    EXPECT_EQ(report.at("boosts_by_button"), nlohmann::json::array({1, 0, 0, 0}));
}

// Floating money belongs to the machine it rose from: a stage switch takes every text off the screen.
TEST_F(HudTest, AStageSwitchClearsTheFloatingMoney) {
    UseShippedAssets();
    GameData record;
    // With stage 1 reached the game starts there, which leaves stage 0 as a place to switch to.
    record.Max_Stage_Level = 1;
    StoreRecord(record);
    Launch();
    // Stops at the first frame with a text in use, so that it is still floating at the switch; 600
    // frames, about 10 s, bound the wait.
    for (int k = 0; k < 600 && gm->Floating_Using_Pool->childCount() == 0; ++k)
        Frame();
    ASSERT_GT(gm->Floating_Using_Pool->childCount(), 0) << "the machine paid something";
    Press(gm->MPS_Button[0]);
    EXPECT_EQ(gm->Floating_Using_Pool->childCount(), 0);
    // Texts go back to the waiting pool for reuse, so they have to be inactive there as well as
    // gone from the pool in use.
    for (int i = 0; i < gm->Floating_Waiting_Pool->childCount(); ++i)
        EXPECT_FALSE(gm->Floating_Waiting_Pool->GetChild(i)->gameObject()->activeSelf());
}

TEST_F(HudTest, ARingSpreadsAndFadesWhereAFingerLands) {
    Launch();
    // Canvas and input each hold a screen size and need the same one. The canvas is twice as wide
    // and high as this screen, so the touch at (135, 240) belongs at (270, 480).
    kw::Canvas::SetScreenSize(540, 960);
    input.SetScreenSize(540, 960);
    input.TouchDown(0, {135, 240});
    Frame();
    kw::Transform* pool = gm->Ripple_Pool.Get();
    ASSERT_NE(pool, nullptr);
    kw::Transform* ring = pool->GetChild(0);
    ASSERT_TRUE(ring->gameObject()->activeSelf());
    // A quarter of the way across and up: a quarter of the 1080 x 1920 canvas.
    EXPECT_NEAR(ring->localPosition().x, 270, 1);
    EXPECT_NEAR(ring->localPosition().y, 480, 1);
    input.TouchUp(0);
    // By then the ring's spread is over and it has to be switched off, ready for a later touch.
    Run(0.5f);
    EXPECT_FALSE(ring->gameObject()->activeSelf());
}

} // namespace
