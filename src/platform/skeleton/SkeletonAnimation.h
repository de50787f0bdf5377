#pragma once
// Skeleton components: SkeletonAnimation draws in the world among sprite
// renderers (sorting layer and order of its Renderer base); SkeletonGraphic
// is the same runtime for the UI canvas, which asks it for its items.
// Both advance their animation state in Update by the scaled frame time.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

namespace engine {

/// The part both components share: data, posed skeleton and animation state.
class SkeletonRuntime {
  public:
    /// Builds a fresh skeleton and state from `data` with `skin` (empty: the
    /// data's initial skin); false (logged, `owner` named) without data.
    bool Initialize(const std::shared_ptr<SkeletonDataAsset>& data, const std::string& skin,
                    const std::string& startAnimation, bool startLoop, const std::string& owner);
    bool valid() const { return m_Skeleton != nullptr; }
    void Clear();
    Skeleton* skeleton() { return m_Skeleton.get(); }
    const Skeleton* skeleton() const { return m_Skeleton.get(); }
    AnimationState* state() { return m_State.get(); }
    const AnimationState* state() const { return m_State.get(); }
    void Advance(float dt);
    /// One item per visible slot, mapped by `toSpace` (skeleton units to the item's space).
    void AppendItems(std::vector<DrawItem>& out, const Affine& toSpace, Color tint, DrawSpace space,
                     const Component* source) const;

  private:
    // Shared so a completion handler may re-initialise while the state updates.
    std::shared_ptr<Skeleton> m_Skeleton;
    std::shared_ptr<AnimationState> m_State;
};

class SkeletonAnimation : public Cloneable<SkeletonAnimation, Renderer> {
  public:
    SkeletonAnimation() = default;
    /// A copy starts from a fresh state of the same data (tracks and callbacks are not copied).
    SkeletonAnimation(const SkeletonAnimation& other);

    /// The data to build from; after changing it call Initialize(true).
    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    /// Empty: the data's initial skin.
    std::string initialSkinName;
    /// Played on track 0 when initialised; empty for none.
    std::string AnimationName;
    bool loop = false;
    /// Multiplies the frame time.
    float timeScale = 1;
    Color color = Color::White();

    /// Builds the skeleton and a fresh state; does nothing when already valid
    /// unless `overwrite`. Logs and stays invalid without data. Awake calls it.
    void Initialize(bool overwrite);
    bool valid() const { return m_Runtime.valid(); }
    /// Null until initialised.
    Skeleton* GetSkeleton() { return m_Runtime.skeleton(); }
    AnimationState* GetAnimationState() { return m_Runtime.state(); }
    /// Sets a skin by name and shows its attachments; unknown names are logged.
    bool SetSkin(const std::string& name);

    /// A new object named "New Skeleton" under `parent`, initialised from `data`.
    static SkeletonAnimation* NewSkeletonAnimationGameObject(
        std::shared_ptr<SkeletonDataAsset> data, Transform* parent = nullptr);

    void AppendDrawItems(std::vector<DrawItem>& out) const override;

  protected:
    bool HasSomethingToDraw() const override;
    void Awake() override;
    void Update() override;

  private:
    SkeletonRuntime m_Runtime;
};

/// A UI skeleton. The canvas draws it: it finds these under its tree and calls
/// AppendDrawItems with the object's canvas-to-screen matrix.
class SkeletonGraphic : public Cloneable<SkeletonGraphic> {
  public:
    SkeletonGraphic() = default;
    SkeletonGraphic(const SkeletonGraphic& other);

    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    std::shared_ptr<Material> material;
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = false;
    float timeScale = 1;
    Color color = Color::White();
    /// Whether pointer hits on it count (the UI's hit testing reads this).
    bool raycastTarget = true;
    /// Canvas units per skeleton unit.
    float unitsPerSkeletonUnit = 100;

    void Initialize(bool overwrite);
    bool valid() const { return m_Runtime.valid(); }
    Skeleton* GetSkeleton() { return m_Runtime.skeleton(); }
    AnimationState* GetAnimationState() { return m_Runtime.state(); }
    bool SetSkin(const std::string& name);

    /// Appends screen-space items; `objectToScreen` maps the object's local canvas units to pixels.
    void AppendDrawItems(std::vector<DrawItem>& out, const Affine& objectToScreen) const;

    /// A new object named "New SkeletonGraphic" under `parent` (its transform of
    /// type TransformT, e.g. the UI's rect transform), initialised from `data`.
    template <class TransformT = Transform>
    static SkeletonGraphic* NewSkeletonGraphicGameObject(std::shared_ptr<SkeletonDataAsset> data,
                                                         Transform* parent,
                                                         std::shared_ptr<Material> material) {
        GameObject* go = GameObject::CreateWith<TransformT>("New SkeletonGraphic", parent);
        return Setup(go, std::move(data), std::move(material));
    }

  protected:
    void Awake() override;
    void Update() override;

  private:
    static SkeletonGraphic* Setup(GameObject* go, std::shared_ptr<SkeletonDataAsset> data,
                                  std::shared_ptr<Material> material);
    SkeletonRuntime m_Runtime;
};

}  // namespace engine
