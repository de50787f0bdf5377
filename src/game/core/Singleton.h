#pragma once
// Scene-component singleton: found in the scene, else created on an object
// named after T; null for good once an instance of T has been destroyed.
// Its slot belongs to the world (the scene), so a new world starts it over.

#include <mutex>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Scene.h"

namespace DemoLogic {

namespace detail {
/// The unqualified class name of T ("TimeMgr" for DemoLogic::TimeMgr).
template <class T>
std::string SimpleTypeName() {
    std::string_view f = __PRETTY_FUNCTION__;
    const auto start = f.find("T = ") + 4;
    auto end = f.find_first_of(";]", start);
    std::string_view full = f.substr(start, end - start);
    const auto colon = full.rfind("::");
    if (colon != std::string_view::npos)
        full = full.substr(colon + 2);
    return std::string(full);
}
}  // namespace detail

template <class T>
class Singleton : public engine::Component {
  public:
    /// The scene instance, found or created on demand; null once destroyed.
    /// Main thread only (the audio callback never reaches a singleton), so the
    /// live instance is answered without the lock; finding or creating takes it.
    static T* Instance() {
        // Hot: notes ask for the root several times each per frame, so this
        // part stays small enough to be inlined.
        Slot& slot = engine::Scene::Current().State<Slot>();
        if (!slot.destroyed) [[likely]] {
            if (T* live = slot.instance.Get())
                return live;
        }
        return FindOrCreate(slot);
    }

    /// Whether an instance exists now, without creating one.
    static bool Exists() {
        const Slot& slot = engine::Scene::Current().State<Slot>();
        return !slot.destroyed && (slot.instance || engine::FindObjectOfType<T>() != nullptr);
    }

    /// Set once an instance of T was destroyed in this world.
    static bool Destory() { return engine::Scene::Current().State<Slot>().destroyed; }

  protected:
    void OnDestroy() override { engine::Scene::Current().State<Slot>().destroyed = true; }

  private:
    struct Slot {
        engine::Ref<T> instance;
        bool destroyed = false;
    };

    [[gnu::noinline]] static T* FindOrCreate(Slot& slot) {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (slot.destroyed)
            return nullptr;
        if (!slot.instance)
            slot.instance = engine::Ref<T>(engine::FindObjectOfType<T>());
        if (!slot.instance) {
            engine::GameObject* go = engine::GameObject::Create(detail::SimpleTypeName<T>());
            slot.instance = engine::Ref<T>(go->AddComponent<T>());
        }
        return slot.instance.Get();
    }
    static inline std::recursive_mutex _lock;
};

}  // namespace DemoLogic
