#pragma once
// Tweens: a value animated over time toward an end value, and sequences of them.
//
//   Tween::LocalMoveY(t, 1.0f, 0.3f)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Yoyo);
//   auto s = Tween::NewSequence();
//   s->Append(Tween::Scale(a, 1.0f, 0.5f))->Join(Tween::Scale(b, 1.0f,
//   0.5f))->AppendCallback(done);
//
// The tween set belongs to the world: a new Engine (a new Scene) starts with
// none, and the old world's tweens are dropped without callbacks. UpdateAll
// advances every tween once a frame, in the tweens phase; a tween plays from
// creation and reads its start value on its first update after its delay.
//
// Targets are held weakly. Once a tween's target is destroyed the tween does
// nothing and dies quietly (no callbacks, which may point into the dead
// object); getters and setters are only called while the target lives, so they
// may capture it by raw pointer.
//
// Callbacks run on the main thread inside UpdateAll, Complete or Kill. An
// exception from one is logged and the frame goes on. Tweens created inside a
// callback first advance in the next frame; a tween killed inside a callback
// never runs or calls back again.
//
// Handles are shared pointers: a handle keeps the object, not the tween, alive.
// A killed tween stays a valid, inert object (IsActive() is false) and every
// call on it does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tween/Ease.h"

namespace engine {

class Tween;
class Tweener;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using TweenerPtr = std::shared_ptr<Tweener>;
using SequencePtr = std::shared_ptr<Sequence>;

/// What a tween animates, held weakly: an identity for kill-by-target and a
/// liveness check. A transform lives as long as its game object.
class TweenTarget {
  public:
    /// No target: never culled, matched by no query.
    TweenTarget() = default;
    TweenTarget(const Object* object);
    TweenTarget(const Transform* transform);
    template <class T>
    TweenTarget(const Ref<T>& ref) : TweenTarget(ref.Get()) {}

    bool IsSet() const { return m_Tracked; }
    /// False once the target was destroyed; true when there is no target.
    bool IsAlive() const { return !m_Tracked || !m_Token.expired(); }
    /// Whether `query` names this target: the same object, or (when the query is
    /// a game object) the game object that owns this transform or component.
    bool Matches(const TweenTarget& query) const;

  private:
    const void* m_Id = nullptr;
    const void* m_Owner = nullptr;  ///< game object of a transform or component; itself for one
    std::weak_ptr<int> m_Token;
    bool m_Tracked = false;
};

/// Reads the start value and writes eased values for one tween (owned by it).
class TweenDriver {
  public:
    virtual ~TweenDriver() = default;
    /// Reads the start value; with `relative` the end value is an offset from it.
    virtual void Capture(bool relative) = 0;
    /// Writes the value at eased progress `e` (0 start, 1 end; OutBack overshoots).
    virtual void Apply(float e) = 0;
};

namespace detail {

template <class T>
using TweenGetter = std::type_identity_t<std::function<T()>>;
template <class T>
using TweenSetter = std::type_identity_t<std::function<void(T)>>;

inline float TweenLerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline Color TweenLerp(Color a, Color b, float t) {
    return {TweenLerp(a.r, b.r, t), TweenLerp(a.g, b.g, t), TweenLerp(a.b, b.b, t),
            TweenLerp(a.a, b.a, t)};
}
inline float TweenAdd(float a, float b) {
    return a + b;
}
inline Vector2 TweenAdd(Vector2 a, Vector2 b) {
    return a + b;
}
inline Vector3 TweenAdd(Vector3 a, Vector3 b) {
    return a + b;
}
inline Color TweenAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

template <class T>
class ValueDriver final : public TweenDriver {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                      std::is_same_v<T, Vector3> || std::is_same_v<T, Color>,
                  "tweens animate float, Vector2, Vector3 or Color");

  public:
    ValueDriver(std::function<T()> getter, std::function<void(T)> setter, T endValue)
        : m_Get(std::move(getter)), m_Set(std::move(setter)), m_EndValue(endValue) {}
    void Capture(bool relative) override {
        m_Start = m_Get();
        m_End = relative ? TweenAdd(m_Start, m_EndValue) : m_EndValue;
    }
    void Apply(float e) override { m_Set(TweenLerp(m_Start, m_End, e)); }

  private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_EndValue;
    T m_Start{};
    T m_End{};
};

}  // namespace detail

/// A tween or a sequence: timing, loops, callbacks and control. The factories
/// and the world-wide operations are static members.
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // Transform tweens, aimed at the transform. A null transform is logged and
    // yields an inert tween. Durations are seconds.
    static TweenerPtr Move(Transform* t, Vector3 endValue, float duration);
    static TweenerPtr MoveX(Transform* t, float endValue, float duration);
    static TweenerPtr MoveY(Transform* t, float endValue, float duration);
    static TweenerPtr LocalMove(Transform* t, Vector3 endValue, float duration);
    static TweenerPtr LocalMoveX(Transform* t, float endValue, float duration);
    static TweenerPtr LocalMoveY(Transform* t, float endValue, float duration);
    /// Local scale, uniform or per axis.
    static TweenerPtr Scale(Transform* t, float endValue, float duration);
    static TweenerPtr Scale(Transform* t, Vector3 endValue, float duration);
    /// Moves by `by`, adding only its own change each frame, so several blendable
    /// moves (and direct writes) on one transform add up.
    static TweenerPtr BlendableMoveBy(Transform* t, Vector3 by, float duration);
    static TweenerPtr BlendableLocalMoveBy(Transform* t, Vector3 by, float duration);

    /// A value tween of float, Vector2, Vector3 or Color through `getter` and
    /// `setter`, aimed at `target` (its life bounds the tween's), or at nothing.
    template <class T>
    static TweenerPtr To(TweenTarget target, detail::TweenGetter<T> getter,
                         detail::TweenSetter<T> setter, T endValue, float duration);
    template <class T>
    static TweenerPtr To(detail::TweenGetter<T> getter, detail::TweenSetter<T> setter, T endValue,
                         float duration) {
        return To<T>(TweenTarget(), std::move(getter), std::move(setter), endValue, duration);
    }
    /// A tween over a custom driver (what the value tweens are made of).
    static TweenerPtr With(TweenTarget target, std::unique_ptr<TweenDriver> driver, float duration);

    /// An empty sequence, playing (Pause() it to hold it).
    static SequencePtr NewSequence();

    /// Kills every live tween aimed at `target` (a game object also covers the
    /// tweens of its transform and components) and every sequence aimed at it or
    /// holding such a tween; with `complete` each first jumps to its end, firing
    /// its callbacks. Returns how many were killed.
    template <class T>
    static int Kill(T* target, bool complete = false) {
        return KillTarget(TweenTarget(target), complete);
    }
    template <class T>
    static int Kill(const Ref<T>& target, bool complete = false) {
        return KillTarget(TweenTarget(target), complete);
    }
    static int KillTarget(const TweenTarget& target, bool complete = false);
    /// Kills every tween and sequence of the world (not those that the callbacks
    /// of a completing one create meanwhile); returns how many.
    static int KillAll(bool complete = false);
    /// Live top-level tweens and sequences that Kill(target) would kill.
    static int CountOf(const TweenTarget& target);
    /// Live top-level tweens and sequences.
    static int ActiveCount();
    /// Advances every tween by one frame: scaled seconds, or unscaled ones for
    /// tweens with independent update. The engine calls it in FramePhase::Tweens.
    static void UpdateAll(float scaledDt, float unscaledDt);

    /// Stops the tween for good; with `complete` it first jumps to its end.
    /// A tween inside a sequence is controlled by its sequence (logged, ignored).
    void Kill(bool complete = false);
    /// Jumps to the end, firing the callbacks on the way; with infinite loops, to
    /// the end of the current loop. Kills it too unless auto-kill is off.
    void Complete();
    /// Not killed, its target alive and its world still current.
    bool IsActive() const;
    /// Active, not paused and not complete.
    bool IsPlaying() const;
    bool IsComplete() const { return m_Completed; }
    /// Seconds of one loop (a sequence: its whole timeline).
    float Duration() const { return static_cast<float>(m_Duration); }
    /// Seconds played past the delay, loops included.
    float Elapsed() const { return static_cast<float>(m_Elapsed); }

    // Settings. Timing settings (delay, loops) are fixed once the tween started
    // or joined a sequence; later changes are logged and ignored.
    TweenPtr SetEase(Ease ease);
    /// Seconds before the first loop (inside a sequence: an offset of its place).
    TweenPtr SetDelay(float seconds);
    /// `loops` plays (-1: forever); 0 counts as 1.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Whether completion kills it (default true).
    TweenPtr SetAutoKill(bool autoKill);
    /// Advance by unscaled time, ignoring Time::TimeScale (default false).
    TweenPtr SetIndependentUpdate(bool independent = true);
    TweenPtr SetTarget(TweenTarget target);
    /// Once, when the last loop ends (inside a looping sequence: every forward pass).
    TweenPtr OnComplete(Action<> callback);
    /// After every change of the value.
    TweenPtr OnUpdate(Action<> callback);
    /// When killed (also by auto-kill), not when it dies with its target.
    TweenPtr OnKill(Action<> callback);
    TweenPtr Pause();
    TweenPtr Play();

  protected:
    explicit Tween(TweenTarget target);

    /// Moves the timeline (past the delay, loops included) to `elapsed`. Forward
    /// moves fire callbacks; backward ones (a parent playing in reverse or
    /// rewinding) only set values.
    virtual void GoTo(double elapsed, bool forward) = 0;
    /// Whether Kill(query) covers this tween.
    virtual bool Touches(const TweenTarget& query) const;
    virtual void KillChildren() {}
    /// Drops callbacks, driver and children once no callback of ours can be running.
    virtual void ReleaseResources();

    /// Logs and returns true when timing settings can no longer change.
    bool SettingsLocked(const char* what) const;
    /// Settles settings that only the first update can check.
    void BeginPlay();
    int LoopCount() const { return m_Loops < 0 ? 1 : m_Loops; }
    double TotalDuration() const;
    bool IsBackwardLoop(int loop) const { return m_LoopType == LoopType::Yoyo && loop % 2 == 1; }
    void FireUpdate();
    void FireComplete();
    /// After a GoTo reached `m_Elapsed`: completion state, and OnComplete once.
    void Settle(bool forward);
    /// Kills without the checks of Kill; `notify` runs OnKill.
    void MarkKilled(bool notify);

    TweenTarget m_Target;
    Ease m_Ease = Ease::OutQuad;
    LoopType m_LoopType = LoopType::Restart;
    int m_Loops = 1;
    double m_Duration = 0;  ///< one loop, seconds
    double m_Delay = 0;
    double m_DelayLeft = 0;
    double m_Elapsed = 0;
    bool m_AutoKill = true;
    bool m_Independent = false;
    bool m_Paused = false;
    bool m_Started = false;
    bool m_Completed = false;
    bool m_Killed = false;
    bool m_Running = false;  ///< a top-level GoTo of this tween is on the stack
    bool m_CompleteRequested = false;
    bool m_KillRequested = false;
    /// Bumped by every GoTo and by Kill, so a running GoTo notices that a
    /// callback moved or killed its tween and stops.
    std::uint32_t m_Generation = 0;
    Sequence* m_Parent = nullptr;  ///< owner while inside a sequence
    Action<> m_OnComplete;
    Action<> m_OnUpdate;
    Action<> m_OnKill;

  private:
    friend class Sequence;
    friend struct TweenRegistry;
    static TweenerPtr NoTransform(const char* factory);
    void AdvanceRoot(double dt);
    /// Top-level GoTo to `elapsed` (none: only the pending requests); Complete or
    /// Kill(true) asked for by our own callbacks meanwhile run once it returns,
    /// so a timeline is never re-entered.
    void Run(std::optional<double> elapsed);
};

/// The chained forms of the settings, returning the tween's own type.
template <class Self>
class TweenChain : public Tween {
  public:
    std::shared_ptr<Self> SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
    std::shared_ptr<Self> SetDelay(float seconds) { return Chain(Tween::SetDelay(seconds)); }
    std::shared_ptr<Self> SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Chain(Tween::SetLoops(loops, type));
    }
    std::shared_ptr<Self> SetAutoKill(bool autoKill) { return Chain(Tween::SetAutoKill(autoKill)); }
    std::shared_ptr<Self> SetIndependentUpdate(bool independent = true) {
        return Chain(Tween::SetIndependentUpdate(independent));
    }
    std::shared_ptr<Self> SetTarget(TweenTarget target) { return Chain(Tween::SetTarget(target)); }
    std::shared_ptr<Self> OnComplete(Action<> callback) {
        return Chain(Tween::OnComplete(std::move(callback)));
    }
    std::shared_ptr<Self> OnUpdate(Action<> callback) {
        return Chain(Tween::OnUpdate(std::move(callback)));
    }
    std::shared_ptr<Self> OnKill(Action<> callback) {
        return Chain(Tween::OnKill(std::move(callback)));
    }
    std::shared_ptr<Self> Pause() { return Chain(Tween::Pause()); }
    std::shared_ptr<Self> Play() { return Chain(Tween::Play()); }

  protected:
    using Tween::Tween;

  private:
    static std::shared_ptr<Self> Chain(const TweenPtr& self) {
        return std::static_pointer_cast<Self>(self);
    }
};

/// A value moving from its start to its end value over Duration() seconds.
class Tweener final : public TweenChain<Tweener> {
  public:
    /// The end value is an offset from the start value (read when it starts).
    TweenerPtr SetRelative(bool relative = true);

  private:
    friend class Tween;
    Tweener(TweenTarget target, std::unique_ptr<TweenDriver> driver, double duration);
    static TweenerPtr Create(TweenTarget target, std::unique_ptr<TweenDriver> driver,
                             float duration);
    /// A killed tween for failed factories, so chained calls stay harmless.
    static TweenerPtr Inert();
    void GoTo(double elapsed, bool forward) override;
    void ReleaseResources() override;
    float Progress(bool forward) const;

    std::unique_ptr<TweenDriver> m_Driver;
    bool m_Relative = false;
    bool m_Broken = false;  ///< its getter or setter threw: it stops writing
};

/// Tweens and callbacks on one timeline. Build it in the frame it is created:
/// once it has started (or joined another sequence) it can no longer change.
/// A finished step hands its leftover time to the next, and a long frame runs
/// every step and callback it crosses, in timeline order. Callbacks fire on
/// forward passes only (a yoyo's way back fires none). The default ease of a
/// sequence is Linear; its ease warps the whole timeline.
class Sequence final : public TweenChain<Sequence> {
  public:
    /// After everything so far.
    SequencePtr Append(const TweenPtr& tween);
    /// With the item added last (same start time).
    SequencePtr Join(const TweenPtr& tween);
    /// At `atSeconds` from the start, overlapping whatever is there.
    SequencePtr Insert(float atSeconds, const TweenPtr& tween);
    /// Seconds of nothing after everything so far.
    SequencePtr AppendInterval(float seconds);
    SequencePtr AppendCallback(Action<> callback);
    SequencePtr InsertCallback(float atSeconds, Action<> callback);

  private:
    friend class Tween;
    struct Item {
        double start = 0;
        double span = 0;  ///< seconds with loops; 0 for callbacks
        TweenPtr tween;   ///< null for callbacks
        Action<> callback;
    };

    Sequence();
    bool CanAdd(const char* what) const;
    bool Adopt(const TweenPtr& tween, const char* what);
    void Place(double at, const TweenPtr& tween);
    void GoTo(double elapsed, bool forward) override;
    bool Touches(const TweenTarget& query) const override;
    void KillChildren() override;
    void ReleaseResources() override;
    int LoopIndexAt(double elapsed) const;
    double PlayheadAt(int loop, double position) const;
    void BeginLoop();
    /// Moves the playhead to `next`, stopping at every start and end on the way.
    void Seek(double next, bool fire);

    std::vector<Item> m_Items;
    double m_LastStart = 0;
    int m_Loop = 0;
    double m_Playhead = -1;  ///< below 0 before a forward pass, so items at 0 are entered
};

template <class T>
TweenerPtr Tween::To(TweenTarget target, detail::TweenGetter<T> getter,
                     detail::TweenSetter<T> setter, T endValue, float duration) {
    if (!getter || !setter)
        return With(target, nullptr, duration);
    return With(
        target,
        std::make_unique<detail::ValueDriver<T>>(std::move(getter), std::move(setter), endValue),
        duration);
}

}  // namespace engine
