/*
 * Ties the names used in documents to C++ members, component by component, through chained calls
 * on the component registry. Most bindings are plain member pointers that pass values straight
 * through; the stage's background colour instead goes through a getter and a setter, because it is
 * stored as bytes and has to be range-checked. Nothing is kept here: the registry holds the
 * result, and the store's components are added by a call to their own registration function. The
 * registered strings match the member names, odd spellings included, and a string that changes no
 * longer matches documents written with the old one.
 */
#include "game/core/GameCoreTypes.h"

#include "game/core/GameManager.h"
#include "game/core/OfflineEarnings.h"
#include "game/core/StageManager.h"
#include "game/machine/Spawner.h"
#include "game/store/GameStoreTypes.h"
#include "game/store/StoreManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/ComponentRegistry.h"
#include "sdk/core/CustomReviewManager.h"

#include <array>
#include <functional>

namespace game {

namespace {

// Binds what a stage carries for itself: its spawner, its three levels with their limits, and its
// price and income figures. GameManager works on its own Current_ copies of the upgrade values,
// taken when a stage is set, so a value written here later does not by itself change the copy in
// use. The run report reads the three levels and _spawner from this component; with _spawner unset
// the stage's piece figures come out as zero.
void RegisterStageManager() {
    using S = StageManager;
    // The colour is four 8-bit channels; anything outside 0 to 255 is a document error, not a wrapped value.
    std::function<std::array<int, 4>(const S&)> getColor = [](const S& s) {
        // The bytes widen to int in the same channel order the setter uses, so a colour that is
        // read and written back is unchanged.
        return std::array<int, 4>{s.BackGround_Color[0], s.BackGround_Color[1], s.BackGround_Color[2],
                                  s.BackGround_Color[3]};
    };
    // Takes int rather than byte channels so that a bad value arrives intact and can be refused.
    // Cast straight to 8 bits, 300 would turn into 44 and pass unnoticed.
    std::function<void(S&, std::array<int, 4>)> setColor = [](S& s, std::array<int, 4> c) {
        // All four channels are checked before the first is stored. With {10, 20, 300, 40} the
        // third one throws, and the stage keeps its old colour whole instead of a mix of old and
        // new.
        for (int v : c)
            if (v < 0 || v > 255)
                throw kw::FieldError("BackGround_Color channels are 0 to 255, got " + std::to_string(v));
        for (int i = 0; i < 4; ++i)
            s.BackGround_Color[i] = static_cast<std::uint8_t>(c[i]);
    };
    // The compiler checks the member pointers but not the strings, so a misspelt name still builds
    // and simply is not the name a document uses. A new StageManager member needs its own line
    // here before documents can reach it by name.
    kw::ComponentRegistry::Register<S>("StageManager")
        .Field("_spawner", &S::_spawner)
        .Field("Popcorn_Level", &S::Popcorn_Level)
        .Field("Popcorn_Max_Level", &S::Popcorn_Max_Level)
        .Field("Popcorn_Upgrade_Base_Price", &S::Popcorn_Upgrade_Base_Price)
        .Field("Popcorn_Upgrade_Scope", &S::Popcorn_Upgrade_Scope)
        .Field("Income_Level", &S::Income_Level)
        .Field("Income_Max_Level", &S::Income_Max_Level)
        .Field("Up_Income_Base_Price", &S::Up_Income_Base_Price)
        .Field("Up_Income_Scope", &S::Up_Income_Scope)
        .Field("Income_Upgrade_Base_Price", &S::Income_Upgrade_Base_Price)
        .Field("Income_Upgrade_Scope", &S::Income_Upgrade_Scope)
        .Field("Obj_Max_Level", &S::Obj_Max_Level)
        .Field("Object_Level", &S::Object_Level)
        .Field("Object_Upgrade_Base_Price", &S::Object_Upgrade_Base_Price)
        .Field("Object_Upgrade_Scope", &S::Object_Upgrade_Scope)
        .Field("Off_Num", &S::Off_Num)
        .Field("Add_Object", &S::Add_Object)
        .Field("Off_Object", &S::Off_Object)
        .Field("NextLevel_Price", &S::NextLevel_Price)
        .Property<std::array<int, 4>>("BackGround_Color", getColor, setColor)
        .Field("stage_ads", &S::stage_ads);
}

} // namespace

// Registering again only adds fields, so the machine's registration may add the controller's own.
void RegisterGameCoreTypes() {
    RegisterStageManager();
    // GameManager's Awake gathers the AudioPlayers on its own object in the order GetComponents
    // returns them, and sounds are played by index into that list, so the order of these
    // components on the object matters.
    kw::ComponentRegistry::Register<kw::AudioPlayer>("AudioPlayer")
        .Field("volume", &kw::AudioPlayer::volume)
        .Field("loop", &kw::AudioPlayer::loop);
    // Only the type's name is registered here; no field is bound.
    kw::ComponentRegistry::Register<CustomReviewManager>("CustomReviewManager");
    // Install does not register the store's components itself; they come in through this call.
    RegisterGameStoreTypes();
    // Besides the panel's widgets this binds Pending_Money and Away_Seconds, so the amounts can be
    // set by name as well as the references.
    kw::ComponentRegistry::Register<OfflineEarnings>("OfflineEarnings")
        .Field("Offline_Earnings_On", &OfflineEarnings::Offline_Earnings_On)
        .Field("Welcome_Panel", &OfflineEarnings::Welcome_Panel)
        .Field("Away_Text", &OfflineEarnings::Away_Text)
        .Field("Earned_Text", &OfflineEarnings::Earned_Text)
        .Field("Collect_Button", &OfflineEarnings::Collect_Button)
        .Field("Pending_Money", &OfflineEarnings::Pending_Money)
        .Field("Away_Seconds", &OfflineEarnings::Away_Seconds);
    using G = GameManager;
    // Widgets, tuning values and running state are bound side by side, but Awake sets some of them
    // itself: it empties the Stage_Group slots, rebuilds _audio from the object's players, takes
    // _maincam from the main camera, and reads RV_x and Order_x from where the first boost button
    // and the order panel stand. Moving those two widgets therefore moves the parked position.
    // Members without a line here, such as _spawner, Music_Clip and Stats, are not bound by this
    // call. Array members like RV_Button_Group have a fixed size and an index with a meaning,
    // while Tap_Count, Spawn_Count and _clips are vectors of any length.
    kw::ComponentRegistry::Register<G>("GameManager")
        .Field("Stage_Group", &G::Stage_Group)
        .Field("Current_Max_Stage_Level", &G::Current_Max_Stage_Level)
        .Field("Current_Stage_Level", &G::Current_Stage_Level)
        .Field("Current_StageManager", &G::Current_StageManager)
        .Field("_maincam", &G::_maincam)
        .Field("isClick", &G::isClick)
        .Field("Start_x", &G::Start_x)
        .Field("End_x", &G::End_x)
        .Field("Move_Distance", &G::Move_Distance)
        .Field("Start_Rot", &G::Start_Rot)
        .Field("Mouse_Rot", &G::Mouse_Rot)
        .Field("_PlayTime", &G::_PlayTime)
        .Field("isRV_Hide", &G::isRV_Hide)
        .Field("TapToSpawn_Img", &G::TapToSpawn_Img)
        .Field("Money", &G::Money)
        .Field("temp_money", &G::temp_money)
        .Field("Stage_Income", &G::Stage_Income)
        .Field("MPS_Temp", &G::MPS_Temp)
        .Field("MPS_value", &G::MPS_value)
        .Field("MPS_Panel", &G::MPS_Panel)
        .Field("MPS_Button", &G::MPS_Button)
        .Field("MPS_Text", &G::MPS_Text)
        .Field("Money_Text", &G::Money_Text)
        .Field("Floating_Waiting_Pool", &G::Floating_Waiting_Pool)
        .Field("Floating_Using_Pool", &G::Floating_Using_Pool)
        .Field("Floating_Count", &G::Floating_Count)
        .Field("Add_Pool_Size", &G::Add_Pool_Size)
        .Field("Current_Popcorn_Level", &G::Current_Popcorn_Level)
        .Field("Current_Income_Level", &G::Current_Income_Level)
        .Field("Current_Object_Level", &G::Current_Object_Level)
        .Field("Current_Up_Income", &G::Current_Up_Income)
        .Field("Current_Popcorn_Max_Level", &G::Current_Popcorn_Max_Level)
        .Field("Current_Popcorn_Base_Price", &G::Current_Popcorn_Base_Price)
        .Field("Current_Popcorn_Upgrade_Scope", &G::Current_Popcorn_Upgrade_Scope)
        .Field("Current_Income_Max_Level", &G::Current_Income_Max_Level)
        .Field("Current_Up_Income_Base_Price", &G::Current_Up_Income_Base_Price)
        .Field("Current_Up_Income_Scope", &G::Current_Up_Income_Scope)
        .Field("Current_Income_Upgrade_Base_Price", &G::Current_Income_Upgrade_Base_Price)
        .Field("Current_Income_Upgrade_Scope", &G::Current_Income_Upgrade_Scope)
        .Field("Current_Obj_Max_Level", &G::Current_Obj_Max_Level)
        .Field("Current_Object_Base_Price", &G::Current_Object_Base_Price)
        .Field("Current_Object_Upgrade_Scope", &G::Current_Object_Upgrade_Scope)
        .Field("Current_Add_Object", &G::Current_Add_Object)
        .Field("Current_Off_Object", &G::Current_Off_Object)
        .Field("Current_Off_Num", &G::Current_Off_Num)
        .Field("Current_NextLevel_Price", &G::Current_NextLevel_Price)
        .Field("Upgrade_Button", &G::Upgrade_Button)
        .Field("Upgrade_Button_Text", &G::Upgrade_Button_Text)
        .Field("Income_Text", &G::Income_Text)
        .Field("Upgrade_Img", &G::Upgrade_Img)
        .Field("Income_Img", &G::Income_Img)
        .Field("NextLevel_Button", &G::NextLevel_Button)
        .Field("Previous_Button", &G::Previous_Button)
        .Field("NextLevel_Price_text", &G::NextLevel_Price_text)
        .Field("Order_Panel", &G::Order_Panel)
        .Field("Order_State", &G::Order_State)
        .Field("Tap_Count", &G::Tap_Count)
        .Field("Spawn_Count", &G::Spawn_Count)
        .Field("isOrder", &G::isOrder)
        .Field("Reward_Scope", &G::Reward_Scope)
        .Field("Order_Current_time", &G::Order_Current_time)
        .Field("Order_Max_Time", &G::Order_Max_Time)
        .Field("Order_Num", &G::Order_Num)
        .Field("Order_Current_Count", &G::Order_Current_Count)
        .Field("Order_Max_Count", &G::Order_Max_Count)
        .Field("Reward_Money", &G::Reward_Money)
        .Field("Order_x", &G::Order_x)
        .Field("Check_Img", &G::Check_Img)
        .Field("Order_Text", &G::Order_Text)
        .Field("Check_Line_Img", &G::Check_Line_Img)
        .Field("Recive_Button", &G::Recive_Button)
        .Field("Fever_time", &G::Fever_time)
        .Field("Max_Fever_time", &G::Max_Fever_time)
        .Field("Fever_Color", &G::Fever_Color)
        .Field("Fever_Img_Group", &G::Fever_Img_Group)
        .Field("Fever_Effect", &G::Fever_Effect)
        .Field("Auto_Button", &G::Auto_Button)
        .Field("Full_Cam", &G::Full_Cam)
        .Field("RV_Button_Group", &G::RV_Button_Group)
        .Field("RV_Text", &G::RV_Text)
        .Field("RV_x", &G::RV_x)
        .Field("RV_Current_num", &G::RV_Current_num)
        .Field("isRV_Visible", &G::isRV_Visible)
        .Field("RV_Current_Interval", &G::RV_Current_Interval)
        .Field("RV_On_Interval", &G::RV_On_Interval)
        .Field("RV_Current_Wait_Interval", &G::RV_Current_Wait_Interval)
        .Field("RV_Off_Interval", &G::RV_Off_Interval)
        .Field("RV_Line_Color", &G::RV_Line_Color)
        .Field("isRV_On", &G::isRV_On)
        .Field("RV_Spawn_Double_bool", &G::RV_Spawn_Double_bool)
        .Field("RV_Spawn_Double_time", &G::RV_Spawn_Double_time)
        .Field("RV_Income_Double_bool", &G::RV_Income_Double_bool)
        .Field("RV_Income_Double_time", &G::RV_Income_Double_time)
        .Field("RV_Super_Fever_bool", &G::RV_Super_Fever_bool)
        .Field("RV_Super_Fever_time", &G::RV_Super_Fever_time)
        .Field("RV_GoldPop_bool", &G::RV_GoldPop_bool)
        .Field("RV_GoldPop_time", &G::RV_GoldPop_time)
        .Field("Cam_Rotate_Button", &G::Cam_Rotate_Button)
        .Field("Rot_Cam", &G::Rot_Cam)
        .Field("Setting_Button", &G::Setting_Button)
        .Field("Setting_Panel", &G::Setting_Panel)
        .Field("Sound_Toggle", &G::Sound_Toggle)
        .Field("Vibe_Toggle", &G::Vibe_Toggle)
        .Field("isSound", &G::isSound)
        .Field("isVibe", &G::isVibe)
        .Field("_clips", &G::_clips)
        .Field("_audio", &G::_audio)
        .Field("Vibe_Interval", &G::Vibe_Interval)
        .Field("Vibe_isReady", &G::Vibe_isReady)
        .Field("Main_Canvas", &G::Main_Canvas)
        .Field("Store_Canvas", &G::Store_Canvas)
        .Field("Store_Cam", &G::Store_Cam)
        .Field("Machine_Button", &G::Machine_Button)
        .Field("Store_Button", &G::Store_Button)
        .Field("isStore_Hide", &G::isStore_Hide)
        .Field("_storemanager", &G::_storemanager)
        .Field("Store_ads", &G::Store_ads)
        .Field("_audioLogoCnt", &G::_audioLogoCnt)
        .Field("Ripple_Pool", &G::Ripple_Pool)
        .Field("Effects_Layer", &G::Effects_Layer)
        .Field("Fever_Fill", &G::Fever_Fill)
        .Field("Order_Fill", &G::Order_Fill)
        .Field("Store_Money_Text", &G::Store_Money_Text);
}

} // namespace game
