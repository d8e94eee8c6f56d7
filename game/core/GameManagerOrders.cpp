// Orders: a small task that slides in on a panel at regular times, fills its check line when done and pays
// its reward when received.
#include "game/core/GameManager.h"
#include "game/core/HudWidgets.h"
#include "platform/engine/Random.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/UISystem.h"

#include <cstdio>

namespace game {

namespace {

// Order_x is the panel's hidden x: Order_Func slides to Order_x + 417 and Recive_Order slides back
// to Order_x itself.
constexpr float PANEL_SHOWN_OFFSET = 417; // from Order_x
constexpr float SLIDE_TIME = 0.5f;
constexpr float CHECK_FILL_TIME = 0.5f;
// Upper bound of the draw in Order_Func, whose result is cast straight to Order, so the kinds have
// to be numbered from 0 without gaps.
constexpr int ORDER_KINDS = 3;
constexpr int REWARD_SOUND = 2;

void SetShown(const kw::Ref<kw::UI::Text>& text, bool shown) {
    hud::SetActive(text, shown);
}

} // namespace

std::string GameManager::OrderGoalText(Order kind, int count) {
    const std::string n = std::to_string(count);
    switch (kind) {
    case Order::Tap:
        return "点击 " + n + " 次";
    case Order::Spawn:
        return "Make " + n + " Corns";
    case Order::ColorChange:
        return "Dyeing " + n;
    }
    return n;
}

std::string GameManager::OrderRewardText(double reward) {
    return "奖励  : " + ToCurrencyString(reward, 0);
}

std::string GameManager::OrderReceiveText(double reward) {
    return "Recive $" + ToCurrencyString(reward, 0);
}

// Waits while no order is open, then watches the open one until its count reaches the target. The
// timer stands still during an order, so the next wait starts only after Recive_Order clears
// isOrder.
void GameManager::OrderStep(float dt) {
    if (!isOrder) {
        Order_Current_time += dt;
        if (Order_Current_time >= Order_Max_Time) {
            // Time past the limit is dropped: with a limit of 60, reaching 60.3 starts the next
            // wait at 0, not 0.3.
            Order_Current_time = 0;
            // Set before the call because Order_Func turns it off again when it has no targets to
            // offer.
            isOrder = true;
            Order_Func();
        }
    }
    if (isOrder && Order_Current_Count >= Order_Max_Count) {
        // The check image doubles as the "already handled" mark: it is hidden until the first pass
        // shows it below, so later frames don't start the fill again.
        if (Check_Img && !Check_Img->activeSelf()) {
            // The first frame of completion: the line fills, then the receive button replaces the figures.
            const kw::Ref<GameManager> self(this);
            auto offerReceipt = [self] {
                if (!self) return;
                SetShown(self->Order_Text[1], false);
                SetShown(self->Order_Text[2], false);
                hud::SetActive(self->Recive_Button, true);
            };
            // Without a line image there is no tween to wait for, so the receive button is offered
            // at once and the reward can still be collected.
            if (const kw::Ref<kw::UI::Image> line = Check_Line_Img)
                kw::Tweens::DOFloat(
                    line.Get(), [line] { return line ? line->fillAmount : 1.0f; },
                    [line](float v) {
                        if (line) line->SetFillAmount(v);
                    },
                    1, CHECK_FILL_TIME)
                    .SetEase(kw::Ease::Linear)
                    .OnComplete(offerReceipt);
            else
                offerReceipt();
        }
        hud::SetActive(Check_Img, true);
    }
}

void GameManager::Order_Func() {
    // One index, drawn from Tap_Count's size, is used on either list, so Spawn_Count may be longer
    // but not shorter.
    if (Tap_Count.empty() || Spawn_Count.size() < Tap_Count.size()) {
        // Without targets an order would be done at once and pay for nothing.
        SetupError("Tap_Count", "needs at least one target and Spawn_Count at least as many (has " +
                                    std::to_string(Tap_Count.size()) + " and " +
                                    std::to_string(Spawn_Count.size()) + "); no order is offered");
        // Sends OrderStep back to waiting; the next attempt comes after another full interval.
        isOrder = false;
        return;
    }
    if (Order_Panel) hud::SlideX(Order_Panel.Get(), Order_x + PANEL_SHOWN_OFFSET, SLIDE_TIME);
    Order_State = static_cast<Order>(kw::Random::Range(0, ORDER_KINDS));
    Order_Num = kw::Random::Range(0, int(Tap_Count.size()));
    // OrderStep compares count and target right after this method returns, so a count left from
    // before could finish the new order immediately.
    Order_Current_Count = 0;
    hud::SetActive(Check_Img, false);
    if (Check_Line_Img) Check_Line_Img->SetFillAmount(0);
    // Later targets pay more: an income of 10, a scope of 5 and index 2 give 10 * 5 * 3 = 150. The
    // sum is fixed here, and Recive_Order pays this same figure.
    Reward_Money = Current_Up_Income * Reward_Scope * (Order_Num + 1);

    SetShown(Order_Text[1], true);
    SetShown(Order_Text[2], true);
    if (Order_Text[2]) Order_Text[2]->text = OrderRewardText(Reward_Money);
    if (Order_Text[3]) Order_Text[3]->text = OrderReceiveText(Reward_Money);
    // Spawn and ColorChange orders share the Spawn_Count targets.
    Order_Max_Count = Order_State == Order::Tap ? Tap_Count[Order_Num] : Spawn_Count[Order_Num];
    if (Order_Text[0]) Order_Text[0]->text = OrderGoalText(Order_State, Order_Max_Count);
}

void GameManager::Recive_Order() {
    // The reward's coins leave from the button, before the panel slides away.
    kw::UIRect button;
    if (Recive_Button && kw::UISystem::Instance().ScreenRect(*Recive_Button, button)) {
        Juice.Ring(button.Center());
        Juice.CoinsFrom(button.Center(), 5, false);
    }
    Order_Current_Count = 0;
    isOrder = false;
    Money += Reward_Money;
    if (Current_Stage_Level >= 0 && Current_Stage_Level < STAGE_COUNT)
        ++Stats.OrdersDone[Current_Stage_Level];
    if (Order_Panel) hud::SlideX(Order_Panel.Get(), Order_x, SLIDE_TIME);
    hud::SetActive(Recive_Button, false);
    // Brings back the two texts that were hidden when the receive button took their place.
    SetShown(Order_Text[1], true);
    SetShown(Order_Text[2], true);
    hud::SetActive(Check_Img, false);
    Sound(REWARD_SOUND, 0);
}

void GameManager::RefreshOrderText() {
    kw::UI::Text* progress = Order_Text[1].Get();
    if (!progress) return;
    char text[32];
    // Two ints of at most 11 characters each, three signs and the terminator need 26 bytes, so the
    // buffer holds any pair.
    const int n = std::snprintf(text, sizeof text, "(%d/%d)", Order_Current_Count, Order_Max_Count);
    // A negative result means formatting failed; the text then becomes empty instead of the length
    // wrapping to a huge size.
    _progress.assign(text, std::size_t(n > 0 ? n : 0));
    if (progress->text != _progress) progress->text = _progress;
}

} // namespace game
