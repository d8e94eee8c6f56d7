#pragma once
// The one game controller of the game scene: its life cycle and three routines, money and its display,
// the stages and their buttons, the current stage's working values, and the shared state that the machine
// parts, the spawner, the goal and the store read and write directly.
#include "game/core/HudJuice.h"
#include "game/core/HudKeepOut.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/input/Touch.h"
#include "platform/render/Camera.h"
#include "platform/services/IHaptics.h"
#include "platform/services/Notification.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <array>
#include <functional>
#include <memory>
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
    static constexpr float FEVER_BUTTON_PULSE = 0.08f;
    static constexpr float FEVER_BUTTON_PULSE_TIME = 0.45f;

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
    // The store view's own counter, showing the same amount.
    kw::Ref<kw::UI::Text> Store_Money_Text;

    // Floating money texts: free ones wait inactive under the waiting pool.
    kw::Ref<kw::Transform> Floating_Waiting_Pool;
    kw::Ref<kw::Transform> Floating_Using_Pool;
    int Floating_Count = 0;
    int Add_Pool_Size = 50;
    // Where on screen the floating texts have room: clear of the HUD and of each other.
    HudKeepOut FloatingLayout;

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
    // Button faces: 0 when the upgrade can be bought, 1 when not (sprite resource paths).
    std::array<std::string, 2> Upgrade_Img;
    std::array<std::string, 2> Income_Img;
    kw::Ref<kw::UI::Button> NextLevel_Button;
    kw::Ref<kw::UI::Button> Previous_Button;
    kw::Ref<kw::UI::Text> NextLevel_Price_text;

    // --- Orders ---
    kw::Ref<kw::GameObject> Order_Panel;
    Order Order_State = Order::Tap;
    std::vector<int> Tap_Count;
    std::vector<int> Spawn_Count;
    bool isOrder = false;
    double Reward_Scope = 250;
    float Order_Current_time = 0;
    float Order_Max_Time = 60;
    int Order_Num = 0;
    int Order_Current_Count = 0;
    int Order_Max_Count = 0;
    double Reward_Money = 0;
    float Order_x = 0;
    kw::Ref<kw::GameObject> Check_Img;
    std::array<kw::Ref<kw::UI::Text>, 4> Order_Text;
    kw::Ref<kw::UI::Image> Check_Line_Img;
    kw::Ref<kw::UI::Button> Recive_Button;

    // --- Fever and boosts ---
    float Fever_time = 0;
    float Max_Fever_time = 300;
    kw::Color Fever_Color{1.0f, 0.55f, 0.62f};
    kw::Ref<kw::GameObject> Fever_Img_Group;
    kw::Ref<kw::GameObject> Fever_Effect;
    kw::Ref<kw::UI::Button> Auto_Button;
    kw::Ref<kw::GameObject> Full_Cam;
    // 0 spawn x2, 1 income x2, 2 super fever, 3 gold popcorn; children: 0 label, 1 timer ring, 2 ad icon.
    std::array<kw::Ref<kw::UI::Button>, 4> RV_Button_Group;
    std::array<kw::Ref<kw::UI::Text>, 4> RV_Text;
    float RV_x = 0;
    int RV_Current_num = 0;
    bool isRV_Visible = false;
    float RV_Current_Interval = 0;
    float RV_On_Interval = 60;
    float RV_Current_Wait_Interval = 0;
    float RV_Off_Interval = 30;
    std::array<kw::Color, 2> RV_Line_Color{kw::Color{0.3f, 0.85f, 0.4f}, kw::Color{0.95f, 0.3f, 0.25f}};
    bool isRV_On = false;
    bool RV_Spawn_Double_bool = false;
    float RV_Spawn_Double_time = 0;
    bool RV_Income_Double_bool = false;
    float RV_Income_Double_time = 0;
    bool RV_Super_Fever_bool = false;
    float RV_Super_Fever_time = 0;
    bool RV_GoldPop_bool = false;
    float RV_GoldPop_time = 0;

    // --- Settings, sound, vibration, cameras and views ---
    kw::Ref<kw::UI::Button> Cam_Rotate_Button;
    kw::Ref<kw::GameObject> Rot_Cam;
    kw::Ref<kw::UI::Button> Setting_Button;
    // Children: 1 its close button, 2 the sound switch, 3 the vibration switch.
    kw::Ref<kw::GameObject> Setting_Panel;
    kw::Ref<kw::UI::Toggle> Sound_Toggle;
    kw::Ref<kw::UI::Toggle> Vibe_Toggle;
    bool isSound = true;
    bool isVibe = true;
    // Sound names: 0 spawn, 1 fever burst, 2 reward. A file of that name under Sounds/, else the made one.
    std::vector<std::string> _clips{"tap", "burst", "coin"};
    std::vector<kw::Ref<kw::AudioPlayer>> _audio;
    // The background tune: the sound of that name, looping on a player of its own after the clips' three;
    // the sound switch mutes it with the clips.
    static constexpr int MUSIC_PLAYER = 3;
    std::string Music_Clip = "music";
    float Vibe_Interval = 0.1f;
    bool Vibe_isReady = true;
    kw::Ref<kw::GameObject> Main_Canvas;
    kw::Ref<kw::GameObject> Store_Canvas;
    kw::Ref<kw::GameObject> Store_Cam;
    kw::Ref<kw::UI::Button> Machine_Button;
    kw::Ref<kw::UI::Button> Store_Button;
    bool isStore_Hide = false;
    kw::Ref<StoreManager> _storemanager;
    kw::Ref<kw::GameObject> Store_ads;
    // Rings under the HUD canvas that spread where a finger lands, taken in turn.
    kw::Ref<kw::Transform> Ripple_Pool;
    // The layer the rewards' effects play on (coins, bursts, the unlock's rays), and the bars that show
    // the fever gauge and the order's progress.
    kw::Ref<kw::GameObject> Effects_Layer;
    kw::Ref<kw::UI::Image> Fever_Fill;
    kw::Ref<kw::UI::Image> Order_Fill;
    HudJuice Juice;

    // --- Run figures for the report; nothing in play reads them ---
    struct RunStats {
        // Per stage, counted on the stage on screen when the fever, boost or receipt began.
        std::array<int, STAGE_COUNT> Fevers{};
        std::array<int, STAGE_COUNT> Boosts{};
        std::array<int, STAGE_COUNT> OrdersDone{};
        std::array<int, 4> BoostsByButton{};
        int ReviewRequests = 0;
        // Money the stages off screen have paid through the idle income so far.
        double IdlePaid = 0;
    };
    RunStats Stats;

    const char* TypeName() const override { return "GameManager"; }

    // Creation set-up: claims the singleton, starts the per-frame loop, makes the stage slots and pulses
    // the tap hint.
    void Awake() override;
    // Start-up: wires the HUD, sets up every reached stage (saving after each), reports a first attempt,
    // starts the idle-income and timer loops.
    void Start() override;
    // The play-time report of the stage on screen.
    void OnApplicationQuit() override;
    // After this frame's slides and pops: the HUD's rectangles for the next texts, and any showing text
    // a widget has come over is ended.
    void LateUpdate() override;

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

    // The three upgrade buttons: each buys one level of the current stage when affordable and below its
    // maximum, and saves at once.
    void Popcorn_Upgrade();
    void Income_Upgrade();
    void Obj_Upgrade();

    // Plays sound _num on player audio_num (0 and 1 restart, 2 only when idle); nothing with sound off.
    // Virtual so that a test can hear what the machine asks for.
    virtual void Sound(int _num, int audio_num);
    // Haptic pulse _num (0 light, 1 medium, 2 heavy), at most one per Vibe_Interval; nothing with
    // vibration off.
    virtual void Vibe(int _num);
    void Sound_OnOff();
    void Vibe_OnOff();
    // Store view on (true) or machine view on (false).
    void StoreCam_OnOff(bool isOn);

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
    // A running boost's label: "00:" and its seconds left as a whole number.
    static std::string CountdownText(float seconds);
    // The order panel's texts.
    static std::string OrderGoalText(Order kind, int count);
    static std::string OrderRewardText(double reward);
    static std::string OrderReceiveText(double reward);

    // Interstitials closed so far; every second close plays the audio logo.
    int _audioLogoCnt = 0;

    void Check_Data();

  private:
    // --- Ad notifications (GameManagerAds.cpp) ---
    // Listens to the mediation SDK's interstitial shows and closes for as long as this controller lives.
    void SubscribeInterstitialNotifications();
    void OnInterstitialHidden();
    void OnInterstitialDisplayed();
    kw::Subscription _onInterstitialHidden, _onInterstitialDisplayed;
    // The device's impact feedback, from the service registry when this controller is made; with none
    // installed no pulse is felt (the pause still applies).
    std::shared_ptr<kw::IHaptics> _haptics;

    // --- Life cycle and loops (GameManagerLoops.cpp) ---
    void Init();
    kw::Routine Cor_Update();
    kw::Routine Cor_MPS();
    kw::Routine Cor_Time();
    void InputKeyFunc();
    void RefreshHud();
    void SendPlayTime();

    // --- HUD wiring, settings, sound, vibration and cameras (GameManagerHud.cpp) ---
    void SetButton();
    void LookUpOrderPanel();
    void Setting_OnOff();
    void Cam_Rot();
    // A ring spreading and fading where each touch of this frame began.
    void ShowRipples();
    int _nextRipple = 0;
    // Every floating money text back to the waiting pool, so none hangs over a stage no longer shown.
    void ClearFloatingTexts();
    // The sounds named in _clips, loaded once, with the other takes of the spawn pop and the tune.
    const kw::AudioClip& Clip(int _num);
    void LoadSounds();
    std::vector<kw::AudioClip> _clipCache;
    std::vector<kw::AudioClip> _popTakes; // sound 0 and its other takes ("<name>_2", "<name>_3")
    kw::AudioClip _musicClip;
    bool _soundsLoaded = false;
    unsigned _popTurn = 0;
    void StartMusic();
    void HearMusic(bool heard);

    // --- Upgrades (GameManagerUpgrades.cpp) ---
    // One level bought when below the maximum and affordable (lastCoin: money equal to the price will do),
    // on the controller and the stage alike. False when nothing was bought.
    bool BuyLevel(int& level, int maxLevel, double base, float scope, bool lastCoin,
                  int StageManager::*stageLevel);
    void Check_Level_Price();
    void Check_Button();
    void AskForReview();

    // --- Orders (GameManagerOrders.cpp) ---
    void OrderStep(float dt);
    void Order_Func();
    void Recive_Order();
    void RefreshOrderText();

    // --- Fever and boosts (GameManagerFever.cpp) ---
    void Auto_Tap();
    void RV_Spawn_Dobule();
    void RV_Income_Double();
    void RV_Super_Fever();
    void RV_GoldPop();
    // The shared shape of the four boosts: flag on, ring hidden, button locked for the 30 s countdown.
    void RunBoost(int button, bool& flag, float& time, const char* eventValue, std::function<void()> atOnce,
                  std::function<void()> atEnd);
    void RV_Button_OnOff();
    void BoostCycle(float dt);
    void RefreshBoostLabels();
    kw::Routine Cor_HideAdIcons();
    void SetFeverWidgets(bool shown);
    // Raises a flag of the current spawner; the returned call lowers it on that spawner and on the one
    // current by then. Null (reported) when the stage on screen has no spawner.
    std::function<void()> RaiseSpawnerFlag(bool Spawner::*flag, const char* what);
    void RestoreStageColour();
    std::string _countdown; // kept between frames so the labels' text needs no new buffer
    std::string _progress;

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
    // The effects layer goes with the view on screen (a sale plays in the store) and comes back to this
    // place among the machine HUD's widgets.
    int _effectsHome = -1;
};

} // namespace game
