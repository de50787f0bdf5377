/*
 * Converts template JSON into field values and looks component types up by name. The value readers
 * return an empty string on success and otherwise the reason for the failure. References to other
 * objects are kept as paths and resolved in a separate step, when a resolver can find the objects.
 * Lookups register the built-in components first, so callers need no set-up for those.
 */
#include "assets/ComponentRegistry.h"

#include <cxxabi.h>
#include <cstdlib>

#include "assets/SpriteAtlas.h"

namespace engine {

namespace assets_detail {

// The buffer must hold maxCount floats. Slots past the end of the list keep the caller's values,
// and a failure can leave earlier slots written: [1, 0.5, "x"] stores two numbers, then returns
// false.
bool ReadNumbers(const nlohmann::json& j, size_t minCount, size_t maxCount, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

std::string Demangle(const std::string& name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && out ? out : name;
    // The demangler allocates with malloc, so the buffer is freed here, after the copy; freeing
    // null is harmless.
    std::free(out);
    // Turns "engine::Camera" into "Camera". Only a leading prefix goes; one inside template
    // arguments stays.
    if (result.rfind("engine::", 0) == 0)
        result = result.substr(8);
    return result;
}

}  // namespace assets_detail

std::string TemplateValue<Color>::Read(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The digit check is needed because strtol reports no error here: "GG" would quietly
        // become 0.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return "expected \"#RRGGBB\" or \"#RRGGBBAA\"";
        auto channel = [&](size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.f;
        };
        // "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha 1. Reading channel 7
        // of the short form would give alpha 0, an invisible colour.
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.f};
        return {};
    }
    // Alpha starts at 1 for lists of three numbers. Values outside 0..1 are not clamped.
    float v[4] = {1, 1, 1, 1};
    if (!assets_detail::ReadNumbers(j, 3, 4, v))
        return "expected [r, g, b] or [r, g, b, a] in 0..1, or \"#RRGGBBAA\"";
    out = {v[0], v[1], v[2], v[3]};
    return {};
}

std::string TemplateValue<SpritePtr>::Read(const nlohmann::json& j, SpritePtr& out) {
    if (j.is_null()) {
        out = nullptr;
        return {};
    }
    if (!j.is_string())
        return "expected a sprite path or \"<atlas>#<id>\"";
    const std::string s = j.get<std::string>();
    // Split at the first '#': "UI/Icons#coin" looks for sprite "coin" in atlas "UI/Icons".
    if (const auto hash = s.find('#'); hash != std::string::npos) {
        std::string why;
        const auto atlas = Resources::TryLoad<SpriteAtlas>(s.substr(0, hash), why);
        if (!atlas)
            return why;
        // The atlas's own sprite, not a "(Clone)": templates show it as authored.
        out = atlas->GetSprite(s.substr(hash + 1));
        if (!out)
            return "atlas '" + s.substr(0, hash) + "' has no sprite '" + s.substr(hash + 1) + "'";
        out->SetName(s.substr(hash + 1));
        return {};
    }
    std::string why;
    out = Resources::TryLoad<Sprite>(s, why);
    return out ? std::string() : why;
}

void TemplateFields::ResolveReferences(const TemplatePathResolver& resolve,
                                       std::vector<std::string>& errors) const {
    // Errors are collected without stopping, so one pass reports every broken reference. A path
    // that finds an object without the wanted component is reported separately from a path that
    // finds nothing.
    for (const auto& d : m_Deferred) {
        GameObject* go = resolve(d.path);
        if (!go) {
            errors.push_back(m_Where + " field '" + d.key + "': no object at path '" + d.path +
                             "'");
        } else if (!d.assign(go)) {
            errors.push_back(m_Where + " field '" + d.key + "': object '" + d.path + "' has no " +
                             assets_detail::Demangle(d.typeName));
        }
    }
}

std::unordered_map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Entries() {
    // Built on first use, so registering from another static initialiser works.
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

std::unordered_map<std::string, ComponentRegistry::TransformEntry>&
ComponentRegistry::TransformEntries() {
    static std::unordered_map<std::string, TransformEntry> entries;
    return entries;
}

bool ComponentRegistry::IsRegistered(const std::string& typeName) {
    return Find(typeName) != nullptr;
}
bool ComponentRegistry::IsTransformRegistered(const std::string& typeName) {
    return FindTransform(typeName) != nullptr;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& typeName) {
    RegisterBuiltinComponents();
    const auto it = Entries().find(typeName);
    // Adding types later does not move map elements, so the pointer stays good while registrations
    // continue.
    return it == Entries().end() ? nullptr : &it->second;
}

const ComponentRegistry::TransformEntry* ComponentRegistry::FindTransform(
    const std::string& typeName) {
    // Transform types have their own table; a name registered only as a component is not found
    // here.
    RegisterBuiltinComponents();
    const auto it = TransformEntries().find(typeName);
    return it == TransformEntries().end() ? nullptr : &it->second;
}

}  // namespace engine
