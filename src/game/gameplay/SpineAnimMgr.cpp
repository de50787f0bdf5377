/*
 * Hands out skeleton animations by id for the scene and the UI, reuses parked ones, and plays
 * animations with an optional callback after their duration. A create call first parks the
 * skeletons in the holder under this object, then takes a free one of the wanted id or loads and
 * builds a new one. The free lists are keyed by a number read back from the skeleton itself, so
 * its names decide whether it can be found again. The 2D and 3D paths share Recycle and TakeFree
 * but keep separate lists.
 */
#include "gameplay/SpineAnimMgr.h"

#include <charconv>
#include <optional>

#include "assets/Resources.h"
#include "core/TimeMgr.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "ui/RectTransform.h"

namespace DemoLogic {
namespace {

// The whole text must be a number that fits an int: "12" gives 12, while "12a", "+12" and an empty
// text give no value.
std::optional<int> ReadInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The key a parked skeleton is found again by.
std::optional<int> ReuseKey(const engine::SkeletonAnimation& anim) {
    // OnCreateAnim3D names a new object after its id; renaming it later would change or lose its
    // key.
    return ReadInt(anim.gameObject()->name());
}
// UI skeletons are keyed by skin name, not by object name. The asset's skin name is used when the
// graphic has none of its own; a graphic's own name that is not a number gives no key at all.
std::optional<int> ReuseKey(const engine::SkeletonGraphic& graphic) {
    if (!graphic.initialSkinName.empty())
        return ReadInt(graphic.initialSkinName);
    return graphic.skeletonDataAsset ? ReadInt(graphic.skeletonDataAsset->initialSkinName())
                                     : std::nullopt;
}

}  // namespace

// Id 12 gives "SpineRes/12/12" followed by _AnimSuffixName.
std::string SpineAnimMgr::SkeletonDataPath(int id) const {
    const std::string n = std::to_string(id);
    return "SpineRes/" + n + "/" + n + _AnimSuffixName;
}

// Counts queue entries, including Refs that have become null, because TakeFree discards those when
// it meets them.
int SpineAnimMgr::FreeCount2D(int id) const {
    const auto it = m_FreeAnim2D.find(id);
    return it == m_FreeAnim2D.end() ? 0 : static_cast<int>(it->second.size());
}

int SpineAnimMgr::FreeCount3D(int id) const {
    const auto it = m_FreeAnim3D.find(id);
    return it == m_FreeAnim3D.end() ? 0 : static_cast<int>(it->second.size());
}

// Parks the skeletons found anywhere below the holder, inactive ones included. One without a
// numeric key is parked too but enters no free list, so TakeFree cannot return it.
template <class T>
void SpineAnimMgr::Recycle(engine::Transform* parent,
                           std::map<int, std::deque<engine::Ref<T>>>& free) {
    if (parent->childCount() == 0)
        return;
    for (T* anim : parent->gameObject()->GetComponentsInChildren<T>(true)) {
        engine::GameObject* go = anim->gameObject();
        if (go == parent->gameObject())
            continue;  // parking the holder itself would take the holder away
        go->transform()->SetParent(transform(), false);
        go->SetActive(false);
        if (const auto key = ReuseKey(*anim))
            free[*key].emplace_back(anim);
    }
}

// Takes the longest parked skeleton first and drops null Refs on the way: a queue of null, A, B
// returns A and leaves B. The entry leaves the queue, so one skeleton is not handed out twice.
template <class T>
T* SpineAnimMgr::TakeFree(std::map<int, std::deque<engine::Ref<T>>>& free, int id) {
    const auto it = free.find(id);
    if (it == free.end())
        return nullptr;
    auto& queue = it->second;
    while (!queue.empty()) {
        T* anim = queue.front().Get();
        queue.pop_front();
        if (anim)
            return anim;
    }
    return nullptr;
}

// Returns null without a holder or without skeleton data. In the second case the holder's former
// skeletons are already parked, so it is left without them.
engine::SkeletonAnimation* SpineAnimMgr::OnCreateAnim3D(int id, engine::Transform* parent,
                                                        const std::string& _layerName) {
    if (!parent) {
        engine::LogError("SpineAnimMgr: OnCreateAnim3D(" + std::to_string(id) +
                         ") needs a holder transform");
        return nullptr;
    }
    // Recycling comes before the search, so asking again for the id already in the holder can
    // reuse that skeleton instead of building another.
    Recycle(parent, m_FreeAnim3D);
    engine::SkeletonAnimation* anim = TakeFree(m_FreeAnim3D, id);
    if (anim) {
        anim->gameObject()->SetActive(true);
        anim->transform()->SetParent(parent, false);
    } else {
        const auto data = engine::Resources::Load<engine::SkeletonDataAsset>(SkeletonDataPath(id));
        if (!data) {
            engine::LogError("SpineAnimMgr: no skeleton for id " + std::to_string(id) + " at '" +
                             SkeletonDataPath(id) + "'");
            return nullptr;
        }
        anim = engine::SkeletonAnimation::NewSkeletonAnimationGameObject(data, parent);
        // The layer name is applied to a newly built skeleton; a reused one keeps the layer it
        // has.
        anim->sortingLayerName = _layerName;
        anim->gameObject()->SetName(std::to_string(id));
        anim->Initialize(true);
    }
    // Applied to reused skeletons as well, which may come back with an offset from their previous
    // holder.
    anim->transform()->SetLocalPosition({0, -1, 0});
    return anim;
}

// Follows the same steps as OnCreateAnim3D with the UI list, and fails in the same two cases.
engine::SkeletonGraphic* SpineAnimMgr::OnCreateAnim2D(int id, engine::Transform* parent) {
    if (!parent) {
        engine::LogError("SpineAnimMgr: OnCreateAnim2D(" + std::to_string(id) +
                         ") needs a holder transform");
        return nullptr;
    }
    Recycle(parent, m_FreeAnim2D);
    engine::SkeletonGraphic* graphic = TakeFree(m_FreeAnim2D, id);
    if (graphic) {
        graphic->transform()->SetParent(parent, false);
        graphic->gameObject()->SetActive(true);
    } else {
        const auto data = engine::Resources::Load<engine::SkeletonDataAsset>(SkeletonDataPath(id));
        if (!data) {
            engine::LogError("SpineAnimMgr: no skeleton for id " + std::to_string(id) + " at '" +
                             SkeletonDataPath(id) + "'");
            return nullptr;
        }
        const auto material = engine::Resources::Load<engine::Material>("SpineRes/" + _UiMatName);
        graphic = engine::SkeletonGraphic::NewSkeletonGraphicGameObject<engine::RectTransform>(
            data, parent, material);
        // Lets pointer input pass through the picture to the controls behind it.
        graphic->raycastTarget = false;
        graphic->gameObject()->SetName(std::to_string(id));
        graphic->Initialize(true);
    }
    // Fixes the height at -110 and keeps x, for new and reused graphics alike.
    if (auto* rect = engine::RectTransform::Of(graphic->gameObject())) {
        const engine::Vector2 p = rect->anchoredPosition();
        rect->SetAnchoredPosition({p.x, -110});
    }
    return graphic;
}

// The wait is a timer task, not an event of the animation, so nothing here cancels it when another
// animation starts or the skeleton is parked. An empty callback adds no task, and without a
// TimeMgr the callback is dropped.
void SpineAnimMgr::ScheduleCallBack(float duration, engine::Action<> callBack) {
    if (!callBack)
        return;
    if (TimeMgr* timer = TimeMgr::Instance())
        timer->AddTask(duration, false, std::move(callBack), false);
}

// The callback is timed by one Duration() even when _isLoop is set. Without a skeleton or its
// state an error is logged and the callback is not scheduled.
void SpineAnimMgr::OnPlayAnim3D(engine::SkeletonAnimation* _AnimObj,
                                GlobalEnum::SpineAnimType _animType, int _trackIndex, bool _isLoop,
                                engine::Action<> callBack) {
    const std::string name = GlobalEnum::Name(_animType);
    engine::AnimationState* state = _AnimObj ? _AnimObj->GetAnimationState() : nullptr;
    if (!state) {
        engine::LogError("SpineAnimMgr: cannot play " + name + " without a skeleton");
        return;
    }
    // An unknown name is logged by the state; with no duration there is nothing to wait for.
    if (const auto entry = state->SetAnimation(_trackIndex, name, _isLoop))
        ScheduleCallBack(entry->Duration(), std::move(callBack));
}

// Works like OnPlayAnim3D but uses track 0, so a new animation replaces the one playing there.
void SpineAnimMgr::OnPlayAnim2D(engine::SkeletonGraphic* _AnimObj,
                                GlobalEnum::SpineAnimType _animType, bool isLoop,
                                engine::Action<> callBack) {
    const std::string name = GlobalEnum::Name(_animType);
    engine::AnimationState* state = _AnimObj ? _AnimObj->GetAnimationState() : nullptr;
    if (!state) {
        engine::LogError("SpineAnimMgr: cannot play " + name + " without a UI skeleton");
        return;
    }
    if (const auto entry = state->SetAnimation(0, name, isLoop))
        ScheduleCallBack(entry->Duration(), std::move(callBack));
}

}  // namespace DemoLogic
