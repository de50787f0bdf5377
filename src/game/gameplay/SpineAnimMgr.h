#pragma once
// Skeletal animations by numeric id: world skeletons (cats, the star effect)
// and UI skeletons (store previews, the victory figure). A holder's old
// skeleton is parked and reused for the same id, never destroyed, because
// skeletons are expensive to build.

#include <deque>
#include <map>
#include <string>

#include "core/GlobalEnum.h"
#include "core/Singleton.h"
#include "engine/Action.h"
#include "engine/Object.h"

namespace engine {
class SkeletonAnimation;
class SkeletonGraphic;
}  // namespace engine

namespace DemoLogic {

class SpineAnimMgr : public Singleton<SpineAnimMgr> {
  public:
    /// Suffix of the skeleton data of id N: "SpineRes/N/N" + this.
    const std::string _AnimSuffixName = "_SkeletonData";
    /// The UI skeletons' material: "SpineRes/" + this.
    const std::string _UiMatName = "Spine2DMat";

    /// Parks the world skeletons under `parent`, then puts one of `id` there at
    /// local (0, -1, 0): a parked one (keeping its sorting layer) or a new one
    /// on `_layerName`. Null (logged) when the data of `id` cannot be loaded.
    engine::SkeletonAnimation* OnCreateAnim3D(int id, engine::Transform* parent,
                                              const std::string& _layerName);
    /// The same for UI skeletons; the result sits at anchored y -110 and
    /// ignores pointer hits.
    engine::SkeletonGraphic* OnCreateAnim2D(int id, engine::Transform* parent);

    /// Plays `_animType` on `_trackIndex`, replacing what it played; `callBack`
    /// runs once after one play-through (timer task), looping or not.
    void OnPlayAnim3D(engine::SkeletonAnimation* _AnimObj, GlobalEnum::SpineAnimType _animType,
                      int _trackIndex, bool _isLoop, engine::Action<> callBack = {});
    /// The same on track 0 of a UI skeleton.
    void OnPlayAnim2D(engine::SkeletonGraphic* _AnimObj, GlobalEnum::SpineAnimType _animType,
                      bool isLoop, engine::Action<> callBack = {});

    /// The resource path of the skeleton data of `id`.
    std::string SkeletonDataPath(int id) const;
    /// Parked skeletons of `id` waiting for reuse.
    int FreeCount2D(int id) const;
    int FreeCount3D(int id) const;

  private:
    template <class T>
    void Recycle(engine::Transform* parent, std::map<int, std::deque<engine::Ref<T>>>& free);
    template <class T>
    static T* TakeFree(std::map<int, std::deque<engine::Ref<T>>>& free, int id);
    static void ScheduleCallBack(float duration, engine::Action<> callBack);

    std::map<int, std::deque<engine::Ref<engine::SkeletonGraphic>>> m_FreeAnim2D;
    std::map<int, std::deque<engine::Ref<engine::SkeletonAnimation>>> m_FreeAnim3D;
};

}  // namespace DemoLogic
