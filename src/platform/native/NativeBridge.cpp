/*
 * Maps class names to factories and asks them for objects on demand. CallStatic reports failure by
 * returning null, so callers must check before calling methods on the result.
 */
#include "native/NativeBridge.h"

#include <map>

#include "engine/Log.h"

namespace engine::native {
namespace {

// Built on first use, so a class can be registered even during static initialization of another
// source file.
std::map<std::string, ClassFactory>& Classes() {
    static std::map<std::string, ClassFactory> classes;
    return classes;
}

}  // namespace

void RegisterClass(const std::string& className, ClassFactory factory) {
    Classes()[className] = std::move(factory);
}

// Objects already handed out stay alive through their shared pointers; just later lookups fail.
void UnregisterClass(const std::string& className) {
    Classes().erase(className);
}

void UnregisterAllClasses() {
    Classes().clear();
}

std::shared_ptr<NativeObject> CallStatic(const std::string& className,
                                         const std::string& staticMethod) {
    auto it = Classes().find(className);
    if (it == Classes().end()) {
        LogWarning("native: no class " + className + " on this platform");
        return nullptr;
    }
    std::shared_ptr<NativeObject> object;
    Guarded("native " + className + "." + staticMethod, [&] { object = it->second(staticMethod); });
    if (!object)
        LogWarning("native: " + className + "." + staticMethod + " answered no object");
    return object;
}

std::string DescribeArg(const Arg& arg) {
    // std::visit needs an overload for each alternative of Arg, so a type added there needs one
    // here.
    struct Describe {
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        // std::to_string prints six decimals: 0.5 is logged as 0.500000.
        std::string operator()(double d) const { return std::to_string(d); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const Activity&) const { return "<activity>"; }
    };
    return std::visit(Describe{}, arg);
}

void LogUnexpectedResult(const std::string& method, const char* wanted) {
    LogWarning("native: " + method + " did not answer " + wanted);
}

}  // namespace engine::native
