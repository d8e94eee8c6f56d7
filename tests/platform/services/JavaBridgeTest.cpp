/*
 * Checks a registry that imitates static Java calls: handlers are registered under a class and a
 * method name, then invoked with a list of JavaValue. The fixture sets up a few classes, and the
 * tests look at failed lookups, at arguments and results passing through, and at handlers that use
 * the bridge themselves or throw. A failure surfaces as a JavaBridgeException whose text starts
 * with the Java class of the error.
 */
#include "platform/services/JavaBridge.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// GoogleTest builds a new fixture for each test, so a handler replaced in one test is back in its
// first form for the next. The handlers capture this and are held by _bridge, a member of the same
// object.
class JavaBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _bridge.RegisterStaticMethod("com.kernelworks.Haptics", "vibrate",
                                     [this](const std::vector<JavaValue>& args) {
                                         _vibrations.push_back(args);
                                         // A default JavaValue holds std::monostate, which stands
                                         // for null and suits a method without a result.
                                         return JavaValue{};
                                     });
        // Writes each argument as text with a closing semicolon, so one string shows type, value
        // and order: 42 becomes "42;" and 2.5 becomes "2.500000;", since std::to_string prints six
        // decimals.
        _bridge.RegisterStaticMethod("com.kernelworks.Device", "describe",
                                     [](const std::vector<JavaValue>& args) {
                                         std::string out;
                                         for (const auto& a : args)
                                             out += std::visit(
                                                 [](const auto& v) -> std::string {
                                                     using V = std::decay_t<decltype(v)>;
                                                     // The choice must be made at compile time, because
                                                     // the visitor is instantiated for each alternative
                                                     // and std::to_string would not compile for a list of
                                                     // strings.
                                                     if constexpr (std::is_same_v<V, std::monostate>)
                                                         return "null;";
                                                     else if constexpr (std::is_same_v<V, bool>)
                                                         return v ? "true;" : "false;";
                                                     else if constexpr (std::is_same_v<V, std::string>)
                                                         return "'" + v + "';";
                                                     else if constexpr (std::is_same_v<V, std::vector<std::string>>)
                                                         return "[" + std::to_string(v.size()) + "];";
                                                     else
                                                         return std::to_string(v) + ";";
                                                 },
                                                 a);
                                         return JavaValue{out};
                                     });
        // A known class with no methods separates "no such method" from "no such class".
        _bridge.RegisterClass("com.kernelworks.Empty");
    }

    JavaBridge _bridge;
    std::vector<std::vector<JavaValue>> _vibrations;
};

TEST_F(JavaBridgeTest, MissingClassesAndMethodsFailLikeADevice) {
    struct Case {
        std::string className, methodName, message;
    };
    // Names match by exact case, so "haptics" is an unknown class while "Vibrate" is an unknown
    // method of a known one. A method is looked up only in the class named: describe exists, but
    // on Device, so asking Haptics for it fails.
    const Case cases[] = {
        {"com.unity3d.player.UnityPlayer", "currentActivity",
         "java.lang.ClassNotFoundException: com.unity3d.player.UnityPlayer"},
        {"com.kernelworks.haptics", "vibrate", "java.lang.ClassNotFoundException: com.kernelworks.haptics"},
        {"com.kernelworks.Haptics", "Vibrate", "java.lang.NoSuchMethodError: Vibrate"},
        {"com.kernelworks.Haptics", "describe", "java.lang.NoSuchMethodError: describe"},
        {"com.kernelworks.Empty", "anything", "java.lang.NoSuchMethodError: anything"},
        {"", "vibrate", "java.lang.ClassNotFoundException: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className + "." + c.methodName);
        // Both ways of calling must fail with the same text.
        for (bool isVoid : {false, true}) {
            try {
                if (isVoid)
                    _bridge.CallStaticVoid(c.className, c.methodName, {1});
                else
                    _bridge.CallStatic(c.className, c.methodName);
                ADD_FAILURE() << "no exception";
            } catch (const JavaBridgeException& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
                // rfind with position 0 can match only at the start, which makes this a prefix
                // test: "java.lang.NoSuchMethodError: " opens "java.lang.NoSuchMethodError:
                // Vibrate".
                EXPECT_EQ(c.message.rfind(e.JavaClass() + ": ", 0), 0u);
            }
        }
    }
    EXPECT_TRUE(_vibrations.empty());
    EXPECT_TRUE(_bridge.HasClass("com.kernelworks.Empty"));
    // The failed calls above must not have left entries behind for the names they asked for.
    EXPECT_FALSE(_bridge.HasStaticMethod("com.kernelworks.Empty", "anything"));
    EXPECT_FALSE(_bridge.HasClass("com.kernelworks.haptics"));
}

TEST_F(JavaBridgeTest, CallsPassArgumentsAndResultsOfEveryType) {
    // The text is spelled as a std::string because under older std::variant rules a bare literal,
    // being a pointer, could be taken as bool.
    JavaValue result = _bridge.CallStatic("com.kernelworks.Device", "describe",
                                          {JavaValue{}, true, 42, 2.5, std::string("pop")});
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "null;true;42;2.500000;'pop';");

    _bridge.CallStaticVoid("com.kernelworks.Haptics", "vibrate", {25});
    ASSERT_EQ(_vibrations.size(), 1u);
    EXPECT_EQ(_vibrations[0], std::vector<JavaValue>{25});

    // Registering a name again replaces its handler. The count of vibrations staying at 1 below
    // shows that the first handler was not run as well.
    _bridge.RegisterStaticMethod("com.kernelworks.Haptics", "vibrate",
                                 [](const auto&) { return JavaValue{false}; });
    EXPECT_EQ(_bridge.CallStatic("com.kernelworks.Haptics", "vibrate"), JavaValue{false}) << "not replaced";
    EXPECT_EQ(_vibrations.size(), 1u);
}

TEST_F(JavaBridgeTest, MethodsMayCallBackIntoTheBridgeAndTheirExceptionsPassThrough) {
    // The Late class is unknown until load runs, so this also shows that a registration made
    // inside a handler can be called at once.
    _bridge.RegisterStaticMethod("com.kernelworks.Loader", "load", [this](const auto&) {
        // Registering takes the write lock; this would hang if methods ran under the lock.
        _bridge.RegisterStaticMethod("com.kernelworks.Late", "ready",
                                     [](const auto&) { return JavaValue{true}; });
        return _bridge.CallStatic("com.kernelworks.Late", "ready");
    });
    EXPECT_EQ(_bridge.CallStatic("com.kernelworks.Loader", "load"), JavaValue{true});

    // The return type is written out because a lambda that only throws would be deduced to return
    // void, which does not convert to JavaValue.
    _bridge.RegisterStaticMethod("com.kernelworks.Store", "buy", [](const auto&) -> JavaValue {
        throw JavaBridgeException("java.lang.SecurityException", "billing permission missing");
    });
    try {
        _bridge.CallStaticVoid("com.kernelworks.Store", "buy");
        ADD_FAILURE() << "no exception";
    } catch (const JavaBridgeException& e) {
        EXPECT_STREQ(e.what(), "java.lang.SecurityException: billing permission missing");
    }
}

} // namespace
} // namespace kw
