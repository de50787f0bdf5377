#pragma once
// The working loader: built-in resources by path, the address store by
// address, and sprites cut out of atlases (kept until their atlas is unloaded).

#include <map>
#include <string>
#include <vector>

#include "assets/Addressables.h"
#include "assets/SpriteAtlas.h"
#include "core/IResourceMgr.h"
#include "core/Singleton.h"

namespace DemoLogic {

class ResourcesLoader : public Singleton<ResourcesLoader>, public IResourceMgr {
  public:
    void UnLoadAsset(const std::string& address) override;
    void LoadSpriteAsset(const std::string& address, const std::string& spriteName,
                         engine::Action<engine::SpritePtr> callBack) override;

    /// Whether `LoadAsset` holds a handle for `address`.
    bool IsRecorded(const std::string& address) const { return m_LoadDic.count(address) != 0; }
    /// Sprites cut from the atlas at `address` and handed out; 0 when none.
    int CachedSpriteCount(const std::string& address) const;

  protected:
    void Start() override;

    ErasedResult LoadErased(std::type_index type, const std::string& path,
                            AssetType assetType) override;
    void LoadAsyncErased(std::type_index type, const std::string& path, AssetType assetType,
                         std::function<void(const ErasedResult&)> callBack) override;
    void LoadAssetErased(std::type_index type, const std::string& address, ErasedDeliver onComplete,
                         bool autoUnload, engine::Action<> onFailed) override;

  private:
    ErasedResult LoadPrefab(std::type_index type, const std::string& path);
    static engine::SpritePtr LoadAtlasSprite(const std::string& path);
    void DeliverSprite(const engine::SpriteAtlas* atlas, const std::string& address,
                       const std::string& spriteName,
                       const engine::Action<engine::SpritePtr>& callBack);

    std::map<std::string, engine::AsyncOperationHandleBase> m_LoadDic;
    std::map<std::string, std::vector<engine::SpritePtr>> m_SpritePoolDic;
    std::string m_BasePath = "Json/";
};

}  // namespace DemoLogic
