#pragma once
// The bridge to native classes: get an object of a named class through one of
// its static methods, call its methods by name with text and number arguments.
// Answers come back later as messages to named scene objects (Messages.h).
//
// On a phone this would sit on the platform's class bridge; here the classes
// are registered in process (the desktop native SDK registers its four), so a
// class nobody registered simply is not there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::native {

/// Stands for the app's current activity in a call's arguments.
struct Activity {
    friend bool operator==(const Activity&, const Activity&) { return true; }
};

/// One argument of a native call.
using Arg = std::variant<std::string, std::int64_t, double, bool, Activity>;
/// The result of a native call: nothing, or a boolean, a text or a number.
using Value = std::variant<std::monostate, bool, std::string, double, std::int64_t>;

/// One native object. Calls run on the main thread and return at once.
class NativeObject {
  public:
    virtual ~NativeObject() = default;
    /// Calls `method`; an unknown method logs and answers nothing.
    virtual Value Call(const std::string& method, const std::vector<Arg>& args) = 0;

    /// Typed call: the result converted to R, or R{} (with a log line) when the
    /// method answered something else.
    template <class R>
    R CallAs(const std::string& method, const std::vector<Arg>& args = {});
};

/// Makes the object that `staticMethod` of a class answers ("getInstance").
using ClassFactory = std::function<std::shared_ptr<NativeObject>(const std::string& staticMethod)>;

/// Registers (or replaces) a class by its full name.
void RegisterClass(const std::string& className, ClassFactory factory);
void UnregisterClass(const std::string& className);
void UnregisterAllClasses();
/// The object a class's static method answers; null (with a log line) when no
/// such class is registered or it answers none.
std::shared_ptr<NativeObject> CallStatic(const std::string& className,
                                         const std::string& staticMethod);

/// Text of an argument for logs ("store_list", 42, <activity>).
std::string DescribeArg(const Arg& arg);
/// Logs the conversion failure of CallAs.
void LogUnexpectedResult(const std::string& method, const char* wanted);

template <class R>
R NativeObject::CallAs(const std::string& method, const std::vector<Arg>& args) {
    const Value v = Call(method, args);
    if constexpr (std::is_same_v<R, void>) {
        return;
    } else if constexpr (std::is_same_v<R, float> || std::is_same_v<R, double>) {
        if (auto* d = std::get_if<double>(&v))
            return static_cast<R>(*d);
        if (auto* i = std::get_if<std::int64_t>(&v))
            return static_cast<R>(*i);
        LogUnexpectedResult(method, "a number");
        return R{};
    } else {
        if (auto* r = std::get_if<R>(&v))
            return *r;
        LogUnexpectedResult(method, std::is_same_v<R, bool> ? "a boolean" : "a text");
        return R{};
    }
}

}  // namespace engine::native
