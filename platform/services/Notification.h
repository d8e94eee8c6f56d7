#pragma once
// A list of handlers that an outside service or a facade raises (Observer). Adding a handler returns its
// subscription, an object that ends it when it goes, so a handler never outlives the one that added it
// and nobody has to remember to take it off.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kw {

// Ends its handler's subscription when destroyed, reset or assigned over; moving it moves the
// subscription. Safe to outlive the notification.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : _end(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : _end(std::exchange(other._end, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _end = std::exchange(other._end, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto end = std::exchange(_end, {})) end();
    }
    explicit operator bool() const { return bool(_end); }

  private:
    std::function<void()> _end;
};

// Main thread only: the services deliver on the main thread and the handlers touch scene objects.
template <class... Args> class Notification {
  public:
    using Handler = std::function<void(Args...)>;

    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Adds one more handler, after the others; it stays while its subscription does. Assigning the result
    // to the subscription that held the previous one attaches exactly one, however often it runs.
    Subscription Add(Handler handler) {
        if (!handler) return {};
        const std::uint64_t id = ++_entries->nextId;
        _entries->list.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Subscription([weak = std::weak_ptr<Entries>(_entries), id] {
            if (auto entries = weak.lock())
                std::erase_if(entries->list, [id](const Entry& e) { return e.id == id; });
        });
    }
    // Ends every subscription at once (their objects then end nothing).
    void Clear() { _entries->list.clear(); }

    std::size_t Count() const { return _entries->list.size(); }
    bool HasHandlers() const { return Count() != 0; }

    // Calls every handler in the order they were added. A handler removed by an earlier one during the
    // call is not called; one added during the call waits for the next.
    void Raise(Args... args) {
        std::vector<Entry> batch = _entries->list;
        for (auto& [id, handler] : batch) {
            if (!StillAttached(id)) continue;
            (*handler)(args...);
        }
    }

  private:
    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<Handler> handler; // shared so that a handler ending itself mid-call stays alive
    };
    struct Entries {
        std::vector<Entry> list;
        std::uint64_t nextId = 0;
    };
    bool StillAttached(std::uint64_t id) const {
        for (const auto& e : _entries->list)
            if (e.id == id) return true;
        return false;
    }

    // Shared with the subscriptions, weakly, so that one ending after the notification is gone is harmless.
    std::shared_ptr<Entries> _entries = std::make_shared<Entries>();
};

} // namespace kw
