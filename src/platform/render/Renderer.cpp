#include "render/Renderer.h"

namespace engine {

namespace {

std::vector<Renderer*>& Registry() {
    // Never destroyed: a renderer may outlive static teardown.
    static auto* all = new std::vector<Renderer*>;
    return *all;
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
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

DrawItem MakeSpriteQuad(const SpritePtr& sprite, const Affine& world, Color color,
                        const Component* source) {
    DrawItem item;
    item.kind = DrawItemKind::Quad;
    item.space = DrawSpace::World;
    item.transform = world;
    item.color = color;
    item.sprite = sprite;
    item.rect = sprite->localBounds();
    item.source = source;
    return item;
}

bool SpriteRenderer::IsVisible() const {
    return sprite && color.a > 0 && Renderer::IsVisible();
}

void SpriteRenderer::AppendDrawItems(std::vector<DrawItem>& out) const {
    Affine world = transform()->WorldMatrix();
    if (flipX || flipY)
        world = world * Affine::TRS({0, 0}, 0, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f});
    out.push_back(MakeSpriteQuad(sprite, world, color, this));
}

}  // namespace engine
