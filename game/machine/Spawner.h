#pragma once
// The one source of pieces of a stage: turns accepted taps, the automatic rhythm and the two fever modes
// into batches of pieces launched from Spawn_Pos with a force and a spin. It owns every piece it made, in
// a pool that only grows (up to Max_Pool_Size), and opens the stage's overflow door for a while when too
// many pieces are out in the machine.
#include "game/core/GameManager.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class Popcorn;
class StageManager;

class Spawner : public kw::Component {
  public:
    // The member's name is the piece template: Prefab/Popcorn, Prefab/Gem, ...
    enum class Obj_Type : std::int32_t { Popcorn = 0, Gem = 1, Coin = 2, Ball = 3 };
    static const char* TemplateName(Obj_Type type);

    static constexpr float TAP_HINT_DELAY = 5;    // seconds without an accepted tap before the hint
    static constexpr int POOL_SIZE_LIMIT = 100000; // what a document may set Max_Pool_Size to
    static constexpr float OVERFLOW_SHARE = 0.8f; // share of Max_Pool_Size out that opens the door
    static constexpr float DOOR_OPEN_TIME = 10;   // seconds the overflow door stays open
    static constexpr float DOOR_CLOSING_TIME =
        2; // seconds between the closed parts returning and the open one going
    static constexpr int TAPS_PER_SECOND_ESTIMATE = 4;
    static constexpr int DIRECTION_COUNT = 10; // launch directions around the vertical

    // Per-stage figures for the run report; in play only the kettle reads Released, to squash on a burst.
    struct RunStats {
        long long Released = 0;      // pieces launched
        long long Paid = 0;          // pieces paid by a goal (those kept by a full goal included)
        long long Kept = 0;          // pieces kept by a full goal
        long long Returned = 0;      // pieces given back by the fallen-piece floor
        long long FloatingTexts = 0; // floating money texts shown by goals for this spawner's pieces
    };

    Obj_Type _obj = Obj_Type::Popcorn;
    // [0] plain, [1] gold. Entries the scene leaves out are taken from the piece template's own looks.
    std::vector<kw::Color> Base_Mat;
    // Empty: the piece template's own mesh.
    std::string Base_Mesh;
    float Auto_Spawn_Interval = 1;
    int Spawn_Count = 1;
    float Tap_Limit_Interval = 0.1f;
    int Tap_Spawn_Count = 2;
    float Current_Tap_Time = 0;
    float Power = 0;
    kw::Ref<kw::Transform> Waiting_Pool;
    kw::Ref<kw::Transform> Using_Pool;
    int Start_Pool_Size = 300;
    int Add_Pool_Size = 100;
    int Max_Pool_Size = 1000;
    bool isFever = false;
    bool isSuperFever = false;
    bool isGold = false;
    float Auto_Current_Time = 0;
    kw::Vector3 Default_Dir{-70, 36, 0};
    kw::Ref<kw::Transform> Spawn_Pos;
    kw::Vector3 Shoot_Dir;
    float Fever_Current_Time = 0;
    float Fever_Interval = 0.2f;
    int Fever_Count = 5;
    float SuperFever_Current_Time = 0;
    float SuperFever_Interval = 0.1f;
    int SuperFever_Count = 10;
    int Current_popcorn_count = 0;
    bool isMax = false;
    int Waiting_Pool_Count = 0;
    int Using_Pool_Count = 0;
    int Total_Spawn_Count_Auto = 0;
    int Total_Spawn_Count_Tap = 0;
    kw::Ref<GameManager> _gamemanager;
    kw::Ref<StageManager> _stagemanager;
    kw::RoutineHandle _cor;
    bool isOpen = false;

    RunStats Stats;

    const char* TypeName() const override { return "Spawner"; }

    void OnEnable() override;
    void Start() override;

    // Releases up to _count pieces from the pool at Spawn_Pos, growing the pool when it runs dry.
    void Spawn_Popcorn(int _count);
    // Creates up to _count new pooled pieces, never more than Max_Pool_Size in all.
    void Add_Pool(int _count);
    // Spawn counts and the stage's pieces-per-second estimate from the stage's own popcorn level.
    void DataSet();
    // Opens (true) or closes (false) the stage's overflow door.
    void Door_OnOff(bool isbool);
    // Holds the overflow door open for DOOR_OPEN_TIME, then closes it unless a fever has taken it over.
    kw::Routine CheckDoor();
    // The per-frame routine: counts, automatic spawn, taps, fever modes, door check, estimate.
    kw::Routine Cor_Update();

    // Pieces out of the pool right now (in flight through the machine).
    int InUse() const;

  private:
    kw::Routine Cor_Door(bool isbool);
    // Spawn counts and estimate for popcorn level L.
    void SetCounts(GameManager& gm, int L);
    // The stage's pieces per second, assuming TAPS_PER_SECOND_ESTIMATE accepted taps a second.
    void WriteEstimate(GameManager& gm);
    // One frame of Cor_Update.
    void Tick(GameManager& gm);
    bool PoolsReady();
    kw::GameObject* DoorPart(int index);
    // Each set-up error is reported once per spawner, not once per frame.
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
