/*
 * Owns the slots that tweens and sequences live in and moves them forward once per Update. Create
 * and CreateSequence take a slot and list it as active; Advance moves a top-level state, running
 * its callbacks, and Retire marks it as ended. Because callbacks may create, kill or complete
 * tweens in the middle of a loop, ended slots are only queued, and Compact reuses them once the
 * depth count is back to 0. A handle's generation tells whether its slot still holds the same
 * tween.
 */
#include "platform/engine/tween/TweenManager.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kw {

namespace {

constexpr const char* TAG = "Tween";

// Keeps the depth count right even when a callback throws.
class DepthScope {
  public:
    // While the count is above 0, Compact does nothing, so the loops over the active list keep
    // valid positions. Scopes nest, as when a callback inside Update kills other tweens.
    explicit DepthScope(int& depth) : _depth(depth) { ++_depth; }
    ~DepthScope() { --_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

  private:
    int& _depth;
};

} // namespace

template <class Value, class Stored>
TweenHandle TweenManager::Create(std::function<Value()> getter, std::function<void(Value)> setter,
                                 Stored endValue, float duration) {
    using Track = TweenTrack<Value, Stored>;
    // All checks come before Acquire, so a refused tween takes no slot and the caller gets an
    // empty handle whose calls do nothing.
    if (!getter || !setter) {
        Log::Error(TAG, "A tween needs both a getter and a setter; none created");
        return {};
    }
    if (!Track::IsFinite(endValue)) {
        Log::Error(TAG, "Tween end value is not finite; none created");
        return {};
    }
    std::uint32_t index = Acquire();
    TweenState& state = _slots[index];
    state.ActivateTween(index, Track(std::move(getter), std::move(setter), endValue), duration);
    // The generation is read after activation, so the handle matches the tween now in the slot.
    return {this, index, state.Generation()};
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                             float duration) {
    return Create(std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle TweenManager::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                             Vector2 endValue, float duration) {
    return Create(std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                             Vector3 endValue, float duration) {
    return Create(std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle TweenManager::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                             float duration) {
    return Create(std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle TweenManager::To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                             Quaternion endValue, float duration) {
    return Create(std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle TweenManager::ToEuler(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                                  Vector3 endEuler, float duration) {
    // Value is Quaternion but Stored is Vector3 here, so the track keeps the end as Euler angles
    // instead of a quaternion.
    return Create(std::move(getter), std::move(setter), endEuler, duration);
}

SequenceHandle TweenManager::CreateSequence() {
    std::uint32_t index = Acquire();
    TweenState& state = _slots[index];
    state.ActivateSequence(index);
    return SequenceHandle(TweenHandle(this, index, state.Generation()));
}

std::uint32_t TweenManager::Acquire() {
    std::uint32_t index;
    // Reuses the slot freed last and grows the storage only when none is free.
    if (_free.empty()) {
        index = static_cast<std::uint32_t>(_slots.size());
        _slots.emplace_back();
    } else {
        index = _free.back();
        _free.pop_back();
    }
    // Appending keeps existing positions intact, so a callback can create tweens while Update or
    // KillWhere walks this list.
    _active.push_back(index);
    ++_liveCount;
    return index;
}

TweenState* TweenManager::Find(std::uint32_t index, std::uint32_t generation) {
    if (index >= _slots.size()) return nullptr;
    TweenState& state = _slots[index];
    // If slot 3 was handed out at generation 4 and now holds generation 5, the old handle gets
    // null instead of someone else's tween.
    return state.IsLive() && state.Generation() == generation ? &state : nullptr;
}

TweenState* TweenManager::FindTopLevel(const TweenHandle& handle, const char* what) {
    TweenState* state = Find(handle._index, handle._generation);
    if (state && state->Parent()) {
        Log::Warning(TAG, std::string(what) + " ignored: the tween is controlled by its sequence");
        return nullptr;
    }
    return state;
}

void TweenManager::Retire(TweenState& state) {
    // Makes a second call harmless; without it the live count would drop twice and the slot would
    // be queued, and later handed out, twice.
    if (!state.IsLive()) return;
    // Tweens inside a sequence left the count when they were added, so only top-level ones are
    // subtracted.
    if (!state.Parent()) --_liveCount;
    state.Retire();
    // The slot isn't freed yet, because a caller further up the stack may still be working with
    // this state.
    _retired.push_back(state.Index());
    _dirty = true;
    // Children end with their sequence, at any nesting depth, so handles to them go stale too.
    state.ForEachChild([this](TweenState& child) { Retire(child); });
}

void TweenManager::Advance(TweenState& state, double position) {
    DepthScope scope(_depth);
    // While busy, a Complete() from this tween's own callback becomes a request in Finish, which
    // avoids moving the state again from inside its own move.
    state.SetBusy(true);
    state.Goto(position, false);
    // A callback asked for Complete(): finish now that it has returned.
    while (state.IsLive() && state.TakeCompleteRequest() && !state.IsCompleted()) {
        // The end must be fixed before Full() is read, since an endless tween otherwise has no
        // final position to go to.
        state.EndAtCurrentLoop();
        state.SetCompleting();
        state.Goto(state.Full(), false);
    }
    state.SetBusy(false);
    // A callback may have killed the tween already, so liveness is checked again before deciding
    // that it is over.
    if (state.IsLive() && (state.IsCompleted() || state.TargetExpired())) Retire(state);
}

void TweenManager::Finish(TweenState& state) {
    if (state.IsBusy()) {
        state.RequestComplete();
        return;
    }
    // With the target gone, the tween ends without the jump, so neither a final value nor
    // OnComplete reaches it.
    if (state.TargetExpired()) {
        Retire(state);
        return;
    }
    state.EndAtCurrentLoop();
    state.SetCompleting();
    Advance(state, state.Full());
}

// A plain kill takes effect at once even while the tween is busy, and Advance notices this through
// IsLive.
void TweenManager::KillOne(TweenState& state, bool complete) {
    if (complete) {
        Finish(state);
    } else {
        Retire(state);
    }
}

void TweenManager::Update(float deltaTime) {
    // A nested update would move tweens a second time within the same frame.
    if (_updating) {
        Log::Error(TAG, "TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) {
        Log::Warning(TAG, "Update deltaTime must be finite and >= 0; using 0");
        deltaTime = 0.0f;
    }
    // Clears what was left since the last update, such as tweens killed through their handles,
    // before the list is walked.
    Compact();
    {
        DepthScope scope(_depth);
        _updating = true;
        // Only the tweens that existed when the update began: ones created by callbacks wait a frame.
        const std::size_t count = _active.size();
        // The flag must be cleared when a callback throws, or every later update would be refused
        // as nested.
        try {
            for (std::size_t i = 0; i < count; ++i) {
                TweenState& state = _slots[_active[i]];
                // Entries can be dead or inside a sequence here, because callbacks change them
                // while the list stays uncompacted until the loop ends.
                if (!state.IsLive() || state.Parent() || state.IsPaused()) continue;
                if (state.TargetExpired()) {
                    Retire(state);
                    continue;
                }
                // A position below 0 is counted as 0, so the first step is exactly deltaTime: from
                // -1, a step of 0.02 leads to 0.02.
                Advance(state, std::max(state.Position(), 0.0) + deltaTime);
            }
        } catch (...) {
            _updating = false;
            throw;
        }
        _updating = false;
    }
    // Must come after the inner block closes; inside it the depth is still above 0 and nothing
    // would be compacted.
    Compact();
}

template <class Match> int TweenManager::KillWhere(Match match, bool complete) {
    int killed = 0;
    {
        DepthScope scope(_depth);
        // Completing runs callbacks that may create tweens; the fixed count leaves those out, so
        // KillAll can't chase its own new tweens forever.
        const std::size_t count = _active.size();
        for (std::size_t i = 0; i < count; ++i) {
            TweenState& state = _slots[_active[i]];
            if (!state.IsLive() || state.Parent() || !match(state)) continue;
            // A busy tween asked to complete finishes only after its callback returns, yet it is
            // counted as killed here.
            KillOne(state, complete);
            ++killed;
        }
    }
    Compact();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    // Matches each live top-level entry; tweens inside sequences are skipped by KillWhere and end
    // with their sequence.
    return KillWhere([](const TweenState&) { return true; }, complete);
}

int TweenManager::Kill(const void* targetKey, bool complete) {
    return KillWhere([targetKey](const TweenState& s) { return s.HasKey(targetKey); }, complete);
}

int TweenManager::KillById(std::string_view id, bool complete) {
    return KillWhere([id](const TweenState& s) { return s.HasId(id); }, complete);
}

int TweenManager::KillById(int id, bool complete) {
    return KillWhere([id](const TweenState& s) { return s.HasId(id); }, complete);
}

void TweenManager::AddToSequence(const TweenHandle& sequence, const TweenHandle& child,
                                 TweenState::Placement placement, float time) {
    TweenState* parent = Find(sequence._index, sequence._generation);
    if (!parent) return;
    // Indices mean something only within one manager, so a handle from another could otherwise
    // pick an unrelated tween here.
    TweenState* state = child._manager == this ? Find(child._index, child._generation) : nullptr;
    if (!state) {
        Log::Warning(TAG, "Only an active tween of the same TweenManager can be added to a sequence");
        return;
    }
    // A refused child stays top-level, so the live count must not change.
    if (!parent->AddChild(*state, placement, time)) return;
    // It now runs as part of the sequence; the next compaction drops it from the top-level list.
    --_liveCount;
    // Until compaction the child is still listed, and the Parent() checks in Update and KillWhere
    // keep it from being handled twice.
    _dirty = true;
}

void TweenManager::Compact() {
    if (_depth > 0 || !_dirty) return;
    // Entries leave the active list before their slots become free; otherwise a reused slot could
    // be listed twice and advanced twice per update.
    std::erase_if(_active, [this](std::uint32_t index) {
        const TweenState& state = _slots[index];
        return !state.IsLive() || state.Parent();
    });
    for (std::uint32_t index : _retired) {
        // Retired children are handled here as well, although they may have left the active list
        // long before.
        _slots[index].Release();
        _free.push_back(index);
    }
    _retired.clear();
    _dirty = false;
}

} // namespace kw
