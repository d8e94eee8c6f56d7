/*
 * Keeps a table from class name to method name to function behind a shared mutex: registration
 * locks it exclusively, while queries and calls share it. Both call methods go through Find, which
 * copies the function out, and run that copy once the lock is released.
 */
#include "platform/services/JavaBridge.h"

#include <mutex>

namespace kw {

void JavaBridge::RegisterClass(const std::string& className) {
    std::unique_lock lock(_mutex);
    // Indexing adds an empty entry for a new class and leaves the methods of a known one
    // untouched.
    _classes[className];
}

void JavaBridge::RegisterStaticMethod(const std::string& className, const std::string& methodName,
                                      JavaStaticMethod method) {
    std::unique_lock lock(_mutex);
    _classes[className][methodName] = std::move(method);
}

bool JavaBridge::HasClass(const std::string& className) const {
    std::shared_lock lock(_mutex);
    return _classes.count(className) != 0;
}

// Uses the same rule as Find: an entry holding an empty function counts as missing.
bool JavaBridge::HasStaticMethod(const std::string& className, const std::string& methodName) const {
    std::shared_lock lock(_mutex);
    auto cls = _classes.find(className);
    if (cls == _classes.end()) return false;
    auto method = cls->second.find(methodName);
    return method != cls->second.end() && method->second;
}

JavaStaticMethod JavaBridge::Find(const std::string& className, const std::string& methodName) const {
    std::shared_lock lock(_mutex);
    auto cls = _classes.find(className);
    if (cls == _classes.end()) throw JavaBridgeException(JavaBridgeException::CLASS_NOT_FOUND, className);
    auto method = cls->second.find(methodName);
    // An empty function registered by mistake is as absent as no function at all.
    if (method == cls->second.end() || !method->second)
        throw JavaBridgeException(JavaBridgeException::NO_SUCH_METHOD, methodName);
    // The copy is made under the lock, so replacing the method from another thread cannot destroy
    // the function while it runs.
    return method->second;
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& methodName,
                                 const std::vector<JavaValue>& args) const {
    return Find(className, methodName)(args);
}

void JavaBridge::CallStaticVoid(const std::string& className, const std::string& methodName,
                                const std::vector<JavaValue>& args) const {
    Find(className, methodName)(args);
}

} // namespace kw
