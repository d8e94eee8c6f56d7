#pragma once
// A copyable reference to one tween. It goes stale when the tween ends; calls on a stale or
// default-constructed handle do nothing (queries return false / 0). Must not outlive its TweenManager.
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/LoopType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kw {

class TweenManager;
class TweenState;

class TweenHandle {
  public:
    TweenHandle() = default;

    // Settings return the handle so they chain. Timing settings (loops, delay) and SetRelative only
    // apply before the tween starts and before it is added to a sequence; later calls log a warning.
    TweenHandle SetEase(Ease ease) const;
    // The end value becomes an offset from the start value, which is read when the tween starts.
    TweenHandle SetRelative(bool relative = true) const;
    // count >= 1, or -1 for endless; other counts log a warning and play once.
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    // Negative or NaN logs a warning and means no delay.
    TweenHandle SetDelay(float seconds) const;
    TweenHandle OnStart(std::function<void()> fn) const;        // once, when the delay is over
    TweenHandle OnUpdate(std::function<void()> fn) const;       // after each update that moved it
    TweenHandle OnStepComplete(std::function<void()> fn) const; // each loop end, the last one included
    TweenHandle OnComplete(std::function<void()> fn) const;     // once, after the final value is set
    // alive expiring ends the tween quietly at its next update; key is what TweenManager::Kill(key) matches.
    // An empty alive token only sets the key.
    TweenHandle SetTarget(std::weak_ptr<const void> alive, const void* key) const;
    TweenHandle SetId(std::string_view id) const;
    TweenHandle SetId(int id) const;

    // complete = true jumps to the end first (final value, OnComplete), like Complete().
    void Kill(bool complete = false) const;
    // An endless tween completes at the end of the loop it is in. From inside this tween's own
    // callbacks the jump happens as soon as the callback returns.
    void Complete() const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds played since the delay ended, all loops included.
    float Elapsed() const;
    // Length of one loop in seconds.
    float Duration() const;

    bool operator==(const TweenHandle&) const = default;

  private:
    friend class TweenManager;
    friend class SequenceHandle;
    TweenHandle(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : _manager(manager), _index(index), _generation(generation) {}
    TweenState* State() const;

    TweenManager* _manager = nullptr;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

} // namespace kw
