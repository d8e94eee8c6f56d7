// Fever and boosts: the fever button's 20-second pour with the doors open, the four 30-second boosts, their
// labels, and the cycle that slides one boost button at a time in and out with its shrinking ring.
#include "game/core/GameManager.h"
#include "game/core/HudWidgets.h"
#include "game/core/StageManager.h"
#include "game/machine/Spawner.h"
#include "platform/engine/Random.h"
#include "platform/engine/tween/Tweens.h"
#include "sdk/core/EventTracker.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {

constexpr float FEVER_TIME = 20;
constexpr float BOOST_TIME = 30;
constexpr float SLIDE_TIME = 0.5f;
constexpr float BUTTON_IN_VIEW_OFFSET = -245; // from RV_x
constexpr float RING_WARNING_SHARE = 0.4f;
constexpr float AD_ICON_DELAY = 5;
constexpr int RING = 1, AD_ICON = 2;
constexpr int CYCLED_BUTTONS = 3; // the gold popcorn button is never offered by the cycle
constexpr const char* BOOST_EVENT = "RV";
constexpr const char* BOOST_EVENT_KEY = "Base_RV";
// Indexed like RV_Button_Group: RefreshBoostLabels puts entry i back on button i once that boost
// has ended, so the order must match the indices passed to RunBoost.
const char* const BOOST_NAMES[4] = {"生产  X2", "收益  X2", "自动点击", "金爆米花"};

// "00:" and the seconds left as a whole number with group separators, rounded half away from zero.
void WriteCountdown(std::string& out, float seconds) {
    // NaN and infinity count as 0, because llround has no defined result for them. The sign is
    // added later and only for a nonzero whole, so -0.4 gives "00:0" and not "00:-0".
    const long long whole = std::isfinite(seconds) ? std::llround(std::fabs(seconds)) : 0;
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%lld", whole);
    char text[48] = {'0', '0', ':'};
    int at = 3;
    if (seconds < 0 && whole != 0) text[at++] = '-';
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits is left: 1234.5 rounds to 1235, so n
        // is 4, the comma falls before i = 1 and the text is "00:1,235". Short numbers are not
        // padded, so 5 gives "00:5".
        if (i > 0 && (n - i) % 3 == 0) text[at++] = ',';
        text[at++] = digits[i];
    }
    out.assign(text, std::size_t(at));
}

void SetText(kw::UI::Text* text, const char* value) {
    if (text && text->text != value) text->text = value;
}

} // namespace

void GameManager::SetFeverWidgets(bool shown) {
    hud::SetActive(Fever_Img_Group, shown);
    hud::SetActive(Fever_Effect, shown);
}

// Raises isFever first and gives up when there is no spawner, so a fever that cannot pour is
// neither counted nor shown. Two separate timers follow: one runs the gauge down, the other undoes
// everything after FEVER_TIME.
void GameManager::Auto_Tap() {
    std::function<void()> lower = RaiseSpawnerFlag(&Spawner::isFever, "fever cannot pour");
    if (!lower) return;
    if (Current_Stage_Level >= 0 && Current_Stage_Level < STAGE_COUNT) ++Stats.Fevers[Current_Stage_Level];

    SetFeverWidgets(true);
    if (_maincam) _maincam->backgroundColor = Fever_Color;
    hud::SetActive(Auto_Button, false);
    Door_OnOff(true);
    const kw::Ref<GameManager> self(this);
    // Fever_time is not set here: the tween takes it from the value it holds down to 0 in equal
    // steps over 20 seconds.
    kw::Tweens::DOFloat(
        this, [self] { return self ? self->Fever_time : 0.0f; },
        [self](float v) {
            if (self) self->Fever_time = v;
        },
        0, FEVER_TIME)
        .SetEase(kw::Ease::Linear);

    // The cleanup waits on its own interval and not on the gauge tween. The spawner flag is
    // lowered before the doors close, the reverse of the order in RV_Super_Fever.
    kw::Tweens::Sequence(this).AppendInterval(FEVER_TIME).OnComplete([self, lower] {
        GameManager* gm = self.Get();
        if (!gm) return;
        gm->SetFeverWidgets(false);
        lower();
        gm->Door_OnOff(false);
        gm->RestoreStageColour();
    });
}

// Shared course of the four boosts: marks the boost as running, locks its button, counts it, runs
// the time down and undoes this after BOOST_TIME. The button value indexes RV_Button_Group and
// Stats.BoostsByButton unchecked, so it must be 0 to 3. Either callback may be empty.
void GameManager::RunBoost(int button, bool& flag, float& time, const char* eventValue,
                           std::function<void()> atOnce, std::function<void()> atEnd) {
    kw::UI::Button* b = RV_Button_Group[button].Get();
    flag = true;
    hud::SetActive(hud::Child(b, RING), false);
    isRV_On = true;
    // Locked until the boost ends, so a second tap cannot start an overlapping timer on the same
    // flag and time.
    if (b) b->interactable = false;
    ++Stats.BoostsByButton[button];
    if (Current_Stage_Level >= 0 && Current_Stage_Level < STAGE_COUNT) ++Stats.Boosts[Current_Stage_Level];

    const kw::Ref<GameManager> self(this);
    // The flag and the time are fields of this controller: the tweens hold it weakly and write through it.
    float* timePtr = &time;
    // These raw pointers are valid only as long as the controller is, so flag and time must be its
    // own fields, never locals of a caller. Each use below comes after a check of self.
    bool* flagPtr = &flag;
    time = BOOST_TIME;
    kw::Tweens::DOFloat(
        this, [self, timePtr] { return self ? *timePtr : 0.0f; },
        [self, timePtr](float v) {
            if (self) *timePtr = v;
        },
        0, BOOST_TIME)
        .SetEase(kw::Ease::Linear);
    Quillfen::EventTracker::LogCustomEvent(BOOST_EVENT, {{BOOST_EVENT_KEY, eventValue}});
    if (atOnce) atOnce();

    kw::Tweens::Sequence(this).AppendInterval(BOOST_TIME).OnComplete([self, button, flagPtr, atEnd] {
        GameManager* gm = self.Get();
        if (!gm) return;
        // One flag for every boost: the first to end clears it while others may still run.
        gm->isRV_On = false;
        *flagPtr = false;
        if (kw::UI::Button* b = gm->RV_Button_Group[button].Get()) b->interactable = true;
        if (atEnd) atEnd();
        // With a button in view this toggle slides it out and clears its wait. It comes after
        // isRV_On is cleared, so BoostCycle can count again.
        gm->RV_Button_OnOff();
    });
}

void GameManager::RV_Spawn_Dobule() {
    RunBoost(0, RV_Spawn_Double_bool, RV_Spawn_Double_time, "Spawn", nullptr, nullptr);
}

void GameManager::RV_Income_Double() {
    RunBoost(1, RV_Income_Double_bool, RV_Income_Double_time, "Income", nullptr, nullptr);
}

// The spawner flag is raised before RunBoost, so without a spawner no button is locked, no
// statistic grows and no event is logged.
void GameManager::RV_Super_Fever() {
    std::function<void()> lower = RaiseSpawnerFlag(&Spawner::isSuperFever, "super fever cannot pour");
    if (!lower) return;
    const kw::Ref<GameManager> self(this);
    RunBoost(
        2, RV_Super_Fever_bool, RV_Super_Fever_time, "AutoClick",
        [self] {
            if (!self) return;
            if (self->_maincam) self->_maincam->backgroundColor = self->Fever_Color;
            self->Door_OnOff(true);
        },
        [self, lower] {
            // No check of self is needed here: RunBoost calls atEnd only after finding the
            // controller alive.
            self->RestoreStageColour();
            // Closed while the spawner still pours, so the doors take their 2-second way.
            self->Door_OnOff(false);
            lower();
        });
}

void GameManager::RV_GoldPop() {
    std::function<void()> lower = RaiseSpawnerFlag(&Spawner::isGold, "gold popcorn cannot be made");
    if (lower) RunBoost(3, RV_GoldPop_bool, RV_GoldPop_time, "GoldPop", nullptr, lower);
}

// Sets the given Spawner flag and returns the function that lowers it again. An empty function
// means there was no spawner; callers test for that before they start anything.
std::function<void()> GameManager::RaiseSpawnerFlag(bool Spawner::*flag, const char* what) {
    if (!_spawner) {
        SetupError("_spawner", std::string("the stage on screen has no spawner; ") + what);
        return nullptr;
    }
    (*_spawner).*flag = true;
    // The spawner that began stops too, even when another stage is on screen by the end.
    const kw::Ref<Spawner> started = _spawner;
    const kw::Ref<GameManager> self(this);
    return [self, started, flag] {
        // Both the spawner that began and the one now on screen are lowered. When they are the
        // same object the second write changes nothing.
        if (Spawner* s = started.Get()) s->*flag = false;
        if (self && self->_spawner) (*self->_spawner).*flag = false;
    };
}

void GameManager::RestoreStageColour() {
    if (_maincam && Current_StageManager) _maincam->backgroundColor = Current_StageManager->BackgroundColor();
}

// A toggle: slides the button in view back to RV_x, or picks one at random and slides it in.
// RV_Current_num keeps the choice, so the later slide out moves the same button.
void GameManager::RV_Button_OnOff() {
    if (isRV_Visible) {
        isRV_Visible = false;
        RV_Current_Wait_Interval = 0;
        if (kw::UI::Button* b = RV_Button_Group[RV_Current_num].Get())
            hud::SlideX(b->gameObject(), RV_x, SLIDE_TIME);
        return;
    }
    isRV_Visible = true;
    RV_Current_num = kw::Random::Range(0, CYCLED_BUTTONS);
    kw::UI::Button* b = RV_Button_Group[RV_Current_num].Get();
    // With an unset button isRV_Visible is already true, so BoostCycle still waits out
    // RV_Off_Interval with nothing in view and then moves on to another pick.
    if (!b) return;
    hud::SlideX(b->gameObject(), RV_x + BUTTON_IN_VIEW_OFFSET, SLIDE_TIME);
    // BoostCycle redraws the ring on its next pass, but it returns before that while a boost runs,
    // so the ring then stays empty until isRV_On clears.
    if (auto* ring = hud::ChildComponent<kw::UI::Image>(b, RING)) ring->SetFillAmount(0);
}

// Alternates two timers fed by dt: RV_On_Interval while no button is in view, RV_Off_Interval
// while one is. A running boost holds back only the second, so a button can still slide in during
// a boost.
void GameManager::BoostCycle(float dt) {
    if (!isRV_Visible) {
        RV_Current_Interval += dt;
        if (RV_Current_Interval >= RV_On_Interval) {
            RV_Current_Interval = 0;
            RV_Button_OnOff();
        }
        return;
    }
    if (isRV_On) return; // the button in view waits while any boost runs
    RV_Current_Wait_Interval += dt;
    if (auto* ring = hud::ChildComponent<kw::UI::Image>(RV_Button_Group[RV_Current_num].Get(), RING)) {
        // The share of the wait still left: with RV_Off_Interval at 10 and 7 seconds waited, fill
        // is 0.3, below RING_WARNING_SHARE, so the second colour is used. RV_Off_Interval must not
        // be 0.
        const float fill = (RV_Off_Interval - RV_Current_Wait_Interval) / RV_Off_Interval;
        ring->SetFillAmount(fill);
        ring->color = fill > RING_WARNING_SHARE ? RV_Line_Color[0] : RV_Line_Color[1];
    }
    if (RV_Current_Wait_Interval >= RV_Off_Interval) {
        RV_Current_Wait_Interval = 0;
        RV_Button_OnOff();
    }
}

void GameManager::RefreshBoostLabels() {
    const bool running[4] = {RV_Spawn_Double_bool, RV_Income_Double_bool, RV_Super_Fever_bool,
                             RV_GoldPop_bool};
    const float left[4] = {RV_Spawn_Double_time, RV_Income_Double_time, RV_Super_Fever_time, RV_GoldPop_time};
    for (int i = 0; i < 4; ++i) {
        kw::UI::Text* label = RV_Text[i].Get();
        if (!label) continue;
        if (running[i]) {
            // _countdown is one buffer reused for each label, and the text is assigned only when
            // it differs, so a label changes about once a second instead of on each call.
            WriteCountdown(_countdown, left[i]);
            if (label->text != _countdown) label->text = _countdown;
        } else {
            SetText(label, BOOST_NAMES[i]);
        }
    }
}

kw::Routine GameManager::Cor_HideAdIcons() {
    co_await kw::WaitSeconds{AD_ICON_DELAY};
    for (auto& button : RV_Button_Group)
        hud::SetActive(hud::Child(button.Get(), AD_ICON), false);
}

std::string GameManager::CountdownText(float seconds) {
    std::string out;
    WriteCountdown(out, seconds);
    return out;
}

} // namespace game
