#pragma once
// The home screen between runs: the current song, the coins, red points on the
// song-list and store buttons, the cats' speech bubbles, a free-song offer and
// two extra hearts for a rewarded advertisement. The two-thumb gesture on it
// starts a run.

#include <optional>
#include <vector>

#include "data/MusicData.h"
#include "engine/Action.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/PopIn.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIOpenParameterBase.h"

namespace DemoLogic {

class CheckStartInput;
class UIButton;

/// How the home screen is opened.
class UiMainPanelParm : public UIOpenParameterBase {
  public:
    UiMainPanelParm(int isComplete, bool _isRootOpen, bool _IsRootneedgold)
        : IsComplete(isComplete), IsRootOpen(_isRootOpen), IsRootneedgold(_IsRootneedgold) {}

    /// 0 and 1 pick a home tune; any other value (openers use -1) toggles it.
    int IsComplete = 0;
    /// A plain return: no native advertisement, no sign-in offer, no heart reset.
    bool IsRootOpen = false;
    /// After the native advertisement, offer no daily sign-in.
    bool IsRootneedgold = false;
};

/// The widgets of resources/UI/UiMainPanel.json; owned by the panel's root.
class UiMainPanelCtrl : public UIBasePanelCtrl {
  public:
    /// Raises OnStartGesture on the two-thumb gesture while the screen is shown.
    CheckStartInput* CheckStartInputScript = nullptr;
    UIButton* SettingBtn = nullptr;
    UIButton* StartGameBtn = nullptr;
    UIButton* MusicListBtn = nullptr;
    UIButton* SignBtn = nullptr;
    UIButton* AddHeartBtn = nullptr;
    UIButton* StoreBtn = nullptr;
    engine::Text* CurMusicNameText = nullptr;
    engine::Text* CoinNumText = nullptr;
    engine::GameObject* Image_HeartList = nullptr;
    /// Heart frames and fills, one pair per slot, in slot order.
    std::vector<engine::Image*> HeartBgList;
    std::vector<engine::Image*> HeartList;
    engine::GameObject* Image_MusicListRedPoint = nullptr;
    engine::GameObject* Image_StoreRedPoint = nullptr;
    engine::Text* MusicListRedPointNumText = nullptr;
    engine::Text* StoreRedPointNumText = nullptr;
    /// Slide in from the left / right on every open.
    std::vector<engine::RectTransform*> RectList_Lf;
    std::vector<engine::RectTransform*> RectList_Rt;
    engine::RectTransform* Rect_Dialog_Lf = nullptr;
    engine::RectTransform* Rect_Dialog_Rt = nullptr;
    engine::Text* Text_Dialog_Lf = nullptr;
    engine::Text* Text_Dialog_Rt = nullptr;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;
    UIButton* FreeSongBtn = nullptr;
    engine::Text* FreeSongName = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class UiMainPanel : public UIPanel<UiMainPanelCtrl> {
  public:
    explicit UiMainPanel(ParamPtr param);

    void Close(engine::Action<> callBack = {}) override;

    void StatusBarResize();
    void ShowDialogEf();
    void OpenPanelEF();
    void UpdateMusicListRedPointNumText();
    void UpdateStoreRedPointNumText();
    void UpdateMusicNameText();
    void UpdateCoinNumText();
    void UpdateFreeSong();
    void UpdateSignBtn();
    void PlayGuide();
    /// Shows the "Home" native advertisement if one is ready, then runs `callBack`.
    void PlayNative(engine::Action<> callBack);
    void OnOpenSignPanel();
    void OnStartGesture();

    void OnStartBtn(engine::PointerEventData* e);
    void OnSettingBtn(engine::PointerEventData* e);
    void OnMusicListBtn(engine::PointerEventData* e);
    void OnSignBtn(engine::PointerEventData* e);
    void OnAddHeartBtn(engine::PointerEventData* e);
    void OnStoreBtn(engine::PointerEventData* e);
    void OnFreeSongBtn(engine::PointerEventData* e);

    UiMainPanelCtrl* CtrlView() const { return m_Ctrl; }
    /// The song offered for free; none while the catalogue is empty.
    const std::optional<MusicData>& FreeSong() const { return m_FreeSong; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    /// Adds or removes the click handlers of the seven buttons.
    void ListenButtons(bool listen);
    void GrantTwoHearts();
    /// The bought hearts when there are some, else the "+2 lives" button.
    void ShowHearts();
    /// Closes this screen and then runs `next`.
    void CloseThen(engine::Action<> next);

    std::shared_ptr<UiMainPanelParm> m_Param;
    std::optional<MusicData> m_FreeSong;
    SpeechBubble m_BubbleLf{nullptr, {700, 450}}, m_BubbleRt{nullptr, {400, 250}};
};

}  // namespace DemoLogic
