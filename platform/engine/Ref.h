/*
 * Pairs a raw pointer with a weak reference to the target's life token and checks the token on
 * each access, so it never keeps the target alive.
 */
#pragma once
// Weak handle to a scene object or component: reads as null once its target has been freed.
#include <memory>
#include <type_traits>

namespace kw {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target) {
        if (target) _life = target->LifeToken();
    }
    // Copies through Get, so an expired handle converts to an empty one.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return (_ptr && !_life.expired()) ? _ptr : nullptr; }
    // Yields null for a freed target, so test the handle before using it.
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Two handles whose targets were freed compare equal, and both equal an empty one.
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const void> _life;
};

} // namespace kw
