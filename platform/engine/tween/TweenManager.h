#pragma once
// Owns every live tween and sequence in a reusable pool, steps them on game time in creation order,
// and ends them (finished, killed, or their target destroyed).
//
// New tweens use Ease::OutQuad unless told otherwise. Tweens created from inside a callback start on
// the next Update. Handles must not outlive the manager. Main thread only.
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/tween/SequenceHandle.h"
#include "platform/engine/tween/TweenHandle.h"
#include "platform/engine/tween/TweenState.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

namespace kw {

class TweenManager {
  public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Animates from the getter's value when the tween starts (after its delay) to endValue.
    // A missing getter/setter or a non-finite end value logs an error and returns an inactive handle;
    // a negative or NaN duration logs a warning and means 0 (the tween ends on its first update).
    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                   float duration);
    TweenHandle To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                   float duration);
    TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                   float duration);
    TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                   float duration);
    // Slerps the shortest way to endValue (relative: endValue is applied on top of the start rotation).
    // Slerp does not overshoot, so Back and Elastic eases flatten at the ends.
    TweenHandle To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                   Quaternion endValue, float duration);
    // Turns each Euler axis (degrees) the shortest way to endEuler, e.g. 350 -> 10 through 0. Relative
    // adds endEuler as given, so (0, 360, 0) spins once.
    TweenHandle ToEuler(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                        Vector3 endEuler, float duration);
    SequenceHandle CreateSequence();

    // Steps every tween by deltaTime game seconds; negative or NaN logs a warning and counts as 0.
    void Update(float deltaTime);
    // The Kill functions return how many tweens/sequences they ended. They match tweens and sequences
    // running on their own, not ones inside a sequence.
    int KillAll(bool complete = false);
    int Kill(const void* targetKey, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    int KillById(int id, bool complete = false);
    // Live tweens and sequences running on their own (a sequence counts once, with its children).
    int Count() const { return _liveCount; }

  private:
    friend class TweenHandle;
    friend class SequenceHandle;

    template <class Value, class Stored>
    TweenHandle Create(std::function<Value()> getter, std::function<void(Value)> setter, Stored endValue,
                       float duration);
    std::uint32_t Acquire();
    TweenState* Find(std::uint32_t index, std::uint32_t generation);
    TweenState* FindTopLevel(const TweenHandle& handle, const char* what);
    void Retire(TweenState& state);
    void Advance(TweenState& state, double position);
    void Finish(TweenState& state);
    void KillOne(TweenState& state, bool complete);
    template <class Match> int KillWhere(Match match, bool complete);
    void AddToSequence(const TweenHandle& sequence, const TweenHandle& child, TweenState::Placement placement,
                       float time);
    void Compact();

    // A deque so that states keep their address while callbacks create new tweens.
    std::deque<TweenState> _slots;
    std::vector<std::uint32_t> _free;
    std::vector<std::uint32_t> _active; // running on their own, in creation order
    std::vector<std::uint32_t> _retired;
    int _liveCount = 0;
    int _depth = 0; // > 0 while stepping or completing: slots are released only outside
    bool _updating = false;
    bool _dirty = false;
};

} // namespace kw
