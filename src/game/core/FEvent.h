#pragma once
// The event family of the game's bus. A register keeps an ordered handler list
// that anyone holding it can add to and remove from; an FEvent can also
// broadcast. Code that is handed only a register therefore cannot broadcast.
//
// The handler lists belong to the world: each event keeps its list in the
// current scene, so a new engine::Engine starts every event with none, and the
// lists go with the scene after its objects. With no engine running they live
// in the scene's fallback world.
//
// Handlers are engine::Action values, so two handlers are the same handler when
// they call the same method on the same object: removing with a freshly built
// engine::Action<>(obj, &T::Method) removes the earlier subscription.
//
// Main thread only. Adding and removing replace the handler list instead of
// changing it, so a broadcast in progress walks the list as it stood when it
// began: a handler removed meanwhile is still called by that broadcast, one
// added meanwhile is first called by the next. Broadcasts nest. A handler's
// exception ends the broadcast and reaches the broadcaster (use Tools::Notify
// where handlers must be isolated).

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/Action.h"
#include "engine/Connection.h"

namespace DemoLogic {

namespace detail {

/// One world's handler lists, by event slot; defined in FEvent.cpp.
class EventLists;

template <class T>
struct IsAction : std::false_type {};
template <class... A>
struct IsAction<engine::Action<A...>> : std::true_type {};

/// One broadcast argument as the trace writes it. The JSON is built in
/// FEvent.cpp, so this header needs none: numbers, booleans and strings are
/// kept as they are, an enumeration as its integer, a record by address with
/// the to_json that writes it (valid for the broadcast only), a callback as null.
struct TraceValue {
    enum class Kind : unsigned char { Null, Bool, Int, UInt, Float, Double, Text, Record };
    Kind kind = Kind::Null;
    bool b = false;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    std::string text;
    const void* record = nullptr;
    void (*write)(nlohmann::json&, const void*) = nullptr;
};

template <class T>
void WriteRecord(nlohmann::json& j, const void* record) {
    to_json(j, *static_cast<const T*>(record));
}

template <class T>
TraceValue TraceArg(const T& v) {
    TraceValue out;
    if constexpr (IsAction<T>::value) {
        out.kind = TraceValue::Kind::Null;
    } else if constexpr (std::is_enum_v<T>) {
        out = TraceArg(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        out.kind = TraceValue::Kind::Bool;
        out.b = v;
    } else if constexpr (std::is_same_v<T, float>) {
        out.kind = TraceValue::Kind::Float;
        out.d = v;
    } else if constexpr (std::is_floating_point_v<T>) {
        out.kind = TraceValue::Kind::Double;
        out.d = static_cast<double>(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out.kind = TraceValue::Kind::Int;
        out.i = v;
    } else if constexpr (std::is_integral_v<T>) {
        out.kind = TraceValue::Kind::UInt;
        out.u = v;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out.kind = TraceValue::Kind::Text;
        out.text = std::string(std::string_view(v));
    } else {
        out.kind = TraceValue::Kind::Record;
        out.record = &v;
        out.write = &WriteRecord<T>;
    }
    return out;
}

}  // namespace detail

class FEventRegisterBase {
  public:
    /// Sees every broadcast of every event: its name and its arguments as a
    /// JSON array (numbers, booleans and strings as they are, an enumeration as
    /// its integer, a record through to_json, a callback as null).
    using BroadcastObserver =
        std::function<void(const std::string& name, const nlohmann::json& args)>;

    FEventRegisterBase(const FEventRegisterBase&) = delete;
    FEventRegisterBase& operator=(const FEventRegisterBase&) = delete;

    /// The event's name ("OnShowFps"); empty for an unnamed event.
    std::string_view Name() const { return m_Name; }

    /// Takes every handler out of the current world's list.
    virtual void ClearHandlers() = 0;
    /// Handler entries in the current world's list; a handler added twice counts twice.
    virtual std::size_t HandlerCount() const = 0;

    /// Installs the observer called at the start of every BroadCastEvent (null
    /// removes it). The argument JSON is built only while one is installed. It
    /// must not throw: that would end the broadcast like a handler's exception.
    static void SetBroadcastObserver(BroadcastObserver observer);

  protected:
    /// `name` must outlive the event (the events pass literals).
    constexpr explicit FEventRegisterBase(std::string_view name) : m_Name(name) {}
    virtual ~FEventRegisterBase();

    /// The current world's lists, made on first use.
    static detail::EventLists& CurrentLists();
    /// The same, held weakly: a subscription's end does nothing once its world is gone.
    static std::weak_ptr<detail::EventLists> CurrentListsWeak();
    /// This event, held weakly: a subscription's end does nothing once it is gone.
    std::weak_ptr<FEventRegisterBase*> Token();
    /// This event's list in `lists` (a const Callback), or null when it has none.
    const std::shared_ptr<const void>& ListIn(detail::EventLists& lists) const;
    /// Replaces this event's list in `lists`; null empties it.
    void SetListIn(detail::EventLists& lists, std::shared_ptr<const void> list);

    static bool HasBroadcastObserver() { return s_HasObserver; }
    void NotifyBroadcastObserver(const detail::TraceValue* args, std::size_t count) const;

  private:
    std::size_t Slot() const;

    std::string_view m_Name;
    /// Index of this event's list in every world; given on first use, never reused.
    mutable std::size_t m_Slot = 0;
    // Connections hold this weakly: releasing after the register is gone does nothing.
    std::shared_ptr<FEventRegisterBase*> m_Token;
    // The last world written to, whose entry goes with the event.
    std::weak_ptr<detail::EventLists> m_LastLists;
    static inline constinit bool s_HasObserver = false;
};

/// Handler list of an event whose handlers take `Args...` (at most four).
template <class... Args>
class FEventRegister : public FEventRegisterBase {
    static_assert(sizeof...(Args) <= 4, "an event carries at most four arguments");

  public:
    using Callback = engine::Action<Args...>;

    /// Appends `cb`; a handler added twice is called twice per broadcast.
    void AddEventHandler(const Callback& cb) { Add(cb); }
    /// Takes out every handler equal to `cb`; absent, nothing changes.
    void RemoveEventHandler(const Callback& cb) { Remove(CurrentLists(), cb); }
    /// Appends `cb` like AddEventHandler; releasing the connection, or its end,
    /// takes it out of the list of the world it was added in. Releasing twice,
    /// or after the event or that world is gone, is harmless.
    [[nodiscard]] engine::Connection Connect(const Callback& cb) {
        Add(cb);
        return engine::Connection([self = Token(), lists = CurrentListsWeak(), cb] {
            const auto source = self.lock();
            const auto world = lists.lock();
            if (source && world)
                static_cast<FEventRegister*>(*source)->Remove(*world, cb);
        });
    }
    /// Connect, under the name the screens use (kept by UIFEventAutoRelease::AutoRelease).
    [[nodiscard]] engine::Connection Subscribe(const Callback& cb) { return Connect(cb); }

    void ClearHandlers() override { SetListIn(CurrentLists(), nullptr); }
    std::size_t HandlerCount() const override {
        const auto list = Snapshot(CurrentLists());
        return list ? list->Count() : 0;
    }

  protected:
    constexpr explicit FEventRegister(std::string_view name) : FEventRegisterBase(name) {}

    void _BroadCastEvent(Args... args) {
        if (HasBroadcastObserver()) {
            const std::array<detail::TraceValue, sizeof...(Args)> values{detail::TraceArg(args)...};
            NotifyBroadcastObserver(values.data(), values.size());
        }
        const std::shared_ptr<const Callback> snapshot = Snapshot(CurrentLists());
        if (snapshot)
            (*snapshot)(args...);
    }

  private:
    // A list is replaced on every change, never edited in place: a broadcast
    // holds the list it started with.
    std::shared_ptr<const Callback> Snapshot(detail::EventLists& lists) const {
        return std::static_pointer_cast<const Callback>(ListIn(lists));
    }

    void Add(const Callback& cb) {
        if (!cb)
            return;
        detail::EventLists& lists = CurrentLists();
        const auto current = Snapshot(lists);
        auto next = current ? std::make_shared<Callback>(*current) : std::make_shared<Callback>();
        *next += cb;
        SetListIn(lists, std::move(next));
    }

    void Remove(detail::EventLists& lists, const Callback& cb) {
        const auto current = Snapshot(lists);
        if (!current || !cb)
            return;
        auto next = std::make_shared<Callback>(*current);
        next->RemoveAll(cb);
        if (next->IsNull())
            SetListIn(lists, nullptr);
        else
            SetListIn(lists, std::move(next));
    }
};

/// An event that can be broadcast. FEvent<> is the event without arguments.
template <class... Args>
class FEvent final : public FEventRegister<Args...> {
  public:
    constexpr FEvent() : FEventRegister<Args...>(std::string_view{}) {}
    /// `name` must outlive the event (a literal).
    constexpr explicit FEvent(std::string_view name) : FEventRegister<Args...>(name) {}

    /// Calls the handlers in the order they were added; nothing when there are none.
    void BroadCastEvent(Args... args) { this->_BroadCastEvent(std::move(args)...); }
};

}  // namespace DemoLogic
