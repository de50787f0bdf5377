/*
 * Loads assets by two routes: built-in resources return within the call, while the address store
 * answers through callbacks on a handle. LoadAssetErased records the handle of an address in
 * m_LoadDic, and LoadSpriteAsset reuses that record to cut sprites without loading the atlas
 * again. Cut sprites collect in m_SpritePoolDic until UnLoadAsset drops them and releases the
 * handle. Callbacks that touch the loader hold a Ref to it, since it may be destroyed before they
 * run.
 */
#include "core/ResourcesLoader.h"

#include <exception>

#include "assets/Resources.h"
#include "assets/Template.h"
#include "core/Tools.h"
#include "engine/Log.h"

namespace DemoLogic {

void ResourcesLoader::Start() {
    engine::DontDestroyOnLoad(gameObject());
}

int ResourcesLoader::CachedSpriteCount(const std::string& address) const {
    const auto it = m_SpritePoolDic.find(address);
    return it == m_SpritePoolDic.end() ? 0 : static_cast<int>(it->second.size());
}

IResourceMgr::ErasedResult ResourcesLoader::LoadErased(std::type_index type,
                                                       const std::string& path,
                                                       AssetType assetType) {
    ErasedResult result;
    switch (assetType) {
        case AssetType::Prefab:
            result = LoadPrefab(type, path);
            break;
        case AssetType::Atlas:
            // Load casts the erased pointer to T without a check, so a sprite may be returned only
            // when T is Sprite; another type leaves the result empty and is logged below.
            if (type == typeid(engine::Sprite))
                result.asset = LoadAtlasSprite(path);
            break;
        default:
            result.asset = engine::Resources::LoadErased(type, path, true);
            break;
    }
    if (!result.asset && !result.instance)
        engine::LogError(path + " load fail!");
    return result;
}

IResourceMgr::ErasedResult ResourcesLoader::LoadPrefab(std::type_index type,
                                                       const std::string& path) {
    // The template is instantiated as a GameObject, so any other T gets an empty result, which
    // LoadErased logs.
    if (type != typeid(engine::GameObject))
        return {};
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The address store never completes within the call, so the instance
    // arrives a frame later and the caller gets null now.
    auto made = std::make_shared<engine::GameObject*>(nullptr);
    // The callback shares ownership of made, so it can still write through it after this call has
    // returned. The new object is named after the last path part: "UI/Cat" gives "Cat".
    LoadAssetErased(typeid(engine::Template), path,
                    [made, name](const std::shared_ptr<void>& asset) {
                        const auto tmpl = std::static_pointer_cast<engine::Template>(asset);
                        if (engine::GameObject* go = tmpl->Instantiate(nullptr)) {
                            go->SetName(name);
                            *made = go;
                        }
                    },
                    false, {});
    ErasedResult result;
    result.instance = *made;
    return result;
}

engine::SpritePtr ResourcesLoader::LoadAtlasSprite(const std::string& path) {
    // The atlas is everything before the last "/": cutting every "/<name>"
    // out of the path would also cut folders that start with the sprite's name.
    const auto slash = path.rfind('/');
    // Refuses a path with no slash, one with nothing before it such as "/5001", and one with
    // nothing after it such as "ActorSkins/".
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) {
        engine::LogError("ResourcesLoader: '" + path +
                         "' is not an atlas sprite path like \"ActorSkins/5001\"");
        return nullptr;
    }
    // "ActorSkins/5001" asks the atlas "ActorSkins" for the sprite "5001"; a missing atlas gives
    // null, which LoadErased logs.
    const auto atlas = engine::Resources::Load<engine::SpriteAtlas>(path.substr(0, slash));
    return atlas ? atlas->GetSprite(path.substr(slash + 1)) : nullptr;
}

void ResourcesLoader::LoadAsyncErased(std::type_index, const std::string&, AssetType,
                                      std::function<void(const ErasedResult&)>) {}

void ResourcesLoader::LoadAssetErased(std::type_index type, const std::string& address,
                                      ErasedDeliver onComplete, bool autoUnload,
                                      engine::Action<> onFailed) {
    const engine::AsyncOperationHandleBase handle = engine::Addressables::LoadErased(type, address);
    // onComplete still runs when the loader is gone; only the automatic unload needs it.
    const engine::Ref<ResourcesLoader> self(this);
    try {
        // Success hands over the asset first and unloads afterwards, so onComplete gets it before
        // the handle is released. Failure runs only onFailed.
        handle.OnCompletedErased(
            [self, address, onComplete = std::move(onComplete), autoUnload,
             onFailed = std::move(onFailed)](const engine::AsyncOperationHandleBase& h) {
                if (h.Status() != engine::AsyncOperationStatus::Succeeded) {
                    Tools::Notify(onFailed);
                    return;
                }
                if (onComplete)
                    onComplete(h.ResultErased());
                if (autoUnload && self)
                    self->UnLoadAsset(address);
            });
    } catch (const std::exception& e) {
        // Execution goes on below, so the handle is recorded even in this case and UnLoadAsset can
        // find it.
        engine::LogError(std::string("ResourcesLoader: ") + e.what());
    }
    // Recorded while the load may still be running, so a sprite request made in the meantime joins
    // this handle instead of starting another load.
    m_LoadDic.emplace(address, handle);  // keeps the first handle of an address
}

void ResourcesLoader::UnLoadAsset(const std::string& address) {
    const auto it = m_LoadDic.find(address);
    if (it == m_LoadDic.end())
        return;
    // Cut sprites are only shared copies; dropping the lists lets them go
    // once their users let go too.
    if (m_SpritePoolDic.count(address) != 0)
        m_SpritePoolDic.clear();
    // Copied first, because the erase destroys the map entry that holds it.
    const engine::AsyncOperationHandleBase handle = it->second;
    m_LoadDic.erase(it);
    engine::Addressables::Release(handle);
}

void ResourcesLoader::LoadSpriteAsset(const std::string& address, const std::string& spriteName,
                                      engine::Action<engine::SpritePtr> callBack) {
    const engine::Ref<ResourcesLoader> self(this);
    // Both a first load and a reused handle end here. Without the loader the request is dropped,
    // as DeliverSprite writes to the loader's cache.
    auto deliver = [self, address, spriteName, callBack](const engine::SpriteAtlas* atlas) {
        if (self)
            self->DeliverSprite(atlas, address, spriteName, callBack);
    };
    const auto recorded = m_LoadDic.find(address);
    // No record means the atlas was not requested yet or has been unloaded; LoadAsset records it,
    // and the sprite is cut on completion.
    if (recorded == m_LoadDic.end()) {
        LoadAsset<engine::SpriteAtlas>(
            address,
            engine::Action<std::shared_ptr<engine::SpriteAtlas>>(
                [deliver](std::shared_ptr<engine::SpriteAtlas> atlas) { deliver(atlas.get()); }));
        return;
    }
    if (const auto cached = m_SpritePoolDic.find(address); cached != m_SpritePoolDic.end()) {
        // Cut copies are matched by their clone name, so a request for "5001" looks for a cached
        // "5001(Clone)".
        const std::string cloneName = spriteName + "(Clone)";
        for (const auto& sprite : cached->second) {
            if (sprite && sprite->name() == cloneName) {
                Tools::Notify(callBack, sprite);
                return;
            }
        }
    }
    const auto atlasHandle = recorded->second.Convert<engine::SpriteAtlas>();
    if (!atlasHandle.IsValid())
        return;  // recorded as another type; Convert logged it
    atlasHandle.OnCompleted([deliver](const engine::AsyncOperationHandle<engine::SpriteAtlas>& h) {
        deliver(h.Result().get());
    });
}

void ResourcesLoader::DeliverSprite(const engine::SpriteAtlas* atlas, const std::string& address,
                                    const std::string& spriteName,
                                    const engine::Action<engine::SpritePtr>& callBack) {
    // A null atlas counts as a missing sprite: the failure is logged and callBack does not run.
    engine::SpritePtr sprite = atlas ? atlas->GetSprite(spriteName) : nullptr;
    if (!sprite) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "加载图片：" + spriteName + "失败。");
        return;
    }
    Tools::Notify(callBack, sprite);
    // The move empties sprite, so this must come after the callback has been given it.
    m_SpritePoolDic[address].push_back(std::move(sprite));
}

}  // namespace DemoLogic
