/*
 * Forwards each call to the tween's state after looking it up again by slot index and generation,
 * so a handle owns nothing and can be copied freely. Settings go directly to the state, while
 * Kill, Complete, Pause and Play first ask the manager for a top-level tween, because a tween
 * inside a sequence is driven by that sequence.
 */
#include "platform/engine/tween/TweenHandle.h"

#include "platform/engine/tween/TweenManager.h"

#include <utility>

namespace kw {

TweenState* TweenHandle::State() const {
    // The lookup gives null once the tween has ended, even if its slot now holds another one.
    // Callers use the pointer at once and don't store it.
    return _manager ? _manager->Find(_index, _generation) : nullptr;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (TweenState* s = State()) s->SetEase(ease);
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    if (TweenState* s = State()) s->SetRelative(relative);
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (TweenState* s = State()) s->SetLoops(count, type);
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (TweenState* s = State()) s->SetDelay(seconds);
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
    // On a stale handle the callback is simply discarded and is not run.
    if (TweenState* s = State()) s->SetOnStart(std::move(fn));
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
    if (TweenState* s = State()) s->SetOnUpdate(std::move(fn));
    return *this;
}

TweenHandle TweenHandle::OnStepComplete(std::function<void()> fn) const {
    if (TweenState* s = State()) s->SetOnStepComplete(std::move(fn));
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    if (TweenState* s = State()) s->SetOnComplete(std::move(fn));
    return *this;
}

TweenHandle TweenHandle::SetTarget(std::weak_ptr<const void> alive, const void* key) const {
    if (TweenState* s = State()) s->SetTarget(std::move(alive), key);
    return *this;
}

TweenHandle TweenHandle::SetId(std::string_view id) const {
    if (TweenState* s = State()) s->SetId(id);
    return *this;
}

TweenHandle TweenHandle::SetId(int id) const {
    if (TweenState* s = State()) s->SetId(id);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (!_manager) return;
    // FindTopLevel gives null for a stale handle, and also for a tween inside a sequence, where it
    // logs a warning with the name passed here.
    if (TweenState* s = _manager->FindTopLevel(*this, "Kill")) _manager->KillOne(*s, complete);
}

void TweenHandle::Complete() const {
    // Completing is a kill that jumps to the end first, so both share the same path and the same
    // refusals.
    Kill(true);
}

void TweenHandle::Pause() const {
    if (!_manager) return;
    if (TweenState* s = _manager->FindTopLevel(*this, "Pause")) s->SetPaused(true);
}

void TweenHandle::Play() const {
    if (!_manager) return;
    if (TweenState* s = _manager->FindTopLevel(*this, "Play")) s->SetPaused(false);
}

bool TweenHandle::IsActive() const {
    return State() != nullptr;
}

// Only the outermost state's pause flag counts, so a nested tween reports playing while its
// sequence is merely waiting out a delay. A stale handle skips the loop and gives false.
bool TweenHandle::IsPlaying() const {
    // A tween inside a sequence plays when its outermost sequence does.
    for (TweenState* s = State(); s; s = s->Parent())
        if (!s->Parent()) return !s->IsPaused();
    return false;
}

float TweenHandle::Elapsed() const {
    TweenState* s = State();
    // Position counts from before the delay: with a delay of 0.5, position 1.5 gives 1.0, and
    // position 0.2 gives 0 rather than a negative time.
    return s ? static_cast<float>(std::max(s->Position() - s->Delay(), 0.0)) : 0.0f;
}

float TweenHandle::Duration() const {
    TweenState* s = State();
    return s ? static_cast<float>(s->LoopDuration()) : 0.0f;
}

} // namespace kw
