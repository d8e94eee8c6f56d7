/*
 * RunAfter puts tasks on a heap ordered by due time, and Loop, on the one worker thread, sleeps
 * until the top one is due and runs it. The mutex guards the queue and both flags, but is released
 * while a task runs.
 */
#include "platform/standins/DelayedTaskRunner.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kw {

namespace {
// Heap order: the entry that is due last sinks.
struct DueLater {
    template <class E> bool operator()(const E& a, const E& b) const {
        // The standard heap keeps its greatest entry in front, so "greater" here means due sooner,
        // or added sooner on a tie.
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
};
} // namespace

DelayedTaskRunner::DelayedTaskRunner(std::string name)
    : _name(std::move(name)), _thread([this] { Loop(); }) {}

DelayedTaskRunner::~DelayedTaskRunner() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so Loop cannot miss it between testing the flag and starting to
        // wait.
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void DelayedTaskRunner::RunAfter(double delaySeconds, std::function<void()> task) {
    if (!task) return;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(delaySeconds > 0)) delaySeconds = 0;
    auto due = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    {
        std::lock_guard lock(_mutex);
        _queue.push_back({due, _nextOrder++, std::move(task)});
        std::push_heap(_queue.begin(), _queue.end(), DueLater{});
    }
    // The new task may be due before the one Loop is sleeping for, so Loop must look at the top
    // again.
    _wake.notify_all();
}

std::size_t DelayedTaskRunner::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

bool DelayedTaskRunner::Idle() const {
    std::lock_guard lock(_mutex);
    return _queue.empty() && !_running;
}

void DelayedTaskRunner::Loop() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_queue.empty()) {
            _wake.wait(lock);
            continue;
        }
        // A copy: the queue may grow, and move, while this waits.
        const Clock::time_point due = _queue.front().due;
        if (Clock::now() < due) {
            _wake.wait_until(lock, due);
            continue;
        }
        std::pop_heap(_queue.begin(), _queue.end(), DueLater{});
        std::function<void()> task = std::move(_queue.back().task);
        _queue.pop_back();
        // Set before the lock is released; otherwise Idle could see an empty queue and report true
        // while the task runs.
        _running = true;
        // Tasks run unlocked, so they may call RunAfter themselves.
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            Log::Exception(_name, std::string("delayed task threw: ") + e.what());
        } catch (...) {
            Log::Exception(_name, "delayed task threw a non-standard exception");
        }
        task = nullptr; // what it captured goes before the lock is taken again
        lock.lock();
        _running = false;
    }
}

} // namespace kw
