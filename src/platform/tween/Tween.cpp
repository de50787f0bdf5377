/*
 * Runs tweens: timed changes of a value, with delay, loops, easing and callbacks, kept in a
 * registry that belongs to the current scene. Each frame UpdateAll passes a time step to every
 * root tween; AdvanceRoot uses up the delay, Run guards against re-entry, and GoTo moves to the
 * new elapsed time, applies the driver, fires OnUpdate and lets Settle decide on completion.
 * Callbacks may create, complete or kill tweens in the middle of this, so a kill only marks the
 * tween, and its callbacks and driver are released when the outermost BusyScope closes. A tween
 * with a parent is driven by its sequence and refuses most direct control.
 */
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

// m_Id is the exact object and m_Owner its game object, so a tween made on a component can be
// found through either. Null leaves the target untracked, and an untracked target matches nothing.
TweenTarget::TweenTarget(const Object* object) {
    if (!object)
        return;
    m_Id = object;
    m_Token = object->Token();
    m_Tracked = true;
    if (auto* go = dynamic_cast<const GameObject*>(object))
        m_Owner = go;
    else if (auto* c = dynamic_cast<const Component*>(object))
        m_Owner = c->gameObject();
}

// Identity is the transform, but the lifetime token comes from its game object. A transform with
// no game object is left untracked, like null.
TweenTarget::TweenTarget(const Transform* transform) {
    if (!transform || !transform->gameObject())
        return;
    m_Id = transform;
    m_Owner = transform->gameObject();
    m_Token = transform->gameObject()->Token();
    m_Tracked = true;
}

// A game object as query also matches tweens made on its components and transform; a component or
// transform matches only itself. A tween on transform T of object G is found by T and by G, but a
// tween on G is not found by T.
bool TweenTarget::Matches(const TweenTarget& query) const {
    if (!m_Tracked || !query.m_Tracked)
        return false;
    if (m_Id == query.m_Id)
        return true;
    const bool queryIsGameObject = query.m_Id == query.m_Owner;
    return queryIsGameObject && m_Owner == query.m_Id;
}

// The world's tween set, kept by the scene: a tween of a world that is gone
// was killed with it. Work that runs callbacks holds a BusyScope; killed
// tweens keep their callbacks until the outermost scope ends, because one of
// those callbacks may be the one running.
struct TweenRegistry {
    std::vector<TweenPtr> roots;  ///< creation order
    std::vector<TweenPtr> dead;
    int busy = 0;

    TweenRegistry() = default;
    TweenRegistry(const TweenRegistry&) = delete;
    TweenRegistry& operator=(const TweenRegistry&) = delete;
    ~TweenRegistry() { Reset(); }

    static TweenRegistry& Get() { return Scene::Current().State<TweenRegistry>(); }

    // Drops everything without firing OnKill. The list is moved out first so the loop walks a
    // local copy, whatever the released callbacks do to the registry. Zeroing busy is why
    // ~BusyScope tests for a positive count: a scope may still be open on the stack.
    void Reset() {
        auto old = std::move(roots);
        roots.clear();
        dead.clear();
        busy = 0;
        for (auto& t : old) {
            t->m_Killed = true;
            t->KillChildren();
            t->ReleaseResources();
        }
    }

    // Moves the dead list out before releasing, because destroying a callback's captures can run
    // code that kills more tweens. Roots are erased here and not at the kill, so the index walk in
    // UpdateAll stays valid. Tweens that gained a parent leave the list too.
    void Flush() {
        auto released = std::move(dead);
        dead.clear();
        for (auto& t : released)
            t->ReleaseResources();
        std::erase_if(roots, [](const TweenPtr& t) { return t->m_Killed || t->m_Parent; });
    }

    static bool IsLiveRoot(const Tween& t) {
        return !t.m_Killed && !t.m_Parent && t.m_Target.IsAlive();
    }
};

namespace {

// Scopes nest: when a callback under UpdateAll calls KillAll, busy goes from 1 to 2 and back to 1,
// and the flush waits until UpdateAll's own scope ends.
struct BusyScope {
    BusyScope() { ++TweenRegistry::Get().busy; }
    ~BusyScope() {
        auto& r = TweenRegistry::Get();
        if (r.busy > 0 && --r.busy == 0)
            r.Flush();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Positions at a loop boundary land on the next loop; the very end stays on the last.
struct LoopPosition {
    int loop;
    double fraction;
};

// With duration 2 and 3 loops (total 6), elapsed 4 gives loop 2 at fraction 0, while elapsed 6
// gives loop 2 at fraction 1. A duration of 0 is answered first, as the end of the last loop, to
// keep it out of the division.
LoopPosition LocateLoop(double elapsed, double duration, int loops, double total) {
    if (duration <= 0)
        return {std::max(loops - 1, 0), 1.0};
    if (elapsed >= total)
        return {loops - 1, 1.0};
    const double k = std::floor(elapsed / duration);
    // Capped before the cast, since converting a double outside the range of int is undefined; an
    // endless tween has no upper limit on its loop number.
    const int loop = static_cast<int>(std::min<double>(k, std::numeric_limits<int>::max() - 1));
    return {loop, std::clamp((elapsed - k * duration) / duration, 0.0, 1.0)};
}

}  // namespace

// ---------------------------------------------------------------- Tween

Tween::Tween(TweenTarget target) : m_Target(target) {}

Tween::~Tween() = default;

bool Tween::IsActive() const {
    return !m_Killed && m_Target.IsAlive();
}

// A child has no pause state of its own that counts; it plays when the outermost sequence does.
bool Tween::IsPlaying() const {
    if (!IsActive() || m_Completed)
        return false;
    return m_Parent ? m_Parent->IsPlaying() : !m_Paused;
}

// Infinity for endless loops means the end test in Settle is not met and the clamp in GoTo sets no
// upper limit.
double Tween::TotalDuration() const {
    if (m_Loops < 0)
        return std::numeric_limits<double>::infinity();
    return m_Duration * LoopCount();
}

// Logs and returns true when a setting may no longer change. It covers delay, loops, target and
// relative mode, which the run relies on once begun; ease, callbacks, auto-kill and update mode do
// not go through it.
bool Tween::SettingsLocked(const char* what) const {
    if (m_Parent) {
        LogWarning(std::string("Tween: ") + what +
                   " on a tween inside a sequence is ignored; set it before adding the tween");
        return true;
    }
    if (m_Started) {
        LogWarning(std::string("Tween: ") + what +
                   " after the tween started is ignored; set it when creating the tween");
        return true;
    }
    return false;
}

TweenPtr Tween::SetEase(Ease ease) {
    m_Ease = ease;
    return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
    if (!SettingsLocked("SetDelay")) {
        // Written as a negated comparison so that NaN is caught along with negative values.
        if (!(seconds >= 0)) {
            LogWarning("Tween: SetDelay(" + std::to_string(seconds) + ") is not a delay; using 0");
            seconds = 0;
        }
        m_Delay = m_DelayLeft = seconds;
    }
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
    if (!SettingsLocked("SetLoops")) {
        // Any negative count becomes -1, meaning endless, and 0 becomes 1.
        m_Loops = loops < 0 ? -1 : std::max(loops, 1);
        m_LoopType = type;
    }
    return shared_from_this();
}

TweenPtr Tween::SetAutoKill(bool autoKill) {
    m_AutoKill = autoKill;
    return shared_from_this();
}

// Selects the unscaled frame time in UpdateAll. It is read for roots only, since children get
// their time from the sequence.
TweenPtr Tween::SetIndependentUpdate(bool independent) {
    m_Independent = independent;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(TweenTarget target) {
    if (!SettingsLocked("SetTarget"))
        m_Target = target;
    return shared_from_this();
}

// A killed tween takes no callback: its resources may already be released, and a new one would
// keep its captures alive as long as the tween.
TweenPtr Tween::OnComplete(Action<> callback) {
    if (!m_Killed)
        m_OnComplete = std::move(callback);
    return shared_from_this();
}

TweenPtr Tween::OnUpdate(Action<> callback) {
    if (!m_Killed)
        m_OnUpdate = std::move(callback);
    return shared_from_this();
}

TweenPtr Tween::OnKill(Action<> callback) {
    if (!m_Killed)
        m_OnKill = std::move(callback);
    return shared_from_this();
}

TweenPtr Tween::Pause() {
    if (m_Parent && !m_Killed)
        LogWarning("Tween: Pause on a tween inside a sequence is ignored; pause the sequence");
    else
        m_Paused = true;
    return shared_from_this();
}

TweenPtr Tween::Play() {
    if (m_Parent && !m_Killed)
        LogWarning("Tween: Play on a tween inside a sequence is ignored; play the sequence");
    else
        m_Paused = false;
    return shared_from_this();
}

// Called from the first GoTo before the total is computed. Without it an endless tween of duration
// 0 would have an infinite total and could not reach its end.
void Tween::BeginPlay() {
    if (m_Loops < 0 && m_Duration <= 0) {
        LogWarning("Tween: infinite loops of a tween with no duration play once");
        m_Loops = 1;
    }
}

void Tween::FireUpdate() {
    if (m_OnUpdate)
        Guarded("tween OnUpdate", [&] { m_OnUpdate(); });
}

void Tween::FireComplete() {
    if (m_OnComplete)
        Guarded("tween OnComplete", [&] { m_OnComplete(); });
}

// Needs an open BusyScope, whose end triggers the flush. The flag is set first, so a Kill from
// within OnKill returns at once and OnKill fires a single time. Raising the generation makes a
// GoTo further up the stack stop before Settle. The dead list holds a reference, which keeps a
// running callback alive until the flush.
void Tween::MarkKilled(bool notify) {
    if (m_Killed)
        return;
    m_Killed = true;
    ++m_Generation;
    auto& registry = TweenRegistry::Get();
    registry.dead.push_back(shared_from_this());
    KillChildren();
    if (notify && m_OnKill)
        Guarded("tween OnKill", [&] { m_OnKill(); });
}

void Tween::ReleaseResources() {
    m_OnComplete = nullptr;
    m_OnUpdate = nullptr;
    m_OnKill = nullptr;
}

bool Tween::Touches(const TweenTarget& query) const {
    return m_Target.IsAlive() && m_Target.Matches(query);
}

// Completion fires on the step that reaches the end, not again while the tween stays there. Moving
// backward fires nothing; it only clears the flag, so that reaching the end again fires once more.
void Tween::Settle(bool forward) {
    const double total = TotalDuration();
    const bool atEnd = m_Elapsed >= total;
    if (!forward) {
        // With a total of 0 the tween is at its end at any elapsed time, so going backward has to
        // clear the flag regardless.
        if (!atEnd || total <= 0)
            m_Completed = false;
        return;
    }
    if (!atEnd) {
        m_Completed = false;
    } else if (!m_Completed) {
        m_Completed = true;
        FireComplete();
    }
}

void Tween::Kill(bool complete) {
    if (!IsActive())
        return;
    if (m_Parent) {
        LogWarning("Tween: Kill on a tween inside a sequence is ignored; kill the sequence");
        return;
    }
    // Called from one of the tween's own callbacks, so completing now would re-enter GoTo. Run
    // carries out both requests once the current step returns. A plain kill needs no such wait.
    if (complete && m_Running) {
        m_CompleteRequested = m_KillRequested = true;
        return;
    }
    BusyScope busy;
    if (complete)
        Complete();
    // Does nothing if Complete already ended in an auto-kill, so OnKill is not fired twice.
    MarkKilled(true);
}

// Jumps to the end, skipping any remaining delay, and works on a paused tween too. From inside the
// tween's own callbacks it only leaves a request for Run.
void Tween::Complete() {
    if (!IsActive())
        return;
    if (m_Parent) {
        LogWarning(
            "Tween: Complete on a tween inside a sequence is ignored; complete the sequence");
        return;
    }
    if (m_Completed)
        return;
    if (m_Running) {
        m_CompleteRequested = true;
        return;
    }
    BusyScope busy;
    m_CompleteRequested = true;
    Run(std::nullopt);
}

// Performs one step of a root tween and then whatever its callbacks asked for. Without an elapsed
// value there is no normal step, only the pending completion. Needs an open BusyScope, because it
// may kill the tween.
void Tween::Run(std::optional<double> elapsed) {
    if (m_Running)
        return;
    m_Running = true;
    if (elapsed)
        GoTo(*elapsed, true);
    // Checked again after each GoTo, since OnUpdate may call Complete during the jump itself; by
    // then m_Completed is set and the loop ends.
    while (m_CompleteRequested && !m_Killed) {
        m_CompleteRequested = false;
        if (m_Completed)
            break;
        m_DelayLeft = 0;
        if (m_Loops < 0) {
            // Forever ends with the loop it is in.
            const double loop = m_Duration > 0 ? std::floor(m_Elapsed / m_Duration) : 0;
            // With duration 2 and elapsed 5, floor(2.5) is 2, so the loop count becomes 3 and the
            // tween jumps to 6.
            m_Loops = static_cast<int>(std::min<double>(loop + 1, std::numeric_limits<int>::max()));
        }
        GoTo(TotalDuration(), true);
    }
    m_Running = false;
    m_CompleteRequested = false;
    if (m_KillRequested) {
        m_KillRequested = false;
        MarkKilled(true);
    }
    // Auto-kill waits until the step and its requests are done, so OnComplete runs before OnKill.
    if (!m_Killed && m_Completed && m_AutoKill)
        MarkKilled(true);
}

void Tween::AdvanceRoot(double dt) {
    if (m_Killed || m_Parent || m_Running)
        return;
    // Tested before the pause check, so a paused tween whose target died is removed as well.
    // OnKill is not fired in this case.
    if (!m_Target.IsAlive()) {
        MarkKilled(false);
        return;
    }
    if (m_Paused || m_Completed)
        return;
    // Negative and NaN steps count as 0.
    if (!(dt > 0))
        dt = 0;
    if (m_DelayLeft > 0) {
        m_DelayLeft -= dt;
        if (m_DelayLeft > 0)
            return;
        // The part of the step beyond the delay is played in the same frame: with 0.1 left and a
        // step of 0.25, the tween starts at 0.15.
        dt = -m_DelayLeft;
        m_DelayLeft = 0;
    } else if (m_Started && dt == 0) {
        return;
    }
    Run(m_Elapsed + dt);
}

// ---------------------------------------------------------------- world

int Tween::KillTarget(const TweenTarget& target, bool complete) {
    if (!target.IsSet())
        return 0;
    auto& registry = TweenRegistry::Get();
    BusyScope busy;
    int killed = 0;
    const auto roots = registry.roots;  // Complete may create tweens
    for (const auto& t : roots) {
        // Tested per tween because a callback of an earlier one may have killed this one or
        // destroyed its target.
        if (!TweenRegistry::IsLiveRoot(*t) || !t->Touches(target))
            continue;
        t->Kill(complete);
        ++killed;
    }
    return killed;
}

int Tween::KillAll(bool complete) {
    auto& registry = TweenRegistry::Get();
    BusyScope busy;
    int killed = 0;
    const auto roots = registry.roots;
    for (const auto& t : roots) {
        if (!TweenRegistry::IsLiveRoot(*t))
            continue;
        t->Kill(complete);
        ++killed;
    }
    return killed;
}

int Tween::CountOf(const TweenTarget& target) {
    if (!target.IsSet())
        return 0;
    const auto& roots = TweenRegistry::Get().roots;
    return static_cast<int>(std::count_if(roots.begin(), roots.end(), [&](const TweenPtr& t) {
        return TweenRegistry::IsLiveRoot(*t) && t->Touches(target);
    }));
}

// Paused, delayed and completed tweens still held without auto-kill are counted; tweens inside
// sequences are not.
int Tween::ActiveCount() {
    const auto& roots = TweenRegistry::Get().roots;
    return static_cast<int>(std::count_if(roots.begin(), roots.end(), [](const TweenPtr& t) {
        return TweenRegistry::IsLiveRoot(*t);
    }));
}

void Tween::UpdateAll(float scaledDt, float unscaledDt) {
    auto& registry = TweenRegistry::Get();
    BusyScope busy;
    // Tweens created by callbacks land past `count` and wait for the next frame.
    const std::size_t count = registry.roots.size();
    // The second bound matters if a callback causes Reset, which empties the list during the walk.
    for (std::size_t i = 0; i < count && i < registry.roots.size(); ++i) {
        // Copied, not referenced: a callback that creates a tween can make the vector reallocate.
        const TweenPtr t = registry.roots[i];
        t->AdvanceRoot(t->m_Independent ? unscaledDt : scaledDt);
    }
}

// ---------------------------------------------------------------- Tweener

Tweener::Tweener(TweenTarget target, std::unique_ptr<TweenDriver> driver, double duration)
    : TweenChain<Tweener>(target), m_Driver(std::move(driver)) {
    m_Duration = duration;
}

TweenerPtr Tweener::Create(TweenTarget target, std::unique_ptr<TweenDriver> driver,
                           float duration) {
    if (!(duration >= 0)) {
        LogWarning("Tween: duration " + std::to_string(duration) + " is not a duration; using 0");
        duration = 0;
    }
    TweenerPtr t(new Tweener(target, std::move(driver), duration));
    // This reference keeps the tween running even if the caller drops the returned pointer. Once
    // the tween has a parent, Flush removes it from here.
    TweenRegistry::Get().roots.push_back(t);
    return t;
}

// Stands in for a tween that could not be made. Being non-null, it lets chained setters work;
// being killed and unregistered, it does not run, and Kill and Complete return at once.
TweenerPtr Tweener::Inert() {
    TweenerPtr t(new Tweener(TweenTarget(), nullptr, 0));
    t->m_Killed = true;
    return t;
}

// Must come before the start, because the flag is handed to the driver once, when it captures the
// start value.
TweenerPtr Tweener::SetRelative(bool relative) {
    if (!SettingsLocked("SetRelative"))
        m_Relative = relative;
    return std::static_pointer_cast<Tweener>(shared_from_this());
}

float Tweener::Progress(bool forward) const {
    const LoopPosition at = LocateLoop(m_Elapsed, m_Duration, LoopCount(), TotalDuration());
    double fraction = at.fraction;
    // Going back past a tween of no duration puts it at its start.
    if (m_Duration <= 0 && !forward)
        fraction = 0;
    // The direction is reversed before easing, so a backward loop retraces the same curve. With
    // duration 2 and elapsed 2.5 the fraction is 0.25; if loop 1 runs backward, the curve is read
    // at 0.75.
    const double p = IsBackwardLoop(at.loop) ? 1 - fraction : fraction;
    return EvaluateEase(m_Ease, static_cast<float>(p));
}

// Places the tween at an absolute time. The driver captures on the first call, not at creation, so
// a delayed tween starts from the value found when the delay ends. If a getter or setter fails to
// finish, the tween counts as broken: the value is no longer touched, but time and callbacks go
// on.
void Tweener::GoTo(double elapsed, bool forward) {
    const auto generation = ++m_Generation;
    if (!m_Started) {
        m_Started = true;
        BeginPlay();
        if (m_Target.IsAlive() && !m_Broken) {
            bool ok = false;
            Guarded("tween getter", [&] {
                m_Driver->Capture(m_Relative);
                ok = true;
            });
            m_Broken = !ok;
        }
    }
    const double total = TotalDuration();
    m_Elapsed = std::clamp(elapsed, 0.0, total);
    // Inside a sequence, a tween whose target died keeps time but touches nothing.
    if (!m_Target.IsAlive())
        return;
    if (!m_Broken) {
        bool ok = false;
        Guarded("tween setter", [&] {
            m_Driver->Apply(Progress(forward));
            ok = true;
        });
        m_Broken = !ok;
    }
    FireUpdate();
    // The setter or OnUpdate may have killed this tween or moved it again. Settling here would
    // then act on a step that is out of date.
    if (generation != m_Generation)
        return;
    Settle(forward);
}

// The driver is freed here and not in MarkKilled, because its setter may be the very code that
// killed the tween.
void Tweener::ReleaseResources() {
    Tween::ReleaseResources();
    m_Driver.reset();
}

// ---------------------------------------------------------------- factories

namespace {

// Adds only the change since the last step instead of writing a position, so several moves on one
// transform add up. For a move by 10, eased progress 0.2 and then 0.5 add 2 and then 3; falling
// back to 0 takes the 5 away again.
class BlendableMoveDriver final : public TweenDriver {
  public:
    BlendableMoveDriver(Transform* t, Vector3 by, bool local)
        : m_Transform(t), m_By(by), m_Local(local) {}
    // Ignores the relative flag, since the move is relative by nature and needs no start position.
    void Capture(bool) override { m_Applied = Vector3::Zero(); }
    void Apply(float e) override {
        const Vector3 now = m_By * e;
        const Vector3 change = now - m_Applied;
        m_Applied = now;
        if (m_Local)
            m_Transform->SetLocalPosition(m_Transform->localPosition() + change);
        else
            m_Transform->SetPosition(m_Transform->position() + change);
    }

  private:
    Transform* m_Transform;
    Vector3 m_By;
    bool m_Local;
    Vector3 m_Applied;
};

}  // namespace

// All value tweens end up here. A missing driver gives an inert tween, so callers need no null
// check.
TweenerPtr Tween::With(TweenTarget target, std::unique_ptr<TweenDriver> driver, float duration) {
    if (!driver) {
        LogError("Tween: a value tween needs a getter and a setter; nothing will change");
        return Tweener::Inert();
    }
    return Tweener::Create(target, std::move(driver), duration);
}

TweenerPtr Tween::NoTransform(const char* factory) {
    LogError(std::string("Tween::") + factory + ": no transform given; nothing will move");
    return Tweener::Inert();
}

// The lambdas hold a raw transform pointer. Passing the transform as target too is what lets GoTo
// check that it is alive before they are called.
TweenerPtr Tween::Move(Transform* t, Vector3 endValue, float duration) {
    if (!t)
        return NoTransform("Move");
    return To<Vector3>(
        t, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, endValue,
        duration);
}

TweenerPtr Tween::MoveX(Transform* t, float endValue, float duration) {
    if (!t)
        return NoTransform("MoveX");
    return To<float>(
        t, [t] { return t->position().x; },
        [t](float x) {
            // The position is read afresh and only x replaced, so a MoveY or other code can change
            // the remaining axes at the same time.
            Vector3 p = t->position();
            p.x = x;
            t->SetPosition(p);
        },
        endValue, duration);
}

TweenerPtr Tween::MoveY(Transform* t, float endValue, float duration) {
    if (!t)
        return NoTransform("MoveY");
    return To<float>(
        t, [t] { return t->position().y; },
        [t](float y) {
            Vector3 p = t->position();
            p.y = y;
            t->SetPosition(p);
        },
        endValue, duration);
}

TweenerPtr Tween::LocalMove(Transform* t, Vector3 endValue, float duration) {
    if (!t)
        return NoTransform("LocalMove");
    return To<Vector3>(
        t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, endValue,
        duration);
}

TweenerPtr Tween::LocalMoveX(Transform* t, float endValue, float duration) {
    if (!t)
        return NoTransform("LocalMoveX");
    return To<float>(
        t, [t] { return t->localPosition().x; },
        [t](float x) {
            // Only the local x is written back, leaving y and z to whatever else moves them.
            Vector3 p = t->localPosition();
            p.x = x;
            t->SetLocalPosition(p);
        },
        endValue, duration);
}

TweenerPtr Tween::LocalMoveY(Transform* t, float endValue, float duration) {
    if (!t)
        return NoTransform("LocalMoveY");
    return To<float>(
        t, [t] { return t->localPosition().y; },
        [t](float y) {
            Vector3 p = t->localPosition();
            p.y = y;
            t->SetLocalPosition(p);
        },
        endValue, duration);
}

TweenerPtr Tween::Scale(Transform* t, Vector3 endValue, float duration) {
    if (!t)
        return NoTransform("Scale");
    return To<Vector3>(
        t, [t] { return t->localScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, endValue,
        duration);
}

// Uniform scale: z is set along with x and y. The null check is left to the vector overload.
TweenerPtr Tween::Scale(Transform* t, float endValue, float duration) {
    return Scale(t, Vector3(endValue, endValue, endValue), duration);
}

TweenerPtr Tween::BlendableMoveBy(Transform* t, Vector3 by, float duration) {
    if (!t)
        return NoTransform("BlendableMoveBy");
    return With(t, std::make_unique<BlendableMoveDriver>(t, by, false), duration);
}

TweenerPtr Tween::BlendableLocalMoveBy(Transform* t, Vector3 by, float duration) {
    if (!t)
        return NoTransform("BlendableLocalMoveBy");
    return With(t, std::make_unique<BlendableMoveDriver>(t, by, true), duration);
}

// Starts as a root without a target, so KillTarget does not find it by an object unless one is
// set.
SequencePtr Tween::NewSequence() {
    SequencePtr s(new Sequence());
    TweenRegistry::Get().roots.push_back(s);
    return s;
}

}  // namespace engine
