#pragma once
// A Java exception surfacing through the bridge; what() reads like the Java message, e.g.
// "java.lang.ClassNotFoundException: com.example.Foo".
#include <stdexcept>
#include <string>

namespace kw {

class JavaBridgeException : public std::runtime_error {
  public:
    JavaBridgeException(std::string javaClass, const std::string& detail)
        : std::runtime_error(javaClass + ": " + detail), _javaClass(std::move(javaClass)) {}
    // The Java exception's class, e.g. "java.lang.NoSuchMethodError".
    const std::string& JavaClass() const { return _javaClass; }

    static constexpr const char* CLASS_NOT_FOUND = "java.lang.ClassNotFoundException";
    static constexpr const char* NO_SUCH_METHOD = "java.lang.NoSuchMethodError";

  private:
    std::string _javaClass;
};

} // namespace kw
