#pragma once
// A virtualised vertical list on a ScrollRect: only the rows in view (plus a
// spare) exist. Rows are made from one template and re-bound to other items
// as the list scrolls. Subclass it as the adapter (override CreateViewsHolder
// and UpdateViewsHolder) or set onBindRow and let it copy `rowTemplate`.

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace engine {

class ScrollRect;

/// One live row view.
class ListViewsHolder {
  public:
    virtual ~ListViewsHolder() = default;
    GameObject* root = nullptr;
    RectTransform* rectTransform = nullptr;
    /// The item it shows now.
    int ItemIndex = -1;
    /// Finds the row's widgets; called once after the row is made.
    virtual void CollectViews() {}
};

class RecyclingListView : public Cloneable<RecyclingListView> {
  public:
    RecyclingListView() = default;
    RecyclingListView(const RecyclingListView& other);
    ~RecyclingListView() override;

    /// The scroll view (on this object when unset); its content holds the rows.
    Ref<ScrollRect> scrollRect;
    /// The row copied for every view (usually an inactive child); not owned.
    Ref<GameObject> rowTemplate;
    /// Canvas units per row; the template's height when 0.
    float rowHeight = 0;
    float spacing = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    /// Binds item `index` to a row root when UpdateViewsHolder is not overridden.
    Action<int, GameObject*> onBindRow;

    /// Sets the number of items and re-binds every visible row.
    void ResetItems(int count);
    int itemCount() const { return m_Count; }
    /// Scrolls so item `index` is at the top of the view (clamped to the ends).
    void ScrollTo(int index);
    /// The rows alive now, in no particular order.
    std::vector<ListViewsHolder*> visibleHolders() const;
    /// The row showing `index`, or null when it is out of view.
    ListViewsHolder* GetHolder(int index) const;
    /// Places and binds rows for the current scroll position (done every frame).
    void Refresh();

  protected:
    /// Makes a row for `itemIndex` under the content; the default copies `rowTemplate`.
    virtual std::unique_ptr<ListViewsHolder> CreateViewsHolder(int itemIndex);
    /// Shows holder.ItemIndex in the row; the default calls onBindRow.
    virtual void UpdateViewsHolder(ListViewsHolder& holder);

    void Start() override;
    void LateUpdate() override { Refresh(); }
    void OnDestroy() override;

  private:
    ScrollRect* Scroll() const;
    float RowHeight() const;
    void LayoutContent();
    std::vector<std::unique_ptr<ListViewsHolder>> m_Holders;
    std::vector<std::unique_ptr<ListViewsHolder>> m_Spare;
    int m_Count = 0;
    bool m_Dirty = true;
};

/// The items of a list, bound to the list view: replacing them re-binds its rows.
template <class T>
class ListItemData {
  public:
    explicit ListItemData(RecyclingListView* list) : m_List(list) {}
    int Count() const { return static_cast<int>(m_Items.size()); }
    const T& operator[](int i) const { return m_Items.at(static_cast<size_t>(i)); }
    T& operator[](int i) { return m_Items.at(static_cast<size_t>(i)); }
    void ReplaceAll(std::vector<T> items) {
        m_Items = std::move(items);
        if (m_List)
            m_List->ResetItems(Count());
    }
    const std::vector<T>& items() const { return m_Items; }

  private:
    Ref<RecyclingListView> m_List;
    std::vector<T> m_Items;
};

}  // namespace engine
