/*
 * Implements the parts of an event that need no argument types: subscribing with a remover, and
 * the one broadcast observer shared by all events. Callbacks travel as std::any to the typed
 * register and back on release.
 */
#include "core/FEvent.h"

namespace DemoLogic {
namespace {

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
    // Owned by the register alone, so the removers' weak pointers expire with it.
    if (!m_Token)
        m_Token = std::make_shared<FEventRegisterBase*>(this);
    // Removal goes by equality: with one handler subscribed twice, a single Release() takes the
    // count from 2 to 0.
    return std::make_shared<HandlerRemover>(m_Token, std::move(cb));
}

void FEventRegisterBase::SetBroadcastObserver(BroadcastObserver observer) {
    // Tested before the move, which leaves `observer` in an unspecified state.
    s_HasObserver = static_cast<bool>(observer);
    ObserverSlot() = std::move(observer);
}

void FEventRegisterBase::NotifyBroadcastObserver(const nlohmann::json& args) const {
    // Copied so an observer that replaces itself stays alive for this call.
    const BroadcastObserver observer = ObserverSlot();
    if (observer)
        observer(std::string(m_Name), args);
}

}  // namespace DemoLogic
