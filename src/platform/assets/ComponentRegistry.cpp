/*
 * Turns template JSON into typed field values and keeps the tables that map type names to
 * component and transform factories. A binder found through the registry reads its fields by way
 * of TemplateFields, which hands each JSON value to a reader that returns an error text, or an
 * empty string on success. Paths to other objects are only recorded at that stage.
 * ResolveReferences fills them in later, once the objects they name exist.
 */
#include "assets/ComponentRegistry.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "assets/SpriteAtlas.h"
#include "engine/Log.h"

namespace engine {

// The view holds a bare pointer, so the JSON document must outlive every view made from it.
bool TemplateValueRef::IsNull() const { return m_J->is_null(); }
bool TemplateValueRef::IsBool() const { return m_J->is_boolean(); }
// True for signed and unsigned whole numbers, but not for 3.0, which JSON parsing stores as a
// float; an integer field refuses it.
bool TemplateValueRef::IsInteger() const { return m_J->is_number_integer(); }
bool TemplateValueRef::IsNumber() const { return m_J->is_number(); }
bool TemplateValueRef::IsString() const { return m_J->is_string(); }
bool TemplateValueRef::IsArray() const { return m_J->is_array(); }
bool TemplateValueRef::IsObject() const { return m_J->is_object(); }

// The JSON library reports size 1 for a string or a number, so anything but an array or object is
// forced to 0 here.
std::size_t TemplateValueRef::Size() const {
    return m_J->is_array() || m_J->is_object() ? m_J->size() : 0;
}

TemplateValueRef TemplateValueRef::operator[](std::size_t i) const {
    return TemplateValueRef((*m_J)[i]);
}

bool TemplateValueRef::Has(const char* key) const {
    return m_J->is_object() && m_J->contains(key);
}

// Never inserts. A missing key, or a value that is not an object, yields a view of one static
// null, which stays valid after the call returns.
TemplateValueRef TemplateValueRef::operator[](const char* key) const {
    static const nlohmann::json none;
    if (!m_J->is_object())
        return TemplateValueRef(none);
    const auto it = m_J->find(key);
    return TemplateValueRef(it == m_J->end() ? none : *it);
}

// The getters expect the matching Is check first: a string read as a number throws, and GetInt on
// 2.7 quietly gives 2.
bool TemplateValueRef::GetBool() const { return m_J->get<bool>(); }
long long TemplateValueRef::GetInt() const { return m_J->get<long long>(); }
double TemplateValueRef::GetDouble() const { return m_J->get<double>(); }
std::string TemplateValueRef::GetString() const { return m_J->get<std::string>(); }

namespace assets_detail {

// Fills just as many slots as the array has, so callers preset the rest. A failure midway can
// leave earlier slots written, which is why callers pass a local array and copy it out only on
// success.
bool ReadNumbers(TemplateValueRef j, size_t minCount, size_t maxCount, float* out) {
    if (!j.IsArray() || j.Size() < minCount || j.Size() > maxCount)
        return false;
    for (size_t i = 0; i < j.Size(); ++i) {
        if (!j[i].IsNumber())
            return false;
        out[i] = j[i].json().get<float>();
    }
    return true;
}

// "engine::Camera" becomes "Camera"; names outside the namespace stay whole.
std::string ShortTypeName(const std::type_info& type) {
    std::string result = TypeName(type);
    if (result.rfind("engine::", 0) == 0)
        result = result.substr(8);
    return result;
}

}  // namespace assets_detail

std::string TemplateValue<Color>::Read(TemplateValueRef j, Color& out) {
    if (j.IsString()) {
        if (!ParseHexColor(j.GetString(), out))
            return "expected \"#RRGGBB\" or \"#RRGGBBAA\"";
        return {};
    }
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red whatever alpha the field had before.
    float v[4] = {1, 1, 1, 1};
    if (!assets_detail::ReadNumbers(j, 3, 4, v))
        return "expected [r, g, b] or [r, g, b, a] in 0..1, or \"#RRGGBBAA\"";
    out = {v[0], v[1], v[2], v[3]};
    return {};
}

std::string TemplateValue<SpritePtr>::Read(TemplateValueRef j, SpritePtr& out) {
    if (j.IsNull()) {
        out = nullptr;
        return {};
    }
    if (!j.IsString())
        return "expected a sprite path or \"<atlas>#<id>\"";
    const std::string s = j.GetString();
    // Splits at the first '#': "UI/Icons#star" loads the atlas "UI/Icons" and picks its sprite
    // "star". Without a '#' the whole string is a sprite path.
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

// Each assign callback writes through a reference to the component's field, so the component, and
// any vector being filled, must not have moved or shrunk since binding. A failure doesn't stop the
// loop, so one pass reports every bad path.
void TemplateFields::ResolveReferences(const TemplatePathResolver& resolve,
                                       std::vector<std::string>& errors) const {
    for (const auto& d : m_Deferred) {
        GameObject* go = resolve(d.path);
        if (!go) {
            errors.push_back(m_Where + " field '" + d.key + "': no object at path '" + d.path +
                             "'");
        } else if (!d.assign(go)) {
            errors.push_back(m_Where + " field '" + d.key + "': object '" + d.path + "' has no " +
                             assets_detail::ShortTypeName(*d.type));
        }
    }
}

// Built on first use, so types can register during static initialization in any order.
std::unordered_map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Entries() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

// A separate table, so a transform and a component may share a name.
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

// Registers the built-in types first, so they can be found without any setup call. The returned
// pointer survives later registrations, since map nodes don't move, though registering the same
// name again changes what it points to.
const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& typeName) {
    RegisterBuiltinComponents();
    const auto it = Entries().find(typeName);
    return it == Entries().end() ? nullptr : &it->second;
}

const ComponentRegistry::TransformEntry* ComponentRegistry::FindTransform(
    const std::string& typeName) {
    RegisterBuiltinComponents();
    const auto it = TransformEntries().find(typeName);
    return it == TransformEntries().end() ? nullptr : &it->second;
}

}  // namespace engine
