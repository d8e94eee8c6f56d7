#pragma once
// The methods that animation events may call, by name, per component type. An event calls the method on
// every component of the animator's object whose type registered that name.
#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace kw {

class AnimationEvents {
  public:
    template <class T> static void Register(const std::string& function, void (T::*method)()) {
        Add(
            function, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
            [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }
    // The number of components that received the call.
    static int Send(GameObject& target, const std::string& function);
    static bool IsRegistered(const std::string& function);

  private:
    static void Add(const std::string& function, std::function<bool(const Component&)> isInstance,
                    std::function<void(Component&)> call);
};

} // namespace kw
