#include "core/FEvent.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace DemoLogic {
namespace {

// A float goes through its shortest text so 0.1f reads 0.1 in the trace, not
// 0.10000000149011612.
nlohmann::json TraceFloat(float v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
    if (ec != std::errc())
        return static_cast<double>(v);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::json ToJson(const detail::TraceValue& v) {
    using Kind = detail::TraceValue::Kind;
    switch (v.kind) {
    case Kind::Null:
        return nullptr;
    case Kind::Bool:
        return v.b;
    case Kind::Int:
        return v.i;
    case Kind::UInt:
        return v.u;
    case Kind::Float:
        return TraceFloat(static_cast<float>(v.d));
    case Kind::Double:
        return v.d;
    case Kind::Text:
        return v.text;
    case Kind::Record: {
        nlohmann::json j;
        if (v.write && v.record)
            v.write(j, v.record);
        return j;
    }
    }
    return nullptr;
}

FEventRegisterBase::BroadcastObserver& ObserverSlot() {
    static FEventRegisterBase::BroadcastObserver observer;
    return observer;
}

}  // namespace

class FEventRegisterBase::HandlerRemover final : public IRelease {
  public:
    HandlerRemover(std::weak_ptr<FEventRegisterBase*> soruce, std::any value)
        : _soruce(std::move(soruce)), _value(std::move(value)) {}

    void Release() override {
        if (const auto source = _soruce.lock())
            (*source)->_RemoveEventHandler(_value);
    }

  private:
    std::weak_ptr<FEventRegisterBase*> _soruce;
    std::any _value;
};

FEventRegisterBase::~FEventRegisterBase() = default;

std::shared_ptr<IRelease> FEventRegisterBase::_Subscribe(std::any cb) {
    _AddEventHandler(cb);
    if (!m_Token)
        m_Token = std::make_shared<FEventRegisterBase*>(this);
    return std::make_shared<HandlerRemover>(m_Token, std::move(cb));
}

void FEventRegisterBase::SetBroadcastObserver(BroadcastObserver observer) {
    s_HasObserver = static_cast<bool>(observer);
    ObserverSlot() = std::move(observer);
}

void FEventRegisterBase::NotifyBroadcastObserver(const detail::TraceValue* args,
                                                 std::size_t count) const {
    // Copied so an observer that replaces itself stays alive for this call.
    const BroadcastObserver observer = ObserverSlot();
    if (!observer)
        return;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t k = 0; k < count; ++k)
        list.push_back(ToJson(args[k]));
    observer(std::string(m_Name), list);
}

}  // namespace DemoLogic
