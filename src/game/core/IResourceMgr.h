#pragma once
// The loader interface the game asks for assets: built-in resources by path,
// the address store by address, and sprites cut out of atlases.
//
// The typed operations are templates over a type-erased virtual core, so a
// loader implements the core once for every asset type.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "core/Tools.h"
#include "engine/Action.h"
#include "engine/Object.h"
#include "render/Sprite.h"

namespace DemoLogic {

/// What `Load` is asked to load.
enum class AssetType : int32_t {
    AudioClip = 0,
    TextAsset = 1,
    Material = 2,
    Prefab = 3,
    Sprite = 4,
    Atlas = 5
};

/// Which loader `ResourceMgr::GetManager` hands out.
enum class LoadType : int32_t { Resource = 0, AssetBundle = 1 };

/// `Load<GameObject>` yields a scene object (owned by the scene); any other T a shared asset.
template <class T>
using LoadResult = std::conditional_t<std::is_same_v<T, engine::GameObject>, engine::GameObject*,
                                      std::shared_ptr<T>>;

class IResourceMgr {
  public:
    virtual ~IResourceMgr() = default;

    /// Synchronous load of `path`. Prefab: T is GameObject and the result is a
    /// new instance, or null while the load is still under way. Atlas: `path`
    /// is "<atlas>/<sprite id>" and T is Sprite. Null (logged) on failure.
    template <class T>
    LoadResult<T> Load(const std::string& path, AssetType type) {
        ErasedResult r = LoadErased(typeid(T), path, type);
        if constexpr (std::is_same_v<T, engine::GameObject>)
            return r.instance;
        else
            return std::static_pointer_cast<T>(r.asset);
    }

    /// Asynchronous load by path. Neither loader implements it: the callback never runs.
    template <class T>
    void LoadAsync(const std::string& path, AssetType type,
                   engine::Action<LoadResult<T>> callBack) {
        LoadAsyncErased(typeid(T), path, type, [callBack](const ErasedResult& r) {
            if constexpr (std::is_same_v<T, engine::GameObject>)
                Tools::Notify(callBack, r.instance);
            else
                Tools::Notify(callBack, std::static_pointer_cast<T>(r.asset));
        });
    }

    /// Loads the T at `address` in a later frame: `onComplete` gets it on
    /// success (then `UnLoadAsset(address)` when `autoUnload`), `onFailed` runs on failure.
    template <class T>
    void LoadAsset(const std::string& address, engine::Action<std::shared_ptr<T>> onComplete,
                   bool autoUnload = false, engine::Action<> onFailed = {}) {
        LoadAssetErased(
            typeid(T), address,
            [onComplete](const std::shared_ptr<void>& asset) {
                Tools::Notify(onComplete, std::static_pointer_cast<T>(asset));
            },
            autoUnload, std::move(onFailed));
    }

    /// Releases what `LoadAsset` recorded for `address`; unknown addresses change nothing.
    virtual void UnLoadAsset(const std::string& address) = 0;

    /// Delivers a copy of sprite `spriteName` of the atlas at `address`
    /// (cached, so a second request for it gets the same copy).
    virtual void LoadSpriteAsset(const std::string& address, const std::string& spriteName,
                                 engine::Action<engine::SpritePtr> callBack) = 0;

  protected:
    struct ErasedResult {
        std::shared_ptr<void> asset;
        engine::GameObject* instance = nullptr;
    };
    /// Calls the typed completion with the erased asset.
    using ErasedDeliver = std::function<void(const std::shared_ptr<void>&)>;

    virtual ErasedResult LoadErased(std::type_index type, const std::string& path,
                                    AssetType assetType) = 0;
    virtual void LoadAsyncErased(std::type_index type, const std::string& path, AssetType assetType,
                                 std::function<void(const ErasedResult&)> callBack) = 0;
    virtual void LoadAssetErased(std::type_index type, const std::string& address,
                                 ErasedDeliver onComplete, bool autoUnload,
                                 engine::Action<> onFailed) = 0;
};

}  // namespace DemoLogic
