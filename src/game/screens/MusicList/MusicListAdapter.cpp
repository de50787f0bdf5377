/*
 * Turns the song catalogue into rows for a recycling list. A category change or a search builds a
 * new vector of models and passes it to OnDataRetrieved, which replaces the listing and scrolls to
 * the top. The base list then asks for row holders and has each filled by index through
 * MusicItem::OnInit. Nothing is listed until Start has created m_Data.
 */
#include "screens/MusicList/MusicListAdapter.h"

#include "assets/ComponentRegistry.h"
#include "core/Tools.h"
#include "data/MusicListDataMgr.h"
#include "engine/Log.h"
#include "screens/MusicList/MusicItem.h"
#include "ui/ScrollRect.h"

namespace DemoLogic {

void MusicListItemViewsHolder::CollectViews() {
    ListViewsHolder::CollectViews();
    MusicItem = root ? root->GetComponent<DemoLogic::MusicItem>() : nullptr;
}

// A copy takes over the category but not the listing; m_Data stays null until the copy's own
// Start.
MusicListAdapter::MusicListAdapter(const MusicListAdapter& other)
    : engine::Cloneable<MusicListAdapter, engine::RecyclingListView>(other),
      m_MusicType(other.m_MusicType) {}

MusicListAdapter::~MusicListAdapter() = default;

void MusicListAdapter::RegisterComponents() {
    engine::ComponentRegistry::Register<MusicListAdapter>(
        "MusicListAdapter", [](MusicListAdapter& l, engine::TemplateFields& f) {
            f.Reference("scrollRect", l.scrollRect);
            f.Reference("rowTemplate", l.rowTemplate);
            f.Read("rowHeight", l.rowHeight);
            f.Read("spacing", l.spacing);
            f.Read("paddingTop", l.paddingTop);
            f.Read("paddingBottom", l.paddingBottom);
        });
    // MusicItem registers no template fields because it finds its widgets by name when it wakes.
    engine::ComponentRegistry::Register<MusicItem>("MusicItem");
}

void MusicListAdapter::Start() {
    m_Data = std::make_unique<engine::ListItemData<MusicListItemModel>>(this);
    engine::RecyclingListView::Start();
    // Comes after m_Data is created, since OnDataRetrieved drops its items without it.
    OnRefresMusicListData();
}

void MusicListAdapter::OnRefresMusicListData() {
    const auto wanted = static_cast<int32_t>(m_MusicType);
    std::vector<MusicListItemModel> items;
    for (const MusicData& song : MusicListDataMgr::Instance()->AllMusicDatas())
        if (song.type == wanted)
            items.push_back({song});
    OnDataRetrieved(std::move(items));
}

void MusicListAdapter::OnChangeMusicType(GlobalEnum::MusicType type) {
    // The category is stored even before Start, whose first refresh then uses it.
    m_MusicType = type;
    if (m_Data)
        OnRefresMusicListData();
}

void MusicListAdapter::OnShowSearchResult(const std::string& inputStr) {
    if (!m_Data)
        return;
    std::vector<MusicListItemModel> items;
    // An empty `inputStr` is found in every name, so it lists the whole catalogue. m_MusicType is
    // untouched, so OnRefresMusicListData brings the category back.
    for (const MusicData& song : MusicListDataMgr::Instance()->AllMusicDatas())
        if (Tools::ToLowerUtf8(song.name).find(inputStr) != std::string::npos)
            items.push_back({song});
    OnDataRetrieved(std::move(items));
}

void MusicListAdapter::OnDataRetrieved(std::vector<MusicListItemModel> newItems) {
    if (!m_Data)
        return;
    m_Data->ReplaceAll(std::move(newItems));
    // A new listing starts at its top, not where the last one was scrolled to.
    ScrollTo(0);
}

std::unique_ptr<engine::ListViewsHolder> MusicListAdapter::CreateViewsHolder(int itemIndex) {
    // A scroll rect named in the template wins; otherwise the one on this same object is used.
    engine::ScrollRect* s =
        scrollRect.Get() ? scrollRect.Get() : GetComponent<engine::ScrollRect>();
    engine::GameObject* tmpl = rowTemplate.Get();
    if (!tmpl || !s || !s->content) {
        engine::LogError(
            "MusicListAdapter: the row template or the list's content is missing in "
            "resources/UI/MusicListPanel.json");
        return nullptr;
    }
    auto h = std::make_unique<MusicListItemViewsHolder>();
    h->root = engine::Instantiate(tmpl, s->content.Get());
    h->rectTransform = engine::RectTransform::Of(h->root);
    h->ItemIndex = itemIndex;
    // The row is switched on explicitly, so the template itself may be kept inactive.
    h->root->SetActive(true);
    return h;
}

void MusicListAdapter::UpdateViewsHolder(engine::ListViewsHolder& holder) {
    auto& h = static_cast<MusicListItemViewsHolder&>(holder);
    // The index is checked against the current count, as a holder may carry one from a longer
    // listing. OnInit copies the song, so the row keeps no pointer into m_Data after ReplaceAll.
    if (h.MusicItem && m_Data && holder.ItemIndex < m_Data->Count())
        h.MusicItem->OnInit(&(*m_Data)[holder.ItemIndex].MusicData);
}

}  // namespace DemoLogic
