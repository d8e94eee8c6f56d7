// The controller's HUD glue: the start-up wiring of every button and switch, the child widgets looked up by
// index, the settings panel, sound, vibration, the rotating camera and the switch between the machine and
// the store views.
#include "game/core/GameManager.h"
#include "game/core/HudWidgets.h"
#include "game/core/StageManager.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UITweens.h"
#include "sdk/ads/AdsManager.h"

#include <filesystem>

namespace game {

namespace {

constexpr const char* TAG = "GameManager";
constexpr const char* SOUND_FOLDER = "Sounds";
// Sound accepts players 0 to 2 only. The music player is addressed through MUSIC_PLAYER and does
// not pass through that check.
constexpr int PLAYER_COUNT = 3;
constexpr int TAKEN_TURNS_PLAYER = 2; // plays only when it is not already playing
// Child positions on Setting_Panel. Reordering the panel's children in the scene breaks these
// lookups, and SetButton then reports the widget it cannot find.
constexpr int SETTING_CLOSE = 1, SETTING_SOUND = 2, SETTING_VIBE = 3;
constexpr int RV_LABEL = 0;
// A ring grows from 0.3 of its size to full size while its alpha falls from 0.85 to 0, both over
// the same 0.4 seconds.
constexpr float RIPPLE_START = 0.3f, RIPPLE_TIME = 0.4f, RIPPLE_ALPHA = 0.85f;

using hud::ChildComponent;

} // namespace

// Listeners are added, not replaced, so this must run once per controller; a second call would
// make every press act twice. Start calls it before it builds the stages.
void GameManager::SetButton() {
    // Handlers hold the controller weakly: a button may outlive it when its scene stays loaded.
    const kw::Ref<GameManager> self(this);
    // Shared wiring for handlers that take no argument. A null button is reported with the given
    // text, and a null text means the cause is already reported elsewhere or needs no report.
    auto bind = [&](kw::UI::Button* button, const std::string& field, void (GameManager::*handler)(),
                    const char* missing) {
        if (!button) {
            if (missing) SetupError(field, missing);
            return;
        }
        button->onClick.AddListener([self, handler] {
            if (GameManager* gm = self.Get()) (gm->*handler)();
        });
    };

    if (!TapToSpawn_Img) SetupError("TapToSpawn_Img", "unset; there is no tap hint");
    if (!_maincam) SetupError("_maincam", "no main camera in the scene; stage colours are not shown");

    // Names, handlers and buttons are paired by position: index 1 joins Upgrade_Button[1] to
    // Income_Upgrade, and the Income_Text lookup below relies on that same index.
    const char* upgradeNames[3] = {"Upgrade_Button[0]", "Upgrade_Button[1]", "Upgrade_Button[2]"};
    void (GameManager::*upgrades[3])() = {&GameManager::Popcorn_Upgrade, &GameManager::Income_Upgrade,
                                          &GameManager::Obj_Upgrade};
    for (int i = 0; i < 3; ++i) {
        bind(Upgrade_Button[i].Get(), upgradeNames[i], upgrades[i], "unset; that upgrade cannot be bought");
        Upgrade_Button_Text[i] = ChildComponent<kw::UI::Text>(Upgrade_Button[i].Get(), 0);
        // The label is only reported for a button that exists. An unset button was already
        // reported by bind, so one cause gives one message.
        if (Upgrade_Button[i] && !Upgrade_Button_Text[i])
            SetupError(std::string("Upgrade_Button_Text[") + char('0' + i) + "]",
                       "no Text on child 0 of the upgrade button", Upgrade_Button[i]->Path());
    }
    // The income button carries a second text one level deeper: button, child 1, then child 0 of
    // that.
    if (Upgrade_Button[1]) {
        Income_Text = ChildComponent<kw::UI::Text>(hud::Child(Upgrade_Button[1].Get(), 1), 0);
        if (!Income_Text)
            SetupError("Income_Text", "no Text on child 0 of child 1 of the income button",
                       Upgrade_Button[1]->Path());
    }

    const char* rvNames[4] = {"RV_Button_Group[0]", "RV_Button_Group[1]", "RV_Button_Group[2]",
                              "RV_Button_Group[3]"};
    // The order must match RV_Button_Group in the scene: index 2, for example, starts
    // RV_Super_Fever.
    void (GameManager::*boosts[4])() = {&GameManager::RV_Spawn_Dobule, &GameManager::RV_Income_Double,
                                        &GameManager::RV_Super_Fever, &GameManager::RV_GoldPop};
    for (int i = 0; i < 4; ++i) {
        bind(RV_Button_Group[i].Get(), rvNames[i], boosts[i], "unset; that boost cannot be started");
        RV_Text[i] = ChildComponent<kw::UI::Text>(RV_Button_Group[i].Get(), RV_LABEL);
    }

    bind(NextLevel_Button.Get(), "NextLevel_Button", &GameManager::NextLevel,
         "unset; no next stage can be unlocked");
    if (NextLevel_Button) {
        NextLevel_Price_text = ChildComponent<kw::UI::Text>(NextLevel_Button.Get(), 0);
        if (!NextLevel_Price_text)
            SetupError("NextLevel_Price_text", "no Text on child 0 of NextLevel_Button",
                       NextLevel_Button->Path());
    }
    bind(Previous_Button.Get(), "Previous_Button", &GameManager::PreviousLevel,
         "unset; earlier stages can only be reached with the stage buttons");
    bind(Auto_Button.Get(), "Auto_Button", &GameManager::Auto_Tap,
         "unset; a full fever gauge cannot be used");
    bind(Cam_Rotate_Button.Get(), "Cam_Rotate_Button", &GameManager::Cam_Rot,
         "unset; the rotating camera cannot be switched");
    bind(Setting_Button.Get(), "Setting_Button", &GameManager::Setting_OnOff,
         "unset; the settings cannot be opened");

    if (Setting_Panel) {
        auto* panel = Setting_Panel->transform();
        // The close button shares Setting_OnOff with the button that opens the panel. The handler
        // flips the active state, so a press on the open panel closes it.
        bind(ChildComponent<kw::UI::Button>(panel, SETTING_CLOSE), "Setting_Panel close button",
             &GameManager::Setting_OnOff,
             "no Button on child 1 of Setting_Panel; the panel cannot be closed");
        Sound_Toggle = ChildComponent<kw::UI::Toggle>(panel, SETTING_SOUND);
        Vibe_Toggle = ChildComponent<kw::UI::Toggle>(panel, SETTING_VIBE);
        // The music must be muted or unmuted at once because it is already playing. Sound effects
        // need no such step, since Sound reads isSound each time it is asked to play.
        if (Sound_Toggle)
            Sound_Toggle->onValueChanged.AddListener([self](bool on) {
                if (!self) return;
                self->isSound = on;
                self->HearMusic(on);
            });
        else
            SetupError("Sound_Toggle", "no Toggle on child 2 of Setting_Panel", Setting_Panel->Path());
        // Storing the flag is enough here, because Vibe checks isVibe before each pulse.
        if (Vibe_Toggle)
            Vibe_Toggle->onValueChanged.AddListener([self](bool on) {
                if (self) self->isVibe = on;
            });
        else
            SetupError("Vibe_Toggle", "no Toggle on child 3 of Setting_Panel", Setting_Panel->Path());
    } else {
        SetupError("Setting_Panel", "unset; sound and vibration cannot be switched off");
    }

    if (!MPS_Panel) SetupError("MPS_Panel", "unset; there are no stage buttons");
    for (int i = 0; i < STAGE_COUNT; ++i) {
        // Child i of MPS_Panel belongs to stage i. Without the panel every entry becomes null, and
        // the single report above stands in for one report per stage.
        MPS_Button[i] = MPS_Panel ? ChildComponent<kw::UI::Button>(MPS_Panel->transform(), i) : nullptr;
        if (!MPS_Button[i]) {
            if (MPS_Panel)
                SetupError("MPS_Button[" + std::to_string(i) + "]",
                           "no Button on child " + std::to_string(i) + " of MPS_Panel", MPS_Panel->Path());
            continue;
        }
        MPS_Text[i] = ChildComponent<kw::UI::Text>(MPS_Button[i].Get(), 0);
        // The index is captured by value, so each button keeps its own stage number after the loop
        // has moved on.
        MPS_Button[i]->onClick.AddListener([self, i] {
            if (self) self->StageButton(i);
        });
    }

    // This has to come before the next bind, because it is what fills Recive_Button from the order
    // panel.
    LookUpOrderPanel();
    // With no Order_Panel the text is null and bind stays silent; LookUpOrderPanel has already
    // decided whether that absence is worth reporting.
    bind(Recive_Button.Get(), "Recive_Button", &GameManager::Recive_Order,
         Order_Panel ? "no Button on child 4 of Order_Panel; orders cannot be received" : nullptr);

    // The store's own widgets only matter while the store is part of the game.
    const char* storeMissing = isStore_Hide ? nullptr : "unset; the views cannot be switched";
    // StoreCam_OnOff takes an argument, which bind cannot pass, so the two view buttons get
    // listeners of their own. They are wired whenever they exist, even if the store is hidden;
    // only the error reports depend on isStore_Hide.
    if (Machine_Button)
        Machine_Button->onClick.AddListener([self] {
            if (self) self->StoreCam_OnOff(false);
        });
    else if (storeMissing)
        SetupError("Machine_Button", storeMissing);
    if (Store_Button)
        Store_Button->onClick.AddListener([self] {
            if (self) self->StoreCam_OnOff(true);
        });
    else if (storeMissing)
        SetupError("Store_Button", storeMissing);
}

// Fills the order widgets from fixed child positions. If the panel is unset or too short it
// returns early and leaves the fields as they were, so code using them has to test for null.
void GameManager::LookUpOrderPanel() {
    if (!Order_Panel) {
        // With isRV_Hide set no order is ever offered, so a missing panel is not an error then.
        if (!isRV_Hide) SetupError("Order_Panel", "unset; no order can be shown");
        return;
    }
    kw::Transform* panel = Order_Panel->transform();
    // The highest child used below is 4, so five children are the minimum. Checking once here
    // keeps the direct GetChild calls in range.
    if (panel->childCount() < 5) {
        SetupError("Order_Panel",
                   "needs children 0 to 4 (check, goal, progress, reward, receive button); has " +
                       std::to_string(panel->childCount()),
                   Order_Panel->Path());
        return;
    }
    Check_Img = panel->GetChild(0)->gameObject();
    Order_Text[0] = ChildComponent<kw::UI::Text>(panel, 1);
    // Two widgets sit one level deeper than the rest: the check line is a child of the goal text,
    // and Order_Text[3] is the label of the receive button.
    Check_Line_Img = ChildComponent<kw::UI::Image>(panel->GetChild(1), 0);
    Order_Text[1] = ChildComponent<kw::UI::Text>(panel, 2);
    Order_Text[2] = ChildComponent<kw::UI::Text>(panel, 3);
    Recive_Button = ChildComponent<kw::UI::Button>(panel, 4);
    Order_Text[3] = ChildComponent<kw::UI::Text>(panel->GetChild(4), 0);
    const char* names[4] = {"Order_Text[0]", "Order_Text[1]", "Order_Text[2]", "Order_Text[3]"};
    for (int i = 0; i < 4; ++i)
        if (!Order_Text[i]) SetupError(names[i], "missing on the order panel", Order_Panel->Path());
    if (!Check_Line_Img)
        SetupError("Check_Line_Img", "no Image on child 0 of child 1 of Order_Panel", Order_Panel->Path());
}

void GameManager::Setting_OnOff() {
    if (Setting_Panel) Setting_Panel->SetActive(!Setting_Panel->activeSelf());
}

void GameManager::Sound_OnOff() {
    // Takes the state from the switch itself. Without a switch isSound keeps its value, and that
    // value is applied to the music again.
    if (Sound_Toggle) isSound = Sound_Toggle->isOn();
    HearMusic(isSound);
}

void GameManager::Vibe_OnOff() {
    if (Vibe_Toggle) isVibe = Vibe_Toggle->isOn();
}

void GameManager::LoadSounds() {
    if (_soundsLoaded) return;
    // Set before the work starts, so the clips are loaded at most once, whichever of Clip or
    // StartMusic asks first.
    _soundsLoaded = true;
    // Made sounds unless the assets carry a file of that name.
    const std::string folder = (std::filesystem::path(kw::Application::assetsPath()) / SOUND_FOLDER).string();
    kw::SoundLibrary library;
    library.LoadDefaults(folder);
    // The cache is filled in the order of _clips, so the number passed to Sound and Clip is an
    // index into both lists.
    _clipCache.clear();
    for (const std::string& name : _clips)
        _clipCache.push_back(library.Get(name));
    // Clip 0 is the pop and may have extra takes. If it were named "pop", the files tried would be
    // "pop_2" and "pop_3"; a take that does not load is skipped, so the first one alone is enough.
    if (!_clips.empty()) {
        _popTakes.push_back(_clipCache[0]);
        for (const char* take : {"_2", "_3"})
            if (library.LoadNamed(folder, _clips[0] + take))
                _popTakes.push_back(library.Get(_clips[0] + take));
    }
    if (!Music_Clip.empty() && library.LoadNamed(folder, Music_Clip)) _musicClip = library.Get(Music_Clip);
}

// Loads on first use, so callers need no set-up step. An index outside the list is reported and
// gives a reference to one static empty clip, which stays valid for the whole run.
const kw::AudioClip& GameManager::Clip(int _num) {
    static const kw::AudioClip NONE;
    LoadSounds();
    if (_num < 0 || _num >= int(_clipCache.size())) {
        SetupError("_clips[" + std::to_string(_num) + "]", "no such sound; nothing is played");
        return NONE;
    }
    return _clipCache[_num];
}

void GameManager::StartMusic() {
    LoadSounds();
    // No tune (headless runs read none) or no player of its own: the game plays without one.
    if (!_musicClip.IsValid() || MUSIC_PLAYER >= int(_audio.size()) || !_audio[MUSIC_PLAYER]) return;
    kw::AudioPlayer& player = *_audio[MUSIC_PLAYER];
    player.loop = true;
    player.SetClip(_musicClip);
    // The tune is started even when sound is off, only muted. Turning sound on later then just
    // needs HearMusic to lift the mute, with no new Play.
    player.SetMute(!isSound);
    player.Play();
}

void GameManager::HearMusic(bool heard) {
    if (MUSIC_PLAYER < int(_audio.size()) && _audio[MUSIC_PLAYER]) _audio[MUSIC_PLAYER]->SetMute(!heard);
}

void GameManager::Sound(int _num, int audio_num) {
    if (!isSound) return;
    // A player number outside 0 to 2 is ignored without a message, while a valid number whose
    // player is missing from the object is reported below.
    if (audio_num < 0 || audio_num >= PLAYER_COUNT) return;
    if (audio_num >= int(_audio.size()) || !_audio[audio_num]) {
        SetupError("_audio[" + std::to_string(audio_num) + "]",
                   "no such audio player on the controller's object");
        return;
    }
    kw::AudioPlayer& player = *_audio[audio_num];
    // Player 2 drops a request while it is busy; players 0 and 1 take the new clip even in the
    // middle of another.
    if (audio_num == TAKEN_TURNS_PLAYER && player.isPlaying()) return;
    // Clip must be called before _popTakes is tested, because it triggers the loading that fills
    // _popTakes.
    const kw::AudioClip& clip = Clip(_num);
    if (_num == 0 && !_popTakes.empty()) {
        // A stream of pops: the takes in turn, each a little higher or lower, so no two in a row match.
        static constexpr float PITCH[] = {1.0f, 1.07f, 0.94f, 1.03f, 0.97f, 1.1f, 0.91f};
        // Take and pitch both follow the turn but with different cycle lengths. With three takes,
        // turn 4 plays take 1 at pitch 0.97 and turn 7 plays take 1 at pitch 1.0; a pairing comes
        // back only after 21 turns.
        const unsigned turn = _popTurn++;
        player.SetClip(_popTakes[turn % _popTakes.size()]);
        player.SetPitch(PITCH[turn % std::size(PITCH)]);
    } else {
        player.SetClip(clip);
        // The pitch must be set back, or an ordinary sound would inherit the pitch of the last pop
        // on this player.
        player.SetPitch(1);
    }
    player.Play();
}

void GameManager::Vibe(int _num) {
    if (!isVibe || !Vibe_isReady) return;
    kw::Log::Message(TAG, "Vibe");
    // The pause begins before the haptics are looked up, so it also runs on a device without them
    // and for a _num that matches no case.
    Vibe_isReady = false;
    // A pulse asked for during the pause is dropped, not delayed. The wait's target is this controller, so
    // its completion runs only while the controller lives, and a bare pointer keeps it from allocating.
    kw::Tweens::Sequence(this).AppendInterval(Vibe_Interval).OnComplete([this] { Vibe_isReady = true; });
    kw::IHaptics* haptics = _haptics.get();
    if (!haptics) return;
    switch (_num) {
    case 0:
        haptics->LightImpact();
        break;
    case 1:
        haptics->MediumImpact();
        break;
    case 2:
        haptics->HeavyImpact();
        break;
    default:
        break;
    }
}

void GameManager::Cam_Rot() {
    if (!Rot_Cam) {
        SetupError("Rot_Cam", "unset; there is no rotating camera");
        return;
    }
    const bool show = !Rot_Cam->activeSelf();
    Rot_Cam->SetActive(show);
    // Leaving the rotating camera drops the turn made by dragging, so the next time it is shown it
    // starts from zero angles.
    if (!show && Mouse_Rot) Mouse_Rot->SetEulerAngles({0, 0, 0});
}

void GameManager::ShowRipples() {
    kw::Transform* pool = Ripple_Pool.Get();
    // Besides having nothing to show, an empty pool would make the modulo below divide by zero.
    if (!pool || pool->childCount() == 0) return;
    const kw::Canvas* canvas = nullptr;
    // Climbs from the pool to the nearest canvas above it, whose area and scale are needed to
    // place the rings.
    for (kw::Transform* t = pool; t && !canvas; t = t->parent())
        canvas = t->gameObject()->GetComponent<kw::Canvas>();
    if (!canvas || !canvas->IsShown()) return;
    const float scale = canvas->scaleFactor();
    const kw::UIRect area = canvas->ScreenArea();
    for (int i = 0; i < kw::Input::TouchCount(); ++i) {
        const kw::Touch touch = kw::Input::GetTouch(i);
        if (touch.phase != kw::TouchPhase::Began || scale <= 0) continue;
        // Rings are used in turn and not searched for a free one. With 5 rings the sixth tap takes
        // the first ring again, even if it is still fading.
        kw::Transform* ring = pool->GetChild(_nextRipple++ % pool->childCount());
        auto* image = ring->gameObject()->GetComponent<kw::UI::Image>();
        // The growth runs on the ring and the fade on its image, so both targets are cleared. A
        // leftover fade would go on changing the alpha and switch the reused ring off early.
        kw::Tweens::Kill(ring);
        if (image) kw::Tweens::Kill(image);
        ring->gameObject()->SetActive(true);
        // Turns screen pixels into canvas units: with the area starting at x 0 and a scale of 1.5,
        // a touch at x 540 lands at 360.
        ring->SetLocalPosition({(touch.position.x - area.x) / scale, (touch.position.y - area.y) / scale, 0});
        ring->SetLocalScale({RIPPLE_START, RIPPLE_START, 1});
        kw::Tweens::DOScale(ring, kw::Vector3{1, 1, 1}, RIPPLE_TIME).SetEase(kw::Ease::OutQuad);
        if (!image) continue;
        image->color.a = RIPPLE_ALPHA;
        // The fade's completion runs only while its target, the image, lives; a bare pointer to it keeps a
        // tap's ripple from allocating.
        kw::UITweens::DOFade(image, 0, RIPPLE_TIME).SetEase(kw::Ease::InQuad).OnComplete([image] {
            image->gameObject()->SetActive(false);
        });
    }
}

void GameManager::ClearFloatingTexts() {
    kw::Transform* using_ = Floating_Using_Pool.Get();
    kw::Transform* waiting = Floating_Waiting_Pool.Get();
    if (!using_ || !waiting) return;
    // SetParent is what shrinks the count and ends the loop, so the two pools must be different
    // objects.
    while (using_->childCount() > 0) {
        kw::Transform* text = using_->GetChild(using_->childCount() - 1);
        kw::Tweens::Kill(text);
        // Tweens may run on the text's graphics as well as on its transform. Both are stopped
        // before the text goes back to waiting, so none of them goes on altering it there.
        for (kw::UI::Graphic* g : text->gameObject()->GetComponentsInChildren<kw::UI::Graphic>(true))
            kw::Tweens::Kill(g);
        text->SetParent(waiting);
        text->gameObject()->SetActive(false);
    }
}

void GameManager::StoreCam_OnOff(bool isOn) {
    hud::SetActive(Store_Cam, isOn);
    hud::SetActive(Main_Canvas, !isOn);
    hud::SetActive(Store_Canvas, isOn);
    // The effects layer exists once and moves to whichever canvas is shown, since it would
    // disappear with the canvas being switched off.
    if (kw::Transform* effects = Effects_Layer ? Effects_Layer->transform() : nullptr) {
        kw::GameObject* canvas = isOn ? Store_Canvas.Get() : Main_Canvas.Get();
        if (canvas && effects->parent() != canvas->transform()) {
            // Both canvases scale the same reference, so the full-screen layer fits either as it is.
            effects->SetParent(canvas->transform(), false);
            // In the store the layer goes on top of everything. Back on the main canvas it returns
            // to the position Start recorded; a negative value means none was recorded and the
            // order is left alone.
            if (isOn)
                effects->SetAsLastSibling();
            else if (_effectsHome >= 0)
                effects->SetSiblingIndex(_effectsHome);
        }
    }
    // The in-game ad boards are drawn for the camera on screen.
    kw::Camera* camera = isOn && Store_Cam ? Store_Cam->GetComponent<kw::Camera>() : kw::Camera::main();
    Quillfen::AdsManager::ChangeInGameAdsCamera(camera);
}

} // namespace game
