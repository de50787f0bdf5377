#include "engine/Scene.h"

#include <algorithm>
#include <atomic>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
namespace {

Scene* g_Current = nullptr;
std::unique_ptr<Scene> g_Default;

std::string Describe(const Component* c) {
    return TypeName(typeid(*c)) + " on '" +
           (c->gameObject() ? c->gameObject()->name() : "?") + "'";
}

/// Runs one hook of `c` at the platform's boundary. The description is built
/// only when the hook throws: hooks run for every component every frame.
template <class F>
void GuardedHook(const char* hook, const Component* c, F&& fn) {
    try {
        fn();
    } catch (...) {
        LogError(std::string("Exception in ") + hook + " of " + Describe(c) + ": " +
                 DescribeException(std::current_exception()));
    }
}

}  // namespace

Scene::Scene() {
    g_Current = this;
}

Scene::~Scene() {
    Clear();
    ReleaseStates();
    for (Component* c : m_Components)
        if (c->m_Scene == this)
            c->m_Scene = nullptr;
    if (g_Current == this)
        g_Current = nullptr;
}

Scene& Scene::Current() {
    if (!g_Current) {
        g_Default = std::make_unique<Scene>();
    }
    return *g_Current;
}

bool Scene::HasCurrent() {
    return g_Current != nullptr;
}

std::size_t Scene::NextStateIndex() {
    static std::size_t next = 0;
    return next++;
}

void Scene::ReleaseStates() {
    // A state's destructor may reach for a state again; that one is made
    // afresh and goes with the scene's members.
    auto states = std::move(m_States);
    auto order = std::move(m_StateOrder);
    m_States.clear();
    m_StateOrder.clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        states[*it].reset();
}

GameObject* Scene::CreateObject(
    std::string name, Transform* parent,
    const std::function<std::unique_ptr<Transform>(GameObject*)>& makeTransform) {
    std::unique_ptr<GameObject> go(new GameObject());
    go->SetName(std::move(name));
    go->m_Transform = makeTransform(go.get());
    GameObject* raw = go.get();
    AdoptRoot(std::move(go));
    if (parent)
        raw->transform()->SetParent(parent, false);
    return raw;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> go) {
    m_RootView.push_back(go.get());
    m_Roots.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* go) {
    auto it =
        std::find_if(m_Roots.begin(), m_Roots.end(), [&](const auto& r) { return r.get() == go; });
    if (it == m_Roots.end())
        return nullptr;
    auto owned = std::move(*it);
    m_Roots.erase(it);
    std::erase(m_RootView, go);
    return owned;
}

GameObject* Scene::FindGameObject(const std::string& name) const {
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* go) -> GameObject* {
        if (!go->activeInHierarchy())
            return nullptr;
        if (go->name() == name)
            return go;
        for (Transform* c : go->transform()->children())
            if (GameObject* f = walk(c->gameObject()))
                return f;
        return nullptr;
    };
    for (GameObject* r : m_RootView)
        if (GameObject* f = walk(r))
            return f;
    return nullptr;
}

bool Scene::IsFindable(const Component* c) {
    return !c->m_Destroying && c->m_GameObject && !c->m_GameObject->IsDestroying() &&
           c->m_GameObject->activeInHierarchy();
}

namespace {

enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4, kAllHooks = 7 };

}  // namespace

void Scene::Register(Component* c) {
    c->m_Scene = this;
    c->m_Seq = m_NextSeq++;
    c->m_Hooks = kAllHooks;
    m_Components.push_back(c);
}

namespace {

template <class List>
auto LiveSlot(List& list, std::uint64_t seq) {
    return std::lower_bound(list.begin(), list.end(), seq,
                            [](const auto& e, std::uint64_t s) { return e.seq < s; });
}

}  // namespace

void Scene::SetListed(LiveList& list, Component* c, bool on) {
    auto it = LiveSlot(list, c->m_Seq);
    const bool present = it != list.end() && it->component == c;
    if (on && !present)
        list.insert(it, {c->m_Seq, c});
    else if (!on && present)
        list.erase(it);
    else
        return;
    ++m_LiveEdits;
}

void Scene::SetEnabledCalled(Component* c, bool on) {
    if (c->m_EnabledCalled == on)
        return;
    c->m_EnabledCalled = on;
    // The frame phases of the scene it registered with are the ones that run it.
    if (Scene* s = c->m_Scene) {
        s->SetListed(s->m_Live, c, on);
        if (c->m_Hooks & kUpdate)
            s->SetListed(s->m_LiveUpdate, c, on);
        if (c->m_Hooks & kLateUpdate)
            s->SetListed(s->m_LiveLateUpdate, c, on);
        if (c->m_Hooks & kFixedUpdate)
            s->SetListed(s->m_LiveFixedUpdate, c, on);
    }
    c->OnLiveChanged(on);
}

// Most components (renderers, data holders) override no frame hook. Each hook
// runs until the base class's empty default answers once; from then on the
// frame skips it for that component.
void Component::Update() { Scene::DropHook(this, kUpdate); }
void Component::LateUpdate() { Scene::DropHook(this, kLateUpdate); }
void Component::FixedUpdate() { Scene::DropHook(this, kFixedUpdate); }

void Scene::DropHook(Component* c, std::uint8_t hook) {
    if (!(c->m_Hooks & hook))
        return;
    c->m_Hooks = static_cast<std::uint8_t>(c->m_Hooks & ~hook);
    if (Scene* s = c->m_Scene) {
        LiveList& list = hook == kUpdate       ? s->m_LiveUpdate
                         : hook == kLateUpdate ? s->m_LiveLateUpdate
                                               : s->m_LiveFixedUpdate;
        s->SetListed(list, c, false);
    }
}

void Scene::Unregister(Component* c) {
    std::erase(m_Components, c);
    std::erase(m_PendingComponents, c);
    if (Scene* s = c->m_Scene) {
        for (LiveList* list :
             {&s->m_Live, &s->m_LiveUpdate, &s->m_LiveLateUpdate, &s->m_LiveFixedUpdate})
            s->SetListed(*list, c, false);
        c->m_Scene = nullptr;
    }
}

void Scene::UpdateComponentState(Component* c) {
    GameObject* go = c->m_GameObject;
    if (!go)
        return;
    const bool active = go->activeInHierarchy() && !c->m_Destroying;
    if (active && !c->m_Awoken) {
        c->m_Awoken = true;
        GuardedHook("Awake", c, [&] { c->Awake(); });
    }
    const bool shouldRun =
        active && c->m_Enabled && c->m_GameObject && c->m_GameObject->activeInHierarchy();
    if (shouldRun && !c->m_EnabledCalled) {
        SetEnabledCalled(c, true);
        if (!c->m_Started)
            m_StartsPending = true;
        GuardedHook("OnEnable", c, [&] { c->OnEnable(); });
    } else if (!shouldRun && c->m_EnabledCalled) {
        SetEnabledCalled(c, false);
        StopRoutinesOf(c);
        GuardedHook("OnDisable", c, [&] { c->OnDisable(); });
    }
}

void Scene::PropagateActivation(GameObject* go) {
    // Index walks: a hook may add components or children as it runs.
    for (size_t i = 0; i < go->m_Components.size(); ++i)
        UpdateComponentState(go->m_Components[i].get());
    const auto children = go->transform()->children();
    for (Transform* child : children)
        PropagateActivation(child->gameObject());
}

template <class F>
void Scene::ForEachLive(const LiveList& list, F&& fn, bool requireStarted) {
    // Hooks may enable, disable or add components as the walk runs: after any
    // change the walk finds its place again by creation order, and it never
    // reaches what was added after it began.
    const std::uint64_t limit = m_NextSeq;
    std::uint64_t edits = m_LiveEdits;
    std::uint64_t last = 0;
    for (size_t i = 0;;) {
        if (edits != m_LiveEdits) {
            edits = m_LiveEdits;
            i = static_cast<size_t>(LiveSlot(list, last + 1) - list.begin());
        }
        if (i >= list.size() || list[i].seq >= limit)
            break;
        Component* c = list[i].component;
        last = list[i].seq;
        ++i;
        if (c->m_Destroying || (requireStarted && !c->m_Started))
            continue;
        fn(c);
    }
}

void Scene::RunFixedUpdate() {
    ForEachLive(
        m_LiveFixedUpdate,
        [](Component* c) { GuardedHook("FixedUpdate", c, [&] { c->FixedUpdate(); }); }, true);
}

void Scene::RunStarts() {
    // Loop until no new component is waiting: a Start may create more components.
    if (!m_StartsPending)
        return;
    for (int pass = 0; pass < 16; ++pass) {
        m_StartsPending = false;
        bool any = false;
        ForEachLive(
            m_Live,
            [&](Component* c) {
                if (c->m_Started)
                    return;
                c->m_Started = true;
                any = true;
                GuardedHook("Start", c, [&] { c->Start(); });
            },
            false);
        if (!any)
            break;
        m_StartsPending = true;
    }
}

void Scene::RunUpdate() {
    ForEachLive(
        m_LiveUpdate, [](Component* c) { GuardedHook("Update", c, [&] { c->Update(); }); }, true);
}

void Scene::RunLateUpdate() {
    ForEachLive(
        m_LiveLateUpdate,
        [](Component* c) { GuardedHook("LateUpdate", c, [&] { c->LateUpdate(); }); }, true);
}

void Scene::SendApplicationFocus(bool focus) {
    ForEachLive(
        m_Live,
        [&](Component* c) { Guarded("OnApplicationFocus", [&] { c->OnApplicationFocus(focus); }); },
        false);
}

void Scene::SendApplicationPause(bool paused) {
    ForEachLive(
        m_Live,
        [&](Component* c) {
            Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        },
        false);
}

void Scene::SendApplicationQuit() {
    ForEachLive(
        m_Live, [](Component* c) { Guarded("OnApplicationQuit", [&] { c->OnApplicationQuit(); }); },
        false);
}

bool Scene::DeliverMessage(const std::string& objectName, const std::string& method,
                           const std::string& arg) {
    GameObject* go = FindGameObject(objectName);
    if (!go) {
        LogWarning("SendMessage " + method + ": no active object named '" + objectName + "'");
        return false;
    }
    bool handled = false;
    const auto comps = go->GetComponents<Component>();
    for (Component* c : comps) {
        if (!c->isActiveAndEnabled())
            continue;
        Guarded("message " + method + " to '" + objectName + "'", [&] {
            if (c->OnMessage(method, arg))
                handled = true;
        });
    }
    if (!handled)
        LogWarning("SendMessage " + method + " has no receiver on '" + objectName + "'");
    return handled;
}

void Scene::MarkDestroy(GameObject* go) {
    if (go->m_Destroying)
        return;
    go->m_Destroying = true;
    m_PendingObjects.push_back(go);
}

void Scene::MarkDestroy(Component* c) {
    if (c->m_Destroying)
        return;
    m_PendingComponents.push_back(c);
}

void Scene::RunDestroyHooks(GameObject* go) {
    for (auto& child : go->m_OwnedChildren)
        RunDestroyHooks(child.get());
    for (auto& c : go->m_Components) {
        if (c->m_Destroying)
            continue;
        c->m_Destroying = true;
        if (c->m_EnabledCalled) {
            SetEnabledCalled(c.get(), false);
            StopRoutinesOf(c.get());
            GuardedHook("OnDisable", c.get(), [&] { c->OnDisable(); });
        }
        if (c->m_Awoken)
            GuardedHook("OnDestroy", c.get(), [&] { c->OnDestroy(); });
    }
}

void Scene::DestroyNow(GameObject* go) {
    RunDestroyHooks(go);
    Transform* parent = go->transform()->parent();
    if (parent) {
        auto& owned = parent->gameObject()->m_OwnedChildren;
        auto it =
            std::find_if(owned.begin(), owned.end(), [&](const auto& g) { return g.get() == go; });
        std::erase(parent->m_Children, go->transform());
        if (it != owned.end()) {
            auto doomed = std::move(*it);
            owned.erase(it);
        }
    } else {
        auto doomed = ReleaseRoot(go);
    }
}

void Scene::FlushDestroyed() {
    // Destroy hooks may destroy more; loop until nothing is pending.
    for (int pass = 0; pass < 16 && (!m_PendingComponents.empty() || !m_PendingObjects.empty());
         ++pass) {
        auto comps = std::move(m_PendingComponents);
        m_PendingComponents.clear();
        for (Component* c : comps) {
            if (std::find(m_Components.begin(), m_Components.end(), c) == m_Components.end())
                continue;
            GameObject* go = c->m_GameObject;
            if (go->m_Destroying)
                continue;  // goes with its object
            c->m_Destroying = true;
            if (c->m_EnabledCalled) {
                SetEnabledCalled(c, false);
                StopRoutinesOf(c);
                GuardedHook("OnDisable", c, [&] { c->OnDisable(); });
            }
            if (c->m_Awoken)
                GuardedHook("OnDestroy", c, [&] { c->OnDestroy(); });
            auto& list = go->m_Components;
            auto it =
                std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                auto doomed = std::move(*it);
                list.erase(it);
            }
        }
        auto objs = std::move(m_PendingObjects);
        m_PendingObjects.clear();
        // Only the top-most marked objects: their descendants go with them.
        for (GameObject* go : objs) {
            bool underMarked = false;
            for (Transform* p = go->transform()->parent(); p; p = p->parent())
                if (std::find(objs.begin(), objs.end(), p->gameObject()) != objs.end())
                    underMarked = true;
            if (!underMarked)
                DestroyNow(go);
        }
    }
}

void Scene::Clear() {
    if (m_Clearing)
        return;
    m_Clearing = true;
    for (GameObject* r : std::vector<GameObject*>(m_RootView))
        MarkDestroy(r);
    FlushDestroyed();
    m_Roots.clear();
    m_RootView.clear();
    m_Clearing = false;
}

}  // namespace engine
