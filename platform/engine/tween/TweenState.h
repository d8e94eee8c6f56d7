#pragma once
// One pooled tween or sequence: its settings, callbacks and the timeline logic that moves it to a position.
// Internal to the tween system; game code uses TweenHandle and SequenceHandle.
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/LoopType.h"
#include "platform/engine/tween/TweenTrack.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kw {

class TweenState {
  public:
    enum class Kind : std::uint8_t { Free, Tween, Sequence };
    enum class Placement : std::uint8_t { Append, Join, Insert };

    using Track = std::variant<std::monostate, TweenTrack<float>, TweenTrack<Vector2>, TweenTrack<Vector3>,
                               TweenTrack<Color>, TweenTrack<Quaternion>, TweenTrack<Quaternion, Vector3>>;

    // Positions within this much of a loop end or the end count as reached, so that a run of float
    // frame times (ten frames of 0.1 s) lands on the end instead of one frame short of it.
    static constexpr double TIME_EPSILON = 1e-5;
    static constexpr Ease DEFAULT_EASE = Ease::OutQuad;
    // Every slot can hold a short sequence (a move and a callback, a wait and a callback) from the day it is
    // made: slots are reused for tweens and sequences alike, so one that was never a sequence would
    // otherwise allocate in the middle of play the first time it becomes one.
    static constexpr std::size_t SEQUENCE_ROOM = 4;

    TweenState() { _items.reserve(SEQUENCE_ROOM); }

    // Pool bookkeeping.
    void ActivateTween(std::uint32_t index, Track track, float duration);
    void ActivateSequence(std::uint32_t index);
    void Retire();
    void Release();
    Kind GetKind() const { return _kind; }
    bool IsLive() const { return _kind != Kind::Free && !_retired; }
    bool IsRetired() const { return _retired; }
    std::uint32_t Index() const { return _index; }
    std::uint32_t Generation() const { return _generation; }
    TweenState* Parent() const { return _parent; }
    template <class Fn> void ForEachChild(Fn&& fn) {
        for (Item& item : _items)
            if (item.child) fn(*item.child);
    }

    // Settings; each logs and ignores values it cannot honour.
    void SetEase(Ease ease) { _ease = ease; }
    void SetRelative(bool relative);
    void SetLoops(int count, LoopType type);
    void SetDelay(float seconds);
    void SetOnStart(std::function<void()> fn) { _onStart = std::move(fn); }
    void SetOnUpdate(std::function<void()> fn) { _onUpdate = std::move(fn); }
    void SetOnStepComplete(std::function<void()> fn) { _onStepComplete = std::move(fn); }
    void SetOnComplete(std::function<void()> fn) { _onComplete = std::move(fn); }
    void SetTarget(std::weak_ptr<const void> alive, const void* key);
    void SetId(std::string_view id);
    void SetId(int id);
    bool HasKey(const void* key) const { return _key == key; }
    bool HasId(std::string_view id) const { return _hasStringId && _stringId == id; }
    bool HasId(int id) const { return _hasIntId && _intId == id; }
    // True once the object the tween animates is gone; a tween without a liveness token never expires.
    bool TargetExpired() const { return _tracksLiveness && _alive.expired(); }

    // Sequence building; false (after a warning) when the item cannot be added.
    bool AddChild(TweenState& child, Placement placement, float time);
    void AddInterval(float seconds, bool prepend);
    void AddCallback(std::function<void()> fn, bool append, float time);

    // Playback.
    void Goto(double position, bool quiet);
    // An endless tween being completed finishes at the end of the loop it is in.
    void EndAtCurrentLoop();
    double Position() const { return _position; }
    double Full() const;
    double LoopDuration() const { return _loopDuration; }
    double Delay() const { return _delay; }
    bool IsCompleted() const { return _completed; }
    bool IsPaused() const { return _paused; }
    void SetPaused(bool paused) { _paused = paused; }
    bool IsBusy() const { return _busy; }
    void SetBusy(bool busy) { _busy = busy; }
    // A Complete() asked for from inside this tween's own callbacks; runs once the callback returns.
    void RequestComplete() {
        if (!_completing) _completeRequested = true;
    }
    void SetCompleting() { _completing = true; }
    bool TakeCompleteRequest() { return std::exchange(_completeRequested, false); }

  private:
    struct Item {
        double time = 0;
        TweenState* child = nullptr;
        std::function<void()> callback;
    };
    struct Loop {
        std::int64_t index;
        double local;
    };

    void Activate(std::uint32_t index, Kind kind);
    bool TimingLocked(const char* what) const;
    void InsertItem(Item item);
    void Begin();
    Loop LoopAt(double played) const;
    bool GotoBody(double target, bool quiet);
    void RenderAt(std::int64_t loop, double local, bool quiet);
    void MoveInner(double to, bool quiet, bool fireCallbacks);
    void RewindInner();
    // Stop moving: killed, asked to complete, or the animated object was destroyed by a callback.
    bool Interrupted() const { return _retired || _completeRequested || TargetExpired(); }
    static void Invoke(std::function<void()>& fn);

    Kind _kind = Kind::Free;
    bool _retired = false;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
    TweenState* _parent = nullptr;

    Track _track;
    Ease _ease = DEFAULT_EASE;
    LoopType _loopType = LoopType::Restart;
    bool _relative = false;
    int _loops = 1;
    double _delay = 0;
    double _loopDuration = 0;

    std::function<void()> _onStart, _onUpdate, _onStepComplete, _onComplete;
    std::weak_ptr<const void> _alive;
    bool _tracksLiveness = false;
    const void* _key = nullptr;
    std::string _stringId;
    int _intId = 0;
    bool _hasStringId = false;
    bool _hasIntId = false;

    // -1: never moved yet (also marks a sequence that is still open for new items).
    double _position = -1;
    bool _settled = false; // the last Goto ran to the end (was not cut short by a callback)
    bool _started = false;
    bool _completed = false;
    bool _paused = false;
    bool _busy = false;
    bool _completeRequested = false;
    bool _completing = false; // being completed: further Complete() requests have nothing to add

    // Sequences: items sorted by start time, the start of the last one added (for Join), and the
    // sequence time the children were last moved to.
    std::vector<Item> _items;
    double _lastStart = 0;
    double _innerPosition = 0;
    bool _innerFresh = true;
};

} // namespace kw
