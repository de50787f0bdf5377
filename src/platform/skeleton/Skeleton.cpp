/*
 * Keeps the current pose of one skeleton over shared data that it only reads. Its bone and slot
 * lists run parallel to the data's lists, so one index serves both. Local bone values and world
 * matrices are separate steps: after a bone changes, UpdateWorldTransform must run before `world`
 * is read.
 */
#include "skeleton/Skeleton.h"

#include "engine/Log.h"

namespace engine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonDataAsset> data) : m_Data(std::move(data)) {
    m_Bones.resize(m_Data->bones().size());
    m_Slots.resize(m_Data->slots().size());
    SetToSetupPose();
}

const BonePose* Skeleton::FindBone(const std::string& name) const {
    const int i = m_Data->FindBone(name);
    return i < 0 ? nullptr : &m_Bones[static_cast<size_t>(i)];
}

bool Skeleton::SetSkin(const std::string& name) {
    // An empty name skips the lookup and is accepted: it removes the skin.
    if (!name.empty() && !m_Data->FindSkin(name)) {
        LogError("Skeleton '" + m_Data->name() + "': no skin '" + name + "' (check the skins of " +
                 m_Data->source() + ")");
        return false;
    }
    m_Skin = name;
    // This also resets slot colours and any attachment an animation had set.
    SetSlotsToSetupPose();
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
    UpdateWorldTransform();
}

void Skeleton::SetBonesToSetupPose() {
    const auto& setup = m_Data->bones();
    for (size_t i = 0; i < setup.size(); ++i) {
        m_Bones[i].x = setup[i].x;
        m_Bones[i].y = setup[i].y;
        m_Bones[i].rotation = setup[i].rotation;
        m_Bones[i].scaleX = setup[i].scaleX;
        m_Bones[i].scaleY = setup[i].scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    const auto& setup = m_Data->slots();
    const auto* skin = m_Skin.empty() ? nullptr : m_Data->FindSkin(m_Skin);
    for (size_t i = 0; i < setup.size(); ++i) {
        m_Slots[i].color = setup[i].color;
        m_Slots[i].attachment = setup[i].attachment;
        // A skin lists only the slots it changes; the others keep the setup attachment assigned
        // above.
        if (skin) {
            if (const auto it = skin->find(setup[i].name); it != skin->end())
                m_Slots[i].attachment = it->second;
        }
    }
}

void Skeleton::UpdateWorldTransform() {
    const auto& setup = m_Data->bones();
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        BonePose& b = m_Bones[i];
        const Affine local = Affine::TRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        const int parent = setup[i].parent;
        // Parsing demands that a parent is listed before its children, so the parent's matrix was
        // already renewed in this pass.
        b.world = parent < 0 ? local : m_Bones[static_cast<size_t>(parent)].world * local;
    }
}

}  // namespace engine
