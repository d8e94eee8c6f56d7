/*
 * Runs the store as a loop of orders. AddCount fills the boxes, PointerDown and PointerUp set the
 * Corn_bool flags, and Cor_Reduce drains each flagged box one unit at a time through RemoveCorn.
 * When the order reaches zero, Mission_Clear starts Cor_Payout, which pays, moves the line on and
 * calls Mission_Update for the next order. Mission_State blocks draining from the clear until that
 * next order. Disabling the object ends its routines, so _payoutStep and _waveDue hold what
 * OnEnable needs to carry on.
 */
#include "game/store/StoreManager.h"

#include "game/core/GameManager.h"
#include "game/store/StoreSprites.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace game {

namespace {
constexpr const char* TAG = "StoreManager";
}

void StoreManager::SetupError(const std::string& field, const std::string& what) {
    kw::Log::Error(TAG, field + ": " + what, Path());
}

GameManager* StoreManager::Controller() {
    // The store may be created before the controller; it looks again whenever it needs it.
    if (!_gamemamanger) _gamemamanger = GameManager::instance;
    return _gamemamanger.Get();
}

kw::Transform* StoreManager::Buzzer(int i) const {
    return i >= 0 && i < int(Buzzers.size()) ? Buzzers[i].Get() : nullptr;
}

// The animator is looked for on the customer's first child, not on the customer. Null is a normal
// result, which SetBool ignores.
kw::Animator* StoreManager::CustomerAnimator(kw::Transform* customer) {
    if (!customer || customer->childCount() == 0) return nullptr;
    return customer->GetChild(0)->gameObject()->GetComponent<kw::Animator>();
}

void StoreManager::SetBool(kw::Animator* animator, const char* name, bool value) {
    if (!animator) return;
    // The store's first steps run at its own creation, when the figures under it may not have read their
    // controllers yet; it reads them for them (the animators then keep what they were given).
    if (!animator->Controller() && !animator->controller.empty())
        if (auto c = kw::Resources::Load<kw::AnimatorController>(animator->controller))
            animator->SetController(c, kw::Resources::FileFor(animator->controller));
    animator->SetBool(name, value);
}

std::string StoreManager::CountText(int n) {
    std::string text = "X";
    text += std::to_string(n);
    return text;
}

void StoreManager::ShowText(const std::string& text) {
    if (Mission_Text) Mission_Text->SetText(text);
}

nlohmann::json StoreManager::ReportFields() const {
    return {
        {"orders_done", Stats.OrdersDone},
        {"units_sold", Stats.UnitsSold},
        {"units_wasted", Stats.UnitsWasted},
        {"money_paid", Stats.MoneyPaid},
        {"box_counts", Corn_Count},
        {"order", {{"product", Mission_Num}, {"size", Mission_Max_Count}, {"left", Mission_Current_Count}}}};
}

// The height starts from FILL_FLOOR and rises by the share of the Min_Height to Max_Height span.
// With the defaults, 100 of 400 gives 0.25 * 6 - 6 = -4.5, and 400 gives 0. A Max_Corn of 0 or
// less returns the floor, which avoids dividing by zero.
float StoreManager::FillHeight(int c) const {
    if (Max_Corn <= 0) return FILL_FLOOR;
    return float(c) / float(Max_Corn) * std::fabs(Max_Height - Min_Height) + FILL_FLOOR;
}

void StoreManager::TweenFill(int box) {
    if (box < 0 || box >= int(Corn_Box.size()) || !Corn_Box[box]) return;
    kw::Tweens::DOLocalMoveAxis(Corn_Box[box].Get(), 1, FillHeight(Corn_Count[box]), FILL_TIME)
        .SetEase(kw::Ease::Linear);
}

void StoreManager::Awake() {
    StoreSprites::Register();
    Corn_Count.fill(0);
    Corn_bool.fill(false);
    // Unset customers are reported and left out of the queue, so the line may hold fewer than LINE
    // entries but starts without null ones.
    Queue_Customers.clear();
    for (int i = 0; i < LINE; ++i) {
        if (i < int(Customers.size()) && Customers[i])
            Queue_Customers.push_back(Customers[i]);
        else
            SetupError("Customers[" + std::to_string(i) + "]", "unset; the line is one short");
    }
    if (int(WaitPos.size()) < LINE)
        SetupError("WaitPos",
                   "needs " + std::to_string(LINE) + " places; has " + std::to_string(WaitPos.size()));
    if (Mission_Max_List.empty()) SetupError("Mission_Max_List", "empty; every order is for 0 units");

    // The queue must be filled before this call, which sends everyone to their places. It also
    // puts the first customer of the list at the back, so Customers[1] is the first to be served.
    Move_Customer_Pos();
    Mission_Update();
    Controller();
    StartCoroutine(Cor_Reduce());
    InitPool();
}

void StoreManager::Start() {
    // Created before the controller: the panel waits until every object of the scene has been created.
    if (!_panelChosen) ChoosePanel();
    // The store's world signs and buzzers are seen (and pressed) through the store camera.
    GameManager* gm = Controller();
    kw::Camera* cam = gm && gm->Store_Cam ? gm->Store_Cam->GetComponent<kw::Camera>() : nullptr;
    // Only world-space canvases without a camera are given one; a camera already set is kept.
    for (kw::Canvas* canvas : gameObject()->GetComponentsInChildren<kw::Canvas>(true))
        if (canvas->isWorldSpace() && !canvas->worldCamera) {
            if (cam)
                canvas->worldCamera = cam;
            else
                SetupError(canvas->gameObject()->Name() + ":Canvas",
                           "no camera, and the controller has no Store_Cam; it is drawn by the main camera");
        }
}

void StoreManager::InitPool() {
    for (int i = 0; i < PRODUCTS; ++i) {
        Corn_Count[i] = 0;
        if (i >= int(Corn_Box.size()) || !Corn_Box[i])
            SetupError("Corn_Box[" + std::to_string(i) + "]", "unset; that box shows no stock");
        TweenFill(i);
    }
    // Without a controller the stage is unknown, so the choice is left to Start, which makes it if
    // _panelChosen is still false.
    if (Controller()) ChoosePanel();
    Mission_Update();
}

void StoreManager::ChoosePanel() {
    GameManager* gm = Controller();
    if (!gm) return;
    // Set before the panels are checked, so a faulty Buzzer_Group is reported here once and not
    // again by Start.
    _panelChosen = true;
    // Stage numbers count from 0: stage 1 shows Buzzer_Group[1], and every other stage shows
    // Buzzer_Group[0].
    const bool second = gm->Current_Stage_Level == 1;
    if (int(Buzzer_Group.size()) < PANELS || !Buzzer_Group[0] || !Buzzer_Group[1]) {
        SetupError("Buzzer_Group", "needs two panels");
        return;
    }
    Buzzer_Group[1]->SetActive(second);
    Buzzer_Group[0]->SetActive(!second);
}

void StoreManager::OnEnable() {
    // The flag is false until the first disable, so the enable at creation does not start a second
    // Cor_Reduce beside the one from Awake, which would drain held boxes twice as fast.
    if (!_routinesLost) return; // creation starts the routines
    _routinesLost = false;
    StartCoroutine(Cor_Reduce());
    // A payout cut short by a disable goes on from the step it was at.
    if (Mission_State == State::Clear && _payoutStep != 0) StartCoroutine(Cor_Payout());
    // These customers have already arrived, so they wave at once without a new random delay.
    for (auto& customer : _waveDue)
        SetBool(CustomerAnimator(customer.Get()), "Wave", true);
    _waveDue.clear();
}

void StoreManager::OnDisable() {
    _routinesLost = true;
    // A release that never comes (the object or view went away under the finger) must not keep a box
    // draining or the phone buzzing.
    ReleaseBuzzers();
}

// Goes through PointerUp so that the caps rise along with the flags being cleared.
void StoreManager::ReleaseBuzzers() {
    for (int i = 0; i < PRODUCTS; ++i)
        if (Corn_bool[i]) PointerUp(i);
    isPress = false;
}

// At the default 0.05 seconds a held box loses about 20 units a second, so an order for 50 takes
// at least 2.5 seconds of holding. Boxes held together drain in the same turn. If one of them
// completes the order, Mission_Clear empties the flags and the boxes after it are skipped.
kw::Routine StoreManager::Cor_Reduce() {
    co_await kw::WaitSeconds(_reduceTime);
    for (;;) {
        for (int i = 0; i < PRODUCTS; ++i)
            if (Corn_bool[i]) RemoveCorn(i);
        co_await kw::WaitSeconds(_reduceTime);
    }
}

void StoreManager::Update() {
    if (kw::Input::GetKeyDown(kw::KeyCode::F)) Move_Customer_Pos();
    // Runs every frame while a press is held, so the vibration is asked for again each time.
    if (isPress)
        if (GameManager* gm = Controller()) gm->Vibe(0);
}

void StoreManager::AddCount(int _num) {
    if (_num < 0 || _num > 3) {
        kw::Log::Warning(TAG, "AddCount: piece state " + std::to_string(_num) + " is not 0 to 3; ignored",
                         Path());
        return;
    }
    // State 3 shares box 0 with state 0. States 0 and 3 add one unit to box 0, while 1 and 2 add
    // two units to their own box.
    const int i = _num == 3 ? 0 : _num;
    // The limit is tested before adding, so box 1 at 399 of 400 still takes two units and holds
    // 401.
    if (Corn_Count[i] < Max_Corn) {
        Corn_Count[i] += i == 0 ? 1 : 2;
        TweenFill(i);
    }
}

void StoreManager::ReportBadBuzzer(int _num, const char* operation) {
    kw::Log::Warning(
        TAG, std::string(operation) + ": buzzer " + std::to_string(_num) + " is not 0 to 2; ignored", Path());
}

void StoreManager::PointerDown(int _num) {
    if (_num < 0 || _num >= PRODUCTS) return ReportBadBuzzer(_num, "PointerDown");
    kw::Transform* b = Buzzer(_num);
    // The cap is the buzzer's first child. It is moved only when the flag changes, so a repeated
    // press leaves it alone.
    if (!Corn_bool[_num] && b && b->childCount() > 0) b->GetChild(0)->SetLocalPosition({0, CAP_PRESSED_Y, 0});
    Corn_bool[_num] = true;
    isPress = true;
}

void StoreManager::PointerUp(int _num) {
    if (_num < 0 || _num >= PRODUCTS) return ReportBadBuzzer(_num, "PointerUp");
    kw::Transform* b = Buzzer(_num);
    if (Corn_bool[_num] && b && b->childCount() > 0) b->GetChild(0)->SetLocalPosition({0, 0, 0});
    Corn_bool[_num] = false;
    isPress = false;
}

// Takes one unit from a box, whether or not the customer wants it. A unit of another product
// leaves the stock and counts as wasted without touching the order. Nothing is taken during a
// payout, so the order cannot be completed twice.
void StoreManager::RemoveCorn(int _num) {
    if (_num < 0 || _num >= PRODUCTS) return ReportBadBuzzer(_num, "RemoveCorn");
    if (Mission_State == State::Clear || Corn_Count[_num] <= 0) return;
    --Corn_Count[_num];
    if (_num != Mission_Num) {
        ++Stats.UnitsWasted;
        return;
    }
    --Mission_Current_Count;
    ++Stats.UnitsSold;
    TweenFill(_num);
    // Tested after the count drops, so an order for 50 tosses a piece at 48, 46 and so on down to
    // 0, 25 in all.
    if (Mission_Current_Count % UNITS_PER_TOSS == 0) HandOverJuice(_num);
    ShowText(CountText(Mission_Current_Count));
    // An order for 0 units, as an empty Mission_Max_List gives, goes to -1 with its first unit. It
    // ends here as well, and the count is put back to 0 for the sign.
    if (Mission_Current_Count <= 0) {
        Mission_Current_Count = 0;
        ShowText(CountText(0));
        Mission_Clear();
    }
}

// Ends the order by releasing every buzzer and starting the payout. The flags are cleared
// directly, so the caps are raised in the loop below instead of by PointerUp.
void StoreManager::Mission_Clear() {
    Mission_State = State::Clear;
    Corn_bool.fill(false);
    isPress = false;
    for (int i = 0; i < BUZZERS; ++i) {
        kw::Transform* b = Buzzer(i);
        if (!b) continue;
        // The pulse from Mission_Update loops without end, so it must be stopped before the scale
        // is reset or it would go on changing it.
        kw::Tweens::Kill(b);
        b->SetLocalScale(kw::Vector3::One());
        if (b->childCount() > 0) b->GetChild(0)->SetLocalPosition({0, 0, 0});
    }
    // Must be set before the routine starts, because Cor_Payout reads it to choose its first step;
    // at 0 it would skip the payment and go straight to the next order.
    _payoutStep = 1;
    StartCoroutine(Cor_Payout());
}

// Each step falls through to the next, so an undisturbed run takes 0.5 + 1 + 1 + 1 = 3.5 seconds.
// The step number moves on after the waits of steps 1 and 2, so a resume repeats those waits in
// full, but before the waits of steps 3 and 4, whose effects must not happen twice.
kw::Routine StoreManager::Cor_Payout() {
    if (_payoutStep == 1) {
        co_await kw::WaitSeconds(SOLD_OUT_DELAY);
        _payoutStep = 2;
    }
    if (_payoutStep == 2) {
        ShowText(SOLD_OUT_TEXT);
        co_await kw::WaitSeconds(STEP_TIME);
        _payoutStep = 3;
    }
    // Everything from here to the change to step 4 runs without a wait, so a disable cannot fall
    // between paying and recording it.
    if (_payoutStep == 3) {
        if (SignBoard_RawImg) SignBoard_RawImg->gameObject()->SetActive(false);
        if (Money_img) Money_img->SetActive(true);
        GameManager* gm = Controller();
        // Pay follows the full order size, since Mission_Current_Count is 0 by now. A temp_money
        // of 5 with an order for 50 pays 5 * 50 * 10 = 2500.
        Mission_Money = (gm ? gm->temp_money : 0) * Mission_Max_Count * PAYOUT_FACTOR;
        std::string reward = "+";
        reward += GameManager::ToCurrencyString(Mission_Money, 3);
        ShowText(reward);
        SetBool(_storeTextAni.Get(), "isStop", true);
        PayoutJuice();
        if (gm) {
            gm->Money += Mission_Money;
            gm->Sound(2, 1);
        } else {
            SetupError("_gamemamanger", "no GameManager in the scene; the sale pays nothing");
        }
        ++Stats.OrdersDone;
        Stats.MoneyPaid += gm ? Mission_Money : 0;
        // Paid: a resumed routine starts after this point.
        _payoutStep = 4;
        co_await kw::WaitSeconds(STEP_TIME);
    }
    if (_payoutStep == 4) {
        Move_Customer_Pos();
        // Step 5 has no block of its own: a routine resumed there skips the move already made and
        // goes straight to the next order.
        _payoutStep = 5;
        co_await kw::WaitSeconds(STEP_TIME);
    }
    _payoutStep = 0;
    Mission_Update();
}

// Projects a world point through the store camera into canvas units. It returns false and leaves
// out unchanged without a camera, without a screen width, or when the point is not in front of the
// camera.
bool StoreManager::StoreScreenPoint(kw::Vector3 world, kw::Vector2& out) {
    GameManager* gm = Controller();
    kw::Camera* cam = gm && gm->Store_Cam ? gm->Store_Cam->GetComponent<kw::Camera>() : nullptr;
    if (!cam || kw::Camera::ScreenWidth() <= 0) return false;
    const kw::Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0) return false;
    // Converts camera pixels to canvas units by the ratio of widths, used for both axes: a canvas
    // 1080 wide on a screen of 540 pixels gives 2.
    const float k = kw::Canvas::ScreenSize().x / float(kw::Camera::ScreenWidth());
    out = {s.x * k, s.y * k};
    return true;
}

// Only for show: the unit is already counted, so a missing controller, fill, customer or texture
// just means no piece is seen.
void StoreManager::HandOverJuice(int box) {
    GameManager* gm = Controller();
    kw::Transform* fill = box < int(Corn_Box.size()) ? Corn_Box[box].Get() : nullptr;
    kw::Transform* customer = Queue_Customers.empty() ? nullptr : Queue_Customers.front().Get();
    if (!gm || !fill || !customer || box >= int(Raw_Textures.size())) return;
    // From the box's rim (the fill's parent spans it) to the customer's hands.
    const kw::Vector3 rim = fill->parent() ? fill->parent()->position() : fill->position();
    kw::Vector2 from, to;
    if (StoreScreenPoint(rim, from) && StoreScreenPoint(customer->position() + kw::Vector3{0, 1.4f, 0}, to))
        gm->Juice.Toss(from, to, Raw_Textures[box]);
}

// Only for show as well; Cor_Payout adds the money itself, so leaving early here costs the player
// nothing.
void StoreManager::PayoutJuice() {
    GameManager* gm = Controller();
    kw::GameObject* money = Money_img.Get();
    kw::Vector2 at;
    if (!gm || !money || !StoreScreenPoint(money->transform()->position(), at)) return;
    gm->Juice.Ring(at);
    gm->Juice.CoinsFrom(at, PAYOUT_COINS, false);
    // The sign's money springs up as it is paid.
    kw::Tweens::Kill(money->transform());
    money->transform()->SetLocalScale({0.4f, 0.4f, 1});
    kw::Tweens::DOScale(money->transform(), 1.0f, 0.35f).SetEase(kw::Ease::OutBack);
}

// Opens the next order and returns the state to Mission, which lets RemoveCorn drain again. The
// sign comes back in place of the money picture hidden here.
void StoreManager::Mission_Update() {
    SetBool(_storeTextAni.Get(), "isStop", false);
    Mission_State = State::Mission;
    if (SignBoard_RawImg) SignBoard_RawImg->gameObject()->SetActive(true);
    if (Money_img) Money_img->SetActive(false);
    SetBool(Staff ? Staff->GetComponent<kw::Animator>() : nullptr, "Greeting", true);

    const int r = kw::Random::Range(0, 4);
    // Draws 0 and 3 both order product 0, matching AddCount, which puts states 0 and 3 in box 0.
    Mission_Num = r == 3 ? 0 : r;
    const int j = kw::Random::Range(0, 3);
    // A draw past the end of the list takes its last size, so a list of 50 and 100 gives 100 for j
    // = 2. Mission_Max_Count keeps the full size for the payout while the other count runs down.
    Mission_Max_Count = Mission_Current_Count =
        j < int(Mission_Max_List.size()) ? Mission_Max_List[j]
                                         : (Mission_Max_List.empty() ? 0 : Mission_Max_List.back());

    if (SignBoard_RawImg) {
        if (Mission_Num < int(Raw_Textures.size()))
            SignBoard_RawImg->texture = Raw_Textures[Mission_Num];
        else
            SetupError("Raw_Textures[" + std::to_string(Mission_Num) + "]",
                       "unset; the sign keeps its picture");
    }
    ShowText(CountText(Mission_Current_Count));

    // The last order's pulse may have left a buzzer between sizes. Every scale returns to 1 first,
    // because the new pulse is relative to where it starts.
    for (int i = 0; i < BUZZERS; ++i)
        if (kw::Transform* b = Buzzer(i)) {
            kw::Tweens::Kill(b);
            b->SetLocalScale(kw::Vector3::One());
        }
    // Only the wanted product's buzzer pulses, between 1 and 1.2 of its size.
    if (kw::Transform* b = Buzzer(Mission_Num))
        kw::Tweens::DOScale(b, PULSE_SIZE, PULSE_TIME)
            .SetRelative()
            .SetEase(kw::Ease::Linear)
            .SetLoops(-1, kw::LoopType::Yoyo);
}

// Sends the front customer to the back and walks everyone to their new places. A line of 0 to 5
// becomes 1, 2, 3, 4, 5, 0: customer 1 walks to WaitPos[0] at the counter and customer 0 to
// WaitPos[5].
void StoreManager::Move_Customer_Pos() {
    SetBool(Staff ? Staff->GetComponent<kw::Animator>() : nullptr, "Greeting", false);
    if (Queue_Customers.empty()) return;
    kw::Ref<kw::Transform> front = Queue_Customers.front();
    Queue_Customers.pop_front();
    Queue_Customers.push_back(front);

    // The walk's callback may run after the store is gone, so it holds this reference and tests it
    // before using the store.
    const kw::Ref<StoreManager> self(this);
    const int n = int(Queue_Customers.size());
    // Each turn takes the front customer and puts it at the back, so after n turns the queue is in
    // the same order as before the loop.
    for (int k = 0; k < n; ++k) {
        kw::Ref<kw::Transform> customer = Queue_Customers.front();
        kw::Transform* c = customer.Get();
        kw::Animator* ani = CustomerAnimator(c);
        SetBool(ani, "Wave", false);
        // The sixth place belongs to the customer just served, who walks there with the box
        // animation. The test uses LINE, not n, so in a shorter line nobody plays it.
        SetBool(ani, k < LINE - 1 ? "Walking" : "Walking_Box", true);
        kw::Transform* place = k < int(WaitPos.size()) ? WaitPos[k].Get() : nullptr;
        if (c && place) {
            kw::Tweens::DORotate(c, place->eulerAngles(), TURN_TIME);
            kw::Tweens::DOMove(c, place->position(), WALK_TIME).OnComplete([self, customer] {
                kw::Animator* a = CustomerAnimator(customer.Get());
                SetBool(a, "Walking", false);
                SetBool(a, "Walking_Box", false);
                if (!self) return;
                // A walk can end while the store is disabled, when no routine should be started;
                // the customer is then noted for OnEnable to set waving.
                if (self->isActiveAndEnabled())
                    self->StartCoroutine(self->Cor_Wave(customer, kw::Random::Range(0.0f, 1.0f)));
                else
                    self->_waveDue.push_back(customer);
            });
        }
        Queue_Customers.pop_front();
        Queue_Customers.push_back(customer);
    }
}

// The customer is listed before the wait and removed after it. If a disable ends the routine in
// between, the entry stays and OnEnable gives the wave.
kw::Routine StoreManager::Cor_Wave(kw::Ref<kw::Transform> customer, float delay) {
    _waveDue.push_back(customer);
    co_await kw::WaitSeconds(delay);
    std::erase(_waveDue, customer);
    SetBool(CustomerAnimator(customer.Get()), "Wave", true);
}

} // namespace game
