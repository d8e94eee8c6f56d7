/*
 * Keeps delayed work in an unsorted list and runs it when the caller pumps Advance. After stamps
 * each entry with an absolute due time and a rising id; the id serves Cancel, breaks ties and
 * marks what is new during a pump.
 */
#include "platform/standins/ServiceTimeline.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace kw {

ServiceTimeline::ServiceTimeline(Clock now) : _now(std::move(now)) {}

double ServiceTimeline::Now() const {
    return _now ? _now() : Time::realtimeSinceStartup;
}

std::uint64_t ServiceTimeline::After(double seconds, std::function<void()> work) {
    if (!work) return 0;
    // Written as a negation because NaN fails every comparison.
    if (!(seconds > 0)) seconds = 0;
    const std::uint64_t id = ++_nextId;
    _entries.push_back({Now() + seconds, id, std::move(work)});
    return id;
}

bool ServiceTimeline::Cancel(std::uint64_t id) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
}

void ServiceTimeline::CancelAll() {
    _entries.clear();
}

void ServiceTimeline::Advance() {
    const double now = Now();
    // Work added by a running task gets a higher id, so a task that re-adds itself with no delay
    // cannot keep this loop going.
    const std::uint64_t lastId = _nextId;
    for (;;) {
        // The earliest due entry that existed before this call; a small list, so a scan is enough.
        auto next = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            // The tolerance absorbs rounding: 0.1 + 0.2 is slightly above 0.3, yet counts as due
            // at 0.3.
            if (it->id > lastId || it->due > now + 1e-9) continue;
            if (next == _entries.end() || it->due < next->due || (it->due == next->due && it->id < next->id))
                next = it;
        }
        if (next == _entries.end()) return;
        // Taken out of the list before it runs, since the work may itself call After or Cancel and
        // so invalidate the iterator.
        std::function<void()> work = std::move(next->work);
        _entries.erase(next);
        try {
            work();
        } catch (const std::exception& e) {
            Log::Exception("ServiceTimeline", std::string("stand-in work threw: ") + e.what());
        } catch (...) {
            Log::Exception("ServiceTimeline", "stand-in work threw a non-standard exception");
        }
    }
}

} // namespace kw
