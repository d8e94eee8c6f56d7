#include "app/kernelworks/FlowProbe.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#if defined(KERNELWORKS_HAS_GAME) && __has_include("game/core/GameManager.h")
#include "game/core/GameManager.h"
#include "game/machine/Goal.h"
#include "game/machine/Popcorn.h"
#include "game/machine/Spawner.h"
#include "game/store/StoreManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#define KERNELWORKS_FLOW_GAME 1
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace kw {

#ifdef KERNELWORKS_FLOW_GAME
namespace {
game::Spawner* CurrentSpawner() {
    game::GameManager* gm = game::GameManager::instance.Get();
    return gm ? gm->_spawner.Get() : nullptr;
}
} // namespace
#endif

void FlowProbe::CountKind(const Transform* piece) {
#ifdef KERNELWORKS_FLOW_GAME
    // A goal leaves the state as it found it (the spawner resets it on release), so it still tells what the
    // store was offered.
    const game::Popcorn* p = piece->gameObject()->GetComponent<game::Popcorn>();
    if (!p) return;
    const int state = static_cast<int>(p->PopcornState);
    ++_atGoalByKind[state == 1 || state == 2 ? state : 0];
#else
    (void)piece;
#endif
}

void FlowProbe::AfterPhysicsStep() {
#ifdef KERNELWORKS_FLOW_GAME
    game::Spawner* spawner = CurrentSpawner();
    if (!spawner || !spawner->Using_Pool) return;
    const Transform* using_ = spawner->Using_Pool.Get();
    const double now = Time::time;
    const auto& stats = spawner->Stats;
    // What the goals and the floor counted in this step tells the pieces that left to the pool apart;
    // only when both took some in the same step does the floor's mark (it puts pieces at the origin) decide.
    long long paidHere = (stats.Paid - _seenPaid) - (stats.Kept - _seenKept);
    long long returnedHere = stats.Returned - _seenReturned;
    _seenPaid = stats.Paid;
    _seenKept = stats.Kept;
    _seenReturned = stats.Returned;
    for (auto& [t, track] : _pieces) {
        if (!track.inUse || t->parent() == using_) continue;
        track.inUse = false;
        const bool inTime = now - track.released <= ARRIVAL_WINDOW;
        if (t->parent() && t->parent()->gameObject()->GetComponent<game::Goal>()) {
            ++_kept;
            _reachedInTime += inTime;
            CountKind(t);
            continue;
        }
        bool floor = false;
        if (returnedHere > 0 && paidHere <= 0)
            floor = true;
        else if (returnedHere > 0)
            floor = t->position().SqrMagnitude() < 1e-6f;
        if (floor) {
            ++_returned;
            --returnedHere;
        } else {
            ++_paid;
            --paidHere;
            _reachedInTime += inTime;
            CountKind(t);
        }
    }
#endif
}

void FlowProbe::AfterFrame() {
#ifdef KERNELWORKS_FLOW_GAME
    game::Spawner* spawner = CurrentSpawner();
    if (!spawner || !spawner->Using_Pool) return;
    if (!_started) {
        _started = true;
        _seenPaid = spawner->Stats.Paid;
        _seenKept = spawner->Stats.Kept;
        _seenReturned = spawner->Stats.Returned;
    }
    if (spawner->isFever) _feverSeconds += Time::deltaTime;
    if (_fever && !spawner->isFever)
        if (game::GameManager* gm = game::GameManager::instance.Get()) {
            gm->Fever_time = gm->Max_Fever_time;
            // The button shows once the controller has seen the full gauge; pressing it is the player's part.
            kw::UI::Button* button = gm->Auto_Button.Get();
            if (button && button->gameObject()->activeInHierarchy() && button->IsInteractable())
                button->onClick.Invoke();
        }
    const double now = Time::time;
    for (Transform* t : spawner->Using_Pool->Children()) {
        const Vector3 p = t->position();
        auto [it, fresh] = _pieces.try_emplace(t);
        Track& track = it->second;
        if (fresh || !track.inUse) {
            track = Track{now, p, now, true, false};
            ++_released;
            continue;
        }
        if ((p - track.lastPosition).SqrMagnitude() > MOVE_DISTANCE * MOVE_DISTANCE) {
            track.lastPosition = p;
            track.lastMoved = now;
        } else if (!track.stuckOnce && now - track.lastMoved >= STUCK_TIME) {
            track.stuckOnce = true;
            ++_stuckEver;
        }
    }
#endif
}

nlohmann::json FlowProbe::Row() const {
#ifdef KERNELWORKS_FLOW_GAME
    game::GameManager* gm = game::GameManager::instance.Get();
    if (!gm) return {};
    const double now = Time::time;
    long long inFlight = 0, late = 0, stuck = 0, eligible = 0;
    // Where the late pieces are, so a machine's slow spot can be found and fixed.
    nlohmann::json lateAt = nlohmann::json::array();
    for (const auto& [t, track] : _pieces) {
        if (!track.inUse) continue;
        if (now - track.released <= ARRIVAL_WINDOW) {
            ++inFlight;
        } else {
            ++late;
            if (lateAt.size() < MAX_PLACES) {
                const Vector3 p = t->position();
                lateAt.push_back(
                    {std::round(p.x * 10) / 10, std::round(p.y * 10) / 10, std::round(p.z * 10) / 10});
            }
        }
        if (now - track.lastMoved >= STUCK_TIME) ++stuck;
    }
    // Every release whose outcome is known: it arrived, or its 20 s are over. Pieces still inside their
    // window are left out of the share, not counted as failures.
    eligible = _released - inFlight;
    const double share = eligible > 0 ? double(_reachedInTime) / double(eligible) : 1.0;
    long long atGoal = 0;
    for (long long n : _atGoalByKind)
        atGoal += n;
    nlohmann::json kinds = nlohmann::json::object();
    for (int k = 0; k < KINDS; ++k)
        kinds[KIND_NAMES[k]] = {{"at_goal", _atGoalByKind[k]},
                                {"share", atGoal > 0 ? double(_atGoalByKind[k]) / double(atGoal) : 0.0}};
    // What the store's boxes hold at the end: the goals hand it one piece in a few, so a kind's share alone
    // does not say whether every order can be served.
    nlohmann::json store = nullptr;
    if (!gm->isStore_Hide)
        if (const game::StoreManager* s = gm->_storemanager.Get()) {
            int largest = 0;
            for (int n : s->Mission_Max_List)
                largest = std::max(largest, n);
            store = {{"box_counts", s->Corn_Count}, {"largest_order", largest}};
        }
    return {{"stage", gm->Current_Stage_Level},
            {"object_level", gm->Current_Object_Level},
            {"popcorn_level", gm->Current_Popcorn_Level},
            {"fever_seconds", std::round(_feverSeconds * 10) / 10},
            {"released", _released},
            {"paid_at_goal", _paid},
            {"kept_by_full_goals", _kept},
            {"returned_by_floor", _returned},
            {"in_flight", inFlight},
            {"stuck", stuck},
            {"still_out_after_20s", late},
            {"late_pieces_at", lateAt},
            {"stuck_at_some_time", _stuckEver},
            {"reached_goal_in_20s", _reachedInTime},
            {"share_in_20s", share},
            {"kinds_at_goal", kinds},
            {"store", store},
            {"seconds", now}};
#else
    return {};
#endif
}

} // namespace kw
