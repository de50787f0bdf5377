/*
 * Turns skeleton data into a playing, drawable skeleton, once for the world and once for the UI
 * canvas. Both components hand their settings to a SkeletonRuntime, which builds a Skeleton and an
 * AnimationState together and drops them together. Each frame Update advances the state and poses
 * the skeleton from it; drawing later reads that pose and appends a quad per visible slot. Until
 * Initialize has succeeded there is no skeleton, and updating or drawing does nothing.
 */
#include "skeleton/SkeletonAnimation.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

// ---- SkeletonRuntime --------------------------------------------------------

bool SkeletonRuntime::Initialize(const std::shared_ptr<SkeletonDataAsset>& data,
                                 const std::string& skin, const std::string& startAnimation,
                                 bool startLoop, const std::string& owner) {
    // Clearing comes before the data check, so a failed call leaves the runtime invalid instead of
    // still showing the old skeleton.
    Clear();
    if (!data) {
        LogError(owner + ": no skeleton data to initialise from (set skeletonDataAsset first)");
        return false;
    }
    m_Skeleton = std::make_shared<Skeleton>(data);
    m_State = std::make_shared<AnimationState>(data);
    const std::string& s = skin.empty() ? data->initialSkinName() : skin;
    // An unknown skin or animation name is logged but does not fail the call; the skeleton then
    // stays in its setup look or without a track.
    if (!s.empty())
        m_Skeleton->SetSkin(s);
    if (!startAnimation.empty())
        m_State->SetAnimation(0, startAnimation, startLoop);
    // Posing here lets the skeleton be drawn correctly before the first Update.
    m_State->Apply(*m_Skeleton);
    return true;
}

void SkeletonRuntime::Clear() {
    m_State.reset();
    m_Skeleton.reset();
}

void SkeletonRuntime::Advance(float dt) {
    // This local copy keeps the state alive while its own Update runs, even if a handler replaces
    // or clears `m_State`.
    const auto state = m_State;
    if (!state)
        return;
    state->Update(dt);
    // A completion handler may have re-initialised or cleared us.
    if (m_State == state && m_Skeleton)
        m_State->Apply(*m_Skeleton);
}

void SkeletonRuntime::AppendItems(std::vector<DrawItem>& out, const Affine& toSpace, Color tint,
                                  DrawSpace space, const Component* source) const {
    if (!m_Skeleton)
        return;
    const auto& data = m_Skeleton->data();
    const auto& slotData = data.slots();
    // Items are appended in the data's slot order, which is the order the file lists them.
    for (size_t i = 0; i < slotData.size(); ++i) {
        const SlotPose& slot = m_Skeleton->slots()[i];
        if (slot.attachment.empty())
            continue;
        // The lookup gives null for a name the data never used, and the sprite is null when no
        // picture was found; both draw nothing.
        const AttachmentData* att = data.FindAttachment(slot.attachment);
        if (!att || !att->sprite)
            continue;
        // Colours multiply per channel: a tint alpha of 0.5 on a slot alpha of 0.5 gives 0.25.
        const Color c{tint.r * slot.color.r, tint.g * slot.color.g, tint.b * slot.color.b,
                      tint.a * slot.color.a};
        if (c.a <= 0)
            continue;
        const Affine bone = m_Skeleton->bones()[static_cast<size_t>(slotData[i].bone)].world;
        // The matrices act from right to left: the attachment's own offset, then its bone, then
        // the target space.
        AppendSpriteQuad(out, att->sprite, toSpace * bone * att->local, c, source).space = space;
    }
}

// ---- SkeletonAnimation -------------------------------------------------------

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Cloneable<SkeletonAnimation, Renderer>(other),
      skeletonDataAsset(other.skeletonDataAsset),
      initialSkinName(other.initialSkinName),
      AnimationName(other.AnimationName),
      loop(other.loop),
      timeScale(other.timeScale),
      color(other.color) {
    // `m_Runtime` is not copied, so the two objects never share a pose. The copy is built from the
    // public fields, so a skin chosen through SetSkin on the source does not carry over.
    if (other.valid())
        Initialize(true);
}

void SkeletonAnimation::Initialize(bool overwrite) {
    if (valid() && !overwrite)
        return;
    // The name is only for log messages; a component without a game object shows as "?".
    const std::string owner =
        "SkeletonAnimation on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "'";
    m_Runtime.Initialize(skeletonDataAsset, initialSkinName, AnimationName, loop, owner);
}

bool SkeletonAnimation::SetSkin(const std::string& name) {
    Skeleton* s = GetSkeleton();
    if (!s) {
        LogError("SkeletonAnimation: SetSkin('" + name + "') before the skeleton was initialised");
        return false;
    }
    return s->SetSkin(name);
}

SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationGameObject(
    std::shared_ptr<SkeletonDataAsset> data, Transform* parent) {
    GameObject* go = GameObject::Create("New Skeleton", parent);
    auto anim = std::make_unique<SkeletonAnimation>();
    // The data must be set before the component is added, because Awake builds from it and may run
    // during that call.
    anim->skeletonDataAsset = std::move(data);
    auto* raw = static_cast<SkeletonAnimation*>(go->AddComponentInstance(std::move(anim)));
    raw->Initialize(false);  // Awake does it too when the parent is active; not otherwise
    return raw;
}

bool SkeletonAnimation::HasSomethingToDraw() const {
    // Tests the overall tint only; slots that are transparent themselves are dropped in
    // AppendItems.
    return valid() && color.a > 0;
}

void SkeletonAnimation::AppendDrawItems(std::vector<DrawItem>& out) const {
    m_Runtime.AppendItems(out, transform()->WorldMatrix(), color, DrawSpace::World, this);
}

void SkeletonAnimation::Awake() {
    // Without data Awake stays silent, so data can be assigned later and followed by a call to
    // Initialize.
    if (skeletonDataAsset)
        Initialize(false);
}

void SkeletonAnimation::Update() {
    // This factor and the state's own TimeScale multiply: 0.5 here and 2 there play at normal
    // speed.
    m_Runtime.Advance(Time::DeltaTime() * timeScale);
}

// ---- SkeletonGraphic ---------------------------------------------------------

SkeletonGraphic::SkeletonGraphic(const SkeletonGraphic& other)
    : Cloneable<SkeletonGraphic>(other),
      skeletonDataAsset(other.skeletonDataAsset),
      material(other.material),
      initialSkinName(other.initialSkinName),
      startingAnimation(other.startingAnimation),
      startingLoop(other.startingLoop),
      timeScale(other.timeScale),
      color(other.color),
      raycastTarget(other.raycastTarget),
      unitsPerSkeletonUnit(other.unitsPerSkeletonUnit) {
    // As with SkeletonAnimation, the copy gets a fresh runtime, and only when the source had one.
    // Data and material stay shared.
    if (other.valid())
        Initialize(true);
}

void SkeletonGraphic::Initialize(bool overwrite) {
    if (valid() && !overwrite)
        return;
    const std::string owner =
        "SkeletonGraphic on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "'";
    m_Runtime.Initialize(skeletonDataAsset, initialSkinName, startingAnimation, startingLoop,
                         owner);
}

bool SkeletonGraphic::SetSkin(const std::string& name) {
    Skeleton* s = GetSkeleton();
    if (!s) {
        LogError("SkeletonGraphic: SetSkin('" + name + "') before the skeleton was initialised");
        return false;
    }
    return s->SetSkin(name);
}

void SkeletonGraphic::AppendDrawItems(std::vector<DrawItem>& out,
                                      const Affine& objectToScreen) const {
    // The canvas calls this directly, so inactive or disabled objects are filtered here.
    if (!isActiveAndEnabled())
        return;
    const float u = unitsPerSkeletonUnit;
    // The unit scale acts first: with 100 units, skeleton point (1, 2) becomes (100, 200) on the
    // canvas and is then mapped to pixels.
    m_Runtime.AppendItems(out, objectToScreen * Affine::TRS({0, 0}, 0, {u, u}), color,
                          DrawSpace::Screen, this);
}

SkeletonGraphic* SkeletonGraphic::Setup(GameObject* go, std::shared_ptr<SkeletonDataAsset> data,
                                        std::shared_ptr<Material> material) {
    auto g = std::make_unique<SkeletonGraphic>();
    g->skeletonDataAsset = std::move(data);
    g->material = std::move(material);
    // The game object takes ownership; `raw` is a borrowed pointer.
    auto* raw = static_cast<SkeletonGraphic*>(go->AddComponentInstance(std::move(g)));
    // Does nothing if Awake has already built the skeleton while the component was being added.
    raw->Initialize(false);
    return raw;
}

void SkeletonGraphic::Awake() {
    if (skeletonDataAsset)
        Initialize(false);
}

void SkeletonGraphic::Update() {
    m_Runtime.Advance(Time::DeltaTime() * timeScale);
}

}  // namespace engine
