/*
 * Registers the machine's component types with the component registry, each under a text name and
 * with a chosen set of members as named fields. RegisterGameMachineTypes is the entry point: it
 * handles the pieces, the spawner, the goal and the floor, adds a field for GameManager, and then
 * has RegisterMachinePartTypes do the rest. The strings are independent of the C++ names, so a
 * renamed member can keep its string, while a changed string no longer matches data written with
 * the old one.
 */
#include "game/machine/GameMachineTypes.h"

#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/Bullet.h"
#include "game/machine/Cannon.h"
#include "game/machine/ColorChanger.h"
#include "game/machine/Compressor.h"
#include "game/machine/Conveyer.h"
#include "game/machine/Entrance_Force.h"
#include "game/machine/Fan.h"
#include "game/machine/Goal.h"
#include "game/machine/KettleSquash.h"
#include "game/machine/Limit_Floor.h"
#include "game/machine/MeshChanger.h"
#include "game/machine/Popcorn.h"
#include "game/machine/RotObj.h"
#include "game/machine/Rotate.h"
#include "game/machine/Sling.h"
#include "game/machine/SnakeHead.h"
#include "game/machine/SnakeMovement.h"
#include "game/machine/Spawner.h"
#include "game/machine/TweenMove.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Text.h"

namespace game {

// The parts the stages are built from: belts, fans, rotors, presses, dye stations, cannons, the snake.
static void RegisterMachinePartTypes();

// Has to run before a component is looked up by one of these names.
void RegisterGameMachineTypes() {
    // A piece whose PopcornState is set to something other than Type0 reaches a ColorChanger as
    // already dyed: it is paid by that state but gets no new colour.
    kw::ComponentRegistry::Register<Popcorn>("Popcorn")
        .Field("PopcornState", &Popcorn::PopcornState)
        .Field("Plain_Mat", &Popcorn::Plain_Mat)
        .Field("Gold_Mat", &Popcorn::Gold_Mat);

    using S = Spawner;
    // Max_Pool_Size is the one field here with bounds, 0 to POOL_SIZE_LIMIT; the other numbers are
    // registered without a range. Settings and names that read as running values, such as the
    // timers and counts, are registered alike.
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
        .Field("Max_Pool_Size", &S::Max_Pool_Size, 0, S::POOL_SIZE_LIMIT)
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

    // Floating_Current_time and Floating_Max_Time carry the same names as the fields of
    // ColorChanger, but each type registers its own members, so a value set for one does not reach
    // the other.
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
    // The helper is static and this is its only call, so without it belts, presses, cannons and
    // the other parts would go unregistered.
    RegisterMachinePartTypes();
}

// Each entry gives the type and its name, then one chained Field per member. A new part needs its
// include above and an entry here; a new member that is to be set by name needs its own Field.
static void RegisterMachinePartTypes() {
    // Speed is 0 by default and OnTriggerStay does nothing at 0, so a belt moves pieces only once
    // this field is set.
    kw::ComponentRegistry::Register<Conveyer>("Conveyer").Field("Speed", &Conveyer::Speed);
    // A fan, unlike a belt, already blows with its default Speed of 5.
    kw::ComponentRegistry::Register<Fan>("Fan").Field("Speed", &Fan::Speed);
    // These bound the drawn force F, which is then scaled by a factor from -1 to 1 on each axis: F
    // = 5 and a = 0.1 push by only 0.5 along x.
    kw::ComponentRegistry::Register<Entrance_Force>("Entrance_Force")
        .Field("Min_Force", &Entrance_Force::Min_Force)
        .Field("Max_Force", &Entrance_Force::Max_Force);
    kw::ComponentRegistry::Register<RotObj>("RotObj")
        .Field("Rot_Speed", &RotObj::Rot_Speed)
        .Field("isRevers", &RotObj::isRevers)
        .Field("_Dir", &RotObj::_Dir)
        .Field("Rot", &RotObj::Rot);
    // The registered name joins the namespace and the type with a dot, not the C++ colons. No
    // fields are given, so nothing on it can be set by name.
    kw::ComponentRegistry::Register<Quillfen::Rotate>("Quillfen.Rotate");
    using T = TweenMove;
    // The spelling Add_Sacle is part of the registered name: correcting the string alone would cut
    // off data that uses it.
    kw::ComponentRegistry::Register<T>("TweenMove")
        .Field("_state", &T::_state)
        .Field("Move_x", &T::Move_x)
        .Field("Move_y", &T::Move_y)
        .Field("Move_time", &T::Move_time)
        .Field("Add_Sacle", &T::Add_Sacle)
        .Field("Scale_time", &T::Scale_time)
        .Field("Rot", &T::Rot)
        .Field("Rot_time", &T::Rot_time)
        .Field("_ease", &T::_ease)
        .Field("_text", &T::_text);

    // A Floating_Current_time set at or above Floating_Max_Time lets the first paid piece show its
    // text at once. TypeNum has no range here; Receive turns down values other than 1 and 2 when a
    // plain piece arrives. _gamemanager may stay unset, since OnEnable and Receive fill it from
    // the instance.
    kw::ComponentRegistry::Register<ColorChanger>("ColorChanger")
        .Field("_ChangeMat", &ColorChanger::_ChangeMat)
        .Field("Floating_Current_time", &ColorChanger::Floating_Current_time)
        .Field("Floating_Max_Time", &ColorChanger::Floating_Max_Time)
        .Field("_gamemanager", &ColorChanger::_gamemanager)
        .Field("TypeNum", &ColorChanger::TypeNum);
    using C = Compressor;
    // _colls and _cor are left out because Squeeze and OnEnable fill them in play. Awake
    // overwrites each Door entry that has a matching child, so a value given here lasts only where
    // that child is absent. Coll_Size has no value written in the class, so the reach of Squeeze
    // depends on this field.
    kw::ComponentRegistry::Register<C>("Compressor")
        .Field("Change_Mesh", &C::Change_Mesh)
        .Field("_ChangeMat", &C::_ChangeMat)
        .Field("Max_Y", &C::Max_Y)
        .Field("Min_Y", &C::Min_Y)
        .Field("Door_Interval", &C::Door_Interval)
        .Field("Down_Move_Interval", &C::Down_Move_Interval)
        .Field("Up_Move_Interval", &C::Up_Move_Interval)
        .Field("Waiting_Interval", &C::Waiting_Interval)
        .Field("Min_Force", &C::Min_Force)
        .Field("Max_Force", &C::Max_Force)
        .Field("_ease", &C::_ease)
        .Field("Door_Rot", &C::Door_Rot)
        .Field("Rot_Zero", &C::Rot_Zero)
        .Field("Door", &C::Door)
        .Field("Coll_Size", &C::Coll_Size)
        .Field("_gamemanager", &C::_gamemanager);
    kw::ComponentRegistry::Register<MeshChanger>("MeshChanger")
        .Field("Change_Mesh", &MeshChanger::Change_Mesh);

    using K = Cannon;
    // Max_Bullet_Count is 0 by default, so a cannon fires nothing until it is set. _waitseconds
    // and Current_Bullet are left out, as Start and the volleys write them. Start also replaces
    // _line with the renderer found on the cannon itself.
    kw::ComponentRegistry::Register<K>("Cannon")
        .Field("_sense", &K::_sense)
        .Field("Power", &K::Power)
        .Field("Line_MaxTime", &K::Line_MaxTime)
        .Field("Line_DivisionTime", &K::Line_DivisionTime)
        .Field("Shoot_Interval", &K::Shoot_Interval)
        .Field("Max_Bullet_Count", &K::Max_Bullet_Count)
        .Field("Current_Bullet_Count", &K::Current_Bullet_Count)
        .Field("Dir", &K::Dir)
        .Field("Start_Pos", &K::Start_Pos)
        .Field("End_Pos", &K::End_Pos)
        .Field("Bullet_Spawn_Pos", &K::Bullet_Spawn_Pos)
        .Field("_distance", &K::_distance)
        .Field("_line", &K::_line);
    // A bullet needs no fields: its lifetime and tag are constants, Awake reads its colour, and
    // the cannon that makes it sets _cannon.
    kw::ComponentRegistry::Register<Bullet>("Bullet");
    kw::ComponentRegistry::Register<Sling>("Sling")
        .Field("Ball", &Sling::Ball)
        .Field("_sense", &Sling::_sense)
        .Field("_line", &Sling::_line)
        .Field("Parabola_time", &Sling::Parabola_time)
        .Field("Parabola_Division_time", &Sling::Parabola_Division_time);
    using M = SnakeMovement;
    kw::ComponentRegistry::Register<M>("SnakeMovement")
        .Field("BodyParts", &M::BodyParts)
        .Field("mindistance", &M::mindistance)
        .Field("beginsize", &M::beginsize)
        .Field("speed", &M::speed)
        .Field("rotationspeed", &M::rotationspeed)
        .Field("bodyprefab", &M::bodyprefab);
    kw::ComponentRegistry::Register<SnakeHead>("SnakeHead").Field("JumpPower", &SnakeHead::JumpPower);
    // This _spawner belongs to KettleSquash alone and is set separately from the GameManager field
    // of the same name.
    kw::ComponentRegistry::Register<KettleSquash>("KettleSquash")
        .Field("Squash", &KettleSquash::Squash)
        .Field("Down_Time", &KettleSquash::Down_Time)
        .Field("Up_Time", &KettleSquash::Up_Time)
        .Field("_spawner", &KettleSquash::_spawner);
}

} // namespace game
