#pragma once
// Follows every piece of the stage on screen through one run: when it was released, where it arrived
// (a goal that pays, a full goal that keeps it, or the fallen-piece floor) and how long it has lain
// still, and sums that up as one row of the flow check.
#include "platform/engine/Vector3.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace kw {

class Transform;

class FlowProbe {
  public:
    static constexpr double ARRIVAL_WINDOW = 20; // seconds a piece has to reach a goal
    static constexpr double STUCK_TIME = 10;     // seconds unmoved that make a piece in use stuck
    static constexpr float MOVE_DISTANCE = 0.05f;
    static constexpr size_t MAX_PLACES = 12; // late pieces whose place a row lists
    static constexpr const char* KIND_NAMES[3] = {"plain", "pink", "blue"};

    // fever: keep the fever going all run long, as a player who presses the fever button each time the
    // gauge offers it and whose gauge is always full.
    explicit FlowProbe(bool fever = false) : _fever(fever) {}

    // After each physics step: the goals and the floor take pieces only in contact events.
    void AfterPhysicsStep();
    // After each frame: the spawner releases pieces in its routine, after the steps.
    void AfterFrame();
    // The row of this run (stage and object level of the stage on screen); empty without a game.
    nlohmann::json Row() const;

  private:
    struct Track {
        double released = 0;
        Vector3 lastPosition;
        double lastMoved = 0;
        bool inUse = true;
        bool stuckOnce = false;
    };
    // The three products the store sells, by the piece's state at its goal: plain (gold counts as plain),
    // the first dye, the second dye.
    static constexpr int KINDS = 3;
    void CountKind(const Transform* piece);

    std::unordered_map<const Transform*, Track> _pieces;
    long long _atGoalByKind[KINDS] = {};
    long long _released = 0, _paid = 0, _kept = 0, _returned = 0, _reachedInTime = 0, _stuckEver = 0;
    long long _seenPaid = 0, _seenKept = 0, _seenReturned = 0;
    bool _started = false;
    bool _fever = false;
    double _feverSeconds = 0;
};

} // namespace kw
