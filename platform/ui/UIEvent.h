#pragma once
// A list of listeners without or with one argument, as UI widgets raise them.
#include <functional>
#include <vector>

namespace kw {

template <class... Args> class UIEvent {
public:
    void AddListener(std::function<void(Args...)> fn) { _listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }
    void Invoke(Args... args) {
        // A listener may add listeners; those hear the next invocation.
        auto copy = _listeners;
        for (auto& f : copy) f(args...);
    }

private:
    std::vector<std::function<void(Args...)>> _listeners;
};

} // namespace kw
