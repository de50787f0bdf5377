#pragma once
// engine::Action: a callback with the value equality of C# delegates.
//
// An Action holds an ordered invocation list (empty = null). Each entry is one
// callable with an identity:
//  - bound to (object, member function): equal to any other entry bound to the
//    same object and the same member function, however and whenever it was made;
//  - made from a lambda or other callable: equal only to copies of itself.
// `a += b` appends b's entries, `a -= b` removes the last occurrence of b's
// entries (as C# does), `RemoveAll` removes every entry equal to one given.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

/// Identity of one delegate entry.
struct DelegateKey {
    const void* object = nullptr;
    std::type_index methodType = std::type_index(typeid(void));
    std::array<unsigned char, 32> method{};
    std::uint64_t lambdaId = 0;  ///< 0 for bound member functions

    friend bool operator==(const DelegateKey& a, const DelegateKey& b) {
        return a.lambdaId == b.lambdaId && a.object == b.object && a.methodType == b.methodType &&
               a.method == b.method;
    }
};

inline std::uint64_t NextLambdaId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

template <class M>
DelegateKey MakeMemberKey(const void* obj, M method) {
    static_assert(sizeof(M) <= 32, "member function pointer too large");
    DelegateKey key;
    key.object = obj;
    key.methodType = std::type_index(typeid(M));
    std::memcpy(key.method.data(), &method, sizeof(M));
    return key;
}

}  // namespace detail

template <class... Args>
class Action {
  public:
    using Function = std::function<void(Args...)>;

    struct Entry {
        detail::DelegateKey key;
        std::shared_ptr<const Function> fn;
        friend bool operator==(const Entry& a, const Entry& b) { return a.key == b.key; }
    };

    Action() = default;
    Action(std::nullptr_t) {}

    /// Bound member function: equality by (object, method).
    template <class T, class R, class... P>
    Action(T* obj, R (T::*method)(P...)) {
        Function f = [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); };
        m_List.push_back(
            {detail::MakeMemberKey(obj, method), std::make_shared<const Function>(std::move(f))});
    }
    template <class T, class R, class... P>
    Action(const T* obj, R (T::*method)(P...) const) {
        Function f = [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); };
        m_List.push_back(
            {detail::MakeMemberKey(obj, method), std::make_shared<const Function>(std::move(f))});
    }

    /// Any other callable: equal only to its own copies.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Action> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_v<F&, Args...>>>
    Action(F&& f) {
        detail::DelegateKey key;
        key.lambdaId = detail::NextLambdaId();
        m_List.push_back({key, std::make_shared<const Function>(std::forward<F>(f))});
    }

    explicit operator bool() const { return !m_List.empty(); }
    bool IsNull() const { return m_List.empty(); }
    friend bool operator==(const Action& a, std::nullptr_t) { return a.m_List.empty(); }

    /// Delegate equality: same entries in the same order.
    friend bool operator==(const Action& a, const Action& b) { return a.m_List == b.m_List; }

    /// Calls every entry in order. An exception ends the call and propagates.
    /// An entry removed while the call runs (a handler removing itself) is
    /// kept alive until it returns.
    void operator()(Args... args) const {
        if (m_List.size() == 1) {
            const std::shared_ptr<const Function> fn = m_List.front().fn;
            (*fn)(args...);
            return;
        }
        const auto snapshot = m_List;
        for (const auto& e : snapshot)
            (*e.fn)(args...);
    }
    void Invoke(Args... args) const { (*this)(args...); }

    /// The invocation list as single-entry actions, for per-handler isolation.
    std::vector<Action> GetInvocationList() const {
        std::vector<Action> out;
        out.reserve(m_List.size());
        for (const auto& e : m_List)
            out.push_back(Action(e));
        return out;
    }
    std::size_t Count() const { return m_List.size(); }

    Action& operator+=(const Action& other) {
        m_List.insert(m_List.end(), other.m_List.begin(), other.m_List.end());
        return *this;
    }

    /// Removes the last occurrence of `other`'s invocation list (C# Delegate.Remove).
    Action& operator-=(const Action& other) {
        const auto n = other.m_List.size();
        if (n == 0 || n > m_List.size())
            return *this;
        for (std::size_t start = m_List.size() - n + 1; start-- > 0;) {
            if (std::equal(other.m_List.begin(), other.m_List.end(), m_List.begin() + start)) {
                m_List.erase(m_List.begin() + start, m_List.begin() + start + n);
                break;
            }
        }
        return *this;
    }

    /// Removes every entry equal to any entry of `other` (C# Delegate.RemoveAll for one handler).
    Action& RemoveAll(const Action& other) {
        std::erase_if(m_List, [&](const Entry& e) {
            return std::find(other.m_List.begin(), other.m_List.end(), e) != other.m_List.end();
        });
        return *this;
    }

    friend Action operator+(Action a, const Action& b) { return a += b; }

  private:
    explicit Action(const Entry& e) { m_List.push_back(e); }
    std::vector<Entry> m_List;
};

/// Binds a member function of `obj` as an Action with (object, method) equality.
template <class... Args, class T, class R, class... P>
Action<Args...> Bind(T* obj, R (T::*method)(P...)) {
    return Action<Args...>(obj, method);
}

}  // namespace engine
