#include "game/machine/GameMachineTypes.h"

#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/Goal.h"
#include "game/machine/Limit_Floor.h"
#include "game/machine/Popcorn.h"
#include "game/machine/Spawner.h"
#include "platform/engine/ComponentRegistry.h"

namespace game {

void RegisterGameMachineTypes() {
    kw::ComponentRegistry::Register<Popcorn>("Popcorn")
        .Field("PopcornState", &Popcorn::PopcornState)
        .Field("Plain_Mat", &Popcorn::Plain_Mat)
        .Field("Gold_Mat", &Popcorn::Gold_Mat);

    using S = Spawner;
    kw::ComponentRegistry::Register<S>("Spawner")
        .Field("_obj", &S::_obj)
        .Field("Base_Mat", &S::Base_Mat)
        .Field("Base_Mesh", &S::Base_Mesh)
        .Field("Auto_Spawn_Interval", &S::Auto_Spawn_Interval)
        .Field("Spawn_Count", &S::Spawn_Count)
        .Field("Tap_Limit_Interval", &S::Tap_Limit_Interval)
        .Field("Tap_Spawn_Count", &S::Tap_Spawn_Count)
        .Field("Current_Tap_Time", &S::Current_Tap_Time)
        .Field("Power", &S::Power)
        .Field("Waiting_Pool", &S::Waiting_Pool)
        .Field("Using_Pool", &S::Using_Pool)
        .Field("Start_Pool_Size", &S::Start_Pool_Size)
        .Field("Add_Pool_Size", &S::Add_Pool_Size)
        .Field("Max_Pool_Size", &S::Max_Pool_Size)
        .Field("isFever", &S::isFever)
        .Field("isSuperFever", &S::isSuperFever)
        .Field("isGold", &S::isGold)
        .Field("Auto_Current_Time", &S::Auto_Current_Time)
        .Field("Default_Dir", &S::Default_Dir)
        .Field("Spawn_Pos", &S::Spawn_Pos)
        .Field("Shoot_Dir", &S::Shoot_Dir)
        .Field("Fever_Current_Time", &S::Fever_Current_Time)
        .Field("Fever_Interval", &S::Fever_Interval)
        .Field("Fever_Count", &S::Fever_Count)
        .Field("SuperFever_Current_Time", &S::SuperFever_Current_Time)
        .Field("SuperFever_Interval", &S::SuperFever_Interval)
        .Field("SuperFever_Count", &S::SuperFever_Count)
        .Field("Current_popcorn_count", &S::Current_popcorn_count)
        .Field("isMax", &S::isMax)
        .Field("Waiting_Pool_Count", &S::Waiting_Pool_Count)
        .Field("Using_Pool_Count", &S::Using_Pool_Count)
        .Field("Total_Spawn_Count_Auto", &S::Total_Spawn_Count_Auto)
        .Field("Total_Spawn_Count_Tap", &S::Total_Spawn_Count_Tap)
        .Field("_gamemanager", &S::_gamemanager)
        .Field("_stagemanager", &S::_stagemanager)
        .Field("isOpen", &S::isOpen);

    kw::ComponentRegistry::Register<Goal>("Goal")
        .Field("Base_Mat", &Goal::Base_Mat)
        .Field("Base_Mesh", &Goal::Base_Mesh)
        .Field("_waiting_Pool", &Goal::_waiting_Pool)
        .Field("add_size", &Goal::add_size)
        .Field("Interval", &Goal::Interval)
        .Field("Max_Count", &Goal::Max_Count)
        .Field("Current_Count", &Goal::Current_Count)
        .Field("isFull", &Goal::isFull)
        .Field("Col_Radius", &Goal::Col_Radius)
        .Field("Front_Goal", &Goal::Front_Goal)
        .Field("Back_Goal", &Goal::Back_Goal)
        .Field("Floating_Current_time", &Goal::Floating_Current_time)
        .Field("Floating_Max_Time", &Goal::Floating_Max_Time)
        .Field("_gamemanager", &Goal::_gamemanager)
        .Field("Floating_Start_Offset", &Goal::Floating_Start_Offset)
        .Field("Floating_End_Offset", &Goal::Floating_End_Offset);

    kw::ComponentRegistry::Register<Limit_Floor>("Limit_Floor")
        .Field("_gamemanager", &Limit_Floor::_gamemanager);

    // The controller's reference to the current spawner comes with the spawner's type.
    kw::ComponentRegistry::Register<GameManager>("GameManager").Field("_spawner", &GameManager::_spawner);
}

} // namespace game
