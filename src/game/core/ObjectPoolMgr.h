#pragma once
// Pools of pre-made, inactive copies of scene objects, keyed by object name.
// Waiting objects are children of the pool manager's object.

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/Object.h"

namespace engine {
class Template;
}

namespace DemoLogic {

class ObjectPoolMgr : public Singleton<ObjectPoolMgr> {
  public:
    /// Adds `poolSize` inactive copies of `prefab`, named exactly as it is, to
    /// the queue of that name. Allocates; done once per template at start-up.
    void CreatePool(const engine::GameObject* prefab, int poolSize);
    /// The same from a template file; copies take the template's root name.
    void CreatePool(const engine::Template* prefab, int poolSize);
    void CreatePool(const std::shared_ptr<engine::Template>& prefab, int poolSize) {
        CreatePool(prefab.get(), poolSize);
    }
    /// The oldest waiting object of that name, activated (still a child of the
    /// pool until the caller re-parents it); null (logged) when none waits.
    engine::GameObject* GetObjectFromPool(const std::string& objName);
    /// Parks `obj` (inactive, under the pool, world position kept) at the back
    /// of its name's queue. An object already waiting is left as it is.
    void ReturnObjectToPool(engine::GameObject* obj);
    /// Whether at least one object of that name waits.
    bool IsContains(const std::string& objName) const;

  private:
    engine::GameObject* Park(engine::GameObject* copy, const std::string& name);
    static void LogMissing(const std::string& objName);

    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> m_ObjectPool;
};

}  // namespace DemoLogic
