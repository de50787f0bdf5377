#pragma once
// Base of every screen controller: keeps the connections of the screen's
// subscriptions and releases them all when the controller is disabled.

#include "engine/Connection.h"
#include "engine/Object.h"

namespace DemoLogic {

class UIFEventAutoRelease : public engine::Component {
  public:
    /// Keeps a connection returned by Subscribe until Disabled.
    void AutoRelease(engine::Connection connection) { m_Subscriptions += std::move(connection); }
    /// Releases every kept connection, in order. Screen controllers override
    /// it and call this first.
    virtual void Disabled() { m_Subscriptions.ReleaseAll(); }

  protected:
    engine::ConnectionList m_Subscriptions;
};

}  // namespace DemoLogic
