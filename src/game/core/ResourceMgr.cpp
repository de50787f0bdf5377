/*
 * Maps a LoadType to the matching loader singleton, passing on the null that Instance gives once
 * that loader was destroyed.
 */
#include "core/ResourceMgr.h"

#include <string>

#include "core/AssetBundleLoader.h"
#include "core/ResourcesLoader.h"
#include "engine/Log.h"

namespace DemoLogic {

IResourceMgr* ResourceMgr::GetManager(LoadType type) {
    switch (type) {
        case LoadType::Resource:
            return ResourcesLoader::Instance();
        case LoadType::AssetBundle:
            return AssetBundleLoader::Instance();
    }
    // Reached only by a value that matches no enumerator, such as a cast integer.
    engine::LogError("ResourceMgr: no loader of kind " +
                     std::to_string(static_cast<int32_t>(type)));
    return nullptr;
}

}  // namespace DemoLogic
