#pragma once
// A value that tells its listener when it changes to a different value.

#include <utility>

#include "engine/Action.h"

namespace DemoLogic {

template <class T>
class BindableProperty {
  public:
    /// Called with the new value after each real change; null until assigned.
    engine::Action<T> OnValueChanged;

    const T& Value() const { return m_Value; }

    /// Stores `value` and notifies, unless it equals the current value.
    void SetValue(T value) {
        if (m_Value == value)
            return;
        m_Value = std::move(value);
        if (OnValueChanged)
            OnValueChanged(m_Value);
    }

  private:
    T m_Value{};
};

}  // namespace DemoLogic
