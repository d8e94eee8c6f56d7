#pragma once
// A list of handlers that an outside service or a facade raises (Observer). Handlers are added under a key
// so the one that added them can take them off again, and may be tied to an owner's life so that they end
// with it instead of calling into a destroyed object.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kw {

// Main thread only: the services deliver on the main thread and the handlers touch scene objects.
template <class... Args> class Notification {
  public:
    using Handler = std::function<void(Args...)>;

    // Adds one more handler; a key added twice runs twice, as a delegate list does. key may be null for a
    // handler nobody removes. A handler with a life token is skipped and dropped once its owner is gone.
    void Add(const void* key, Handler handler, std::weak_ptr<const void> life = {}) {
        if (!handler) return;
        Entry e;
        e.id = ++_nextId;
        e.key = key;
        e.handler = std::make_shared<Handler>(std::move(handler));
        e.bound = !life.expired();
        e.life = std::move(life);
        _entries.push_back(std::move(e));
    }
    // Removes the handler added last under key; false when there was none.
    bool Remove(const void* key) {
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
            if (it->key == key) {
                _entries.erase(std::next(it).base());
                return true;
            }
        return false;
    }
    void Clear() { _entries.clear(); }

    // Live handlers, and those under one key.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : _entries)
            n += e.Alive();
        return n;
    }
    std::size_t CountOf(const void* key) const {
        std::size_t n = 0;
        for (const auto& e : _entries)
            n += e.key == key && e.Alive();
        return n;
    }
    bool HasHandlers() const { return Count() != 0; }

    // Calls every live handler in the order they were added. A handler removed by an earlier one during
    // the call is not called; one added during the call waits for the next.
    void Raise(Args... args) {
        Prune();
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> batch;
        batch.reserve(_entries.size());
        for (const auto& e : _entries)
            batch.emplace_back(e.id, e.handler);
        for (auto& [id, handler] : batch) {
            if (!StillAttached(id)) continue;
            (*handler)(args...);
        }
    }

  private:
    struct Entry {
        std::uint64_t id = 0;
        const void* key = nullptr;
        std::shared_ptr<Handler> handler;
        std::weak_ptr<const void> life;
        bool bound = false;
        bool Alive() const { return !bound || !life.expired(); }
    };
    bool StillAttached(std::uint64_t id) const {
        for (const auto& e : _entries)
            if (e.id == id) return e.Alive();
        return false;
    }
    void Prune() {
        std::erase_if(_entries, [](const Entry& e) { return !e.Alive(); });
    }

    std::vector<Entry> _entries;
    std::uint64_t _nextId = 0;
};

} // namespace kw
