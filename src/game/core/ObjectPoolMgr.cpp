/*
 * Keeps spare scene objects in one first-in, first-out queue per object name, so they can be
 * reused instead of instantiated again. CreatePool fills a queue through Park, GetObjectFromPool
 * takes from the front and ReturnObjectToPool adds at the back. The name is the only link between
 * an object and its queue, and an object that was handed out is not tracked until it comes back.
 */
#include "core/ObjectPoolMgr.h"

#include <algorithm>

#include "assets/Template.h"
#include "core/Tools.h"

namespace DemoLogic {

void ObjectPoolMgr::CreatePool(const engine::GameObject* prefab, int poolSize) {
    if (!prefab) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "预制体为空");
        return;
    }
    const std::string name = prefab->name();
    // Makes the queue even when poolSize is zero or less; an existing queue stays, so a second
    // call adds to it.
    m_ObjectPool[name];
    for (int i = 0; i < poolSize; ++i)
        Park(engine::Instantiate(prefab, transform()), name);
}

void ObjectPoolMgr::CreatePool(const engine::Template* prefab, int poolSize) {
    if (!prefab) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "预制体为空");
        return;
    }
    const std::string name = prefab->name();
    m_ObjectPool[name];
    for (int i = 0; i < poolSize; ++i)
        Park(prefab->Instantiate(transform()), name);
}

engine::GameObject* ObjectPoolMgr::Park(engine::GameObject* copy, const std::string& name) {
    if (!copy)
        return nullptr;  // the template could not be copied; Instantiate logged why
    // ReturnObjectToPool finds the queue by the object's name, so the copy must carry the key
    // itself.
    copy->SetName(name);
    copy->SetActive(false);
    m_ObjectPool[name].emplace_back(copy);
    return copy;
}

void ObjectPoolMgr::LogMissing(const std::string& objName) {
    Tools::Debug(GlobalEnum::DebugColor::Red, "缓存池中没有找到" + objName + "的物体，返回null");
}

engine::GameObject* ObjectPoolMgr::GetObjectFromPool(const std::string& objName) {
    const auto it = m_ObjectPool.find(objName);
    if (it != m_ObjectPool.end()) {
        auto& queue = it->second;
        // Something outside the pool may have destroyed a waiting object.
        while (!queue.empty() && !queue.front())
            queue.pop_front();
        // With a destroyed object, A and B waiting in that order, the destroyed one is gone by
        // now, A is handed out and B stays.
        if (!queue.empty()) {
            engine::GameObject* obj = queue.front().Get();
            queue.pop_front();
            obj->SetActive(true);
            return obj;
        }
    }
    LogMissing(objName);
    return nullptr;
}

void ObjectPoolMgr::ReturnObjectToPool(engine::GameObject* obj) {
    if (!obj) {
        Tools::Debug(GlobalEnum::DebugColor::Red,
                     "ObjectPoolMgr: ReturnObjectToPool(null) ignored");
        return;
    }
    // Creates the queue for a name not seen before, so objects made elsewhere can be pooled too.
    auto& queue = m_ObjectPool[obj->name()];
    // A second return would queue the object twice and hand it out to two owners.
    const engine::Ref<engine::GameObject> ref(obj);
    if (std::find(queue.begin(), queue.end(), ref) != queue.end()) {
        Tools::Debug(
            GlobalEnum::DebugColor::Red,
            "ObjectPoolMgr: " + obj->name() + " is already in its pool; not returned again");
        return;
    }
    obj->transform()->SetParent(transform(), true);
    queue.push_back(ref);
    obj->SetActive(false);
}

bool ObjectPoolMgr::IsContains(const std::string& objName) const {
    const auto it = m_ObjectPool.find(objName);
    if (it == m_ObjectPool.end())
        return false;
    // Destroyed objects may still sit in the queue, so its size alone proves nothing; this const
    // check skips them and leaves their removal to GetObjectFromPool.
    return std::any_of(
        it->second.begin(), it->second.end(),
        [](const engine::Ref<engine::GameObject>& r) { return static_cast<bool>(r); });
}

}  // namespace DemoLogic
