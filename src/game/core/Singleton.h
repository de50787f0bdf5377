#pragma once
// Scene-component singleton: found in the scene, else created on an object
// named after T; null for good once an instance of T has been destroyed.

#include <mutex>
#include <string>
#include <string_view>

#include "engine/Object.h"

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
        if (s_World == engine::Scene::WorldId() && !Destory) [[likely]] {
            if (T* live = instance.Get())
                return live;
        }
        return FindOrCreate();
    }

    /// Whether an instance exists now, without creating one.
    static bool Exists() {
        SyncWorld();
        return !Destory && (instance || engine::FindObjectOfType<T>() != nullptr);
    }

    static inline bool Destory = false;

  protected:
    void OnDestroy() override {
        SyncWorld();
        Destory = true;
    }

  private:
    [[gnu::noinline]] static T* FindOrCreate() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        SyncWorld();
        if (Destory)
            return nullptr;
        if (!instance) {
            instance = engine::Ref<T>(engine::FindObjectOfType<T>());
        }
        if (!instance) {
            engine::GameObject* go = engine::GameObject::Create(detail::SimpleTypeName<T>());
            instance = engine::Ref<T>(go->AddComponent<T>());
        }
        return instance.Get();
    }

    // A new world (a test, a fresh run) starts the type over.
    static void SyncWorld() {
        if (s_World != engine::Scene::WorldId()) {
            s_World = engine::Scene::WorldId();
            Destory = false;
            instance = nullptr;
        }
    }
    static inline std::recursive_mutex _lock;
    static inline engine::Ref<T> instance;
    static inline std::uint64_t s_World = 0;
};

}  // namespace DemoLogic
