#pragma once
// One posed skeleton: the bones' current local values and world matrices and
// each slot's current attachment, over shared skeleton data.

#include <memory>
#include <string>
#include <vector>

#include "engine/Affine.h"
#include "skeleton/SkeletonData.h"

namespace engine {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Affine world;  ///< skeleton space, after UpdateWorldTransform
};

struct SlotPose {
    std::string attachment;  ///< empty: nothing drawn
    Color color = Color::White();
};

class Skeleton {
  public:
    /// `data` must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonDataAsset> data);

    const SkeletonDataAsset& data() const { return *m_Data; }
    std::vector<BonePose>& bones() { return m_Bones; }
    const std::vector<BonePose>& bones() const { return m_Bones; }
    std::vector<SlotPose>& slots() { return m_Slots; }
    const std::vector<SlotPose>& slots() const { return m_Slots; }
    /// Null when there is no bone of that name.
    const BonePose* FindBone(const std::string& name) const;

    /// The skin in use ("" for none).
    const std::string& skinName() const { return m_Skin; }
    /// Switches skins and puts the slots in the new skin's setup look. An
    /// unknown name is logged and changes nothing; returns whether it took.
    bool SetSkin(const std::string& name);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    /// Each slot shows its skin's attachment, else its setup attachment.
    void SetSlotsToSetupPose();
    /// Recomputes world matrices from the local values (parents first).
    void UpdateWorldTransform();

  private:
    std::shared_ptr<const SkeletonDataAsset> m_Data;
    std::vector<BonePose> m_Bones;
    std::vector<SlotPose> m_Slots;
    std::string m_Skin;
};

}  // namespace engine
