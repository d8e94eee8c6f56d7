// The controller's start-up, its three routines, the camera drag and the play-time report on quit.
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/FloatingMoneyText.h"
#include "game/save/DataManager.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "sdk/core/EventTracker.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -30 becomes
// 330, and 750 becomes 30.
float Degrees360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

} // namespace

void GameManager::Start() {
    if (isStore_Hide && Store_Button) Store_Button->gameObject()->SetActive(false);
    SetButton();

    // Every reached stage is made once, so each one's income and spawn estimate are known for the idle
    // income; the loop ends on the highest, which stays on screen.
    for (int i = 0; i <= Current_Max_Stage_Level && i < STAGE_COUNT; ++i) {
        // SetStage works on Current_Stage_Level, so the level is set before each call. With a
        // highest level of 2 the loop makes stages 0, 1 and 2 and leaves 2 current.
        Current_Stage_Level = i;
        SetStage();
        SaveProgress();
    }

    const int recordedMax =
        DataManager::instance ? DataManager::instance->Record().Max_Stage_Level : Current_Max_Stage_Level;
    // The event counts stages from 1, so level 0 is sent as 1. It is only sent while the recorded
    // highest stage is still 0.
    if (recordedMax == 0) Quillfen::EventTracker::TryStage(Current_Stage_Level + 1, STAGE_EVENT_NAME);

    FloatingLayout.Collect(Main_Canvas.Get(),
                           {Ripple_Pool ? Ripple_Pool->gameObject() : nullptr, Effects_Layer.Get()});
    Juice.Wire(Effects_Layer.Get(), Money_Text.Get(), Store_Money_Text.Get(), Fever_Fill.Get(),
               Order_Fill.Get());
    // StoreCam_OnOff needs this position to put the layer back among its siblings after a visit to
    // the store, so it is taken while the layer is still in its original place.
    if (Effects_Layer) _effectsHome = Effects_Layer->transform()->GetSiblingIndex();

    StartCoroutine(Cor_MPS());
    StartCoroutine(Cor_Time());
    StartCoroutine(Cor_HideAdIcons());
    SubscribeInterstitialNotifications();
    StartMusic();

    // The in-game ad boards stay off in this game.
    if (Store_ads) Store_ads->SetActive(false);
    for (int i = 0; i <= Current_Max_Stage_Level && i < STAGE_COUNT; ++i) {
        if (!Stage_Group[i]) continue;
        if (auto* stage = Stage_Group[i]->GetComponent<StageManager>(); stage && stage->stage_ads)
            stage->stage_ads->SetActive(false);
    }
}

// The per-frame routine. It lets one frame pass first, then refreshes the display and handles
// touches in a fixed order every frame.
kw::Routine GameManager::Cor_Update() {
    co_await kw::NextFrame{};
    while (true) {
        // Adds up the seconds that SendPlayTime reports and resets.
        _PlayTime += kw::Time::deltaTime;
        RefreshMoneyPerSecond();
        RefreshHud();
        RefreshBoostLabels();
        RefreshOrderText();
        Check_Button();
        ShowRipples();
        InputKeyFunc();
        co_await kw::NextFrame{};
    }
}

void GameManager::RefreshHud() {
    if (Money_Text)
        Money_Text->text = ToCurrencyString(Money, 0);
    else
        SetupError("Money_Text", "unset; the money counter is not shown");
    // The store counter is only written while visible, and it copies the main counter's text when
    // there is one, so the amount is formatted once per frame.
    if (Store_Money_Text && Store_Money_Text->gameObject()->activeInHierarchy())
        Store_Money_Text->text = Money_Text ? Money_Text->text : ToCurrencyString(Money, 0);
    for (int i = 0; i < STAGE_COUNT; ++i)
        if (MPS_Text[i]) MPS_Text[i]->text = MoneyPerSecondText(i);
    // The check for a positive maximum avoids a division by zero. A fever time of 3 out of 12
    // fills a quarter of the gauge.
    const float fever = Max_Fever_time > 0 ? std::clamp(Fever_time / Max_Fever_time, 0.0f, 1.0f) : 0;
    const bool orderDone = isOrder && Order_Max_Count > 0 && Order_Current_Count >= Order_Max_Count;
    // The fill stops at 1 when the count passes the goal: 25 of 20 still shows a full bar. Without
    // an order, or with a goal of 0, it is empty.
    const float order = isOrder && Order_Max_Count > 0
                            ? std::min(1.0f, float(Order_Current_Count) / float(Order_Max_Count))
                            : 0;
    Juice.Update(Money, fever, order, orderDone, kw::Time::deltaTime);
}

kw::Routine GameManager::Cor_MPS() {
    // The first payment comes after a full second, not at start-up.
    co_await kw::WaitSeconds{1};
    while (true) {
        PayIdleIncome();
        co_await kw::WaitSeconds{1};
    }
}

kw::Routine GameManager::Cor_Time() {
    // The mode is fixed for the run: with isRV_Hide set no order is ever offered.
    _orderMode = !isRV_Hide;
    while (true) {
        // Orders and boosts advance by the same frame time, orders first.
        const float dt = kw::Time::deltaTime;
        if (_orderMode) OrderStep(dt);
        BoostCycle(dt);
        co_await kw::NextFrame{};
    }
}

void GameManager::InputKeyFunc() {
    if (kw::Input::TouchCount() == 0) return;
    // Only the first touch turns the camera; further fingers still get ripples from ShowRipples.
    _touch = kw::Input::GetTouch(0);
    switch (_touch.phase) {
    case kw::TouchPhase::Began: {
        Start_x = _touch.position.x - _touch.deltaPosition.x;
        if (!Mouse_Rot) {
            SetupError("Mouse_Rot", "unset; dragging does not turn the camera");
            break;
        }
        const kw::Vector3 e = Mouse_Rot->eulerAngles();
        Start_Rot = {Degrees360(e.x), Degrees360(e.y), Degrees360(e.z)};
        // Marks a drag whose start values are valid. Moved does nothing without it, so a touch
        // that began while Mouse_Rot was unset cannot turn the camera.
        isClick = true;
        break;
    }
    case kw::TouchPhase::Moved:
        if (!isClick || !Mouse_Rot) break;
        // Start and end both subtract the frame's own movement, so they compare like with like. A
        // touch that began at 300 with no movement and is now at 340 after moving 10 gives 330 and
        // a distance of 30.
        End_x = _touch.position.x - _touch.deltaPosition.x;
        Move_Distance = End_x - Start_x;
        // Always measured from where the drag began, so the turn does not drift with the frame rate.
        Mouse_Rot->SetEulerAngles(
            {Start_Rot.x, Start_Rot.y + DRAG_DEGREES_PER_PIXEL * Move_Distance, Start_Rot.z});
        break;
    case kw::TouchPhase::Ended:
        isClick = false;
        break;
    default:
        break;
    }
}

void GameManager::LateUpdate() {
    // A stage index outside the range passes null instead of reading past Stage_Group.
    FloatingLayout.Refresh(Current_Stage_Level >= 0 && Current_Stage_Level < STAGE_COUNT
                               ? Stage_Group[Current_Stage_Level].Get()
                               : nullptr);
    kw::Transform* showing = Floating_Using_Pool.Get();
    if (!showing || showing->childCount() == 0) return;
    kw::Camera* cam = HudKeepOut::ScreenCamera();
    if (!cam) return;
    // Runs from the last child down, so the indexes still to visit stay valid if Cut takes a text
    // out of this pool.
    for (int i = showing->childCount() - 1; i >= 0; --i) {
        kw::Transform* text = showing->GetChild(i);
        kw::UIRect r;
        // With the HUD hidden every text is cut without measuring it. Otherwise only a text whose
        // screen rectangle could be worked out and touches a widget is cut.
        if (!FloatingLayout.HudShown() ||
            (HudKeepOut::CanvasScreenRect(*text->gameObject(), *cam, r) && FloatingLayout.HitsWidget(r)))
            FloatingMoneyText::Cut(text);
    }
}

void GameManager::OnApplicationQuit() {
    SendPlayTime();
}

// The whole time is booked under the stage that is current at this moment. Resetting the counter
// afterwards keeps the same seconds from being sent twice.
void GameManager::SendPlayTime() {
    Quillfen::EventTracker::LogCustomEvent(PLAY_TIME_EVENT,
                                           {{PlayTimeKey(Current_Stage_Level), PlayTimeValue(_PlayTime)}});
    _PlayTime = 0;
}

} // namespace game
