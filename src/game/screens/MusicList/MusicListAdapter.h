#pragma once
// Feeds the song list's recycling list: the songs of one category, or the
// search hits of both, one MusicItem row per song in view.

#include <memory>
#include <string>
#include <vector>

#include "core/GlobalEnum.h"
#include "data/MusicData.h"
#include "ui/RecyclingListView.h"

namespace DemoLogic {

class MusicItem;

/// One row's song.
struct MusicListItemModel {
    DemoLogic::MusicData MusicData;
};

class MusicListItemViewsHolder : public engine::ListViewsHolder {
  public:
    /// The row component on the row's root.
    DemoLogic::MusicItem* MusicItem = nullptr;
    void CollectViews() override;
};

class MusicListAdapter : public engine::Cloneable<MusicListAdapter, engine::RecyclingListView> {
  public:
    MusicListAdapter() = default;
    MusicListAdapter(const MusicListAdapter& other);
    ~MusicListAdapter() override;

    /// The rows listed now; null until the adapter has started.
    engine::ListItemData<MusicListItemModel>* Data() const { return m_Data.get(); }
    GlobalEnum::MusicType MusicType() const { return m_MusicType; }

    void OnRefresMusicListData();
    void OnChangeMusicType(GlobalEnum::MusicType type);
    /// Lists the songs of both categories whose lower-cased name holds `inputStr`
    /// (already lower case), in catalogue order.
    void OnShowSearchResult(const std::string& inputStr);
    void OnDataRetrieved(std::vector<MusicListItemModel> newItems);

    /// Makes "MusicListAdapter" and "MusicItem" usable in templates (from RegisterGameComponents).
    static void RegisterComponents();

  protected:
    void Start() override;
    std::unique_ptr<engine::ListViewsHolder> CreateViewsHolder(int itemIndex) override;
    void UpdateViewsHolder(engine::ListViewsHolder& holder) override;

  private:
    std::unique_ptr<engine::ListItemData<MusicListItemModel>> m_Data;
    GlobalEnum::MusicType m_MusicType = GlobalEnum::MusicType::Meower;
};

}  // namespace DemoLogic
