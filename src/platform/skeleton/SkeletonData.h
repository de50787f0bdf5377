#pragma once
// Skeleton data: bones, slots with picture attachments, skins and keyframed
// animations, read from JSON. Immutable once loaded and shared by every
// skeleton built from it.
//
//   {"initialSkin": "12", "atlas": "SpineRes/12/12_Atlas",
//    "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 0.8, "rotation": 0,
//               "scaleX": 1, "scaleY": 1}],
//    "slots": [{"name": "head", "bone": "head", "attachment": "head", "color": [1, 1, 1, 1]}],
//    "attachments": {"head": {"sprite": "Art/Head", "x": 0, "y": 0.1, "rotation": 0, "scaleX": 1,
//    "scaleY": 1}}, "skins": {"12": {"head": "head12"}}, "animations": {"Idle1": {"duration": 1.0,
//    "bones": {"head": {
//        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 0.1}],
//        "rotate": [{"time": 0, "angle": 0}], "scale": [{"time": 0, "x": 1, "y": 1}]}},
//        "slots": {"head": {"attachment": [{"time": 0.2, "name": "head_blink"}]}}}}}
//
// An attachment name is a key of "attachments", else a sprite id of the
// atlas, else a sprite resource path. Translate keys add to the setup pose,
// rotate keys add degrees, scale keys multiply; values between keys are linear.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Affine.h"
#include "engine/Math.h"
#include "render/Sprite.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  ///< index into bones; parents come first
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  ///< setup attachment; empty: none
    Color color = Color::White();
};

struct AttachmentData {
    SpritePtr sprite;  ///< null when the picture could not be found (logged once at load)
    Affine local;      ///< placement on the bone
};

struct Vector2Key {
    float time = 0;
    float x = 0, y = 0;
};
struct AngleKey {
    float time = 0;
    float angle = 0;
};
struct AttachmentKey {
    float time = 0;
    std::string name;  ///< empty hides the slot
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Vector2Key> translate, scale;
    std::vector<AngleKey> rotate;
};
struct SlotTimeline {
    int slot = 0;
    std::vector<AttachmentKey> attachment;
};

class Animation {
  public:
    std::string name;
    /// Seconds of one play-through.
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;

    const std::string& Name() const { return name; }
    float Duration() const { return duration; }
};

class SkeletonDataAsset {
  public:
    /// Parses skeleton JSON and finds its pictures; null with one log line
    /// naming `source` and the fault. Missing pictures are logged and drawn as nothing.
    static std::shared_ptr<SkeletonDataAsset> Parse(const std::string& text,
                                                    const std::string& source);

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    const std::string& source() const { return m_Source; }
    /// The skin a new skeleton starts with (may be empty).
    const std::string& initialSkinName() const { return m_InitialSkin; }

    const std::vector<BoneData>& bones() const { return m_Bones; }
    const std::vector<SlotData>& slots() const { return m_Slots; }
    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    /// Null when there is no animation of that name.
    const Animation* FindAnimation(const std::string& name) const;
    std::vector<std::string> AnimationNames() const;
    /// Slot name -> attachment name of a skin; null when there is no such skin.
    const std::map<std::string, std::string>* FindSkin(const std::string& name) const;
    /// Null for an unknown attachment name.
    const AttachmentData* FindAttachment(const std::string& name) const;

  private:
    std::string m_Name, m_Source, m_InitialSkin;
    std::vector<BoneData> m_Bones;
    std::vector<SlotData> m_Slots;
    std::map<std::string, std::map<std::string, std::string>> m_Skins;
    std::map<std::string, Animation> m_Animations;
    std::map<std::string, AttachmentData> m_Attachments;
};

}  // namespace engine
