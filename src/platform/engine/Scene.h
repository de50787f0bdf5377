#pragma once
// The scene: owner of every object, and the one place that decides the order
// of lifecycle calls.
//
// Order within a frame (driven by Engine::RunFrame): fixed steps (FixedUpdate),
// pending Starts, Update, routines, tweens, LateUpdate, then the deferred
// destroys. Components added during a phase get Start before their first
// Update, which is the next Update phase that runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Transform;
template <class T>
class Ref;
template <class T>
T* ComponentCast(Component* c);

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The running scene: the newest one alive (a world that ends hands back
    /// to the one current before it). A default one is made on first use if
    /// none exists.
    static Scene& Current();
    static bool HasCurrent();

    /// Makes a scene the current one for a scope (a world that ends tears
    /// itself down in its own state, whichever world is running).
    class Entered {
      public:
        explicit Entered(Scene& scene);
        ~Entered();
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;

      private:
        Scene* m_Previous;
    };

    /// State that belongs to this world (a registry, a singleton's slot): made
    /// on first use and destroyed with the scene, after its objects, newest
    /// first. A new world starts with none. T needs a default constructor.
    template <class T>
    T& State() {
        const std::size_t index = StateIndex<T>();
        if (index < m_States.size() && m_States[index]) [[likely]]
            return static_cast<StateHolder<T>&>(*m_States[index]).value;
        return MakeState<T>(index);
    }

    GameObject* CreateObject(
        std::string name, Transform* parent,
        const std::function<std::unique_ptr<Transform>(GameObject*)>& makeTransform);

    const std::vector<GameObject*>& roots() const { return m_RootView; }

    template <class T>
    T* FindObjectOfType() const {
        for (const ListEntry& e : m_Components.entries)
            if (auto* t = ComponentCast<T>(e.component); t && IsFindable(e.component))
                return t;
        return nullptr;
    }
    GameObject* FindGameObject(const std::string& name) const;

    void RunFixedUpdate();
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();
    /// Deletes what Destroy marked this frame, and what the destroy hooks mark
    /// as they run, for up to kMaxPasses rounds; the rest waits for the next frame.
    void FlushDestroyed();
    /// Rounds of Start (a Start adding components) and of destroys (an
    /// OnDestroy destroying more) one frame runs.
    static constexpr int kMaxPasses = 16;

    void SendApplicationFocus(bool focus);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    /// Delivers a message to the components of the first active object with that
    /// name; returns false (and logs) when nobody knew the method.
    bool DeliverMessage(const std::string& objectName, const std::string& method,
                        const std::string& arg);

    /// Destroys everything now (end of a test or of the process).
    void Clear();

    // Used by GameObject and Component.
    void Register(Component* c);
    /// Takes `c` out of the scene it registered with (not necessarily this one).
    static void Unregister(Component* c);
    void AdoptRoot(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject* go);
    /// Moves a root object to `index` among the roots (clamped).
    void SetRootIndex(GameObject* go, int index);
    void MarkDestroy(GameObject* go);
    void MarkDestroy(Component* c);
    /// Runs Awake/OnEnable or OnDisable down the tree after an activation change.
    void PropagateActivation(GameObject* go);
    void UpdateComponentState(Component* c);

  private:
    struct StateBase {
        virtual ~StateBase() = default;
    };
    template <class T>
    struct StateHolder final : StateBase {
        T value{};
    };
    static std::size_t NextStateIndex();
    template <class T>
    static std::size_t StateIndex() {
        static const std::size_t index = NextStateIndex();
        return index;
    }
    template <class T>
    T& MakeState(std::size_t index) {
        // The value is made before it is stored: its constructor may make other states.
        auto holder = std::make_unique<StateHolder<T>>();
        T& value = holder->value;
        if (index >= m_States.size())
            m_States.resize(index + 1);
        m_States[index] = std::move(holder);
        m_StateOrder.push_back(index);
        return value;
    }
    void ReleaseStates();

    static bool IsFindable(const Component* c);
    struct ListEntry {
        std::uint64_t seq;     ///< the component's registration order
        Component* component;  ///< null: a hole left by a removal
    };
    /// Components by creation order. A removal leaves a hole (found by binary
    /// search, so tearing down n components costs n log n, not n squared);
    /// the holes are swept out once they are half the list.
    struct ComponentList {
        std::vector<ListEntry> entries;
        std::size_t holes = 0;
    };
    /// Calls `fn` for each component of `list` that is still in it when
    /// reached, in creation order, among those that existed when the walk began.
    template <class F>
    void ForEachLive(const ComponentList& list, F&& fn, bool requireStarted);
    /// Sets whether OnEnable ran (and OnDisable has not), keeping the live lists in step.
    void SetEnabledCalled(Component* c, bool on);
    void SetListed(ComponentList& list, Component* c, bool on);
    /// Called by the base class's empty Update/LateUpdate/FixedUpdate: `c`
    /// does not override that hook, so the frame stops calling it.
    friend class Component;
    static void DropHook(Component* c, std::uint8_t hook);
    static bool HasFreeingAncestor(const GameObject* go);
    /// Moves the objects of `owned` marked for freeing to `doomed`, keeping
    /// the order of the rest.
    static void TakeFreeing(std::vector<std::unique_ptr<GameObject>>& owned,
                            std::vector<std::unique_ptr<GameObject>>& doomed);
    void DestroyPendingComponents();
    void DestroyPendingObjects();
    void RunDestroyHooks(GameObject* go);
    void RunDestroyHooks(Component* c);

    std::vector<std::unique_ptr<GameObject>> m_Roots;
    std::vector<GameObject*> m_RootView;
    ComponentList m_Components;  ///< every registered component
    // The frame phases walk these and skip the pooled, inactive majority; the
    // per-hook lists hold only components that override the hook. Each holds
    // the components whose OnEnable ran and OnDisable has not.
    ComponentList m_Live;
    ComponentList m_LiveUpdate;
    ComponentList m_LiveLateUpdate;
    ComponentList m_LiveFixedUpdate;
    std::uint64_t m_LiveEdits = 0;
    std::uint64_t m_NextSeq = 1;
    bool m_StartsPending = false;  ///< a component is enabled and has not started
    // Held by handle: what a pending entry names may be freed with its
    // parent before its own turn comes.
    std::vector<Ref<GameObject>> m_PendingObjects;
    std::vector<Ref<Component>> m_PendingComponents;
    bool m_Clearing = false;
    std::vector<std::unique_ptr<StateBase>> m_States;  ///< by the type's index
    std::vector<std::size_t> m_StateOrder;             ///< creation order
};

}  // namespace engine
