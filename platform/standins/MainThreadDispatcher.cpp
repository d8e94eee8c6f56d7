#include "platform/standins/MainThreadDispatcher.h"

#include "platform/engine/Log.h"

#include <exception>

namespace kw {

void MainThreadDispatcher::Post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(work));
}

std::size_t MainThreadDispatcher::Drain() {
    {
        // Most frames have nothing posted; then no batch is made (an empty deque allocates).
        std::lock_guard lock(_mutex);
        if (_queue.empty()) return 0;
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_queue);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Exception("MainThreadDispatcher", std::string("posted work threw: ") + e.what());
        } catch (...) {
            Log::Exception("MainThreadDispatcher", "posted work threw a non-standard exception");
        }
    }
    return batch.size();
}

std::size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

} // namespace kw
