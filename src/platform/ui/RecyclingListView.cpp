/*
 * Shows a long list with few row objects by moving and re-binding them as the content scrolls.
 * Refresh sizes the content for all items, derives the visible index range from the scrolled
 * distance, retires rows outside it to a spare pool and fills the gaps from that pool before
 * creating new rows. ResetItems and ScrollTo change the count or position and then call Refresh,
 * which LateUpdate also runs. A dirty flag forces rows that stay in view to be bound again.
 */
#include "ui/RecyclingListView.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ui/ScrollRect.h"

namespace engine {

// Copies the settings only. The count and the row holders stay behind, so a copy starts empty and
// makes its own rows.
RecyclingListView::RecyclingListView(const RecyclingListView& other)
    : Cloneable<RecyclingListView>(other),
      scrollRect(other.scrollRect),
      rowTemplate(other.rowTemplate),
      rowHeight(other.rowHeight),
      spacing(other.spacing),
      paddingTop(other.paddingTop),
      paddingBottom(other.paddingBottom),
      onBindRow(other.onBindRow) {}

RecyclingListView::~RecyclingListView() = default;

ScrollRect* RecyclingListView::Scroll() const {
    if (ScrollRect* s = scrollRect.Get())
        return s;
    return GetComponent<ScrollRect>();
}

float RecyclingListView::RowHeight() const {
    // A height set here wins over the template's; 100 is used when neither is positive.
    if (rowHeight > 0)
        return rowHeight;
    if (const RectTransform* t = RectTransform::Of(rowTemplate.Get()); t && t->rect().height > 0)
        return t->rect().height;
    return 100;
}

void RecyclingListView::ResetItems(int count) {
    m_Count = std::max(0, count);
    // Rows that stay in range are otherwise not bound again. If Refresh returns early, the flag
    // stays set for a later pass.
    m_Dirty = true;
    Refresh();
}

void RecyclingListView::LayoutContent() {
    ScrollRect* s = Scroll();
    RectTransform* content = s ? s->content.Get() : nullptr;
    if (!content)
        return;
    // The last row has no spacing after it: 3 rows of 100 with spacing 10 and paddings of 5 give
    // 10 + 330 - 10 = 330.
    const float step = RowHeight() + spacing;
    const float height = paddingTop + paddingBottom +
                         (m_Count > 0 ? static_cast<float>(m_Count) * step - spacing : 0.f);
    // Rows hang from the content's top edge.
    content->SetAnchorMin({content->anchorMin().x, 1});
    content->SetAnchorMax({content->anchorMax().x, 1});
    content->SetPivot({content->pivot().x, 1});
    content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
}

void RecyclingListView::Refresh() {
    ScrollRect* s = Scroll();
    RectTransform* content = s ? s->content.Get() : nullptr;
    RectTransform* view = s ? s->viewRect() : nullptr;
    if (!content || !view)
        return;
    LayoutContent();
    const float rowH = RowHeight();
    const float step = rowH + spacing;
    const Rect bounds = s->ContentBoundsInView();
    const Rect viewRect = view->rect();
    // How far the content's top sits above the view's top: the scrolled distance.
    const float top = bounds.yMax() - viewRect.yMax();
    // This empty range stands when there are no items: every holder is retired and the placing
    // loop does not run.
    int first = 0, last = -1;
    if (m_Count > 0 && step > 0) {
        // With step 110, no padding, a view 280 high and 250 scrolled, first is floor(2.27) = 2
        // and last is floor(4.8) = 4. Clamping keeps an end row when the list is pulled past its
        // ends.
        first = std::clamp(static_cast<int>(std::floor((top - paddingTop) / step)), 0, m_Count - 1);
        last = std::clamp(static_cast<int>(std::floor((top + viewRect.height - paddingTop) / step)),
                          0, m_Count - 1);
    }

    // Rows that left the range become spares.
    for (auto it = m_Holders.begin(); it != m_Holders.end();) {
        const int i = (*it)->ItemIndex;
        if (i >= first && i <= last && i < m_Count && (*it)->root) {
            ++it;
            continue;
        }
        if ((*it)->root)
            (*it)->root->SetActive(false);
        // Retiring comes before the fill loop so that these rows can be reused in the same pass.
        m_Spare.push_back(std::move(*it));
        it = m_Holders.erase(it);
    }
    for (int i = first; i <= last; ++i) {
        ListViewsHolder* holder = GetHolder(i);
        // Fresh means no live row showed item `i`, so the row has to be bound even if it is a
        // reused one.
        const bool fresh = holder == nullptr;
        if (fresh) {
            std::unique_ptr<ListViewsHolder> h;
            if (!m_Spare.empty()) {
                h = std::move(m_Spare.back());
                m_Spare.pop_back();
            } else {
                h = CreateViewsHolder(i);
                // Leaves before m_Dirty is cleared, so a pending re-bind is still carried out by a
                // later pass.
                if (!h || !h->root)
                    return;
                // An overriding CreateViewsHolder may set only `root`.
                if (!h->rectTransform)
                    h->rectTransform = RectTransform::Of(h->root);
                h->CollectViews();
            }
            h->ItemIndex = i;
            h->root->SetActive(true);
            // The pointer stays valid after the move, as only ownership passes to m_Holders.
            holder = h.get();
            m_Holders.push_back(std::move(h));
        }
        if (RectTransform* rt = holder->rectTransform) {
            // Every row is placed on each pass, so changes of height, spacing or padding take
            // effect. Rows stretch with the content's width, keep their own horizontal inset and
            // hang down from its top: row 3 with padding 5 and step 110 sits at -335.
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({1, 1});
            rt->SetPivot({0.5f, 1});
            rt->SetSizeDelta({rt->sizeDelta().x, rowH});
            rt->SetAnchoredPosition(
                {rt->anchoredPosition().x, -(paddingTop + static_cast<float>(i) * step)});
        }
        if (fresh || m_Dirty)
            UpdateViewsHolder(*holder);
    }
    m_Dirty = false;
    // One spare is kept for the next row scrolled in; the rest go.
    while (m_Spare.size() > 1) {
        // A holder does not own its row object, so the object is destroyed separately, before the
        // holder goes.
        if (m_Spare.back()->root)
            Destroy(m_Spare.back()->root);
        m_Spare.pop_back();
    }
}

void RecyclingListView::ScrollTo(int index) {
    ScrollRect* s = Scroll();
    RectTransform* view = s ? s->viewRect() : nullptr;
    if (!view || m_Count == 0)
        return;
    // The content must have its full height before its bounds are measured.
    LayoutContent();
    index = std::clamp(index, 0, m_Count - 1);
    const Rect bounds = s->ContentBoundsInView();
    const float range = bounds.height - view->rect().height;
    s->StopMovement();
    // Content that fits in the view has nothing to scroll, and this also avoids dividing by zero.
    if (range > 0) {
        const float top = std::clamp(
            paddingTop + static_cast<float>(index) * (RowHeight() + spacing), 0.f, range);
        // Position 1 is the top and 0 the bottom. With a content height of 1090 and a view of 300
        // the range is 790: an offset of 330 gives about 0.58, and one of 990 is clamped to 790
        // and gives 0.
        s->SetVerticalNormalizedPosition(1 - top / range);
    }
    Refresh();
}

std::vector<ListViewsHolder*> RecyclingListView::visibleHolders() const {
    std::vector<ListViewsHolder*> out;
    // The list keeps ownership; a later Refresh may re-bind these holders to other items or delete
    // them.
    for (const auto& h : m_Holders)
        out.push_back(h.get());
    return out;
}

ListViewsHolder* RecyclingListView::GetHolder(int index) const {
    for (const auto& h : m_Holders)
        if (h->ItemIndex == index)
            return h.get();
    return nullptr;
}

std::unique_ptr<ListViewsHolder> RecyclingListView::CreateViewsHolder(int) {
    ScrollRect* s = Scroll();
    GameObject* tmpl = rowTemplate.Get();
    if (!tmpl || !s || !s->content) {
        LogError("RecyclingListView '" + gameObject()->name() +
                 "': set rowTemplate and the scroll view's content, or override CreateViewsHolder");
        return nullptr;
    }
    auto h = std::make_unique<ListViewsHolder>();
    h->root = Instantiate(tmpl, s->content.Get());
    h->rectTransform = RectTransform::Of(h->root);
    // The holder is still returned: its row gets bound, but Refresh skips placing it.
    if (!h->rectTransform)
        LogError("RecyclingListView '" + gameObject()->name() + "': the copy of '" + tmpl->name() +
                 "' has no RectTransform, so its rows cannot be placed");
    return h;
}

void RecyclingListView::UpdateViewsHolder(ListViewsHolder& holder) {
    onBindRow(holder.ItemIndex, holder.root);
}

void RecyclingListView::Start() {
    Refresh();
}

void RecyclingListView::OnDestroy() {
    // Drops the holders only; the row objects under the content are not destroyed here.
    m_Holders.clear();
    m_Spare.clear();
}

}  // namespace engine
