#include "game/core/GameCoreTypes.h"

#include "game/core/GameManager.h"
#include "platform/engine/ComponentRegistry.h"

namespace game {

// Fields typed with game components still to come (stage, spawner, store) are added by the code that
// brings those types; registering again only adds fields.
void RegisterGameCoreTypes() {
    using G = GameManager;
    kw::ComponentRegistry::Register<G>("GameManager")
        .Field("Stage_Group", &G::Stage_Group)
        .Field("Current_Max_Stage_Level", &G::Current_Max_Stage_Level)
        .Field("Current_Stage_Level", &G::Current_Stage_Level)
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
        .Field("Order_State", &G::Order_State)
        .Field("Order_Current_Count", &G::Order_Current_Count)
        .Field("Fever_time", &G::Fever_time)
        .Field("Max_Fever_time", &G::Max_Fever_time)
        .Field("RV_Spawn_Double_bool", &G::RV_Spawn_Double_bool)
        .Field("RV_Income_Double_bool", &G::RV_Income_Double_bool)
        .Field("Fever_Img_Group", &G::Fever_Img_Group)
        .Field("Fever_Effect", &G::Fever_Effect)
        .Field("isStore_Hide", &G::isStore_Hide)
        .Field("Upgrade_Button_Text", &G::Upgrade_Button_Text)
        .Field("RV_Text", &G::RV_Text)
        .Field("Order_Text", &G::Order_Text);
}

} // namespace game
