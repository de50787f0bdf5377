/*
 * Keeps the tree of game objects: where they stand relative to a parent, who owns whom, whether
 * they are active, and how a whole subtree is copied. A GameObject owns its components, its
 * Transform and its child objects, while a root is owned by the scene; Transforms hold plain
 * pointers for walking the tree. World matrices and the active state are cached and worked out
 * again on demand, so code that changes a parent or a local value must mark them stale.
 * Registration, activation and destruction go through the scene.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cmath>

#include "engine/Affine.h"
#include "engine/Log.h"

namespace engine {

// ---- Transform ------------------------------------------------------------

void Transform::RebuildLocal() const {
    m_CachedLocal = Affine::TRS({m_LocalPosition.x, m_LocalPosition.y}, m_LocalEuler.z,
                                {m_LocalScale.x, m_LocalScale.y});
    m_LocalDirty = false;
}

void Transform::RefreshWorld() const {
    m_CachedWorld = m_Parent ? m_Parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
    // Summed from this transform up, as it always was: draw order compares these.
    float z = m_LocalPosition.z;
    for (const Transform* p = m_Parent; p; p = p->m_Parent)
        z += p->m_LocalPosition.z;
    m_CachedWorldZ = z;
    m_WorldDirty = false;
}

void Transform::MarkSubtreeWorldDirty() {
    m_WorldDirty = true;
    for (Transform* c : m_Children)
        c->MarkWorldDirty();
}

void Transform::SetPosition(Vector3 world) {
    if (!m_Parent) {
        SetLocalPosition(world);
        return;
    }
    const Vector2 local = m_Parent->WorldMatrix().Inverse().Apply({world.x, world.y});
    // Depth is only shifted, never scaled or rotated: under a parent at depth 2, world z 5 becomes
    // local z 3.
    SetLocalPosition({local.x, local.y, world.z - m_Parent->WorldZ()});
}

// Multiplies the scales up the chain and ignores rotation, so under a rotated parent with unequal
// x and y scale it only approximates the real shape.
Vector3 Transform::lossyScale() const {
    Vector3 s = m_LocalScale;
    for (const Transform* p = m_Parent; p; p = p->m_Parent) {
        s.x *= p->m_LocalScale.x;
        s.y *= p->m_LocalScale.y;
        s.z *= p->m_LocalScale.z;
    }
    return s;
}

float Transform::worldRotationZ() const {
    float r = m_LocalEuler.z;
    for (const Transform* p = m_Parent; p; p = p->m_Parent)
        r += p->m_LocalEuler.z;
    return r;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    const Vector2 p = WorldMatrix().Apply({local.x, local.y});
    return {p.x, p.y, WorldZ() + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector2 p = WorldMatrix().Inverse().Apply({world.x, world.y});
    return {p.x, p.y, world.z - WorldZ()};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent)
        return;
    // Starting at `parent` itself also catches an attempt to make the transform its own parent.
    for (Transform* p = parent; p; p = p->m_Parent) {
        if (p == this) {
            LogError("Transform::SetParent: '" + m_GameObject->name() +
                     "' cannot become a child of its own descendant");
            return;
        }
    }
    // Read before any link changes, because all three are worked out through the old parent.
    const Vector3 worldPos = position();
    const Vector3 worldScale = lossyScale();
    const float worldRot = worldRotationZ();

    // Move ownership from the old owner to the new one.
    std::unique_ptr<GameObject> self;
    // From here `self` alone keeps the object alive until the new owner takes it; leaving the
    // function in between would destroy it and this transform.
    if (m_Parent) {
        auto& owned = m_Parent->m_GameObject->m_OwnedChildren;
        auto it = std::find_if(owned.begin(), owned.end(),
                               [&](const auto& g) { return g.get() == m_GameObject; });
        self = std::move(*it);
        owned.erase(it);
        // m_Children holds the sibling order and m_OwnedChildren the ownership, so both lists must
        // change together, though their orders may differ.
        std::erase(m_Parent->m_Children, this);
    } else {
        self = Scene::Current().ReleaseRoot(m_GameObject);
    }
    m_Parent = parent;
    MarkWorldDirty();
    GameObject::InvalidateHierarchyState();
    if (parent) {
        parent->m_Children.push_back(this);
        parent->m_GameObject->m_OwnedChildren.push_back(std::move(self));
    } else {
        Scene::Current().AdoptRoot(std::move(self));
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        const Vector3 ps = parent ? parent->lossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 becomes 3 locally. A parent scale of 0 cannot be
        // divided out, so the world value is used as it is.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
        Vector3 euler = m_LocalEuler;
        euler.z = worldRot - (parent ? parent->worldRotationZ() : 0.f);
        SetLocalEulerAngles(euler);
    }
    // Comes last, as the new parent may be active where the old one was not, and whatever wakes
    // should find the transform in place.
    Scene::Current().PropagateActivation(m_GameObject);
}

std::unique_ptr<Transform> Transform::CloneFor(GameObject* owner) const {
    auto copy = std::make_unique<Transform>(owner);
    copy->SetLocalPosition(localPosition());
    copy->SetLocalEulerAngles(localEulerAngles());
    copy->SetLocalScale(localScale());
    return copy;
}

// A plain name is searched at any depth, but a path with a slash must start at a direct child.
Transform* Transform::Find(const std::string& path) const {
    if (path.find('/') == std::string::npos)
        return FindDescendant(path);
    return FindPath(path);
}

// Matches one path part per level, whether or not the objects are active. Siblings may share a
// name: if the first "a" has no "b", the search for "a/b" goes on to the next "a".
Transform* Transform::FindPath(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* c : m_Children) {
        if (c->m_GameObject->name() != head)
            continue;
        if (slash == std::string::npos)
            return c;
        if (Transform* found = c->FindPath(path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

// Goes depth first, each child before its own descendants. An inactive child that is skipped hides
// everything below it too.
Transform* Transform::FindDescendant(const std::string& name, bool includeInactive) const {
    for (Transform* c : m_Children) {
        if (!includeInactive && !c->m_GameObject->activeInHierarchy())
            continue;
        if (c->m_GameObject->name() == name)
            return c;
        if (Transform* found = c->FindDescendant(name, includeInactive))
            return found;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!m_Parent) {
        const auto& roots = Scene::Current().roots();
        return static_cast<int>(std::find(roots.begin(), roots.end(), m_GameObject) -
                                roots.begin());
    }
    const auto& sib = m_Parent->m_Children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) {
        Scene::Current().SetRootIndex(m_GameObject, index);
        return;
    }
    auto& sib = m_Parent->m_Children;
    // Taken out first, so `index` counts places among the others: moving a to 1 in a, b, c leaves
    // b, c and gives b, a, c.
    std::erase(sib, this);
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// ---- Component ------------------------------------------------------------

Component::~Component() {
    Scene::Unregister(this);
}

void Component::SetEnabled(bool e) {
    if (m_Enabled == e)
        return;
    m_Enabled = e;
    // The component's own scene, when set, comes before the current one; a component not yet
    // attached only stores the flag.
    if (m_GameObject)
        (m_Scene ? *m_Scene : Scene::Current()).UpdateComponentState(this);
}

bool Component::isActiveAndEnabled() const {
    return m_Enabled && m_GameObject && m_GameObject->activeInHierarchy() && !m_Destroying;
}

// ---- GameObject -----------------------------------------------------------

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Scene::Current().CreateObject(
        std::move(name), parent, [](GameObject* go) { return std::make_unique<Transform>(go); });
}

GameObject::~GameObject() {
    // Children first, then own components, so nothing sees a half-deleted parent.
    m_OwnedChildren.clear();
    m_Components.clear();
}

bool GameObject::activeInHierarchy() const {
    // The cached answer holds only while its version equals the shared one, so one change of that
    // number makes every object work out its state again.
    if (m_ActiveVersion != s_HierarchyVersion) {
        const Transform* parent = m_Transform ? m_Transform->parent() : nullptr;
        m_ActiveInHierarchy =
            m_ActiveSelf && (!parent || parent->gameObject()->activeInHierarchy());
        m_ActiveVersion = s_HierarchyVersion;
    }
    return m_ActiveInHierarchy;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active)
        return;
    m_ActiveSelf = active;
    // Must come before the propagation, or activeInHierarchy() could still return the old answer
    // during it.
    InvalidateHierarchyState();
    Scene::Current().PropagateActivation(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_GameObject = this;
    raw->m_Transform = m_Transform.get();
    m_Components.push_back(std::move(c));
    Scene::Current().Register(raw);
    Scene::Current().UpdateComponentState(raw);
    return raw;
}

// ---- free functions -------------------------------------------------------

void Destroy(GameObject* go) {
    if (go)
        Scene::Current().MarkDestroy(go);
}

void Destroy(Component* c) {
    if (c)
        Scene::Current().MarkDestroy(c);
}

namespace {

// Copies one object with its components, then its children in order. `map` links each original to
// its copy, and `copies` lists the component pairs whose references are still to be remapped.
GameObject* CopyTree(const GameObject* src, Transform* parent, CloneMap& map,
                     std::vector<std::pair<Component*, const Component*>>& copies, bool root) {
    // Build inactive so no hook runs before the whole tree and its references exist.
    GameObject* dst = Scene::Current().CreateObject(
        root ? src->name() + "(Clone)" : src->name(), parent,
        [&](GameObject* go) { return src->transform()->CloneFor(go); });
    dst->SetActive(false);
    dst->layer = src->layer;
    dst->tag = src->tag;
    map.Add(src, dst);
    map.Add(src->transform(), dst->transform());
    Transform* t = dst->transform();
    for (const auto& c : src->components()) {
        auto copy = c->Clone();
        if (!copy) {
            const Component& kind = *c;
            LogWarning("Instantiate: component " + TypeName(typeid(kind)) + " of '" + src->name() +
                       "' cannot be copied and was left out");
            continue;
        }
        Component* raw = dst->AddComponentInstance(std::move(copy));
        map.Add<Component>(c.get(), raw);
        copies.emplace_back(raw, c.get());
    }
    for (Transform* child : src->transform()->children())
        CopyTree(child->gameObject(), t, map, copies, false);
    return dst;
}

// Walks both trees by child index, which relies on CopyTree having made the children in the same
// order. The root's own flag is left to Instantiate.
void RestoreActive(const GameObject* src, GameObject* dst, bool root) {
    // Children first: the root's activation then wakes the whole tree in order.
    for (int i = 0; i < src->transform()->childCount(); ++i)
        RestoreActive(src->transform()->GetChild(i)->gameObject(),
                      dst->transform()->GetChild(i)->gameObject(), false);
    if (!root)
        dst->SetActive(src->activeSelf());
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        LogError("Instantiate: the object to copy is null");
        return nullptr;
    }
    CloneMap map;
    std::vector<std::pair<Component*, const Component*>> copies;
    GameObject* dst = CopyTree(original, parent, map, copies, true);
    // Only now does every copy exist, so a reference to an object later in the tree can be
    // resolved.
    for (auto& [copy, src] : copies)
        copy->RemapReferences(map);
    RestoreActive(original, dst, true);
    // Waking the root comes last, after the references and the children's own flags are set; for
    // an inactive original it changes nothing.
    dst->SetActive(original->activeSelf());
    return dst;
}

GameObject* FindGameObject(const std::string& name) {
    return Scene::Current().FindGameObject(name);
}

}  // namespace engine
