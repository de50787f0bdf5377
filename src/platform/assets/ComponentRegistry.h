#pragma once
// Components made from template data. A type registers under the name the
// templates use, with a binder that reads its fields:
//
//   ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer",
//       [](SpriteRenderer& r, TemplateFields& f) {
//           f.Read("sprite", r.sprite);
//           f.Reference("follow", r.follow);   // "Holder/LeftCat", resolved later
//       });
//
// Values are read while the tree is built; references are resolved by path
// inside the template once the whole tree exists, before any hook runs.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assets/Resources.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/Sprite.h"

namespace engine {

/// Finds the object a reference path names; null when there is none.
using TemplatePathResolver = std::function<GameObject*(const std::string& path)>;

/// A read-only view of one JSON value of a template. Its reads are compiled
/// with the template sources, so a binder's source needs no JSON header.
class TemplateValueRef {
  public:
    explicit TemplateValueRef(const nlohmann::json& j) : m_J(&j) {}

    bool IsNull() const;
    bool IsBool() const;
    bool IsInteger() const;
    bool IsNumber() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    /// Elements of an array (members of an object); 0 for anything else.
    std::size_t Size() const;
    /// Element `i` of an array (i < Size()).
    TemplateValueRef operator[](std::size_t i) const;
    bool Has(const char* key) const;
    /// Member `key` of an object; a null value when it has none.
    TemplateValueRef operator[](const char* key) const;
    bool GetBool() const;
    long long GetInt() const;
    double GetDouble() const;
    std::string GetString() const;
    /// A number as V: integers converted as they are, fractions as doubles.
    template <class V>
    V GetNumber() const {
        return IsInteger() ? static_cast<V>(GetInt()) : static_cast<V>(GetDouble());
    }

    const nlohmann::json& json() const { return *m_J; }

  private:
    const nlohmann::json* m_J;
};

/// Reads one JSON value into a field; returns an error text or empty.
template <class V, class = void>
struct TemplateValue;

/// The fields of one component (or transform) in a template, as its binder sees them.
class TemplateFields {
  public:
    /// `where` names the owner in error lines ("'Holder/LeftCat' SpriteRenderer").
    TemplateFields(const nlohmann::json& fields, std::string where)
        : m_Json(fields), m_Where(std::move(where)) {}

    const nlohmann::json& json() const { return m_Json.json(); }
    bool Has(const char* key) const { return m_Json.Has(key); }

    /// Reads `key` into `out` when present; a value of the wrong kind fails the template.
    template <class V>
    void Read(const char* key, V& out) {
        if (!Has(key))
            return;
        if (std::string why = TemplateValue<V>::Read(m_Json[key], out); !why.empty())
            Fail("field '" + std::string(key) + "': " + why);
    }

    /// A path to an object of this template ("." is its root); T is
    /// GameObject, a transform type or a component type found on that object.
    /// JSON null leaves the field null; a path that finds nothing fails the template.
    template <class T>
    void Reference(const char* key, T*& out) {
        if (!Has(key) || m_Json[key].IsNull())
            return;
        if (!m_Json[key].IsString())
            return Fail("field '" + std::string(key) + "' must be an object path");
        Defer(
            key, m_Json[key].GetString(),
            [&out](GameObject* go) { return (out = Pick<T>(go)) != nullptr; }, typeid(T));
    }
    template <class T>
    void Reference(const char* key, Ref<T>& out) {
        if (!Has(key) || m_Json[key].IsNull())
            return;
        if (!m_Json[key].IsString())
            return Fail("field '" + std::string(key) + "' must be an object path");
        Defer(
            key, m_Json[key].GetString(),
            [&out](GameObject* go) {
                T* p = Pick<T>(go);
                out = Ref<T>(p);
                return p != nullptr;
            },
            typeid(T));
    }
    /// An array of paths.
    template <class T>
    void References(const char* key, std::vector<T*>& out) {
        if (!Has(key))
            return;
        const TemplateValueRef arr = m_Json[key];
        if (!arr.IsArray())
            return Fail("field '" + std::string(key) + "' must be an array of object paths");
        out.assign(arr.Size(), nullptr);
        for (size_t i = 0; i < arr.Size(); ++i) {
            if (!arr[i].IsString())
                return Fail("field '" + std::string(key) + "' must be an array of object paths");
            Defer(
                key, arr[i].GetString(),
                [&out, i](GameObject* go) { return (out[i] = Pick<T>(go)) != nullptr; }, typeid(T));
        }
    }

    /// Fails the template with `what` (the owner is prepended).
    void Fail(const std::string& what) { m_Errors.push_back(m_Where + " " + what); }

    // Used by the template builder.
    const std::vector<std::string>& errors() const { return m_Errors; }
    /// Resolves the deferred references; appends failures to `errors`.
    void ResolveReferences(const TemplatePathResolver& resolve,
                           std::vector<std::string>& errors) const;

  private:
    struct Deferred {
        std::string key, path;
        const std::type_info* type;
        std::function<bool(GameObject*)> assign;
    };
    template <class T>
    static T* Pick(GameObject* go) {
        if (!go)
            return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return go;
        } else if constexpr (std::is_base_of_v<Transform, T>) {
            return dynamic_cast<T*>(go->transform());
        } else {
            return go->GetComponent<T>();
        }
    }
    void Defer(const char* key, std::string path, std::function<bool(GameObject*)> assign,
               const std::type_info& type) {
        m_Deferred.push_back({key, std::move(path), &type, std::move(assign)});
    }

    TemplateValueRef m_Json;
    std::string m_Where;
    std::vector<std::string> m_Errors;
    std::vector<Deferred> m_Deferred;
};

class ComponentRegistry {
  public:
    template <class T>
    using Binder = std::function<void(T&, TemplateFields&)>;

    /// Templates may then name `typeName`; registering a name again replaces it.
    template <class T>
    static void Register(const std::string& typeName, Binder<T> binder = {}) {
        static_assert(std::is_base_of_v<Component, T>, "templates make components");
        Entry e;
        e.create = [] { return std::unique_ptr<Component>(new T()); };
        if (binder)
            e.bind = [binder](Component& c, TemplateFields& f) { binder(static_cast<T&>(c), f); };
        Entries()[typeName] = std::move(e);
    }
    /// A transform type a template node may ask for with "transform": {"type": typeName}.
    template <class T>
    static void RegisterTransform(const std::string& typeName, Binder<T> binder = {}) {
        static_assert(std::is_base_of_v<Transform, T>, "a transform type");
        TransformEntry e;
        e.create = [](std::string name, Transform* parent) {
            return GameObject::CreateWith<T>(std::move(name), parent);
        };
        if (binder)
            e.bind = [binder](Transform& t, TemplateFields& f) { binder(static_cast<T&>(t), f); };
        TransformEntries()[typeName] = std::move(e);
    }
    static bool IsRegistered(const std::string& typeName);
    static bool IsTransformRegistered(const std::string& typeName);

    struct Entry {
        std::function<std::unique_ptr<Component>()> create;
        std::function<void(Component&, TemplateFields&)> bind;
    };
    struct TransformEntry {
        std::function<GameObject*(std::string, Transform*)> create;
        std::function<void(Transform&, TemplateFields&)> bind;
    };
    /// Null when the name is not registered.
    static const Entry* Find(const std::string& typeName);
    static const TransformEntry* FindTransform(const std::string& typeName);

  private:
    static std::unordered_map<std::string, Entry>& Entries();
    static std::unordered_map<std::string, TransformEntry>& TransformEntries();
};

/// Registers the platform's own components (SpriteRenderer, ParticleSystem,
/// Camera, SkeletonAnimation). Idempotent; templates call it before building.
void RegisterBuiltinComponents();

// ---- value readers --------------------------------------------------------

template <>
struct TemplateValue<bool> {
    static std::string Read(TemplateValueRef j, bool& out) {
        if (!j.IsBool())
            return "expected true or false";
        out = j.GetBool();
        return {};
    }
};

template <class V>
struct TemplateValue<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static std::string Read(TemplateValueRef j, V& out) {
        if constexpr (std::is_integral_v<V>) {
            if (!j.IsInteger())
                return "expected an integer";
        } else {
            if (!j.IsNumber())
                return "expected a number";
        }
        out = j.template GetNumber<V>();
        return {};
    }
};

template <class V>
struct TemplateValue<V, std::enable_if_t<std::is_enum_v<V>>> {
    static std::string Read(TemplateValueRef j, V& out) {
        if (!j.IsInteger())
            return "expected the enumeration's integer value";
        out = static_cast<V>(j.GetInt());
        return {};
    }
};

template <>
struct TemplateValue<std::string> {
    static std::string Read(TemplateValueRef j, std::string& out) {
        if (!j.IsString())
            return "expected a string";
        out = j.GetString();
        return {};
    }
};

namespace assets_detail {
/// [x, y] / [x, y, z] / [r, g, b(, a)] / [x, y, w, h] into `out`; false on a bad shape.
bool ReadNumbers(TemplateValueRef j, size_t minCount, size_t maxCount, float* out);
}  // namespace assets_detail

template <>
struct TemplateValue<Vector2> {
    static std::string Read(TemplateValueRef j, Vector2& out) {
        float v[2] = {out.x, out.y};
        if (!assets_detail::ReadNumbers(j, 2, 2, v))
            return "expected [x, y]";
        out = {v[0], v[1]};
        return {};
    }
};

template <>
struct TemplateValue<Vector3> {
    static std::string Read(TemplateValueRef j, Vector3& out) {
        float v[3] = {out.x, out.y, 0};
        if (!assets_detail::ReadNumbers(j, 2, 3, v))
            return "expected [x, y] or [x, y, z]";
        out = {v[0], v[1], v[2]};
        return {};
    }
};

template <>
struct TemplateValue<Color> {
    /// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static std::string Read(TemplateValueRef j, Color& out);
};

template <>
struct TemplateValue<Rect> {
    static std::string Read(TemplateValueRef j, Rect& out) {
        float v[4];
        if (!assets_detail::ReadNumbers(j, 4, 4, v))
            return "expected [x, y, width, height]";
        out = {v[0], v[1], v[2], v[3]};
        return {};
    }
};

template <class V>
struct TemplateValue<std::vector<V>> {
    static std::string Read(TemplateValueRef j, std::vector<V>& out) {
        if (!j.IsArray())
            return "expected an array";
        std::vector<V> values(j.Size());
        for (size_t i = 0; i < j.Size(); ++i)
            if (std::string why = TemplateValue<V>::Read(j[i], values[i]); !why.empty())
                return std::string("[").append(std::to_string(i)).append("] ").append(why);
        out = std::move(values);
        return {};
    }
};

/// A resource by path, loaded through `Resources` (null in JSON: none).
template <class T>
struct TemplateValue<std::shared_ptr<T>> {
    static std::string Read(TemplateValueRef j, std::shared_ptr<T>& out) {
        if (j.IsNull()) {
            out = nullptr;
            return {};
        }
        if (!j.IsString())
            return "expected a resource path";
        std::string why;
        out = Resources::TryLoad<T>(j.GetString(), why);
        return out ? std::string() : why;
    }
};

/// A sprite: a resource path, or "<atlas path>#<sprite id>" for an atlas sprite.
template <>
struct TemplateValue<SpritePtr> {
    static std::string Read(TemplateValueRef j, SpritePtr& out);
};

}  // namespace engine
