#pragma once

#include "core/IResourceMgr.h"

namespace DemoLogic {

class ResourceMgr {
  public:
    ResourceMgr() = delete;
    /// The scene's loader of that kind; null once it was destroyed or for an unknown kind.
    static IResourceMgr* GetManager(LoadType type);
};

}  // namespace DemoLogic
