/*
 * Flattens the enabled canvases of the current scene into one list of elements in drawing order,
 * from which both the draw items and the lookups by point and name are made. TopCanvasObjects
 * picks the outermost canvases, Walk descends from each with transform, clip and group state, and
 * CollectUiElements sorts the resulting batches by layer and order. AppendCanvases turns the
 * visible elements into draw items with clip pushes and pops between them. The lookups read the
 * same list backwards, so the topmost element is met first.
 */
#include "ui/UiDraw.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "render/DrawList.h"
#include "render/SortingLayers.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

namespace engine {

namespace {

// Elements that sort as one unit. A top canvas opens a batch, and so does a nested canvas with
// overrideSorting; other nested canvases add to the batch they are in.
struct Batch {
    const Canvas* canvas = nullptr;
    int layer = 0;
    int order = 0;
    std::vector<UiElement> elements;
};

// What an object inherits from those above it. It is passed by value, so changes reach the
// object's subtree but not its siblings. The batch is an index rather than a pointer because
// adding a batch can move the others in memory.
struct WalkState {
    bool inCanvas = false;
    Affine toScreen;
    int batch = -1;
    bool clipped = false;
    Rect clip;
    float alpha = 1;
    bool blocks = true;
};

// Rectangles that do not meet give a size of zero, not a negative one: 0..10 and 20..30 give x 20
// and width 0.
Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The comparisons are strict, so 0..10 and 10..20, which share just an edge, do not overlap.
bool Overlaps(Rect a, Rect b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

Rect LocalRectOf(const GameObject* go) {
    const RectTransform* rt = RectTransform::Of(go);
    return rt ? rt->rect() : Rect{};
}

// Judges the component by its own settings; position and masks are left to Walk. The alphas
// multiply, so a zero in the colour, the tint or the groups is enough to hide it.
bool DrawsSomething(const Component* c, float alpha) {
    if (const auto* g = ComponentCast<Graphic>(c)) {
        if (!g->DrawsGeometry() || g->color.a * g->tintColor().a * alpha <= 0)
            return false;
        if (const auto* t = ComponentCast<Text>(c))
            return !t->text.empty();
        if (const auto* img = ComponentCast<Image>(c))
            return img->type != ImageType::Filled || img->fillAmount > 0;
        return true;
    }
    if (const auto* s = ComponentCast<SkeletonGraphic>(c))
        return s->color.a * alpha > 0;
    return false;
}

// Visits parents before children and siblings in order, so later elements draw over earlier ones.
// An inactive object ends the walk for its whole subtree.
void Walk(GameObject* go, WalkState state, std::vector<Batch>& batches) {
    if (!go->activeSelf())
        return;
    Transform* t = go->transform();
    const auto* canvas = go->GetComponent<Canvas>();
    const bool isCanvas = canvas && canvas->enabled();
    if (!state.inCanvas && !isCanvas) {
        for (Transform* child : t->children())
            Walk(child->gameObject(), state, batches);
        return;
    }
    // The outermost canvas supplies the full screen matrix; below it each object multiplies in its
    // local matrix. The layout is synced before that matrix is read, so keep this order.
    if (isCanvas && !state.inCanvas) {
        const auto* rt = RectTransform::Of(go);
        state.toScreen = rt ? rt->ScreenMatrix() : Affine{};
        state.inCanvas = true;
    } else {
        if (const auto* rt = RectTransform::Of(go))
            rt->SyncLayout();
        state.toScreen = state.toScreen * t->LocalMatrix();
    }
    // A nested batch with the same layer and order as its parent's comes after all of it. With
    // children A, an overriding canvas N and B, the drawing order is A, B, N.
    if (isCanvas && (state.batch < 0 || canvas->overrideSorting)) {
        batches.push_back(
            {canvas, SortingLayers::IndexOf(canvas->sortingLayerName), canvas->sortingOrder, {}});
        state.batch = static_cast<int>(batches.size()) - 1;
    }
    // Read before the components, so a group also affects graphics on its own object. Nested
    // alphas of 0.5 and 0.4 give 0.2; with ignoreParentGroups on the inner group the result is
    // 0.4.
    if (const auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) {
        state.alpha = group->ignoreParentGroups ? group->alpha : state.alpha * group->alpha;
        state.blocks = group->ignoreParentGroups ? group->blocksRaycasts
                                                 : state.blocks && group->blocksRaycasts;
    }
    const Rect screen{0, 0, static_cast<float>(Screen::Width()),
                      static_cast<float>(Screen::Height())};
    for (const auto& c : go->components()) {
        const auto* g = ComponentCast<Graphic>(c.get());
        const auto* s = g ? nullptr : ComponentCast<SkeletonGraphic>(c.get());
        if ((!g && !s) || !c->isActiveAndEnabled())
            continue;
        UiElement e;
        e.graphic = c.get();
        e.gameObject = go;
        // The index is valid here, since the canvas that set inCanvas found no batch and opened
        // one.
        e.canvas = batches[static_cast<size_t>(state.batch)].canvas;
        e.toScreen = state.toScreen;
        e.screenRect = state.toScreen.Bounds(LocalRectOf(go));
        e.clipped = state.clipped;
        e.clip = state.clip;
        e.groupAlpha = state.alpha;
        e.blocksRaycasts = state.blocks;
        e.raycastTarget = g ? g->raycastTarget : s->raycastTarget;
        const Rect onScreen = e.clipped ? Intersect(e.clip, screen) : screen;
        // Skeletons draw past their rectangle; only masks hide them.
        e.visible = DrawsSomething(c.get(), state.alpha) &&
                    (s ? !e.clipped || onScreen.width > 0 : Overlaps(e.screenRect, onScreen));
        // Hidden elements are kept too, so readers of the list must test visible themselves.
        batches[static_cast<size_t>(state.batch)].elements.push_back(e);
    }
    // Applied after the object's own elements were added, so a mask clips its children but not its
    // own graphic. An enabled RectMask2D makes looking for a Mask needless, as both clip alike.
    const auto* rectMask = go->GetComponent<RectMask2D>();
    const auto* mask = rectMask && rectMask->enabled() ? nullptr : go->GetComponent<Mask>();
    const bool masks = (rectMask && rectMask->enabled()) || (mask && mask->enabled());
    if (masks) {
        // The clip is an upright box on screen: a 100 by 100 mask turned by 45 degrees clips to a
        // box about 141 wide.
        const Rect r = state.toScreen.Bounds(LocalRectOf(go));
        state.clip = state.clipped ? Intersect(state.clip, r) : r;
        state.clipped = true;
    }
    for (Transform* child : t->children())
        Walk(child->gameObject(), state, batches);
}

bool IsEnabledCanvasOn(const GameObject* go) {
    const auto* c = go->GetComponent<Canvas>();
    return c && c->enabled();
}

/// Where an object stands in the scene's depth-first order: its root's index,
/// then the sibling index at each level. Empty when it is not in the scene.
std::vector<int> HierarchyPath(const GameObject* go, const std::vector<GameObject*>& roots) {
    std::vector<int> path;
    const Transform* t = go->transform();
    for (; t->parent(); t = t->parent()) {
        const auto& sib = t->parent()->children();
        // Indices are gathered from the object upwards and reversed at the end: the fourth child
        // of the first child of the third root gets {2, 0, 3}.
        path.push_back(static_cast<int>(std::find(sib.begin(), sib.end(), t) - sib.begin()));
    }
    const auto root = std::find(roots.begin(), roots.end(), t->gameObject());
    if (root == roots.end())
        return {};
    path.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

/// The objects whose canvas starts a walk (an enabled canvas with none above
/// it, on an object active in the hierarchy), in hierarchy order. Only their
/// subtrees can show anything, so the rest of the scene is never visited.
std::vector<GameObject*> TopCanvasObjects() {
    struct Top {
        GameObject* go;
        std::vector<int> path;
    };
    std::vector<Top> tops;
    const auto& roots = Scene::Current().roots();
    for (const Canvas* c : Canvas::All()) {
        GameObject* go = c->gameObject();
        // Comparing with GetComponent lists an object once even if it carries several canvases,
        // and by the same canvas that Walk will use.
        if (!go || go->GetComponent<Canvas>() != c || !c->enabled() || !go->activeInHierarchy())
            continue;
        bool nested = false;
        // A canvas below another enabled one is reached by that one's walk; listing it here would
        // collect its elements twice.
        for (const Transform* p = go->transform()->parent(); p && !nested; p = p->parent())
            nested = IsEnabledCanvasOn(p->gameObject());
        if (nested)
            continue;
        auto path = HierarchyPath(go, roots);
        if (!path.empty())
            tops.push_back({go, std::move(path)});
    }
    // Paths compare index by index, so {0, 5} comes before {1}. This order settles ties between
    // canvases later on.
    std::sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return a.path < b.path; });
    std::vector<GameObject*> out;
    out.reserve(tops.size());
    for (const Top& t : tops)
        out.push_back(t.go);
    return out;
}

}  // namespace

std::vector<UiElement> CollectUiElements() {
    std::vector<Batch> batches;
    if (!Scene::HasCurrent())
        return {};
    const RectTransform::CacheScope layoutCache;
    for (GameObject* top : TopCanvasObjects())
        Walk(top, {}, batches);
    // The sort must be stable: batches equal in layer and order keep the hierarchy order in which
    // the walk made them.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    std::vector<UiElement> out;
    for (auto& b : batches)
        out.insert(out.end(), b.elements.begin(), b.elements.end());
    return out;
}

void AppendCanvases(DrawList& out) {
    // Comes before the cache scope and the walk, so the rectangles are read after the canvases
    // were updated.
    Canvas::ForceUpdateCanvases();
    // Drawing reads every rectangle again after the walk did.
    const RectTransform::CacheScope layoutCache;
    bool pushed = false;
    Rect current;
    // Elements come in runs of one canvas: its layer is looked up once a run.
    const Canvas* layerCanvas = nullptr;
    int layer = 0;
    for (const UiElement& e : CollectUiElements()) {
        if (!e.visible)
            continue;
        // At most one clip is open at a time, because e.clip is already the intersection of the
        // masks above. Neighbours with an equal clip share one push; a different clip or none
        // closes it first.
        if (pushed && (!e.clipped || !(e.clip == current))) {
            DrawItem pop;
            pop.kind = DrawItemKind::PopClip;
            pop.space = DrawSpace::Screen;
            out.items.push_back(pop);
            pushed = false;
        }
        if (e.clipped && !pushed) {
            DrawItem push;
            push.kind = DrawItemKind::PushClip;
            push.space = DrawSpace::Screen;
            push.rect = e.clip;
            push.source = e.graphic;
            out.items.push_back(push);
            pushed = true;
            current = e.clip;
        }
        // Marks where this element's own items begin, after a possible clip push, so the loops
        // below change no others.
        const size_t first = out.items.size();
        if (const auto* g = ComponentCast<Graphic>(e.graphic)) {
            const Color tint = g->tintColor();
            g->AppendDrawItems(out.items, e.toScreen,
                               {tint.r, tint.g, tint.b, tint.a * e.groupAlpha});
        } else if (const auto* s = ComponentCast<SkeletonGraphic>(e.graphic)) {
            // This call takes no tint, unlike the one for graphics, so the group alpha is
            // multiplied into the finished items.
            s->AppendDrawItems(out.items, e.toScreen);
            for (size_t i = first; i < out.items.size(); ++i)
                out.items[i].color.a *= e.groupAlpha;
        }
        if (e.canvas != layerCanvas) {
            layerCanvas = e.canvas;
            layer = SortingLayers::IndexOf(e.canvas->sortingLayerName);
        }
        for (size_t i = first; i < out.items.size(); ++i) {
            out.items[i].space = DrawSpace::Screen;
            out.items[i].sortingLayer = layer;
            out.items[i].sortingOrder = e.canvas->sortingOrder;
        }
    }
    // Closes the last clip, so it does not reach items added to the list afterwards.
    if (pushed) {
        DrawItem pop;
        pop.kind = DrawItemKind::PopClip;
        pop.space = DrawSpace::Screen;
        out.items.push_back(pop);
    }
}

std::vector<std::string> VisibleGraphicsAt(Vector2 screen) {
    std::vector<std::string> names;
    const auto elements = CollectUiElements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->visible || (it->clipped && !it->clip.Contains(screen)))
            continue;
        // The point is taken back into local units, so a rotated graphic is tested against its
        // true rectangle, not its larger screen box. Raycast settings play no part here.
        if (LocalRectOf(it->gameObject).Contains(it->toScreen.Inverse().Apply(screen)))
            names.push_back(it->gameObject->name());
    }
    return names;
}

// Searching from the end returns the topmost element when several visible objects share the name.
UiElement FindVisibleElement(const std::string& name) {
    const auto elements = CollectUiElements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->visible && it->gameObject->name() == name)
            return *it;
    return {};
}

}  // namespace engine
