#include "render/DrawList.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "render/Renderer.h"
#include "render/SortingLayers.h"

namespace engine {

namespace {

struct Contributor {
    std::string name;
    int order;
    std::function<void(DrawList&)> fn;
};

std::vector<Contributor>& Contributors() {
    static std::vector<Contributor> list{{"World", DrawList::kWorldOrder, AppendWorldRenderers}};
    return list;
}

void SetCamera(DrawList& list) {
    const Camera* cam = Camera::main();
    if (!cam)
        return;
    list.clearColor = cam->backgroundColor;
    const Rect r = cam->WorldRect();
    if (r.width <= 0 || r.height <= 0)
        return;
    const float sx = static_cast<float>(Screen::Width()) / r.width;
    const float sy = static_cast<float>(Screen::Height()) / r.height;
    list.worldToScreen = {sx, 0, 0, sy, -r.x * sx, -r.y * sy};
    list.hasWorldView = true;
    list.worldView = r;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() &&
           b.yMin() <= a.yMax();
}

}  // namespace

void DrawList::Clear() {
    items.clear();
    worldToScreen = {};
    hasWorldView = false;
    worldView = {};
    clearColor = Color::Black();
}

DrawList& DrawList::Current() {
    return Scene::Current().State<DrawList>();
}

void DrawList::Build() {
    DrawList& list = Current();
    list.Clear();
    SetCamera(list);
    const auto contributors = Contributors();
    for (const auto& c : contributors)
        Guarded("draw list contributor '" + c.name + "'", [&] { c.fn(list); });
}

void DrawList::AddContributor(std::string name, int order, std::function<void(DrawList&)> fn) {
    auto& list = Contributors();
    std::erase_if(list, [&](const Contributor& c) { return c.name == name; });
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](int o, const Contributor& c) { return o < c.order; });
    list.insert(at, {std::move(name), order, std::move(fn)});
}

void DrawList::RemoveContributor(const std::string& name) {
    std::erase_if(Contributors(), [&](const Contributor& c) { return c.name == name; });
}

void AppendWorldRenderers(DrawList& out) {
    struct Entry {
        const Renderer* renderer;
        int layer;
        int order;
        float z;
        std::uint64_t creation;
    };
    // Kept from frame to frame: the lists hold a thousand entries in play.
    static std::vector<Entry> shown;
    static std::vector<Renderer*> offScreen;
    static std::vector<Renderer*> hidden;
    shown.clear();
    offScreen.clear();
    hidden.clear();
    const std::uint64_t layers = SortingLayers::Version();
    // A live renderer is active and enabled (the scene keeps the list in step
    // with OnEnable/OnDisable, and destroyed ones are gone before drawing), so
    // only what it has to draw and where are left to ask. Most of a long
    // food stands above the screen: those cost a bounds test and no sort key.
    for (Renderer* r : Renderer::Live()) {
        // Nearly all are plain sprite renderers: asked without virtual calls.
        const auto* sprite =
            typeid(*r) == typeid(SpriteRenderer) ? static_cast<const SpriteRenderer*>(r) : nullptr;
        if (sprite ? !sprite->SpriteRenderer::HasSomethingToDraw() : !r->HasSomethingToDraw()) {
            hidden.push_back(r);
            continue;
        }
        Rect bounds;
        const bool hasBounds =
            sprite ? sprite->SpriteRenderer::WorldBounds(bounds) : r->WorldBounds(bounds);
        if (out.hasWorldView && hasBounds && !Overlaps(bounds, out.worldView)) {
            offScreen.push_back(r);
            continue;
        }
        shown.push_back({r, r->sortingLayerIndex(layers), r->sortingOrder, r->transform()->WorldZ(),
                         r->creationIndex()});
    }
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        // The camera looks along +z: farther (larger z) draws first.
        if (a.z != b.z)
            return a.z > b.z;
        return a.creation < b.creation;
    };
    // The order is total, so any sort gives the same list. The registry keeps
    // the last frame's order (what was drawn first), so most frames find the
    // list sorted already; one that came into view sorts it again.
    if (!std::is_sorted(shown.begin(), shown.end(), before)) {
        std::sort(shown.begin(), shown.end(), before);
        std::vector<Renderer*> order;
        order.reserve(shown.size() + offScreen.size() + hidden.size());
        for (const Entry& e : shown)
            order.push_back(const_cast<Renderer*>(e.renderer));
        order.insert(order.end(), offScreen.begin(), offScreen.end());
        order.insert(order.end(), hidden.begin(), hidden.end());
        Renderer::ReorderLive(order);
    }
    for (const Entry& e : shown) {
        const size_t first = out.items.size();
        e.renderer->AppendDrawItems(out.items);
        for (size_t i = first; i < out.items.size(); ++i) {
            out.items[i].sortingLayer = e.layer;
            out.items[i].sortingOrder = e.order;
        }
    }
}

}  // namespace engine
