#pragma once
// The store view's controller: three corn boxes the goals fill, a line of six customers, and buzzers the
// player holds to sell the wanted product to the customer at the counter, who pays and makes way for the
// next order.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kw {
class Animator;
namespace UI {
class RawImage;
class Text;
} // namespace UI
} // namespace kw

namespace game {

class GameManager;

class StoreManager : public kw::Component {
  public:
    enum class State : int32_t { Greeting = 0, Mission = 1, Clear = 2, Wait = 3 };

    static constexpr int PRODUCTS = 3;
    static constexpr int LINE = 6;
    static constexpr int BUZZERS = 6;
    static constexpr int PANELS = 2;
    static constexpr float FILL_TIME = 0.02f;
    static constexpr float FILL_FLOOR = -6; // the fill's height for an empty box
    static constexpr float CAP_PRESSED_Y = -0.13f;
    static constexpr float PULSE_SIZE = 0.2f;
    static constexpr float PULSE_TIME = 0.2f;
    static constexpr float TURN_TIME = 0.2f;
    static constexpr float WALK_TIME = 1.0f;
    static constexpr float SOLD_OUT_DELAY = 0.5f;
    static constexpr float STEP_TIME = 1.0f;
    static constexpr int PAYOUT_FACTOR = 10;
    static constexpr const char* SOLD_OUT_TEXT = "卖完了!";
    // Every this many units handed over, one piece is seen going to the customer.
    static constexpr int UNITS_PER_TOSS = 2;
    static constexpr int PAYOUT_COINS = 8;

    int Max_Corn = 400;
    std::array<int, PRODUCTS> Corn_Count{};
    std::array<bool, PRODUCTS> Corn_bool{};
    float _reduceTime = 0.05f;
    kw::Ref<kw::UI::RawImage> SignBoard_RawImg;
    std::vector<std::string> Raw_Textures;
    kw::Ref<kw::GameObject> Money_img;
    kw::Ref<kw::UI::Text> Mission_Text;
    int Mission_Num = 0;
    int Mission_Max_Count = 0;
    std::vector<int> Mission_Max_List{50, 100, 200};
    int Mission_Current_Count = 0;
    kw::Ref<kw::GameObject> Staff;
    std::vector<kw::Ref<kw::Transform>> Customers;
    std::deque<kw::Ref<kw::Transform>> Queue_Customers;
    std::vector<kw::Ref<kw::Transform>> WaitPos;
    std::vector<kw::Ref<kw::GameObject>> Buzzer_Group;
    std::vector<kw::Ref<kw::Transform>> Buzzers;
    double Mission_Money = 0;
    bool isPress = false;
    State Mission_State = State::Greeting;
    kw::Ref<GameManager> _gamemamanger;
    kw::Ref<kw::Animator> _storeTextAni;
    std::vector<kw::Ref<kw::Transform>> Corn_Box;
    float Min_Height = -6;
    float Max_Height = 0;

    // What this run sold, for the run report.
    struct RunStats {
        int OrdersDone = 0;
        int UnitsSold = 0;   // units of the wanted product handed over
        int UnitsWasted = 0; // units drained from a box nobody ordered from
        double MoneyPaid = 0;
    };
    RunStats Stats;
    // The run report's store section: orders done, units sold and wasted, money paid, box counts.
    nlohmann::json ReportFields() const;

    const char* TypeName() const override { return "StoreManager"; }
    virtual ~StoreManager() = default;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // One sold piece of state _num (0 plain to 3 gold), handed over by a goal.
    virtual void AddCount(int _num);
    // Press and release of buzzer _num (0 to 2).
    void PointerDown(int _num);
    void PointerUp(int _num);

    void RemoveCorn(int _num);
    void Mission_Update();
    void Mission_Clear();
    void Move_Customer_Pos();
    void InitPool();

    // Local Y of a box's fill holding c units.
    float FillHeight(int c) const;
    // The payout routine is running or waiting to be resumed.
    bool PayoutPending() const { return _payoutStep != 0; }

  private:
    kw::Routine Cor_Reduce();
    kw::Routine Cor_Payout();
    kw::Routine Cor_Wave(kw::Ref<kw::Transform> customer, float delay);

    GameManager* Controller();
    // What a sale looks like: a piece hops from the box to the customer at the counter every few units
    // handed over, and the payout's coins fly from the sign to the store's counter.
    bool StoreScreenPoint(kw::Vector3 world, kw::Vector2& out);
    void HandOverJuice(int box);
    void PayoutJuice();
    void TweenFill(int box);
    void ChoosePanel();
    void ReleaseBuzzers();
    void ShowText(const std::string& text);
    static void SetBool(kw::Animator* animator, const char* name, bool value);
    static kw::Animator* CustomerAnimator(kw::Transform* customer);
    kw::Transform* Buzzer(int i) const;
    void SetupError(const std::string& field, const std::string& what);
    void ReportBadBuzzer(int _num, const char* operation);
    static std::string CountText(int n);

    bool _routinesLost = false; // disabled since the routines were last started
    bool _panelChosen = false;
    // Step the payout routine is at (0: none running), so that one cut short by a disable resumes there
    // on enable and pays exactly once.
    int _payoutStep = 0;
    // Customers whose walk ended while their wave was still to come when the store was disabled.
    std::vector<kw::Ref<kw::Transform>> _waveDue;
};

} // namespace game
