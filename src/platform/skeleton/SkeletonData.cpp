/*
 * Reads a skeleton's JSON text into an immutable-looking set of tables: bones, slots, skins,
 * animations and attachments. Parse goes through the sections in dependency order, turning bone
 * and slot names into indices, so each section may refer only to what was read before it. Along
 * the way it collects the attachment names in use and loads pictures for just those at the end. A
 * structural error throws ParseError, which Parse logs and turns into a null result; a missing
 * picture is only logged. The Find methods serve both parsing and later lookups.
 */
#include "skeleton/SkeletonData.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "assets/Resources.h"
#include "assets/SpriteAtlas.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Carries a message from any depth of the parse to the single handler in Parse, which puts the
// source name in front.
struct ParseError {
    std::string what;
};

using Json = nlohmann::json;

// Only an absent key gives the fallback; a key holding null is not a number and throws, unlike in
// Str.
float Num(const Json& j, const char* key, float fallback, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end())
        return fallback;
    if (!it->is_number())
        throw ParseError{where + " \"" + key + "\" must be a number"};
    return it->get<float>();
}

// Absent and null count the same: an error when `required`, otherwise an empty string, which
// callers read as "none".
std::string Str(const Json& j, const char* key, const std::string& where, bool required) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required)
            throw ParseError{where + " needs a \"" + key + "\""};
        return {};
    }
    if (!it->is_string())
        throw ParseError{where + " \"" + key + "\" must be a string"};
    return it->get<std::string>();
}

// Returns a reference into `j`, or to a static empty array when the key is absent. Being static,
// that array outlives the call, so callers can loop over the result without a check.
const Json& Arr(const Json& j, const char* key, const std::string& where) {
    static const Json kEmpty = Json::array();
    const auto it = j.find(key);
    if (it == j.end())
        return kEmpty;
    if (!it->is_array())
        throw ParseError{where + " \"" + key + "\" must be an array"};
    return *it;
}

// Same contract as Arr, for objects: absent means empty, a wrong type throws.
const Json& Obj(const Json& j, const char* key, const std::string& where) {
    static const Json kEmpty = Json::object();
    const auto it = j.find(key);
    if (it == j.end())
        return kEmpty;
    if (!it->is_object())
        throw ParseError{where + " \"" + key + "\" must be an object"};
    return *it;
}

// Reads one timeline. The time is handled here for all key types, and `fill` reads the values
// special to one type. An absent timeline gives an empty list.
template <class Key, class Fill>
std::vector<Key> ReadKeys(const Json& j, const char* kind, const std::string& where, Fill fill) {
    std::vector<Key> keys;
    for (const auto& k : Arr(j, kind, where)) {
        if (!k.is_object())
            throw ParseError{where + " " + kind + " keys must be objects"};
        Key key;
        key.time = Num(k, "time", 0, where + " " + kind);
        fill(k, key);
        keys.push_back(std::move(key));
    }
    // Keys may stand in the file in any order. The stable sort keeps file order for equal times:
    // 0.5 (A), 0, 0.5 (B) becomes 0, 0.5 (A), 0.5 (B).
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
}

}  // namespace

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::Parse(const std::string& text,
                                                            const std::string& source) {
    // With exceptions switched off, a syntax error yields a discarded value, tested below.
    const auto j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        LogError("SkeletonData '" + source +
                 "': not a JSON object (check the file for a syntax error)");
        return nullptr;
    }
    auto data = std::make_shared<SkeletonDataAsset>();
    data->m_Source = source;
    // Gathers names from slots, skins and animation keys. A set, so a picture used in several
    // places is looked up once.
    std::set<std::string> usedAttachments;
    try {
        data->m_InitialSkin = Str(j, "initialSkin", "the file", false);
        for (const auto& b : Arr(j, "bones", "the file")) {
            if (!b.is_object())
                throw ParseError{"every bone must be an object"};
            BoneData bone;
            bone.name = Str(b, "name", "a bone", true);
            const std::string where = "bone '" + bone.name + "'";
            // FindBone sees only the bones stored so far, so a hit here means a repeated name.
            if (data->FindBone(bone.name) >= 0)
                throw ParseError{where + " is listed twice"};
            if (const std::string parent = Str(b, "parent", where, false); !parent.empty()) {
                // The same partial list enforces order: a parent must already be stored, which
                // also rules out cycles and a bone that is its own parent. With "root" then "arm"
                // under it, arm gets parent 0. Skeleton::UpdateWorldTransform relies on this.
                bone.parent = data->FindBone(parent);
                if (bone.parent < 0)
                    throw ParseError{where + " names parent '" + parent +
                                     "', which is not listed before it"};
            }
            bone.x = Num(b, "x", 0, where);
            bone.y = Num(b, "y", 0, where);
            bone.rotation = Num(b, "rotation", 0, where);
            // Scale falls back to 1, not 0, so a bone without it keeps its size.
            bone.scaleX = Num(b, "scaleX", 1, where);
            bone.scaleY = Num(b, "scaleY", 1, where);
            data->m_Bones.push_back(bone);
        }
        if (data->m_Bones.empty())
            throw ParseError{"needs at least one bone in \"bones\""};
        // The list order is kept, and SkeletonRuntime::AppendItems emits its items in that order.
        for (const auto& s : Arr(j, "slots", "the file")) {
            if (!s.is_object())
                throw ParseError{"every slot must be an object"};
            SlotData slot;
            slot.name = Str(s, "name", "a slot", true);
            const std::string where = "slot '" + slot.name + "'";
            const std::string bone = Str(s, "bone", where, true);
            slot.bone = data->FindBone(bone);
            // A slot must have a valid bone, since drawing indexes the bone list with this number
            // unchecked.
            if (slot.bone < 0)
                throw ParseError{where + " names unknown bone '" + bone + "'"};
            slot.attachment = Str(s, "attachment", where, false);
            // The test must come first: reading a missing key of a const JSON object with [] is
            // undefined.
            if (s.contains("color")) {
                const auto& c = s["color"];
                if (!c.is_array() || c.size() < 3 || c.size() > 4 ||
                    !std::all_of(c.begin(), c.end(), [](const Json& v) { return v.is_number(); }))
                    throw ParseError{where + " \"color\" must be [r, g, b] or [r, g, b, a]"};
                // Three numbers mean opaque: [1, 0.5, 0] is stored with alpha 1.
                slot.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                              c.size() == 4 ? c[3].get<float>() : 1.f};
            }
            if (!slot.attachment.empty())
                usedAttachments.insert(slot.attachment);
            data->m_Slots.push_back(slot);
        }
        for (const auto& [skinName, map] : Obj(j, "skins", "the file").items()) {
            if (!map.is_object())
                throw ParseError{"skin '" + skinName + "' must map slot names to attachments"};
            // Creates the entry even when the map is empty, so a skin without overrides can still
            // be selected.
            auto& skin = data->m_Skins[skinName];
            for (const auto& [slot, att] : map.items()) {
                if (data->FindSlot(slot) < 0)
                    throw ParseError{"skin '" + skinName + "' names unknown slot '" + slot + "'"};
                if (!att.is_string())
                    throw ParseError{"skin '" + skinName + "' slot '" + slot +
                                     "' must name an attachment"};
                // An empty attachment name is stored too, and it hides the slot while this skin is
                // on.
                skin[slot] = att.get<std::string>();
                usedAttachments.insert(skin[slot]);
            }
        }
        // Without this entry FindSkin would return null and SetSkin would reject the data's own
        // initial skin.
        if (!data->m_InitialSkin.empty() && !data->m_Skins.count(data->m_InitialSkin))
            data->m_Skins[data->m_InitialSkin];  // a skin with no overrides: the setup look under
                                                 // that name
        for (const auto& [animName, a] : Obj(j, "animations", "the file").items()) {
            const std::string where = "animation '" + animName + "'";
            if (!a.is_object())
                throw ParseError{where + " must be an object"};
            Animation anim;
            anim.name = animName;
            anim.duration = Num(a, "duration", 0, where);
            // Zero passes, -1 throws. The length comes from this field alone; later keys do not
            // extend it.
            if (!(anim.duration >= 0))
                throw ParseError{where + " \"duration\" must be 0 or more seconds"};
            for (const auto& [boneName, t] : Obj(a, "bones", where).items()) {
                const std::string tw = where + " bone '" + boneName + "'";
                BoneTimeline tl;
                // Timelines store the bone's index instead of its name, so a misspelt name is
                // caught at load.
                tl.bone = data->FindBone(boneName);
                if (tl.bone < 0)
                    throw ParseError{tw + " is not a bone of the skeleton"};
                if (!t.is_object())
                    throw ParseError{tw + " must be an object of timelines"};
                tl.translate =
                    ReadKeys<Vector2Key>(t, "translate", tw, [&](const Json& k, Vector2Key& key) {
                        key.x = Num(k, "x", 0, tw);
                        key.y = Num(k, "y", 0, tw);
                    });
                // A missing scale axis means 1 where translate uses 0: a key with only "x": 2
                // becomes (2, 1).
                tl.scale =
                    ReadKeys<Vector2Key>(t, "scale", tw, [&](const Json& k, Vector2Key& key) {
                        key.x = Num(k, "x", 1, tw);
                        key.y = Num(k, "y", 1, tw);
                    });
                tl.rotate = ReadKeys<AngleKey>(t, "rotate", tw, [&](const Json& k, AngleKey& key) {
                    key.angle = Num(k, "angle", 0, tw);
                });
                anim.bones.push_back(std::move(tl));
            }
            for (const auto& [slotName, t] : Obj(a, "slots", where).items()) {
                const std::string tw = where + " slot '" + slotName + "'";
                SlotTimeline tl;
                tl.slot = data->FindSlot(slotName);
                if (tl.slot < 0)
                    throw ParseError{tw + " is not a slot of the skeleton"};
                if (!t.is_object())
                    throw ParseError{tw + " must be an object of timelines"};
                tl.attachment = ReadKeys<AttachmentKey>(t, "attachment", tw,
                                                        [&](const Json& k, AttachmentKey& key) {
                                                            // A key without a name is valid and stands for
                                                            // showing nothing from that time on, so it adds no
                                                            // picture to load.
                                                            key.name = Str(k, "name", tw, false);
                                                            if (!key.name.empty())
                                                                usedAttachments.insert(key.name);
                                                        });
                anim.slots.push_back(std::move(tl));
            }
            data->m_Animations.emplace(animName, std::move(anim));
        }
        // Pictures: an "attachments" entry, else an atlas sprite id, else a sprite path.
        const Json& defs = Obj(j, "attachments", "the file");
        std::shared_ptr<SpriteAtlas> atlas;
        // A named atlas that fails to load rejects the whole skeleton, while a single missing
        // picture does not.
        if (const std::string atlasPath = Str(j, "atlas", "the file", false); !atlasPath.empty()) {
            atlas = Resources::Load<SpriteAtlas>(atlasPath);
            if (!atlas)
                throw ParseError{"atlas '" + atlasPath + "' could not be loaded"};
        }
        // The atlas wins over a resource file of the same name. Resolve is asked before Load, so a
        // name with no matching file simply gives null.
        auto findSprite = [&](const std::string& name) -> SpritePtr {
            if (atlas && atlas->Contains(name)) {
                auto s = atlas->GetSprite(name);
                s->SetName(name);
                return s;
            }
            if (!Resources::Resolve(name, {".svg", ".png"}).empty())
                return Resources::Load<Sprite>(name);
            return nullptr;
        };
        // Has to follow the slots, skins and animations, which fill the set. Entries under
        // "attachments" that nothing uses are not loaded.
        for (const auto& name : usedAttachments) {
            AttachmentData att;
            // Without an "attachments" entry the name itself serves as the sprite's name, and
            // `local` keeps its default. An entry such as "hand" with sprite "hand_01" redirects
            // the lookup and may add an offset.
            std::string spriteName = name;
            if (const auto it = defs.find(name); it != defs.end()) {
                const std::string where = "attachment '" + name + "'";
                if (!it->is_object())
                    throw ParseError{where + " must be an object"};
                spriteName = Str(*it, "sprite", where, true);
                att.local =
                    Affine::TRS({Num(*it, "x", 0, where), Num(*it, "y", 0, where)},
                                Num(*it, "rotation", 0, where),
                                {Num(*it, "scaleX", 1, where), Num(*it, "scaleY", 1, where)});
            }
            att.sprite = findSprite(spriteName);
            if (!att.sprite)
                LogError(
                    "SkeletonData '" + source + "': attachment '" + name + "' has no picture '" +
                    spriteName +
                    "' (add it to the atlas or as a .svg/.png resource); it is drawn as nothing");
            // Stored even with a null sprite; AppendItems tests for that and skips it.
            data->m_Attachments.emplace(name, std::move(att));
        }
    } catch (const ParseError& e) {
        // Returning null releases the partly filled asset, so callers get a complete skeleton or
        // none.
        LogError("SkeletonData '" + source + "': " + e.what);
        return nullptr;
    } catch (const Json::exception& e) {
        // Catches what the JSON library throws itself, so its exceptions do not leave Parse
        // either.
        LogError("SkeletonData '" + source + "': malformed value (" + std::string(e.what()) + ")");
        return nullptr;
    }
    return data;
}

// A linear search giving the index or -1. It works on a half-read list, which Parse uses for its
// order and duplicate checks.
int SkeletonDataAsset::FindBone(const std::string& name) const {
    for (size_t i = 0; i < m_Bones.size(); ++i)
        if (m_Bones[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// If a name occurs more than once, the first slot is returned.
int SkeletonDataAsset::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into this asset, so its user must keep the asset alive, as TrackEntry does
// with `m_Data`.
const Animation* SkeletonDataAsset::FindAnimation(const std::string& name) const {
    const auto it = m_Animations.find(name);
    return it == m_Animations.end() ? nullptr : &it->second;
}

std::vector<std::string> SkeletonDataAsset::AnimationNames() const {
    std::vector<std::string> names;
    for (const auto& [n, a] : m_Animations)
        names.push_back(n);
    return names;
}

// Null means the skin is unknown; an empty map means it exists and overrides nothing.
const std::map<std::string, std::string>* SkeletonDataAsset::FindSkin(
    const std::string& name) const {
    const auto it = m_Skins.find(name);
    return it == m_Skins.end() ? nullptr : &it->second;
}

// Knows only names that a slot, skin or animation key used at load. One that appears solely under
// "attachments" gives null.
const AttachmentData* SkeletonDataAsset::FindAttachment(const std::string& name) const {
    const auto it = m_Attachments.find(name);
    return it == m_Attachments.end() ? nullptr : &it->second;
}

}  // namespace engine
