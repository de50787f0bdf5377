#pragma once
// Base of every screen controller: keeps the removers of the screen's
// subscriptions and releases them all when the controller is disabled.

#include <memory>
#include <vector>

#include "core/FEvent.h"
#include "engine/Object.h"

namespace DemoLogic {

class UIFEventAutoRelease : public engine::Component {
  public:
    /// Records a remover returned by Subscribe.
    void AutoRelease(std::shared_ptr<IRelease> release) {
        if (release)
            releaseIDList.push_back(std::move(release));
    }
    /// Releases every recorded remover, in order. Screen controllers override
    /// it and call this first.
    virtual void Disabled() {
        for (auto& r : releaseIDList)
            r->Release();
    }

  protected:
    std::vector<std::shared_ptr<IRelease>> releaseIDList;
};

}  // namespace DemoLogic
