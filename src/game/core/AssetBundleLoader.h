#pragma once
// The bundle loader kind: nothing ships in bundles, so every operation does
// nothing and Load yields null.

#include "core/IResourceMgr.h"
#include "core/Singleton.h"

namespace DemoLogic {

class AssetBundleLoader : public Singleton<AssetBundleLoader>, public IResourceMgr {
  public:
    void UnLoadAsset(const std::string&) override {}
    void LoadSpriteAsset(const std::string&, const std::string&,
                         engine::Action<engine::SpritePtr>) override {}

  protected:
    ErasedResult LoadErased(std::type_index, const std::string&, AssetType) override { return {}; }
    void LoadAsyncErased(std::type_index, const std::string&, AssetType,
                         std::function<void(const ErasedResult&)>) override {}
    void LoadAssetErased(std::type_index, const std::string&, ErasedDeliver, bool,
                         engine::Action<>) override {}
};

}  // namespace DemoLogic
