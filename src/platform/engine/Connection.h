#pragma once
// Subscriptions held by their owner. Connect on an engine::Event (a widget's
// listeners) or on a game event returns a Connection; its owner keeps it, and
// Release() or the owner's end takes the handler out again.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Action.h"

namespace engine {

/// One subscription. Move-only; released once, by Release() or the destructor.
/// Releasing after the source is gone does nothing.
class Connection {
  public:
    Connection() = default;
    /// `release` takes the handler out; it is called at most once.
    explicit Connection(std::function<void()> release) : m_Release(std::move(release)) {}
    Connection(Connection&& other) noexcept : m_Release(std::exchange(other.m_Release, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Release();
            m_Release = std::exchange(other.m_Release, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Release(); }

    void Release() {
        if (auto release = std::exchange(m_Release, nullptr))
            release();
    }
    /// Not yet released.
    bool Connected() const { return static_cast<bool>(m_Release); }

  private:
    std::function<void()> m_Release;
};

/// Connections that end together: ReleaseAll, or the list's destruction.
/// A copy (a cloned component's) starts empty: connections stay with their owner.
class ConnectionList {
  public:
    ConnectionList() = default;
    ConnectionList(const ConnectionList&) {}
    ConnectionList& operator=(const ConnectionList&) = delete;
    ~ConnectionList() { ReleaseAll(); }

    ConnectionList& operator+=(Connection c) {
        if (c.Connected())
            m_List.push_back(std::move(c));
        return *this;
    }
    /// Releases every connection in the order they were added; the list is
    /// empty afterwards (a handler connected meanwhile is kept).
    void ReleaseAll() {
        auto list = std::exchange(m_List, {});
        for (auto& c : list)
            c.Release();
    }
    std::size_t Count() const { return m_List.size(); }

  private:
    std::vector<Connection> m_List;
};

/// A handler list that owners subscribe to with Connect (a widget's click,
/// a field's value change). The owner of the event calls it.
///
/// `+=`, `-=` and RemoveAll act as on an Action; a copy (a cloned widget)
/// takes the handlers but not the connections, which stay with the original.
template <class... Args>
class Event {
  public:
    using Callback = Action<Args...>;

    Event() = default;
    Event(const Event& other) : m_Handlers(other.m_Handlers) {}
    Event& operator=(const Event& other) {
        m_Handlers = other.m_Handlers;
        return *this;
    }
    ~Event() = default;

    /// Appends `cb`; the returned connection takes that one entry out again
    /// (harmless once the event is gone).
    [[nodiscard]] Connection Connect(const Callback& cb) {
        if (!cb)
            return {};
        m_Handlers += cb;
        if (!m_Token)
            m_Token = std::make_shared<Event*>(this);
        return Connection([token = std::weak_ptr<Event*>(m_Token), cb] {
            if (const auto self = token.lock())
                (*self)->m_Handlers -= cb;
        });
    }

    Event& operator+=(const Callback& cb) {
        m_Handlers += cb;
        return *this;
    }
    Event& operator-=(const Callback& cb) {
        m_Handlers -= cb;
        return *this;
    }
    Event& RemoveAll(const Callback& cb) {
        m_Handlers.RemoveAll(cb);
        return *this;
    }

    /// Calls the handlers in order; one removed meanwhile still runs this time.
    void operator()(Args... args) const { m_Handlers(args...); }
    void Invoke(Args... args) const { m_Handlers(args...); }
    explicit operator bool() const { return static_cast<bool>(m_Handlers); }
    bool IsNull() const { return m_Handlers.IsNull(); }
    std::size_t Count() const { return m_Handlers.Count(); }

  private:
    Callback m_Handlers;
    // Connections hold this weakly, so they outlive the event harmlessly.
    std::shared_ptr<Event*> m_Token;
};

}  // namespace engine
