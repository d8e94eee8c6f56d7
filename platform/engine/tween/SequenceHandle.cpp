/*
 * Builds and configures a sequence through the TweenHandle it wraps, since a sequence lives in the
 * same kind of slot as a tween. Adding tweens goes through the manager, which must resolve both
 * handles and update its own lists; intervals and callbacks go straight to the sequence's state.
 * Each builder returns a copy of the handle, so calls chain even when the sequence has ended.
 */
#include "platform/engine/tween/SequenceHandle.h"

#include "platform/engine/tween/TweenManager.h"

#include <utility>

namespace kw {

namespace {
using Placement = TweenState::Placement;
} // namespace

SequenceHandle SequenceHandle::Append(TweenHandle tween) const {
    // Only a default-constructed handle is caught here; the manager itself checks for an ended
    // sequence.
    if (_handle._manager) _handle._manager->AddToSequence(_handle, tween, Placement::Append, 0.0f);
    return *this;
}

SequenceHandle SequenceHandle::Append(SequenceHandle sequence) const {
    // A nested sequence is added as an ordinary tween through its inner handle, so both overloads
    // follow the same rules.
    return Append(sequence._handle);
}

SequenceHandle SequenceHandle::Join(TweenHandle tween) const {
    if (_handle._manager) _handle._manager->AddToSequence(_handle, tween, Placement::Join, 0.0f);
    return *this;
}

SequenceHandle SequenceHandle::Join(SequenceHandle sequence) const {
    return Join(sequence._handle);
}

SequenceHandle SequenceHandle::Insert(float time, TweenHandle tween) const {
    // Append and Join pass a time of 0 because their place follows from earlier items; here the
    // caller's time sets it.
    if (_handle._manager) _handle._manager->AddToSequence(_handle, tween, Placement::Insert, time);
    return *this;
}

SequenceHandle SequenceHandle::Insert(float time, SequenceHandle sequence) const {
    return Insert(time, sequence._handle);
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    // An interval has no tween of its own, so no second handle needs resolving and the manager
    // isn't involved. The flag chooses the front (true) or the end (false).
    if (TweenState* s = _handle.State()) s->AddInterval(seconds, false);
    return *this;
}

SequenceHandle SequenceHandle::PrependInterval(float seconds) const {
    if (TweenState* s = _handle.State()) s->AddInterval(seconds, true);
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> fn) const {
    // True asks for the end of the timeline, so the time passed along is just 0; InsertCallback
    // passes false with a real time.
    if (TweenState* s = _handle.State()) s->AddCallback(std::move(fn), true, 0.0f);
    return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float time, std::function<void()> fn) const {
    if (TweenState* s = _handle.State()) s->AddCallback(std::move(fn), false, time);
    return *this;
}

SequenceHandle SequenceHandle::SetEase(Ease ease) const {
    // The inner call returns a TweenHandle, which is dropped; returning this object keeps the
    // sequence-only methods available in the chain.
    _handle.SetEase(ease);
    return *this;
}

SequenceHandle SequenceHandle::SetLoops(int count, LoopType type) const {
    _handle.SetLoops(count, type);
    return *this;
}

SequenceHandle SequenceHandle::SetDelay(float seconds) const {
    _handle.SetDelay(seconds);
    return *this;
}

SequenceHandle SequenceHandle::OnStart(std::function<void()> fn) const {
    _handle.OnStart(std::move(fn));
    return *this;
}

SequenceHandle SequenceHandle::OnUpdate(std::function<void()> fn) const {
    _handle.OnUpdate(std::move(fn));
    return *this;
}

SequenceHandle SequenceHandle::OnStepComplete(std::function<void()> fn) const {
    _handle.OnStepComplete(std::move(fn));
    return *this;
}

SequenceHandle SequenceHandle::OnComplete(std::function<void()> fn) const {
    _handle.OnComplete(std::move(fn));
    return *this;
}

SequenceHandle SequenceHandle::SetTarget(std::weak_ptr<const void> alive, const void* key) const {
    _handle.SetTarget(std::move(alive), key);
    return *this;
}

SequenceHandle SequenceHandle::SetId(std::string_view id) const {
    _handle.SetId(id);
    return *this;
}

SequenceHandle SequenceHandle::SetId(int id) const {
    _handle.SetId(id);
    return *this;
}

} // namespace kw
