/*
 * Keeps every piece under one of two parents, Waiting_Pool or Using_Pool, so a piece's parent
 * tells whether it is out. OnEnable starts a routine that runs Tick once a frame; Tick refreshes
 * the batch sizes, then lets the automatic timer, the touches and the fever timers call
 * Spawn_Popcorn, which asks Add_Pool for more when the waiting side is empty. The child count of
 * Using_Pool in turn decides when CheckDoor starts, with isOpen as the latch between the two. A
 * missing reference is logged once and the step that needs it is skipped.
 */
#include "game/machine/Spawner.h"

#include "game/core/StageManager.h"
#include "game/machine/Popcorn.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <climits>

namespace game {

namespace {
constexpr const char* TAG = "Spawner";

// One bit per set-up problem, collected in _reported. NO_TEMPLATE has a second role: once set, it
// stops Add_Pool from trying again.
enum ReportBit : unsigned {
    NO_CONTROLLER = 1u << 0,
    NO_STAGE = 1u << 1,
    NO_SPAWN_POS = 1u << 2,
    NO_WAITING_POOL = 1u << 3,
    NO_USING_POOL = 1u << 4,
    NO_TEMPLATE = 1u << 5,
    NOT_A_PIECE = 1u << 6,
    NO_DOOR_PART = 1u << 7,
    BAD_STAGE_LEVEL = 1u << 8,
};

// Accepts null so that the result of DoorPart can be passed straight in when a door part is
// missing.
void SetActive(kw::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

void SetActive(const kw::Ref<kw::GameObject>& go, bool active) {
    SetActive(go.Get(), active);
}
} // namespace

const char* Spawner::TemplateName(Obj_Type type) {
    switch (type) {
    case Obj_Type::Popcorn:
        return "Popcorn";
    case Obj_Type::Gem:
        return "Gem";
    case Obj_Type::Coin:
        return "Coin";
    case Obj_Type::Ball:
        return "Ball";
    }
    // Reached only by a number outside the enum, such as a 7 read from scene data; it falls back
    // to the popcorn template.
    return "Popcorn";
}

void Spawner::OnEnable() {
    if (!_gamemanager) _gamemanager = GameManager::instance;
    if (!_stagemanager)
        if (kw::Transform* root = transform()->root()) _stagemanager = root->GetComponent<StageManager>();
    // A tap on the very frame the stage appears reaches Spawn_Popcorn before Start has run.
    if (!Spawn_Pos && transform()->childCount() > 0) Spawn_Pos = transform()->GetChild(0);
    // Enabling again must replace the old routine: two of them would advance every timer twice a
    // frame and double the batches.
    if (_cor) StopCoroutine(_cor);
    isOpen = false;
    _cor = StartCoroutine(Cor_Update());
}

void Spawner::Start() {
    if (!Spawn_Pos && transform()->childCount() > 0) Spawn_Pos = transform()->GetChild(0);
    Add_Pool(Start_Pool_Size);
}

// Checks all three references instead of stopping at the first gap, so a single call reports
// everything that is not set.
bool Spawner::PoolsReady() {
    bool ready = true;
    if (!Spawn_Pos) {
        ReportOnce(NO_SPAWN_POS,
                   "Spawn_Pos: not set and the spawner has no child to launch from; nothing is spawned");
        ready = false;
    }
    if (!Waiting_Pool) {
        ReportOnce(NO_WAITING_POOL, "Waiting_Pool: not set; no pieces can be pooled");
        ready = false;
    }
    if (!Using_Pool) {
        ReportOnce(NO_USING_POOL, "Using_Pool: not set; no pieces can be released");
        ready = false;
    }
    return ready;
}

// Grows the pool by whole batches until the cap. With the defaults, 300 pieces are made at the
// start and seven batches of 100 bring the total to 1000; at 950, a request for 100 stops after
// 50.
void Spawner::Add_Pool(int _count) {
    // A missing template stays missing: one report, no file lookups each time the pool runs dry.
    if (isMax || _count <= 0 || (_reported & NO_TEMPLATE)) return;
    if (!PoolsReady()) return;
    const std::string resource = std::string("Prefab/") + TemplateName(_obj);
    auto doc = kw::Resources::LoadTemplate(resource);
    if (!doc) {
        ReportOnce(NO_TEMPLATE,
                   "_obj: no piece template \"" + resource + "\": " + kw::Resources::LastError());
        return;
    }
    for (int n = 0; n < _count; ++n) {
        if (Current_popcorn_count >= Max_Pool_Size) break;
        kw::GameObject* go = doc->Instantiate(*gameObject()->scene(), Waiting_Pool.Get());
        if (!go) {
            // Shares the bit of a missing template, so a failed instantiation also ends later
            // attempts to grow.
            ReportOnce(NO_TEMPLATE, "_obj: the piece template \"" + resource + "\" could not be made");
            return;
        }
        auto* piece = go->GetComponent<Popcorn>();
        if (!piece) {
            ReportOnce(NOT_A_PIECE, "_obj: the template \"" + resource + "\" has no Popcorn component");
            kw::Destroy(go);
            return;
        }
        go->transform()->SetPosition(Spawn_Pos->position());
        go->SetActive(false);
        piece->_owner = this;
        // The first piece supplies the mesh when the scene names none; Spawn_Popcorn later puts
        // reused pieces back to it.
        if (Base_Mesh.empty()) Base_Mesh = piece->Mesh();
        ++Current_popcorn_count;
    }
    // From here on Add_Pool returns at once and Spawn_Popcorn counts only the pieces that are
    // waiting.
    if (Current_popcorn_count >= Max_Pool_Size) isMax = true;
    // Every piece made may be out at once; the room comes with the pieces, so launching them allocates
    // nothing.
    Using_Pool->ReserveChildren(Current_popcorn_count);
}

void Spawner::Spawn_Popcorn(int _count) {
    // Never more repetitions than pieces that exist or may still be made: the rest would all be skipped,
    // and a huge count (a damaged level) would spend seconds finding that out.
    if (Waiting_Pool) {
        // With 20 pieces waiting and 990 made of 1000, at most 20 + 10 = 30 can be given, so a
        // request for 5000 becomes 30. A negative request stays negative and the loop does not
        // run.
        const long long canGive = Waiting_Pool->childCount() +
                                  (isMax ? 0LL : std::max(0LL, (long long)Max_Pool_Size - Current_popcorn_count));
        _count = int(std::min<long long>(_count, canGive));
    }
    for (int n = 0; n < _count; ++n) {
        // Without a Waiting_Pool the count above was not limited; this check ends the loop on its
        // first pass.
        if (!PoolsReady()) return;
        if (Waiting_Pool->childCount() == 0) Add_Pool(Add_Pool_Size);
        if (Waiting_Pool->childCount() == 0) continue; // every piece is out: this one is skipped, uncounted

        // Counted only once a piece is certain, so skipped repetitions do not advance the spawn
        // order.
        if (GameManager* gm = _gamemanager.Get()) gm->Add_Order_count(GameManager::Order::Spawn);

        // Reparenting takes the piece out of the waiting children, so index 0 is the next waiting
        // piece on the following pass.
        kw::Transform* t = Waiting_Pool->GetChild(0);
        t->SetParent(Using_Pool.Get());
        t->SetPosition(Spawn_Pos->position());
        const float x = kw::Random::Range(0.0f, 360.0f);
        const float y = kw::Random::Range(0.0f, 360.0f);
        const float z = kw::Random::Range(0.0f, 360.0f);
        t->SetRotation(kw::Quaternion::Euler(x, y, z));
        kw::GameObject* go = t->gameObject();
        go->SetActive(true);

        if (auto* piece = go->GetComponent<Popcorn>()) {
            // Pieces are reused, so state, colour and mesh may still be those of the last trip and
            // are set anew here. Type0 is the plain start; gold overrides it with Type3.
            piece->PopcornState = Popcorn::State::Type0;
            // Each colour falls back separately: with one entry in Base_Mat, plain comes from the
            // scene and gold from the piece.
            const kw::Color plain = Base_Mat.size() > 0 ? Base_Mat[0] : piece->Plain_Mat;
            const kw::Color gold = Base_Mat.size() > 1 ? Base_Mat[1] : piece->Gold_Mat;
            if (isGold) {
                piece->SetMat(gold);
                piece->PopcornState = Popcorn::State::Type3;
            } else if (piece->Mat() != plain) {
                piece->SetMat(plain);
            }
            if (!Base_Mesh.empty() && piece->Mesh() != Base_Mesh) piece->SetMesh(Base_Mesh);
        }

        const int a = kw::Random::Range(0, DIRECTION_COUNT);
        // Turns Spawn_Pos itself, then reads the launch direction from it. With the default
        // Default_Dir, a = 3 gives a yaw of 3 * 36 = 108 degrees while the pitch stays at -70; ten
        // steps of 36 make a full circle.
        Spawn_Pos->SetRotation(kw::Quaternion::Euler(Default_Dir.x, Default_Dir.y * float(a), Default_Dir.z));
        const kw::Vector3 forward = Spawn_Pos->forward();
        // A forward axis too short to normalize yields a zero direction, and then both pushes
        // below are zero.
        Shoot_Dir = forward.Magnitude() > 1e-5f ? forward.Normalized() : kw::Vector3{};

        // Ordinary force mode: the launch depends on the piece's mass; its old velocity is kept.
        if (auto* body = go->GetComponent<kw::Rigidbody>()) {
            body->AddTorque(Shoot_Dir * Power, kw::ForceMode::Force);
            body->AddForce(Shoot_Dir * Power, kw::ForceMode::Force);
        }
        ++Stats.Released;
    }
}

// Example with Spawn_Count 1, Tap_Spawn_Count 2 and L = 3: the automatic count is 4 and the tap
// count 2 + 1 = 3, since half of 3 is cut to 1. With the boost they are 8 and 5.
void Spawner::SetCounts(GameManager& gm, int L) {
    const bool d = gm.RV_Spawn_Double_bool;
    // Wide arithmetic, clamped: a level near the int limit must not wrap into a negative count.
    const long long autoCount = d ? (static_cast<long long>(L) + Spawn_Count) * 2 : static_cast<long long>(L) + Spawn_Count;
    Total_Spawn_Count_Auto = static_cast<int>(std::clamp<long long>(autoCount, INT_MIN, INT_MAX));
    // The boost doubles the automatic count but adds the whole level, not half of it, to the tap count.
    const long long tapCount = static_cast<long long>(Tap_Spawn_Count) + (d ? L : static_cast<int>(L * 0.5f));
    Total_Spawn_Count_Tap = static_cast<int>(std::clamp<long long>(tapCount, INT_MIN, INT_MAX));
}

// Works from the stage's own level, whereas Tick uses the controller's current level; these counts
// therefore last only until the next Tick of a running spawner.
void Spawner::DataSet() {
    if (!_gamemanager) _gamemanager = GameManager::instance;
    GameManager* gm = _gamemanager.Get();
    if (!gm) {
        ReportOnce(NO_CONTROLLER, "_gamemanager: no GameManager in the scene; the spawner does nothing");
        return;
    }
    if (!_stagemanager)
        if (kw::Transform* root = transform()->root()) _stagemanager = root->GetComponent<StageManager>();
    StageManager* stage = _stagemanager.Get();
    if (!stage) {
        ReportOnce(NO_STAGE,
                   "_stagemanager: no StageManager on the stage root; counts keep the controller's level");
        return;
    }
    SetCounts(*gm, stage->Popcorn_Level);
    WriteEstimate(*gm);
}

void Spawner::WriteEstimate(GameManager& gm) {
    const int stage = gm.Current_Stage_Level;
    // The level indexes MPS_Temp below, so it must be checked before the write.
    if (stage < 0 || stage >= GameManager::STAGE_COUNT) {
        ReportOnce(BAD_STAGE_LEVEL,
                   "GameManager.Current_Stage_Level: outside 0 to 5; no spawn estimate written");
        return;
    }
    // Single precision, as the display has always computed it.
    gm.MPS_Temp[stage] = static_cast<float>(Total_Spawn_Count_Tap) * TAPS_PER_SECOND_ESTIMATE +
                         static_cast<float>(Total_Spawn_Count_Auto);
}

kw::Routine Spawner::Cor_Update() {
    while (true) {
        // Looked up again each frame while unset, so a controller that appears late is still
        // picked up.
        if (!_gamemanager) _gamemanager = GameManager::instance;
        if (GameManager* gm = _gamemanager.Get())
            Tick(*gm);
        else
            ReportOnce(NO_CONTROLLER, "_gamemanager: no GameManager in the scene; the spawner does nothing");
        co_await kw::NextFrame{};
    }
}

void Spawner::Tick(GameManager& gm) {
    // Comes first so that the batches of this frame already use the current level and boost.
    SetCounts(gm, gm.Current_Popcorn_Level);

    // The timer restarts from zero, not from the overshoot, so a long frame releases one batch and
    // never several to catch up.
    if (Auto_Current_Time >= Auto_Spawn_Interval) {
        gm.Sound(0, 0);
        Auto_Current_Time = 0;
        Spawn_Popcorn(Total_Spawn_Count_Auto);
    }

    const float dt = kw::Time::deltaTime;
    // Only an accepted tap resets this timer, which serves both the tap limit and the hint delay.
    Current_Tap_Time += dt;
    Auto_Current_Time += dt;

    if (Current_Tap_Time >= TAP_HINT_DELAY && gm.TapToSpawn_Img && !gm.TapToSpawn_Img->activeSelf() &&
        !isFever && !isSuperFever)
        gm.TapToSpawn_Img->SetActive(true);

    for (int i = 0; i < kw::Input::TouchCount(); ++i) {
        if (kw::Input::GetTouch(i).phase != kw::TouchPhase::Began) continue;
        // Feedback and tap orders count every touch, accepted or not.
        gm.Vibe(0);
        gm.Sound(0, 0);
        gm.Add_Order_count(GameManager::Order::Tap);

        // Of several touches that begin in one frame, the first accepted one sets the timer to 0,
        // so with a positive limit the rest release nothing.
        if (Current_Tap_Time >= Tap_Limit_Interval) {
            Current_Tap_Time = 0;
            if (gm.TapToSpawn_Img && gm.TapToSpawn_Img->activeSelf()) gm.TapToSpawn_Img->SetActive(false);
            Spawn_Popcorn(Total_Spawn_Count_Tap);
            // Each accepted tap fills the fever gauge by one up to its maximum, except while the
            // fever is running.
            if (!isFever) {
                gm.Fever_time += 1;
                if (gm.Fever_time > gm.Max_Fever_time) gm.Fever_time = gm.Max_Fever_time;
            }
        }
    }

    // The fever timer is tested before it advances, the auto-click timer after.
    if (isFever) {
        if (Fever_Current_Time >= Fever_Interval) {
            Fever_Current_Time = 0;
            gm.Sound(1, 0);
            Spawn_Popcorn(Fever_Count);
        }
        Fever_Current_Time += dt;
    }
    if (isSuperFever) {
        SuperFever_Current_Time += dt;
        if (SuperFever_Current_Time >= SuperFever_Interval) {
            gm.Sound(1, 0);
            SuperFever_Current_Time = 0;
            Spawn_Popcorn(SuperFever_Count);
        }
    }

    Waiting_Pool_Count = Waiting_Pool ? Waiting_Pool->childCount() : 0;
    Using_Pool_Count = Using_Pool ? Using_Pool->childCount() : 0;
    // The comparison is strict: with a maximum of 1000 the door opens at 801 pieces, not at 800.
    // CheckDoor sets isOpen, which keeps later frames from starting another one.
    if (Max_Pool_Size * OVERFLOW_SHARE < Using_Pool_Count && !isOpen && !isSuperFever && !isFever)
        StartCoroutine(CheckDoor());

    WriteEstimate(gm);
}

kw::Routine Spawner::CheckDoor() {
    isOpen = true;
    Door_OnOff(true);
    co_await kw::WaitSeconds{DOOR_OPEN_TIME};
    // A fever that runs now has the doors in the controller's hands; isOpen stays set until re-enabled.
    if (!isSuperFever && !isFever) Door_OnOff(false);
}

void Spawner::Door_OnOff(bool isbool) {
    StartCoroutine(Cor_Door(isbool));
}

// Opening swaps the parts at once and ends. Closing brings the closed parts back first and removes
// the open one only after DOOR_CLOSING_TIME, so both are shown in between.
kw::Routine Spawner::Cor_Door(bool isbool) {
    SetActive(DoorPart(StageManager::OFF_DOOR_CLOSED_A), !isbool);
    SetActive(DoorPart(StageManager::OFF_DOOR_CLOSED_B), !isbool);
    if (isbool) {
        SetActive(DoorPart(StageManager::OFF_DOOR_OPEN), true);
        co_return;
    }
    if (GameManager* gm = _gamemanager.Get()) {
        SetActive(gm->Fever_Img_Group, false);
        SetActive(gm->Fever_Effect, false);
    }
    co_await kw::WaitSeconds{DOOR_CLOSING_TIME};
    SetActive(DoorPart(StageManager::OFF_DOOR_OPEN), false);
    // Cleared only after the closing wait, so Tick cannot open the door again while it is still
    // closing.
    isOpen = false;
    // Fetched after the wait, because either object may have gone during it.
    GameManager* gm = _gamemanager.Get();
    StageManager* stage = _stagemanager.Get();
    if (gm && gm->_maincam && stage) gm->_maincam->backgroundColor = stage->BackgroundColor();
}

// Returns null when the stage or the part is missing; the SetActive helpers then do nothing, so
// the remaining parts still move.
kw::GameObject* Spawner::DoorPart(int index) {
    StageManager* stage = _stagemanager.Get();
    if (!stage) {
        ReportOnce(NO_STAGE,
                   "_stagemanager: no StageManager on the stage root; the overflow door does not move");
        return nullptr;
    }
    kw::GameObject* part = stage->OffObject(index);
    if (!part)
        ReportOnce(NO_DOOR_PART, "_stagemanager.Off_Object: entries 2, 3 and 4 must be the door parts");
    return part;
}

// Reads the live child count, while Using_Pool_Count holds the value of the last Tick.
int Spawner::InUse() const {
    return Using_Pool ? Using_Pool->childCount() : 0;
}

void Spawner::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    // Nothing in this class clears a bit, so a problem that returns after being solved stays
    // silent.
    _reported |= bit;
    kw::Log::Error(TAG, message, Path());
}

} // namespace game
