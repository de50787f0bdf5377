#pragma once
// The first-play guide: the page of the player's guide state over an empty
// screen or the main screen. State 1 and 3: play with the two-thumb gesture;
// 2: open the song list; 4: open the store; 0: the guide is over.

#include <vector>

#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"

namespace DemoLogic {

class CheckStartInput;
class UIButton;

/// The widgets of resources/UI/GuidePanel.json; owned by the panel's root.
class GuidePanelCtrl : public UIBasePanelCtrl {
  public:
    engine::Text* CurMusicNameText = nullptr;
    /// The line above the song's name: the first song, or the next one.
    engine::Text* NowPlayingText = nullptr;
    engine::GameObject* Panel_PlayGuide = nullptr;
    UIButton* PlayBtn = nullptr;
    engine::GameObject* Panel_MusicListGuide = nullptr;
    UIButton* MusicListBtn = nullptr;
    engine::GameObject* Panel_StoreGuide = nullptr;
    UIButton* StoreBtn = nullptr;
    /// On the play page: raises OnStartGesture on the two-thumb gesture.
    CheckStartInput* checkStartInput = nullptr;
    /// Slide in from the left / right on every open.
    std::vector<engine::RectTransform*> RectList_Lf;
    std::vector<engine::RectTransform*> RectList_Rt;
    /// The play page's line naming the keyboard's thumbs.
    engine::GameObject* KeysHint = nullptr;
    /// The pages' pointing hands, bobbing toward what to press.
    std::vector<engine::RectTransform*> Pointers;
    /// The song-list page's button with its ring and hand.
    engine::RectTransform* MusicListSpot = nullptr;
    /// Placed below the status bar like the main screen's.
    engine::RectTransform* ContentRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class GuidePanel : public UIPanel<GuidePanelCtrl> {
  public:
    /// Whether the play page names the keys that make the gesture (a
    /// keyboard is there: the desktop window).
    static inline bool ShowKeyHints = false;

    explicit GuidePanel(ParamPtr param);

    void Close(engine::Action<> callBack = {}) override;
    /// The song-list and store pages go on as their button does; the play
    /// page lets the key through.
    bool OnBackKey() override;
    bool OnPressKey() override;

    void SwitchByState();
    void OnStartGesture();
    void OnMusicListBtn(engine::PointerEventData* e);
    void OnStoreBtn(engine::PointerEventData* e);
    void OnPlayBtn(engine::PointerEventData* e);

    GuidePanelCtrl* CtrlView() const { return m_Ctrl; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void ListenButtons(bool listen);
    void BobPointers();
    /// Puts the song-list page's button over the main screen's.
    void SpotTheSongListButton();
    /// Closes this screen, then the main screen beneath, then runs `next`.
    void LeaveTo(engine::Action<> next);
};

}  // namespace DemoLogic
