#pragma once
// Plain-object singleton that belongs to the world: created on first use and
// destroyed with the world's scene, so a new engine::Engine starts it over.
// Managers declare themselves as `class GameDataMgr : public SingletonData<GameDataMgr>`.

#include <memory>

#include "engine/Scene.h"

namespace DemoLogic {

template <class T>
class SingletonData {
  public:
    /// The current world's instance, created on first use; never null. With no
    /// engine running it lives in the scene's fallback world, which the next
    /// engine does not share. A T* kept past its world's end dangles. Main thread only.
    static T* Instance() {
        Slot& slot = engine::Scene::Current().State<Slot>();
        if (!slot.instance) [[unlikely]]
            slot.instance.reset(new T());
        return slot.instance.get();
    }

  protected:
    SingletonData() = default;
    ~SingletonData() = default;

  private:
    // Destroyed after the scene's objects: a manager holds them by handle only.
    struct Slot {
        std::unique_ptr<T> instance;
    };
};

}  // namespace DemoLogic
