#pragma once
// Stand-in for the phone's Java layer: classes and their static methods registered by name, then called by
// name, failing like a device that lacks the class or method.
#include "platform/services/JavaBridgeException.h"
#include "platform/services/JavaValue.h"

#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

namespace kw {

using JavaStaticMethod = std::function<JavaValue(const std::vector<JavaValue>&)>;

// Thread-safe. Methods run outside the lock, so a method may call back into the bridge.
class JavaBridge {
  public:
    // A class with no methods (yet): it is found, but every call to it is a NoSuchMethodError.
    void RegisterClass(const std::string& className);
    // Registers the class too; registering the same method again replaces it.
    void RegisterStaticMethod(const std::string& className, const std::string& methodName,
                              JavaStaticMethod method);

    bool HasClass(const std::string& className) const;
    bool HasStaticMethod(const std::string& className, const std::string& methodName) const;

    // Throws JavaBridgeException for a missing class or method; whatever the method throws passes through.
    JavaValue CallStatic(const std::string& className, const std::string& methodName,
                         const std::vector<JavaValue>& args = {}) const;
    void CallStaticVoid(const std::string& className, const std::string& methodName,
                        const std::vector<JavaValue>& args = {}) const;

  private:
    JavaStaticMethod Find(const std::string& className, const std::string& methodName) const;

    mutable std::shared_mutex _mutex;
    std::map<std::string, std::map<std::string, JavaStaticMethod>, std::less<>> _classes;
};

} // namespace kw
