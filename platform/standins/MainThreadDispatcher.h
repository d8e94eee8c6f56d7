#pragma once
// Hands work from worker threads to the main loop, which runs it in order once per frame.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace kw {

class MainThreadDispatcher {
  public:
    // Any thread.
    void Post(std::function<void()> work);
    // Main thread, once per frame: runs what was posted before the call, in posting order. Work posted while
    // draining waits for the next frame, so a task that re-posts itself cannot stall the frame. A task that
    // throws is logged and the rest still run. Returns how many ran.
    std::size_t Drain();
    std::size_t Pending() const;

  private:
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _queue;
};

} // namespace kw
