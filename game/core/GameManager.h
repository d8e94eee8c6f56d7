#pragma once
// The one game controller of the game scene: its life cycle and three routines, money and its display,
// the stages and their buttons, the current stage's working values, and the shared state that the machine
// parts, the spawner, the goal and the store read and write directly.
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
#include <set>
#include <string>
#include <vector>

namespace game {

class StageManager;
class Spawner;
class StoreManager;

class GameManager : public kw::Component {
  public:
    static constexpr int STAGE_COUNT = 6;
    static constexpr int LAST_STAGE = STAGE_COUNT - 1;
    static constexpr int STAGE_GROUP_SIZE = 3;
    static constexpr int UNIT_COUNT = 103;
    static constexpr const char* STAGE_TEMPLATE_PREFIX = "Prefab/Stage/Stage_";
    static constexpr const char* FLOATING_MONEY_TEMPLATE = "Prefab/Floating_Money";
    // Analytics counts stages from 1 and names them all "Stage".
    static constexpr const char* STAGE_EVENT_NAME = "Stage";
    static constexpr const char* PLAY_TIME_EVENT = "Stage_PlayTime";
    // Degrees the camera pivot turns per pixel of horizontal drag.
    static constexpr float DRAG_DEGREES_PER_PIXEL = 0.1f;
    static constexpr float TAP_HINT_PULSE = 0.2f;
    static constexpr float TAP_HINT_PULSE_TIME = 0.25f;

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
    int Current_Popcorn_Max_Level = 0;
    double Current_Popcorn_Base_Price = 0;
    float Current_Popcorn_Upgrade_Scope = 0;
    int Current_Income_Level = 0;
    int Current_Income_Max_Level = 0;
    double Current_Up_Income = 0;
    double Current_Up_Income_Base_Price = 0;
    float Current_Up_Income_Scope = 0;
    double Current_Income_Upgrade_Base_Price = 0;
    float Current_Income_Upgrade_Scope = 0;
    int Current_Object_Level = 0;
    int Current_Obj_Max_Level = 5;
    double Current_Object_Base_Price = 0;
    float Current_Object_Upgrade_Scope = 0;
    std::vector<kw::Ref<kw::GameObject>> Current_Add_Object;
    std::vector<kw::Ref<kw::GameObject>> Current_Off_Object;
    int Current_Off_Num = 0;
    double Current_NextLevel_Price = 0;

    // --- Upgrade and stage buttons ---
    std::array<kw::Ref<kw::UI::Button>, 3> Upgrade_Button; // 0 popcorn, 1 income, 2 object
    std::array<kw::Ref<kw::UI::Text>, 3> Upgrade_Button_Text;
    kw::Ref<kw::UI::Text> Income_Text;
    kw::Ref<kw::UI::Button> NextLevel_Button;
    kw::Ref<kw::UI::Button> Previous_Button;
    kw::Ref<kw::UI::Text> NextLevel_Price_text;

    // --- Orders, fever and boosts: the parts of their state that other components touch ---
    Order Order_State = Order::Tap;
    int Order_Current_Count = 0;
    float Fever_time = 0;
    float Max_Fever_time = 300;
    bool RV_Spawn_Double_bool = false;
    bool RV_Income_Double_bool = false;
    bool RV_Super_Fever_bool = false;
    float RV_Super_Fever_time = 0;
    std::array<kw::Ref<kw::UI::Button>, 4> RV_Button_Group;
    kw::Ref<kw::GameObject> Fever_Img_Group;
    kw::Ref<kw::GameObject> Fever_Effect;
    kw::Ref<kw::GameObject> Full_Cam;

    // --- Store ---
    bool isStore_Hide = false;
    kw::Ref<StoreManager> _storemanager;
    kw::Ref<kw::UI::Button> Store_Button;
    kw::Ref<kw::GameObject> Store_ads;

    // --- HUD texts looked up at start-up ---
    std::array<kw::Ref<kw::UI::Text>, 4> RV_Text;
    std::array<kw::Ref<kw::UI::Text>, 4> Order_Text;

    const char* TypeName() const override { return "GameManager"; }

    // Creation set-up: claims the singleton, starts the per-frame loop, makes the stage slots and pulses
    // the tap hint.
    void Awake() override;
    // Start-up: wires the HUD, sets up every reached stage (saving after each), reports a first attempt,
    // starts the idle-income and timer loops.
    void Start() override;
    // The play-time report of the stage on screen.
    void OnApplicationQuit() override;

    // Adds the income of one piece of state _type: temp_money for Type0 to Type2, three times that for a
    // gold Type3, nothing for anything else.
    void ManagerAddMoney(int _type);

    // Display text of an amount: at most four significant figures and the unit of its power of 1000.
    // _num picks the decimals: 0 for most amounts, 1 for the income per piece, 3 for the store reward.
    static std::string ToCurrencyString(double number, int _num);

    // Makes _count more floating money texts under Floating_Waiting_Pool, each drawn above the last.
    void Add_Floating_Pool(int _count);

    // Progress of the current order, when _order is its kind.
    void Add_Order_count(Order _order);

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

    // Price of an upgrade at level L: base × factor^L, the power in single precision as players' prices
    // have always been computed.
    static double UpgradePrice(double base, float factor, int level);
    // Income of one ordinary piece at income level L: U × L + U × T^L, the power in single precision.
    static double IncomeAtLevel(double base, float factor, int level);

    // "<stage from 1>_Stage" -> "<whole seconds>s", the play-time event's one parameter.
    static std::string PlayTimeKey(int stage);
    static std::string PlayTimeValue(float seconds);

    // Label of the popcorn upgrade button on a stage: what that stage's spawner makes more of.
    static const char* PopcornButtonLabel(int stage);

    // Interstitials closed so far; every second close plays the audio logo.
    int _audioLogoCnt = 0;

  private:
    // --- Ad notifications (GameManagerAds.cpp) ---
    // Listens to the mediation SDK's interstitial shows and closes for as long as this controller lives.
    void SubscribeInterstitialNotifications();
    void OnInterstitialHidden();
    void OnInterstitialDisplayed();

    // --- Life cycle and loops (GameManagerLoops.cpp) ---
    void Init();
    kw::Routine Cor_Update();
    kw::Routine Cor_MPS();
    kw::Routine Cor_Time();
    void InputKeyFunc();
    void RefreshHud();
    void SendPlayTime();

    // --- HUD wiring (GameManagerHud.cpp) ---
    void SetButton();
    void Check_Level_Price();
    void Check_Button();

    // --- Stages (GameManagerStages.cpp) ---
    // Sets up stage Current_Stage_Level; false (the previous stage left on screen) when it cannot be made.
    bool SetStage();
    void NextLevel();
    void PreviousLevel();
    void StageButton(int stage);
    // The stage object of slot p, made from its template when first entered; null when it cannot be.
    kw::GameObject* StageObject(int p);
    bool CanEnterStage(int p);
    void CopyStageValues(StageManager& stage);
    void Check_Data();
    void Door_OnOff(bool isbool);
    kw::Routine Cor_Door(bool isbool);
    void SetStageButtons(int p);
    void SetArrowButtons(int p);
    void SaveProgress();

    // Logs a set-up error once per field, so a missing widget does not flood the log every frame. The
    // context is the path of the object whose field it is, the controller's own by default.
    void SetupError(const std::string& field, const std::string& what, const std::string& context = {});
    std::set<std::string> _reportedFields;
    // Cor_Time's mode, read once when it starts.
    bool _orderMode = false;
};

} // namespace game
