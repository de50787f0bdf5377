#pragma once
// The song list: the catalogue in two categories behind two tabs with
// red-point counters of unheard songs, the total of stars, a search over both
// categories, previews, the choice of a song and unlocks by advertisement.

#include <string>
#include <vector>

#include "core/GlobalEnum.h"
#include "engine/Math.h"
#include "render/Sprite.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/Widgets.h"

namespace DemoLogic {

class MusicListAdapter;
class UIButton;

/// The widgets of resources/UI/MusicListPanel.json; owned by the panel's root.
class MusicListPanelCtrl : public UIBasePanelCtrl {
  public:
    UIButton* CloseBtn = nullptr;
    DemoLogic::MusicListAdapter* MusicListAdapter = nullptr;
    UIButton* MeowerMusicListBtn = nullptr;
    /// [0] not selected, [1] selected.
    std::vector<engine::SpritePtr> MeowerBtnIconSprites;
    engine::RectTransform* MeowerBtnRedRect = nullptr;
    engine::Image* MeowerIcon = nullptr;
    engine::Text* MeowerBtnText = nullptr;
    engine::Text* MeowerRedText = nullptr;
    UIButton* KPopMusicListBtn = nullptr;
    engine::RectTransform* KPopBtnRedRect = nullptr;
    engine::Image* KPopIcon = nullptr;
    engine::Text* KPopBtnText = nullptr;
    engine::Text* KPopRedText = nullptr;
    engine::Text* Text_TotalStarNum = nullptr;
    /// [0] slides for the open and search effects, [1] for the open effect.
    std::vector<engine::RectTransform*> AnimRectList;
    engine::InputField* SearchInputFiled = nullptr;
    UIButton* SearchClearBtn = nullptr;
    /// Says that no song matches a search; hidden otherwise.
    engine::Text* NoMatchText = nullptr;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class MusicListPanel : public UIPanel<MusicListPanelCtrl> {
  public:
    /// Seconds of the open and search slides.
    static constexpr float kAnimSeconds = 0.75f;

    explicit MusicListPanel(ParamPtr param);

    void Close(engine::Action<> callBack = {}) override;
    bool OnBackKey() override;

    GlobalEnum::MusicType PanelType() const { return m_PanelType; }
    void SetPanelType(GlobalEnum::MusicType type);

    void StatusBarResize();
    void OnInitPanel();
    void OnChangePanel();
    void OnPlayAnim(GlobalEnum::MusicListPanelAnimType animType);
    void UpdataRedPointNum(int32_t type);
    void UpdataTotalStarNum();
    void OnSetMeowerBtnStyle(bool isTrue);
    void OnSetKPopBtnStyle(bool isTrue);

    void OnCloseBtn(engine::PointerEventData* e);
    void OnMeowerMusicListBtn(engine::PointerEventData* e);
    void OnKPopMusicListBtn(engine::PointerEventData* e);
    void OnSearchClearBtn(engine::PointerEventData* e);
    /// Clears a search left in the field.
    void EndSearch();
    void OnSearch(std::string str);

    MusicListPanelCtrl* CtrlView() const { return m_Ctrl; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void ListenWidgets(bool listen);
    /// Loops the song's audio, fetching it first when it was never loaded.
    void PlayCurrentSong(int32_t id);

    GlobalEnum::MusicType m_PanelType = GlobalEnum::MusicType::Meower;
    engine::Color darkColor;
    engine::Color lightColor;
    bool m_Listening = false;
};

}  // namespace DemoLogic
