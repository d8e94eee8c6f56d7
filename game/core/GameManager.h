#pragma once
// The one game controller of the game scene: money and its display, the current stage's working values,
// and the shared state that the machine parts, the spawner, the goal and the store read and write directly.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/input/Touch.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <array>
#include <string>

namespace game {

class StageManager;
class Spawner;
class StoreManager;

class GameManager : public kw::Component {
  public:
    static constexpr int STAGE_COUNT = 6;
    static constexpr int UNIT_COUNT = 103;

    // Piece states as the goal and the colour changer pass them to ManagerAddMoney.
    static constexpr int PIECE_TYPE0 = 0;
    static constexpr int PIECE_TYPE3 = 3; // gold: pays three times

    enum class Order : int { Tap = 0, Spawn = 1, ColorChange = 2 };

    // Set by the first controller created; a later one does not replace it.
    inline static kw::Ref<GameManager> instance;

    // Unit suffix for each power of 1000; index 102 covers the largest finite double.
    static const std::array<std::string, UNIT_COUNT> CurrencyUnits;

    // --- Stage and life cycle ---
    std::array<kw::Ref<kw::GameObject>, STAGE_COUNT> Stage_Group;
    int Current_Max_Stage_Level = 0;
    int Current_Stage_Level = 0;
    kw::Ref<StageManager> Current_StageManager;
    kw::Ref<Spawner> _spawner;
    kw::Ref<kw::Camera> _maincam;

    // --- Camera drag ---
    kw::Touch _touch; // the last touch the drag read
    bool isClick = false;
    float Start_x = 0;
    float End_x = 0;
    float Move_Distance = 0;
    kw::Vector3 Start_Rot;
    kw::Ref<kw::Transform> Mouse_Rot;

    float _PlayTime = 0;
    bool isRV_Hide = true;
    kw::Ref<kw::GameObject> TapToSpawn_Img;

    // --- Money ---
    double Money = 0;
    // Income of one ordinary piece this frame, boost included.
    double temp_money = 0;
    std::array<double, STAGE_COUNT> Stage_Income{};
    // Estimated pieces per second of each stage, written by its spawner.
    std::array<double, STAGE_COUNT> MPS_Temp{};
    std::array<double, STAGE_COUNT> MPS_value{};
    kw::Ref<kw::GameObject> MPS_Panel;
    std::array<kw::Ref<kw::UI::Button>, STAGE_COUNT> MPS_Button;
    std::array<kw::Ref<kw::UI::Text>, STAGE_COUNT> MPS_Text;
    kw::Ref<kw::UI::Text> Money_Text;

    // Floating money texts: free ones wait inactive under the waiting pool.
    kw::Ref<kw::Transform> Floating_Waiting_Pool;
    kw::Ref<kw::Transform> Floating_Using_Pool;
    int Floating_Count = 0;
    int Add_Pool_Size = 50;

    // --- Current stage's upgrade values (copied from its StageManager when the stage is set) ---
    int Current_Popcorn_Level = 0;
    int Current_Income_Level = 0;
    int Current_Object_Level = 0;
    double Current_Up_Income = 0;

    // --- Orders, fever and boosts: the parts of their state that other components touch ---
    Order Order_State = Order::Tap;
    int Order_Current_Count = 0;
    float Fever_time = 0;
    float Max_Fever_time = 300;
    bool RV_Spawn_Double_bool = false;
    bool RV_Income_Double_bool = false;
    kw::Ref<kw::GameObject> Fever_Img_Group;
    kw::Ref<kw::GameObject> Fever_Effect;

    // --- Store ---
    bool isStore_Hide = false;
    kw::Ref<StoreManager> _storemanager;

    // --- HUD texts looked up at start-up ---
    std::array<kw::Ref<kw::UI::Text>, 3> Upgrade_Button_Text;
    std::array<kw::Ref<kw::UI::Text>, 4> RV_Text;
    std::array<kw::Ref<kw::UI::Text>, 4> Order_Text;

    const char* TypeName() const override { return "GameManager"; }

    // Creation set-up: claims the singleton and starts with no stage made.
    void Awake() override;

    // Adds the income of one piece of state _type: temp_money for Type0 to Type2, three times that for a
    // gold Type3, nothing for anything else.
    void ManagerAddMoney(int _type);

    // Display text of an amount: at most four significant figures and the unit of its power of 1000.
    // _num picks the decimals: 0 for most amounts, 1 for the income per piece, 3 for the store reward.
    static std::string ToCurrencyString(double number, int _num);

    // One frame's income figures: temp_money and every stage's money per second, income boost included.
    void RefreshMoneyPerSecond();
    // One second of idle income: every stage except the one on screen pays its money per second.
    void PayIdleIncome();
    // The stage button's label, "<amount>/s".
    std::string MoneyPerSecondText(int stage) const;

    // Income of one ordinary piece at the current boost state.
    double IncomePerPiece() const {
        return RV_Income_Double_bool ? Current_Up_Income * 2 : Current_Up_Income;
    }
};

} // namespace game
