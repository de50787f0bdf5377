#pragma once
// Scene objects: GameObject, Transform, Component and weak handles.
//
// The scene owns every root object; a GameObject owns its children and its
// components. Destroy is deferred to the end of the frame; a Ref<T> reads as
// null once its object is gone (what the game calls "an object the engine has
// already destroyed").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Affine.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class Scene;
struct Affine;

/// Base of everything in the scene: a name and a liveness token for weak handles.
class Object {
  public:
    Object() : m_Token(std::make_shared<int>(0)) {}
    /// A copy is a new object: fresh token, same name.
    Object(const Object& other) : m_Name(other.m_Name), m_Token(std::make_shared<int>(0)) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }

    std::weak_ptr<int> Token() const { return m_Token; }

  private:
    std::string m_Name;
    std::shared_ptr<int> m_Token;
};

/// Weak handle to a scene object; null once the object has been destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_Ptr(p) {
        if (p)
            m_Token = static_cast<const Object*>(p)->Token();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return m_Token.expired() ? nullptr : m_Ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

  private:
    T* m_Ptr = nullptr;
    std::weak_ptr<int> m_Token;
};

/// Maps template objects to their copies while Instantiate runs, so components
/// can point their references into the copy.
class CloneMap {
  public:
    /// Records that `from` (an object, component or transform) was copied to `to`.
    template <class T>
    void Add(const T* from, T* to) {
        m_Map[from] = to;
    }
    /// The copy of `p` if it lies in the copied tree, else `p` itself.
    template <class T>
    T* Remap(T* p) const {
        auto it = m_Map.find(static_cast<const void*>(p));
        return it == m_Map.end() ? p : static_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Remap(const Ref<T>& r) const {
        return Ref<T>(Remap(r.Get()));
    }

  private:
    std::unordered_map<const void*, void*> m_Map;
};

/// Position, rotation (Euler degrees, z used in 2D) and scale relative to the parent.
class Transform {
  public:
    explicit Transform(GameObject* owner) : m_GameObject(owner) {}
    virtual ~Transform() = default;

    /// A transform of the same kind for `owner` with this one's local values
    /// (Instantiate copies rect transforms as rect transforms).
    virtual std::unique_ptr<Transform> CloneFor(GameObject* owner) const;

    GameObject* gameObject() const { return m_GameObject; }
    Transform* parent() const { return m_Parent; }
    /// Re-parents; the world position is kept when `worldPositionStays`.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int i) const { return m_Children.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return m_Children; }
    /// Depth-first search of descendants by name ("a/b" walks a path of direct children).
    Transform* Find(const std::string& path) const;
    /// The first descendant called `name`, depth first in sibling order (a
    /// child, then its subtree, then the next child); with `includeInactive`
    /// false, inactive objects and what lies under them are skipped.
    Transform* FindDescendant(const std::string& name, bool includeInactive = true) const;
    /// The place among the parent's children, or among the scene's roots;
    /// SetSiblingIndex moves it there (clamped).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vector3 localPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) {
        m_LocalPosition = p;
        m_LocalDirty = true;
        MarkWorldDirty();
    }
    Vector3 localEulerAngles() const { return m_LocalEuler; }
    void SetLocalEulerAngles(Vector3 e) {
        m_LocalEuler = e;
        m_LocalDirty = true;
        MarkWorldDirty();
    }
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s) {
        m_LocalScale = s;
        m_LocalDirty = true;
        MarkWorldDirty();
    }

    Vector3 position() const {
        if (m_WorldDirty)
            RefreshWorld();
        // The world matrix applied to the origin.
        return {m_CachedWorld.tx, m_CachedWorld.ty, m_CachedWorldZ};
    }
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    /// World z rotation in degrees.
    float worldRotationZ() const;

    /// Maps a local point to world space and back (2D affine, z carried through).
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    struct Affine LocalMatrix() const {
        if (m_LocalDirty)
            RebuildLocal();
        return m_CachedLocal;
    }
    struct Affine WorldMatrix() const {
        if (m_WorldDirty)
            RefreshWorld();
        return m_CachedWorld;
    }
    float WorldZ() const {
        if (m_WorldDirty)
            RefreshWorld();
        return m_CachedWorldZ;
    }

  private:
    friend class GameObject;
    friend class Scene;
    /// Marks this world matrix and those below it stale. A clean transform
    /// always has clean ancestors, so a transform already stale has a stale
    /// subtree and the walk stops there.
    void MarkWorldDirty() {
        if (!m_WorldDirty)
            MarkSubtreeWorldDirty();
    }
    void MarkSubtreeWorldDirty();
    Transform* FindPath(const std::string& path) const;
    void RefreshWorld() const;
    void RebuildLocal() const;

    GameObject* m_GameObject;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition;
    Vector3 m_LocalEuler;
    Vector3 m_LocalScale{1, 1, 1};
    // The local matrix is rebuilt only after a local value changed: every
    // world position and draw reads it, and most objects rarely rotate or scale.
    mutable bool m_LocalDirty = true;
    mutable Affine m_CachedLocal;
    // The world matrix likewise: draws and position reads of a thousand notes
    // a frame would otherwise multiply up the parent chain each time.
    mutable bool m_WorldDirty = true;
    mutable Affine m_CachedWorld;
    mutable float m_CachedWorldZ = 0;
};

/// Base of all behaviour attached to a GameObject.
///
/// Hooks, all called by the Scene (see Scene.h for the order):
///  Awake       once, when the component first exists on an active object;
///  OnEnable    whenever it becomes enabled and active in the hierarchy;
///  Start       once, before its first Update;
///  FixedUpdate every fixed step (0.02 s of game time by default);
///  Update, LateUpdate once a frame while active and enabled;
///  OnDisable   when it stops being active and enabled (also before OnDestroy);
///  OnDestroy   when it is destroyed, if it was ever awake;
///  OnApplicationFocus/Pause/Quit for the app's hooks;
///  OnMessage   a message sent by name to its object (see Messages.h); return
///              true when the method was known.
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other) : Object(other), m_Enabled(other.m_Enabled) {}
    ~Component() override;

    GameObject* gameObject() const { return m_GameObject; }
    /// Its object's transform (null before it is attached).
    Transform* transform() const { return m_Transform; }
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    /// A deep copy for Instantiate; components that can be copied override it
    /// (see Cloneable below). Null means "not copied".
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    /// After Instantiate copied a tree: point references into the copy.
    virtual void RemapReferences(const CloneMap&) {}

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults tell the scene that the hook is not overridden, so it is
    // called once and then never again (Scene.cpp).
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual bool OnMessage(const std::string& /*method*/, const std::string& /*arg*/) {
        return false;
    }
    /// The scene tells when the component becomes live (OnEnable ran) and when
    /// it stops (OnDisable ran), around those hooks. For the platform's own
    /// registries; game code uses OnEnable and OnDisable.
    virtual void OnLiveChanged(bool /*live*/) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* m_GameObject = nullptr;
    // An object keeps its transform for life; kept here because most frame
    // code reads it through the component, a thousand times a frame.
    Transform* m_Transform = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledCalled = false;  ///< OnEnable ran and OnDisable has not
    bool m_Destroying = false;
    Scene* m_Scene = nullptr;     ///< the scene it registered with (its frame phases run it)
    std::uint64_t m_Seq = 0;      ///< registration order in that scene
    std::uint8_t m_Hooks = 0xFF;  ///< frame hooks not yet found to be the empty defaults
};

/// CRTP helper giving a component a copy-constructor based Clone.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

namespace detail {

/// Where T lies within objects of one concrete type (kNoCast: not a T).
struct CastEntry {
    const std::type_info* type;
    std::ptrdiff_t offset;
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
inline constexpr std::size_t kCastSlots = 64;

/// Open addressing on the type's address; kept under three quarters full.
template <class T>
struct CastCache {
    static inline CastEntry table[kCastSlots];
    static inline std::size_t used = 0;
};

inline std::size_t CastSlot(const std::type_info* type) {
    return static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 58);  // 0..63
}

template <class T>
T* CastAt(Component* c, std::ptrdiff_t offset) {
    return offset == kNoCast
               ? nullptr
               : static_cast<T*>(static_cast<void*>(reinterpret_cast<char*>(c) + offset));
}

/// The first cast of a concrete type: dynamic_cast, remembered in `slot`.
template <class T>
[[gnu::noinline]] T* CastAndRemember(Component* c, const std::type_info* type, std::size_t slot) {
    T* t = dynamic_cast<T*>(c);
    // The offset of a base within an object is fixed by its concrete type.
    if (CastCache<T>::used < kCastSlots * 3 / 4) {
        CastCache<T>::table[slot] = {
            type, t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) -
                          reinterpret_cast<char*>(c)
                    : kNoCast};
        ++CastCache<T>::used;
    }
    return t;
}

}  // namespace detail

/// dynamic_cast<T*>(c), remembered per concrete type: GetComponent runs many
/// times a frame and a failing dynamic_cast compares type names. The lookup
/// is small enough to be inlined.
template <class T>
T* ComponentCast(Component* c) {
    if (!c)
        return nullptr;
    const std::type_info* type = &typeid(*c);
    const detail::CastEntry* table = detail::CastCache<T>::table;
    std::size_t i = detail::CastSlot(type);
    for (; table[i].type; i = (i + 1) & (detail::kCastSlots - 1))
        if (table[i].type == type)
            return detail::CastAt<T>(c, table[i].offset);
    return detail::CastAndRemember<T>(c, type, i);
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

class GameObject final : public Object {
  public:
    /// Creates an object owned by the scene (or by `parent`). Never null.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    /// Creates the object with a transform made by `makeTransform` (the UI uses rect transforms).
    template <class TransformT>
    static GameObject* CreateWith(std::string name, Transform* parent = nullptr);

    ~GameObject() override;

    Transform* transform() const { return m_Transform.get(); }
    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    int layer = 0;
    std::string tag;
    bool dontDestroyOnLoad = false;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Takes ownership of a ready-made component (templates and Instantiate use this).
    Component* AddComponentInstance(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_Destroying)
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_Destroying)
                out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    /// Depth first, this object first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(this, includeInactive, out);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform(); t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>())
                return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

    bool IsDestroying() const { return m_Destroying; }

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    Component* Attach(std::unique_ptr<Component> c);
    template <class T>
    static void CollectInChildren(const GameObject* go, bool includeInactive,
                                  std::vector<T*>& out) {
        if (!includeInactive && !go->activeInHierarchy())
            return;
        for (auto& c : go->m_Components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_Destroying)
                out.push_back(t);
        for (Transform* child : go->transform()->children())
            CollectInChildren<T>(child->gameObject(), includeInactive, out);
    }

    /// Makes every cached activeInHierarchy stale (after SetActive or SetParent).
    static void InvalidateHierarchyState() { ++s_HierarchyVersion; }

  public:
    /// Changes whenever any object is activated, deactivated or re-parented.
    static std::uint64_t HierarchyVersion() { return s_HierarchyVersion; }

  private:
    std::unique_ptr<Transform> m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<GameObject>> m_OwnedChildren;
    bool m_ActiveSelf = true;
    bool m_Destroying = false;
    bool m_Freeing = false;  ///< its owner lets go of it in the scene's current destroy pass
    // activeInHierarchy is read for every component every frame; it is kept
    // until any activation or parent changes anywhere.
    mutable bool m_ActiveInHierarchy = true;
    mutable std::uint64_t m_ActiveVersion = 0;
    static inline std::uint64_t s_HierarchyVersion = 1;
};

template <class T>
T* Component::GetComponent() const {
    return m_GameObject ? m_GameObject->GetComponent<T>() : nullptr;
}

/// Marks an object to survive scene loads. The game has one scene, so this only
/// records the wish.
inline void DontDestroyOnLoad(GameObject* go) {
    if (go)
        go->dontDestroyOnLoad = true;
}

/// Deferred destruction at the end of the frame (children and components go too).
void Destroy(GameObject* go);
void Destroy(Component* c);
/// Deep copy of `original` with its components, under `parent` (or at the root).
/// The copy's root is named "<name>(Clone)".
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

/// The first live component of type T on an object active in the hierarchy.
template <class T>
T* FindObjectOfType();
/// The first object active in the hierarchy with that name.
GameObject* FindGameObject(const std::string& name);
/// Transform::FindDescendant for objects: the first object called `name`
/// under `root`, depth first; null when there is none (or no root).
inline GameObject* FindDescendant(const GameObject* root, const std::string& name,
                                  bool includeInactive = true) {
    const Transform* found =
        root ? root->transform()->FindDescendant(name, includeInactive) : nullptr;
    return found ? found->gameObject() : nullptr;
}

}  // namespace engine

#include "engine/Scene.h"

namespace engine {

template <class TransformT>
GameObject* GameObject::CreateWith(std::string name, Transform* parent) {
    return Scene::Current().CreateObject(std::move(name), parent, [](GameObject* go) {
        return std::unique_ptr<Transform>(new TransformT(go));
    });
}

template <class T>
T* FindObjectOfType() {
    return Scene::Current().FindObjectOfType<T>();
}

}  // namespace engine
