#include "core/FEvent.h"

#include <charconv>
#include <cstdlib>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"

namespace DemoLogic {

namespace detail {

class EventLists : public std::enable_shared_from_this<EventLists> {
  public:
    const std::shared_ptr<const void>& At(std::size_t slot) const {
        static const std::shared_ptr<const void> kNone;
        return slot < m_Lists.size() ? m_Lists[slot] : kNone;
    }
    void Set(std::size_t slot, std::shared_ptr<const void> list) {
        if (slot >= m_Lists.size()) {
            if (!list)
                return;
            m_Lists.resize(slot + 1);
        }
        m_Lists[slot] = std::move(list);
    }

  private:
    std::vector<std::shared_ptr<const void>> m_Lists;
};

}  // namespace detail

namespace {

/// The scene state that holds a world's lists. Shared so connections can hold the
/// lists weakly: a subscription released after its world is gone does nothing.
struct WorldEventLists {
    std::shared_ptr<detail::EventLists> lists = std::make_shared<detail::EventLists>();
};

std::shared_ptr<detail::EventLists>& CurrentListsPtr() {
    return engine::Scene::Current().State<WorldEventLists>().lists;
}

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

FEventRegisterBase::~FEventRegisterBase() {
    // Only events made and dropped inside a world (tests' own) get here early;
    // the game's events live until the process ends.
    if (const auto lists = m_LastLists.lock())
        lists->Set(Slot(), nullptr);
}

std::size_t FEventRegisterBase::Slot() const {
    static std::size_t next = 0;
    if (m_Slot == 0)
        m_Slot = ++next;
    return m_Slot;
}

detail::EventLists& FEventRegisterBase::CurrentLists() {
    return *CurrentListsPtr();
}

const std::shared_ptr<const void>& FEventRegisterBase::ListIn(detail::EventLists& lists) const {
    return lists.At(Slot());
}

void FEventRegisterBase::SetListIn(detail::EventLists& lists, std::shared_ptr<const void> list) {
    if (list)
        m_LastLists = lists.weak_from_this();
    lists.Set(Slot(), std::move(list));
}

std::weak_ptr<detail::EventLists> FEventRegisterBase::CurrentListsWeak() {
    return CurrentListsPtr();
}

std::weak_ptr<FEventRegisterBase*> FEventRegisterBase::Token() {
    if (!m_Token)
        m_Token = std::make_shared<FEventRegisterBase*>(this);
    return m_Token;
}

void FEventRegisterBase::SetBroadcastObserver(BroadcastObserver observer) {
    // Tested before the move, which leaves `observer` in an unspecified state.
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
