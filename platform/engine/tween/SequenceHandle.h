#pragma once
// A copyable reference to one sequence: a timeline of tweens, intervals and callbacks that plays as one
// tween. Tweens added to it belong to it and no longer run on their own. Calls on an ended sequence do
// nothing.
#include "platform/engine/tween/TweenHandle.h"

namespace kw {

class SequenceHandle {
  public:
    SequenceHandle() = default;

    // Building works until the sequence starts (its first update) and while it is not inside another
    // sequence; tweens must not have started either. Refused calls log a warning.
    SequenceHandle Append(TweenHandle tween) const; // after everything added so far
    SequenceHandle Append(SequenceHandle sequence) const;
    SequenceHandle Join(TweenHandle tween) const; // at the start time of the item added just before
    SequenceHandle Join(SequenceHandle sequence) const;
    SequenceHandle Insert(float time, TweenHandle tween) const; // at an absolute time in the sequence
    SequenceHandle Insert(float time, SequenceHandle sequence) const;
    SequenceHandle AppendInterval(float seconds) const;
    SequenceHandle PrependInterval(float seconds) const; // shifts everything added so far
    SequenceHandle AppendCallback(std::function<void()> fn) const;
    SequenceHandle InsertCallback(float time, std::function<void()> fn) const;

    // Sequences default to Linear. Any other ease warps the whole timeline: the sequence's time goes
    // through the ease before the children are evaluated.
    SequenceHandle SetEase(Ease ease) const;
    // Restart or Yoyo (Incremental logs a warning and restarts). Callbacks fire on forward passes only.
    SequenceHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    SequenceHandle SetDelay(float seconds) const;
    SequenceHandle OnStart(std::function<void()> fn) const;
    SequenceHandle OnUpdate(std::function<void()> fn) const;
    SequenceHandle OnStepComplete(std::function<void()> fn) const;
    SequenceHandle OnComplete(std::function<void()> fn) const;
    SequenceHandle SetTarget(std::weak_ptr<const void> alive, const void* key) const;
    SequenceHandle SetId(std::string_view id) const;
    SequenceHandle SetId(int id) const;

    void Kill(bool complete = false) const { _handle.Kill(complete); }
    void Complete() const { _handle.Complete(); }
    void Pause() const { _handle.Pause(); }
    void Play() const { _handle.Play(); }
    bool IsActive() const { return _handle.IsActive(); }
    bool IsPlaying() const { return _handle.IsPlaying(); }
    float Elapsed() const { return _handle.Elapsed(); }
    // Length of one loop: the end of the last item.
    float Duration() const { return _handle.Duration(); }

    bool operator==(const SequenceHandle&) const = default;

  private:
    friend class TweenManager;
    explicit SequenceHandle(TweenHandle handle) : _handle(handle) {}

    TweenHandle _handle;
};

} // namespace kw
