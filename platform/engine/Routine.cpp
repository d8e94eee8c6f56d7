#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

namespace kw {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameSeconds;
    h.promise().resumeAt = Time::time + seconds;
}

void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().resumeAt = Time::realtimeSinceStartup + seconds;
}

} // namespace kw
