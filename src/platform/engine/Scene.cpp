/*
 * Keeps the object tree of a world and drives its components' lifecycle hooks. A component
 * registers with a rising sequence number, joins the live lists when OnEnable is due, and is
 * called from there by the frame phases in creation order. Hooks may create, enable, disable or
 * destroy things while a walk is running, so the lists leave holes instead of shifting, and
 * destruction is only queued until FlushDestroyed. The current scene is a global pointer that
 * constructors, destructors and Entered scopes move.
 */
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
/// Every scene alive, oldest first: the newest is the current one.
std::vector<Scene*>& LiveScenes() {
    // Never destroyed: the fallback world ends among the static destructors.
    static auto* scenes = new std::vector<Scene*>();
    return *scenes;
}

std::string Describe(const Component* c) {
    // Dereferencing inside typeid yields the component's dynamic type, so the log names the
    // derived class.
    return TypeName(typeid(*c)) + " on '" + (c->gameObject() ? c->gameObject()->name() : "?") + "'";
}

/// Runs one hook of `c` at the platform's boundary. The description is built
/// only when the hook throws: hooks run for every component every frame.
template <class F>
void GuardedHook(const char* hook, const Component* c, F&& fn) {
    // An exception ends only this hook: it is logged and the caller goes on with the next
    // component. The component must still exist at that point, because the handler describes it.
    try {
        fn();
    } catch (...) {
        LogError(std::string("Exception in ") + hook + " of " + Describe(c) + ": " +
                 DescribeException(std::current_exception()));
    }
}

}  // namespace

Scene::Scene() {
    LiveScenes().push_back(this);
    g_Current = this;
}

Scene::~Scene() {
    // Its own hooks and states run in their own world, whichever is current.
    g_Current = this;
    // Objects go before states, so that destroy hooks can still reach the registries and
    // singletons kept in them.
    Clear();
    ReleaseStates();
    // Components still listed here may outlive the scene. With the back pointer null, a later
    // Unregister returns early instead of touching freed lists.
    for (const ListEntry& e : m_Components.entries)
        if (e.component && e.component->m_Scene == this)
            e.component->m_Scene = nullptr;
    auto& live = LiveScenes();
    std::erase(live, this);
    // The newest remaining scene takes over. With A, B and C alive, ending C gives B, while ending
    // A gives C again.
    g_Current = live.empty() ? nullptr : live.back();
}

Scene& Scene::Current() {
    if (!g_Current) {
        // The constructor sets g_Current itself, so the dereference below needs no assignment
        // here.
        g_Default = std::make_unique<Scene>();
    }
    return *g_Current;
}

bool Scene::HasCurrent() {
    return g_Current != nullptr;
}

Scene::Entered::Entered(Scene& scene) : m_Previous(g_Current) {
    g_Current = &scene;
}

Scene::Entered::~Entered() {
    // Puts the saved pointer back as it was, null included, so nested scopes must end in reverse
    // order and the saved scene must still be alive.
    g_Current = m_Previous;
}

std::size_t Scene::NextStateIndex() {
    // One counter serves all scenes, so a type has the same index in each of them. A scene whose
    // first state has index 5 grows m_States to 6 slots and leaves 0 to 4 null.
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
    // If A's constructor makes B, B is recorded first, since MakeState records a state after
    // building it. Going backwards destroys A while B still exists, so references A kept to B stay
    // valid.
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
    // The object becomes a root even when it will get a parent, so the scene owns it before
    // SetParent moves it.
    AdoptRoot(std::move(go));
    if (parent)
        raw->transform()->SetParent(parent, false);
    return raw;
}

// Reorders only m_RootView, the order seen by roots() and FindGameObject; m_Roots keeps its own
// order and the ownership. An object that is not a root is ignored.
void Scene::SetRootIndex(GameObject* go, int index) {
    auto it = std::find(m_RootView.begin(), m_RootView.end(), go);
    if (it == m_RootView.end())
        return;
    m_RootView.erase(it);
    // Clamped after the erase, so the upper bound means the last place. Moving A to 5 in A, B, C
    // leaves B, C, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(m_RootView.size()));
    m_RootView.insert(m_RootView.begin() + index, go);
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> go) {
    m_RootView.push_back(go.get());
    m_Roots.push_back(std::move(go));
}

// Hands ownership to the caller and drops the object from both root lists; dropping the result
// destroys the object. Returns null when it is not a root.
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
    // Depth first, a parent before its children, in root order. An inactive object hides its whole
    // subtree. The lambda is a std::function so that it can call itself.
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

// Single bits, so that m_Hooks can hold any combination in one byte; kAllHooks is 1 + 2 + 4.
enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4, kAllHooks = 7 };

}  // namespace

void Scene::Register(Component* c) {
    c->m_Scene = this;
    c->m_Seq = m_NextSeq++;
    c->m_Hooks = kAllHooks;
    // Sequence numbers only grow, so appending keeps the list sorted, which the binary search in
    // LiveSlot relies on. The live lists are joined later, through SetEnabledCalled.
    m_Components.entries.push_back({c->m_Seq, c});
}

namespace {

template <class List>
auto LiveSlot(List& list, std::uint64_t seq) {
    // Gives the first entry whose number is at least seq, which is also where a missing one has to
    // be inserted.
    return std::lower_bound(list.begin(), list.end(), seq,
                            [](const auto& e, std::uint64_t s) { return e.seq < s; });
}

}  // namespace

void Scene::SetListed(ComponentList& list, Component* c, bool on) {
    auto& entries = list.entries;
    auto it = LiveSlot(entries, c->m_Seq);
    // True for a hole as well: a removed component leaves its number behind, so its old place can
    // be found again.
    const bool slot = it != entries.end() && it->seq == c->m_Seq;
    if (on) {
        if (!slot) {
            // A component joining late goes to its place by creation order, not to the end. That
            // shifts later entries, so the edit count must change for walks in progress.
            entries.insert(it, {c->m_Seq, c});
            ++m_LiveEdits;
        } else if (!it->component) {
            // Refilling a hole moves nothing, so no walk has to find its place again.
            it->component = c;
            --list.holes;
        }
        return;
    }
    if (!slot || !it->component)
        return;
    // Blanking the entry keeps indices valid. Sweeping needs more than 32 holes that also exceed
    // half the list: 60 entries are swept at the 33rd hole, 100 entries at the 51st.
    it->component = nullptr;
    // Sweeping moves the entries: a walk in progress finds its place again.
    if (++list.holes > 32 && list.holes * 2 > entries.size()) {
        std::erase_if(entries, [](const ListEntry& e) { return !e.component; });
        list.holes = 0;
        ++m_LiveEdits;
    }
}

void Scene::SetEnabledCalled(Component* c, bool on) {
    if (c->m_EnabledCalled == on)
        return;
    c->m_EnabledCalled = on;
    // The frame phases of the scene it registered with are the ones that run it.
    if (Scene* s = c->m_Scene) {
        s->SetListed(s->m_Live, c, on);
        // A cleared bit keeps the component out of that phase's list even when it is enabled
        // again.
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
void Component::Update() {
    // An override must not call this base version: that clears the bit and ends its own updates.
    Scene::DropHook(this, kUpdate);
}
void Component::LateUpdate() {
    Scene::DropHook(this, kLateUpdate);
}
void Component::FixedUpdate() {
    Scene::DropHook(this, kFixedUpdate);
}

void Scene::DropHook(Component* c, std::uint8_t hook) {
    if (!(c->m_Hooks & hook))
        return;
    // Cleared before the removal, so later enabling does not list the component for this hook
    // again; Register is what sets the bits.
    c->m_Hooks = static_cast<std::uint8_t>(c->m_Hooks & ~hook);
    if (Scene* s = c->m_Scene) {
        ComponentList& list = hook == kUpdate       ? s->m_LiveUpdate
                              : hook == kLateUpdate ? s->m_LiveLateUpdate
                                                    : s->m_LiveFixedUpdate;
        s->SetListed(list, c, false);
    }
}

void Scene::Unregister(Component* c) {
    Scene* s = c->m_Scene;
    if (!s)
        return;
    // Being absent from a list is harmless, since SetListed ignores it, so disabled components
    // need no separate path. No hooks run here.
    for (ComponentList* list : {&s->m_Components, &s->m_Live, &s->m_LiveUpdate,
                                &s->m_LiveLateUpdate, &s->m_LiveFixedUpdate})
        s->SetListed(*list, c, false);
    c->m_Scene = nullptr;
}

void Scene::UpdateComponentState(Component* c) {
    GameObject* go = c->m_GameObject;
    if (!go)
        return;
    const bool active = go->activeInHierarchy() && !c->m_Destroying;
    if (active && !c->m_Awoken) {
        // Set before the call, so that a nested state update from inside Awake cannot run it
        // twice. Awake needs an active object but not an enabled component.
        c->m_Awoken = true;
        GuardedHook("Awake", c, [&] { c->Awake(); });
    }
    // Awake may have disabled the component, deactivated the object or detached the component, so
    // these are read again afterwards.
    const bool shouldRun =
        active && c->m_Enabled && c->m_GameObject && c->m_GameObject->activeInHierarchy();
    if (shouldRun && !c->m_EnabledCalled) {
        SetEnabledCalled(c, true);
        if (!c->m_Started)
            m_StartsPending = true;
        GuardedHook("OnEnable", c, [&] { c->OnEnable(); });
    } else if (!shouldRun && c->m_EnabledCalled) {
        // The component leaves the live lists and its routines stop before OnDisable runs.
        SetEnabledCalled(c, false);
        StopRoutinesOf(c);
        GuardedHook("OnDisable", c, [&] { c->OnDisable(); });
    }
}

void Scene::PropagateActivation(GameObject* go) {
    // Index walks: a hook may add components or children as it runs.
    for (size_t i = 0; i < go->m_Components.size(); ++i)
        UpdateComponentState(go->m_Components[i].get());
    // Copied after the components' hooks, so children those hooks added are included, while
    // changes made during the recursion do not disturb the loop.
    const auto children = go->transform()->children();
    for (Transform* child : children)
        PropagateActivation(child->gameObject());
}

template <class F>
void Scene::ForEachLive(const ComponentList& list, F&& fn, bool requireStarted) {
    // Hooks may enable, disable or add components as the walk runs: after any
    // change the walk finds its place again by creation order, and it never
    // reaches what was added after it began.
    const auto& entries = list.entries;
    // Components registered during the walk get numbers from here up; as the list is sorted, the
    // first such entry ends the walk.
    const std::uint64_t limit = m_NextSeq;
    std::uint64_t edits = m_LiveEdits;
    std::uint64_t last = 0;
    for (size_t i = 0;;) {
        if (edits != m_LiveEdits) {
            edits = m_LiveEdits;
            // With entries 2, 5, 9 and last = 5, inserting 3 shifts 9 to index 3. Searching for 6
            // lands there, so 5 is not repeated and 3 waits for the next walk.
            i = static_cast<size_t>(LiveSlot(entries, last + 1) - entries.begin());
        }
        if (i >= entries.size() || entries[i].seq >= limit)
            break;
        // Everything needed is read and the index advanced before fn runs, because fn may
        // reallocate the entries.
        Component* c = entries[i].component;
        last = entries[i].seq;
        ++i;
        // Skips holes, components being destroyed and, for the frame hooks, those whose Start has
        // not run yet.
        if (!c || c->m_Destroying || (requireStarted && !c->m_Started))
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
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Cleared before the walk so that an OnEnable inside a Start can set it again. New
        // components usually take two passes: one runs their Starts, the next finds none and
        // returns.
        m_StartsPending = false;
        bool any = false;
        ForEachLive(
            m_Live,
            [&](Component* c) {
                if (c->m_Started)
                    return;
                // Set first, so a Start that throws is logged and not retried.
                c->m_Started = true;
                any = true;
                GuardedHook("Start", c, [&] { c->Start(); });
            },
            false);
        if (!any)
            return;
        // Matters when the passes run out: the flag stays set and the next call resumes.
        m_StartsPending = true;
    }
    LogWarning("Scene: Start kept adding components for " + std::to_string(kMaxPasses) +
               " rounds this frame; the components still waiting start next frame");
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
        // Checked for each component in turn, since an earlier receiver may have disabled this
        // one. Delivery goes on after a component has handled the message.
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
    // Set at once, so marking an object again adds no second entry.
    go->m_Destroying = true;
    m_PendingObjects.emplace_back(go);
}

void Scene::MarkDestroy(Component* c) {
    if (c->m_Destroying)
        return;
    // m_Destroying stays unset here because DestroyPendingComponents reads it as "hooks already
    // run" and would skip the entry. A component marked twice is queued twice, and that same check
    // drops the second.
    m_PendingComponents.emplace_back(c);
}

void Scene::RunDestroyHooks(Component* c) {
    // Set first, so that nothing its own hooks trigger can enable it again. OnDisable then runs
    // only if OnEnable was due, and OnDestroy only if Awake was called.
    c->m_Destroying = true;
    if (c->m_EnabledCalled) {
        SetEnabledCalled(c, false);
        StopRoutinesOf(c);
        GuardedHook("OnDisable", c, [&] { c->OnDisable(); });
    }
    if (c->m_Awoken)
        GuardedHook("OnDestroy", c, [&] { c->OnDestroy(); });
}

void Scene::RunDestroyHooks(GameObject* go) {
    // Index walks: a hook may add children or components as it runs.
    for (size_t i = 0; i < go->m_OwnedChildren.size(); ++i)
        RunDestroyHooks(go->m_OwnedChildren[i].get());
    for (size_t i = 0; i < go->m_Components.size(); ++i)
        if (Component* c = go->m_Components[i].get(); !c->m_Destroying)
            RunDestroyHooks(c);
}

void Scene::DestroyPendingComponents() {
    // Takes the batch away, so marks made by hooks collect in a fresh list for the next pass.
    const auto marked = std::exchange(m_PendingComponents, {});
    for (const Ref<Component>& ref : marked) {
        Component* c = ref.Get();
        if (!c || c->m_Destroying)
            continue;
        GameObject* go = c->m_GameObject;
        if (go->m_Destroying)
            continue;  // goes with its object
        RunDestroyHooks(c);
        auto& list = go->m_Components;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
        if (it != list.end()) {
            // Moved out before the erase, so the destructor runs when the object's list no longer
            // holds it.
            auto doomed = std::move(*it);
            list.erase(it);
        }
    }
}

bool Scene::HasFreeingAncestor(const GameObject* go) {
    for (const Transform* p = go->transform()->parent(); p; p = p->parent())
        if (p->gameObject()->m_Freeing)
            return true;
    return false;
}

void Scene::TakeFreeing(std::vector<std::unique_ptr<GameObject>>& owned,
                        std::vector<std::unique_ptr<GameObject>>& doomed) {
    // Stable compaction in place: A, X, B, Y with X and Y marked becomes A, B plus two empty
    // slots, which the erase below trims.
    auto keep = owned.begin();
    for (auto& g : owned) {
        if (g->m_Freeing)
            doomed.push_back(std::move(g));
        else
            *keep++ = std::move(g);
    }
    owned.erase(keep, owned.end());
}

void Scene::DestroyPendingObjects() {
    // Everything under another marked object goes with it; that is settled
    // before anything is freed, because freeing one frees its subtree.
    const auto marked = std::exchange(m_PendingObjects, {});
    // Only the topmost objects get a direct hook call: if A and its child B are both marked, the
    // recursion from A reaches B.
    std::vector<GameObject*> tops;
    for (const Ref<GameObject>& ref : marked)
        if (GameObject* go = ref.Get())
            go->m_Freeing = true;
    for (const Ref<GameObject>& ref : marked)
        if (GameObject* go = ref.Get(); go && !HasFreeingAncestor(go))
            tops.push_back(go);
    for (GameObject* go : tops)
        RunDestroyHooks(go);

    // The hooks may have moved objects: settle again, then each owner lets go
    // of all its doomed children in one sweep, so a teardown stays linear.
    std::vector<Transform*> parents;
    bool anyRoot = false;
    for (const Ref<GameObject>& ref : marked) {
        GameObject* go = ref.Get();
        if (!go || HasFreeingAncestor(go))
            continue;
        if (Transform* p = go->transform()->parent())
            parents.push_back(p);
        else
            anyRoot = true;
    }
    // A parent appears once per marked child; removing duplicates means its lists are swept once.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    // Holds the objects until the function returns, so no owner list or child view names them when
    // their destructors run.
    std::vector<std::unique_ptr<GameObject>> doomed;
    for (Transform* p : parents) {
        // The child view and the owning list must lose the same objects, or the view would keep
        // dangling pointers.
        std::erase_if(p->m_Children, [](const Transform* t) { return t->gameObject()->m_Freeing; });
        TakeFreeing(p->gameObject()->m_OwnedChildren, doomed);
    }
    if (anyRoot) {
        std::erase_if(m_RootView, [](const GameObject* g) { return g->m_Freeing; });
        TakeFreeing(m_Roots, doomed);
    }
}

void Scene::FlushDestroyed() {
    // Destroy hooks may destroy more; loop until nothing is pending.
    for (int pass = 0;
         pass < kMaxPasses && (!m_PendingComponents.empty() || !m_PendingObjects.empty()); ++pass) {
        // Each pass handles components first; one whose object is also marked is left to go with
        // that object.
        DestroyPendingComponents();
        DestroyPendingObjects();
    }
    if (!m_PendingComponents.empty() || !m_PendingObjects.empty())
        LogWarning("Scene: OnDestroy kept destroying for " + std::to_string(kMaxPasses) +
                   " rounds this frame; " +
                   std::to_string(m_PendingObjects.size() + m_PendingComponents.size()) +
                   " destroys wait for the next frame");
}

void Scene::Clear() {
    // A destroy hook may call Clear again; the nested call does nothing.
    if (m_Clearing)
        return;
    m_Clearing = true;
    for (GameObject* r : std::vector<GameObject*>(m_RootView))
        MarkDestroy(r);
    FlushDestroyed();
    // Roots left after the passes, such as ones created by destroy hooks, are released here
    // without going through RunDestroyHooks.
    m_Roots.clear();
    m_RootView.clear();
    m_Clearing = false;
}

}  // namespace engine
