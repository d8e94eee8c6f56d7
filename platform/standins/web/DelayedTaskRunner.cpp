// A page without threads: the browser's own timers wake the runner on the main thread, and the tasks run
// there, in the same order as on the worker of the desktop build.
#include "platform/standins/DelayedTaskRunner.h"

#include "platform/engine/Log.h"

#include <emscripten/eventloop.h>

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace kw {

namespace {
struct DueLater {
    template <class E> bool operator()(const E& a, const E& b) const {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
};

// A timer may outlive its runner; it only acts on runners that still exist.
std::unordered_set<const DelayedTaskRunner*>& Alive() {
    static std::unordered_set<const DelayedTaskRunner*> alive;
    return alive;
}
} // namespace

DelayedTaskRunner::DelayedTaskRunner(std::string name) : _name(std::move(name)) {
    Alive().insert(this);
}

DelayedTaskRunner::~DelayedTaskRunner() {
    Alive().erase(this);
    _stopping = true;
}

void DelayedTaskRunner::RunAfter(double delaySeconds, std::function<void()> task) {
    if (!task) return;
    if (!(delaySeconds > 0)) delaySeconds = 0;
    auto due = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    _queue.push_back({due, _nextOrder++, std::move(task)});
    std::push_heap(_queue.begin(), _queue.end(), DueLater{});
    RunAfterTimer(delaySeconds);
}

void DelayedTaskRunner::RunAfterTimer(double seconds) {
    emscripten_set_timeout(
        [](void* self) {
            auto* runner = static_cast<DelayedTaskRunner*>(self);
            if (Alive().count(runner)) runner->Loop();
        },
        std::max(seconds, 0.0) * 1000.0 + 1.0, this);
}

std::size_t DelayedTaskRunner::Pending() const {
    return _queue.size();
}

bool DelayedTaskRunner::Idle() const {
    return _queue.empty() && !_running;
}

// Runs every task that is due, earliest first. A timer that fires a little early finds its task not yet
// due; the next one the queue holds still has a timer of its own, and this one sets another for it.
void DelayedTaskRunner::Loop() {
    while (!_stopping && !_queue.empty() && _queue.front().due <= Clock::now()) {
        std::pop_heap(_queue.begin(), _queue.end(), DueLater{});
        std::function<void()> task = std::move(_queue.back().task);
        _queue.pop_back();
        _running = true;
        try {
            task();
        } catch (const std::exception& e) {
            Log::Exception(_name, std::string("delayed task threw: ") + e.what());
        } catch (...) {
            Log::Exception(_name, "delayed task threw a non-standard exception");
        }
        _running = false;
        if (!Alive().count(this)) return; // the task ended its own runner
    }
    if (!_stopping && !_queue.empty()) {
        const double left = std::chrono::duration<double>(_queue.front().due - Clock::now()).count();
        RunAfterTimer(left);
    }
}

} // namespace kw
