/*
 * Tracks renderers for the draw list builder and turns sprites into quads. Each renderer enters
 * one registry when constructed and a second list while it is live, remembering its index in both
 * so that removal needs no search. The builder reads the live list, may hand it back sorted, and
 * then asks renderers for their items.
 */
#include "render/Renderer.h"

#include "render/SortingLayers.h"

namespace engine {

namespace {

std::vector<Renderer*>& Registry() {
    // Never destroyed: a renderer may outlive static teardown.
    static auto* all = new std::vector<Renderer*>;
    return *all;
}

std::vector<Renderer*>& LiveRegistry() {
    static auto* live = new std::vector<Renderer*>;
    return *live;
}

std::uint64_t NextCreationIndex() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

Renderer::Renderer() : m_CreationIndex(NextCreationIndex()) {
    m_Slot = Registry().size();
    Registry().push_back(this);
}

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayerName(other.sortingLayerName),
      sortingOrder(other.sortingOrder),
      m_CreationIndex(NextCreationIndex()) {
    m_Slot = Registry().size();
    Registry().push_back(this);
}

Renderer::~Renderer() {
    // Swap-remove: the builder sorts by creation index, so registry order is free.
    auto& all = Registry();
    Renderer* last = all.back();
    all[m_Slot] = last;
    last->m_Slot = m_Slot;
    all.pop_back();
    // Takes the renderer off the live list too, which would otherwise keep a dangling pointer; it
    // does nothing if the renderer is already off.
    OnLiveChanged(false);
}

void Renderer::OnLiveChanged(bool live) {
    auto& list = LiveRegistry();
    // A slot other than kNoSlot means "listed", so a repeated notification neither adds twice nor
    // removes twice.
    if (live == (m_LiveSlot != kNoSlot))
        return;
    if (live) {
        m_LiveSlot = list.size();
        list.push_back(this);
        return;
    }
    // Swap-remove: the order is only a hint for the builder's sort, and whole
    // pools go in and out at once.
    Renderer* last = list.back();
    list[m_LiveSlot] = last;
    last->m_LiveSlot = m_LiveSlot;
    list.pop_back();
    // Must come after the slot update above: when this renderer is itself the last one, that line
    // writes to the same field.
    m_LiveSlot = kNoSlot;
}

const std::vector<Renderer*>& Renderer::Live() {
    return LiveRegistry();
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

void Renderer::ReorderLive(std::vector<Renderer*>& order) {
    auto& live = LiveRegistry();
    // The caller's vector receives the previous order. Slots must then be renumbered, or a later
    // removal would take out the wrong renderer.
    live.swap(order);
    for (size_t i = 0; i < live.size(); ++i)
        live[i]->m_LiveSlot = i;
}

int Renderer::sortingLayerIndex() const {
    return sortingLayerIndex(SortingLayers::Version());
}

int Renderer::sortingLayerIndex(std::uint64_t version) const {
    if (m_LayerVersion != version || m_LayerNameChanges != sortingLayerName.changes()) {
        m_LayerIndex = SortingLayers::IndexOf(sortingLayerName);
        m_LayerNameChanges = sortingLayerName.changes();
        m_LayerVersion = version;
    }
    return m_LayerIndex;
}

// `sprite` must not be null. The returned reference holds only until `out` grows again.
DrawItem& AppendSpriteQuad(std::vector<DrawItem>& out, const SpritePtr& sprite, const Affine& world,
                           Color color, const Component* source) {
    DrawItem& item = out.emplace_back();
    item.kind = DrawItemKind::Quad;
    item.space = DrawSpace::World;
    item.transform = world;
    item.color = color;
    item.sprite = sprite.get();
    item.rect = sprite->localBounds();
    item.source = source;
    return item;
}

void SpriteRenderer::AppendDrawItems(std::vector<DrawItem>& out) const {
    Affine world = transform()->WorldMatrix();
    if (flipX || flipY)
        world = world * Affine::TRS({0, 0}, 0, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f});
    AppendSpriteQuad(out, sprite, world, color, this);
}

}  // namespace engine
