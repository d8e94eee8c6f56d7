#pragma once
// The social network's SDK: initialised once at start, then told when the app comes to the front.
#include <functional>

namespace kw {

class ISocialService {
  public:
    virtual ~ISocialService() = default;
    virtual bool IsInitialized() const = 0;
    // onComplete runs on the main thread whether or not initialisation worked; check IsInitialized() in it.
    virtual void Init(std::function<void()> onComplete) = 0;
    virtual void ActivateApp() = 0;
};

} // namespace kw
