/*
 * Moves one pooled tween or sequence to a position on its own timeline, writing the animated value
 * and firing callbacks on the way. Timing and contents are set first and lock once the state has a
 * parent or has been moved. A move is then split into loop index and local time; a tween hands its
 * eased fraction to its track, while a sequence turns local time into an inner clock and moves its
 * children by the same route, recursively. User callbacks can kill, complete or outlive the target
 * mid-move, so the steps check for interruption after calling out and unwind early. Activation,
 * retirement and release bracket each use of a pool slot.
 */
#include "platform/engine/tween/TweenState.h"

#include "platform/engine/Log.h"
#include "platform/engine/tween/Easing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kw {

namespace {

constexpr const char* TAG = "Tween";

// Only judges and warns; the caller picks the fallback. NaN and infinity fail along with negative
// values.
bool ValidSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return true;
    Log::Warning(TAG, std::string(what) + " must be a finite number of seconds >= 0; using 0");
    return false;
}

} // namespace

// Resets settings and playback flags but not the generation, which Retire has already advanced, so
// an index and generation pair from an earlier use no longer matches. Callbacks, track and items
// are not touched here because Release empties them.
void TweenState::Activate(std::uint32_t index, Kind kind) {
    _kind = kind;
    _retired = false;
    _index = index;
    _parent = nullptr;
    _ease = kind == Kind::Tween ? DEFAULT_EASE : Ease::Linear;
    _loopType = LoopType::Restart;
    _relative = false;
    _loops = 1;
    _delay = 0;
    _loopDuration = 0;
    _tracksLiveness = false;
    _key = nullptr;
    _hasStringId = false;
    _hasIntId = false;
    _position = -1;
    _settled = false;
    _started = false;
    _completed = false;
    _paused = false;
    _busy = false;
    _completeRequested = false;
    _completing = false;
    _lastStart = 0;
    _innerPosition = 0;
    _innerFresh = true;
}

void TweenState::ActivateTween(std::uint32_t index, Track track, float duration) {
    Activate(index, Kind::Tween);
    _track = std::move(track);
    _loopDuration = ValidSeconds(duration, "Tween duration") ? duration : 0.0f;
}

void TweenState::ActivateSequence(std::uint32_t index) {
    Activate(index, Kind::Sequence);
}

// Captured functions stay intact because one of them may be on the call stack. The flag makes
// Interrupted() true, so a move in progress unwinds; Release drops the contents later.
void TweenState::Retire() {
    _retired = true;
    ++_generation;
}

void TweenState::Release() {
    // Drops captured state now rather than when the slot is reused; keeps the buffers for reuse.
    _kind = Kind::Free;
    // Frees whatever the getter and setter captured.
    _track = std::monostate{};
    _onStart = nullptr;
    _onUpdate = nullptr;
    _onStepComplete = nullptr;
    _onComplete = nullptr;
    _alive.reset();
    _stringId.clear();
    _items.clear();
}

bool TweenState::TimingLocked(const char* what) const {
    if (_parent) {
        Log::Warning(TAG,
                     std::string(what) + " ignored: the tween is inside a sequence (set it before adding)");
        return true;
    }
    // Position starts at -1, so even a first move to 0 locks the timing, including while the delay
    // is still running.
    if (_position >= 0) {
        Log::Warning(TAG, std::string(what) + " ignored: the tween is already running");
        return true;
    }
    return false;
}

void TweenState::SetRelative(bool relative) {
    if (_kind != Kind::Tween) {
        Log::Warning(TAG, "SetRelative ignored: a sequence has no end value");
        return;
    }
    // Unlike loops and delay, this stays open during the delay and inside a sequence, because the
    // start value is read only in Begin.
    if (_started) {
        Log::Warning(TAG, "SetRelative ignored: the start value is already captured");
        return;
    }
    _relative = relative;
}

void TweenState::SetLoops(int count, LoopType type) {
    if (TimingLocked("SetLoops")) return;
    if (count == 0 || count < -1) {
        Log::Warning(TAG, "SetLoops count must be >= 1, or -1 for endless; using 1");
        count = 1;
    }
    if (_kind == Kind::Sequence && type == LoopType::Incremental) {
        Log::Warning(TAG, "Incremental loops are for tweens; the sequence restarts instead");
        type = LoopType::Restart;
    }
    _loops = count;
    _loopType = type;
}

void TweenState::SetDelay(float seconds) {
    if (TimingLocked("SetDelay")) return;
    _delay = ValidSeconds(seconds, "SetDelay") ? seconds : 0.0f;
}

void TweenState::SetTarget(std::weak_ptr<const void> alive, const void* key) {
    // An empty token (never bound to an object) means "no liveness check", not "already dead".
    const std::weak_ptr<const void> empty;
    // expired() is true for an empty token as well as a dead one, so ownership is compared
    // instead: only a token that never had an owner is equivalent to the empty one.
    _tracksLiveness = alive.owner_before(empty) || empty.owner_before(alive);
    _alive = std::move(alive);
    _key = key;
}

void TweenState::SetId(std::string_view id) {
    _stringId.assign(id);
    _hasStringId = true;
}

void TweenState::SetId(int id) {
    _intId = id;
    _hasIntId = true;
}

// MoveInner stops at the first item later than its goal, so the list must stay sorted.
void TweenState::InsertItem(Item item) {
    // Stable by time: items at the same time keep the order they were added in.
    auto at = std::upper_bound(_items.begin(), _items.end(), item.time,
                               [](double t, const Item& other) { return t < other.time; });
    _items.insert(at, std::move(item));
}

bool TweenState::AddChild(TweenState& child, Placement placement, float time) {
    if (TimingLocked("Adding to a sequence")) return false;
    if (&child == this) {
        Log::Warning(TAG, "A sequence cannot contain itself");
        return false;
    }
    if (child._parent) {
        Log::Warning(TAG, "The tween is already inside a sequence");
        return false;
    }
    if (child._position >= 0) {
        Log::Warning(TAG,
                     "The tween is already running on its own; add tweens to a sequence before they start");
        return false;
    }
    // An endless child has an infinite Full(), which would make this sequence's duration infinite
    // too.
    if (child._loops < 0) {
        Log::Warning(TAG, "Endless loops inside a sequence play once");
        child._loops = 1;
    }
    // Append is the default. Appending 1 s and 2 s children puts them at 0 and 1 with a duration
    // of 3; a Join after that also starts at 1.
    double start = _loopDuration;
    if (placement == Placement::Join) start = _lastStart;
    if (placement == Placement::Insert) start = ValidSeconds(time, "Insert time") ? time : 0.0f;
    // Having a parent locks the child's loops, delay and contents, so the length measured below
    // stays valid. The pointer does not own the child.
    child._parent = this;
    InsertItem({start, &child, {}});
    _lastStart = start;
    _loopDuration = std::max(_loopDuration, start + child.Full());
    return true;
}

void TweenState::AddInterval(float seconds, bool prepend) {
    if (TimingLocked(prepend ? "PrependInterval" : "AppendInterval")) return;
    if (!ValidSeconds(seconds, "Interval")) return;
    if (prepend) {
        // Shifting all items equally keeps their order, so no new sort is needed.
        for (Item& item : _items)
            item.time += seconds;
        _lastStart += seconds;
    } else {
        // A following Join starts together with this pause, not after it.
        _lastStart = _loopDuration;
    }
    _loopDuration += seconds;
}

void TweenState::AddCallback(std::function<void()> fn, bool append, float time) {
    if (TimingLocked(append ? "AppendCallback" : "InsertCallback")) return;
    if (!fn) {
        Log::Warning(TAG, "Empty sequence callback ignored");
        return;
    }
    double at = append ? _loopDuration : (ValidSeconds(time, "InsertCallback time") ? time : 0.0f);
    InsertItem({at, nullptr, std::move(fn)});
    _lastStart = at;
    // A callback inserted past the current end stretches the sequence so that playback reaches it.
    _loopDuration = std::max(_loopDuration, at);
}

// The delay is counted once, not per loop: delay 0.5 with three loops of 2 s gives 6.5.
double TweenState::Full() const {
    if (_loops < 0) return std::numeric_limits<double>::infinity();
    return _delay + _loopDuration * _loops;
}

// Turns endless into a finite count so that Full() becomes a reachable end. With delay 1, loops of
// 2 s and position 6, played is 5, the loop index is 2 and the count becomes 3, ending at 7.
void TweenState::EndAtCurrentLoop() {
    if (_loops >= 0) return;
    if (_loopDuration <= 0) {
        _loops = 1;
        return;
    }
    double played = std::max(_position - _delay, 0.0);
    double loop = std::floor((played + TIME_EPSILON) / _loopDuration);
    _loops = static_cast<int>(std::min(loop + 1.0, static_cast<double>(INT_MAX)));
}

TweenState::Loop TweenState::LoopAt(double played) const {
    if (_loopDuration <= 0) return {_loops > 0 ? _loops - 1 : 0, 0.0};
    if (_loops > 0 && played + TIME_EPSILON >= _loopDuration * _loops) return {_loops - 1, _loopDuration};
    played = std::max(played, 0.0);
    auto index = static_cast<std::int64_t>(std::floor((played + TIME_EPSILON) / _loopDuration));
    if (_loops > 0) index = std::min<std::int64_t>(index, _loops - 1);
    // Rounding up to a boundary can leave a tiny negative remainder: 0.999995 with 1 s loops is
    // loop 1 at -0.000005, clamped to 0.
    double local = std::clamp(played - static_cast<double>(index) * _loopDuration, 0.0, _loopDuration);
    return {index, local};
}

void TweenState::Invoke(std::function<void()>& fn) {
    if (!fn) return;
    // Swapped out while it runs, so a callback that replaces itself does not destroy the running one.
    std::function<void()> running;
    running.swap(fn);
    running();
    // An empty slot means no replacement was set, so the callback goes back for its next call.
    // Until then the slot is empty, and a nested Invoke of it does nothing.
    if (!fn) fn.swap(running);
}

void TweenState::Begin() {
    // Such a loop takes no time, so no position would ever count as its end.
    if (_loops < 0 && _loopDuration <= 0) {
        Log::Warning(TAG, "Endless loops of something with no duration play once");
        _loops = 1;
    }
    if (_kind == Kind::Sequence) {
        _innerPosition = 0;
        _innerFresh = true;
        return;
    }
    if (TargetExpired()) return;
    std::visit(
        [this](auto& track) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(track)>, std::monostate>)
                track.Capture(_relative);
        },
        _track);
}

void TweenState::RenderAt(std::int64_t loop, double local, bool quiet) {
    const bool backwards = _loopType == LoopType::Yoyo && loop % 2 == 1;
    if (_kind == Kind::Tween) {
        if (TargetExpired()) return;
        // With no duration there is nothing to divide by, so the tween goes straight to its end
        // value.
        double fraction = _loopDuration > 0 ? local / _loopDuration : 1.0;
        // Mirrored before easing, so the way back retraces the same curve: a quarter into a
        // backward loop evaluates the ease at 0.75.
        if (backwards) fraction = 1.0 - fraction;
        const float eased = Easing::Evaluate(_ease, static_cast<float>(fraction));
        std::visit(
            [&](auto& track) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(track)>, std::monostate>)
                    track.Apply(loop, eased, _loopType);
            },
            _track);
        return;
    }
    double inner = backwards ? _loopDuration - local : local;
    if (_ease != Ease::Linear && _loopDuration > 0) {
        // The ease warps the sequence's own clock; the children then run on the warped time.
        inner = _loopDuration * Easing::Evaluate(_ease, static_cast<float>(inner / _loopDuration));
        // Eases such as Back and Elastic leave the 0..1 range, but the inner clock must stay
        // within the sequence.
        inner = std::clamp(inner, 0.0, _loopDuration);
    }
    MoveInner(inner, quiet, !quiet && !backwards);
}

void TweenState::MoveInner(double to, bool quiet, bool fireCallbacks) {
    const double from = _innerPosition;
    const bool fresh = _innerFresh;
    _innerPosition = to;
    _innerFresh = false;
    if (to >= from) {
        for (Item& item : _items) {
            if (item.time > to + TIME_EPSILON) break;
            if (!item.child) {
                // Callbacks up to the old position have already fired, so only later ones qualify.
                // A fresh pass has no old position, which lets an item at time 0 fire.
                if (fireCallbacks && (fresh || item.time > from + TIME_EPSILON)) {
                    Invoke(item.callback);
                    if (Interrupted()) return;
                }
                continue;
            }
            TweenState& child = *item.child;
            const double full = child.Full();
            // Children that ended before the old position are already at their end.
            if (item.time + full < from || child.TargetExpired()) continue;
            // The clamp lets a large step still finish a child: one at 1 s lasting 2 s gets 2 when
            // the clock jumps to 5.
            child.Goto(std::clamp(to - item.time, 0.0, full), quiet);
            if (Interrupted()) return;
        }
        return;
    }
    // Backwards (a Yoyo loop, or an ease that runs time back): latest items first, so where several
    // children animate one value, the earliest one's start value wins.
    for (std::size_t i = _items.size(); i-- > 0;) {
        Item& item = _items[i];
        if (!item.child || item.time > from + TIME_EPSILON) continue;
        TweenState& child = *item.child;
        const double full = child.Full();
        // A child that was never moved has no captured start to return to, and one that ends
        // before the goal keeps its end value.
        if (child._position < 0 || item.time + full < to || child.TargetExpired()) continue;
        child.Goto(std::clamp(to - item.time, 0.0, full), quiet);
        if (Interrupted()) return;
    }
}

// Puts the children back at their starts without callbacks before a Restart loop replays. Latest
// first, so the earliest child's start value is written last and stays. Marking the clock fresh
// lets callbacks at time 0 fire again.
void TweenState::RewindInner() {
    for (std::size_t i = _items.size(); i-- > 0;) {
        TweenState* child = _items[i].child;
        if (child && child->_position >= 0 && !child->TargetExpired()) child->Goto(0.0, true);
    }
    _innerPosition = 0;
    _innerFresh = true;
}

void TweenState::Goto(double position, bool quiet) {
    // Repeating a finished move would fire the update callback again for no change. A move cut
    // short is not settled, so the same position can be run again.
    if (_settled && position == _position) return;
    _settled = false;
    _settled = GotoBody(position, quiet);
}

bool TweenState::GotoBody(double target, bool quiet) {
    const double prev = _position;
    _position = target;
    if (target + TIME_EPSILON < _delay) {
        // Only a parent sequence playing backwards can bring a started tween back into its delay.
        if (_started && prev + TIME_EPSILON >= _delay) RenderAt(0, 0.0, quiet);
        _completed = false;
        return !Interrupted();
    }
    const bool wasStarted = _started;
    if (!_started) {
        _started = true;
        Begin();
        if (!quiet) {
            Invoke(_onStart);
            if (Interrupted()) return false;
        }
    }
    const Loop now = LoopAt(target - _delay);
    // A first move counts from loop 0, so a long first step still walks through the loops it
    // skips.
    const Loop before = wasStarted ? LoopAt(std::max(prev - _delay, 0.0)) : Loop{0, 0.0};
    const bool isSequence = _kind == Kind::Sequence;

    if (now.index > before.index) {
        // A tween's intermediate loop ends are only worth drawing when someone is told about them.
        const bool notify = !quiet && _onStepComplete;
        // A sequence has to visit each loop end so its children and callbacks are played through.
        // With 1 s loops, going from 0.9 to 2.1 renders the ends of loops 0 and 1, then loop 2 at
        // 0.1.
        if (isSequence || notify) {
            for (std::int64_t i = before.index; i < now.index; ++i) {
                RenderAt(i, _loopDuration, quiet);
                if (Interrupted()) return false;
                if (notify) {
                    Invoke(_onStepComplete);
                    if (Interrupted()) return false;
                }
                if (isSequence && _loopType == LoopType::Restart) RewindInner();
                // After a backward loop the clock is at 0 and the next loop runs forward, so
                // callbacks at time 0 must be able to fire again.
                if (isSequence && _loopType == LoopType::Yoyo && (i + 1) % 2 == 0) _innerFresh = true;
            }
        }
    } else if (now.index < before.index && isSequence) {
        for (std::int64_t i = before.index; i > now.index; --i) {
            RenderAt(i, 0.0, quiet);
            if (Interrupted()) return false;
            // Back across a restart: the children jump to where the previous loop left them.
            if (_loopType == LoopType::Restart) MoveInner(_loopDuration, true, false);
            if (Interrupted()) return false;
        }
    }

    RenderAt(now.index, now.local, quiet);
    if (Interrupted()) return false;
    if (!quiet) {
        Invoke(_onUpdate);
        if (Interrupted()) return false;
    }
    const bool atEnd = _loops > 0 && target + TIME_EPSILON >= Full();
    if (!atEnd) {
        // Moving back from the end re-arms completion, so reaching it again fires the callbacks
        // again.
        _completed = false;
        return true;
    }
    // Further moves at the end must not report completion twice.
    if (_completed) return true;
    _completed = true;
    if (!quiet) {
        // Already finishing: a Complete() asked for from here has nothing left to do.
        Invoke(_onStepComplete);
        _completeRequested = false;
        // The step callback may have killed this tween, in which case completion is not reported.
        if (_retired) return false;
        Invoke(_onComplete);
        _completeRequested = false;
    }
    return !_retired;
}

} // namespace kw
