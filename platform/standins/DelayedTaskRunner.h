#pragma once
// One worker thread that runs each task once its delay has passed; gives the stand-ins their latency.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kw {

// Tasks run one at a time, earliest due first, ties in the order they were added. A task that throws is
// logged. Destruction drops the tasks still waiting and waits for a running one to finish.
class DelayedTaskRunner {
  public:
    // name appears in the log lines about failing tasks.
    explicit DelayedTaskRunner(std::string name);
    ~DelayedTaskRunner();
    DelayedTaskRunner(const DelayedTaskRunner&) = delete;
    DelayedTaskRunner& operator=(const DelayedTaskRunner&) = delete;

    // A negative or NaN delay counts as none.
    void RunAfter(double delaySeconds, std::function<void()> task);
    std::size_t Pending() const;
    // True when no task is waiting or running: whatever was asked has been answered.
    bool Idle() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> task;
    };

    void Loop();
    // Where there is no worker thread (the browser build), a timer of the page calls Loop.
    void RunAfterTimer(double seconds);

    std::string _name;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<Entry> _queue; // a heap, earliest on top
    std::uint64_t _nextOrder = 0;
    bool _stopping = false;
    bool _running = false;
    std::thread _thread; // last: it starts once everything above exists
};

} // namespace kw
