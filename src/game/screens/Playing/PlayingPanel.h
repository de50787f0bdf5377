#pragma once
// The play screen: loads the run's chart and song, starts the run, shows the
// score, the progress bar with its star markers, the lit stars, the hearts and
// a combo picture for each catch; handles drops (a heart and a rewind, or the
// revive offer with its countdown and rewarded advertisement), the pause panel
// and the two-thumb gesture that (re)starts play; hands the finished run over.

#include <memory>

#include "core/GlobalEnum.h"
#include "engine/Action.h"
#include "screens/Playing/PlayingPanelCtrl.h"
#include "ui/PopIn.h"
#include "ui/UIBasePanel.h"
#include "ui/UIOpenParameterBase.h"

namespace DemoLogic {

class PlayingPanelParam : public UIOpenParameterBase {
  public:
    explicit PlayingPanelParam(int state = 0) : PlayState(state) {}
    /// 0 a normal start, 1 a start of the next song from the results screen
    /// (the song waits for the gesture); cleared to 0 once that start happened.
    int PlayState = 0;
};

class PlayingPanel : public UIPanel<PlayingPanelCtrl> {
  public:
    explicit PlayingPanel(ParamPtr param);
    ~PlayingPanel() override;

    void Close(engine::Action<> callBack = {}) override;
    /// During a run the pause button, while it shows and nothing covers it;
    /// on the pause panel the resume button.
    bool OnBackKey() override;
    bool OnPressKey() override;
    bool OnPauseKey() override;

    void NextSongEnter();
    /// The top and bottom bars slide in (0.5 s).
    void ShowProgressEF();
    /// The top and bottom bars slide out (0.5 s).
    void HideProgressEF();

    /// The revive offer is showing.
    bool IsDrop = false;

    // Read by tests and the debug panel.
    int Score() const { return m_Score; }
    int LightedStarNum() const { return m_LightedStarNum; }
    int ReviveCountDown() const { return m_ReviveCountDown; }
    /// The chart and the song are in and the run has begun.
    bool IsRunLoaded() const { return m_RunLoaded; }
    PlayingPanelCtrl* Widgets() const { return m_Ctrl; }

    // Event and click handlers (public so that a scripted player can press them).
    void UpdataScore(int score);
    void UpdateProgress(int bar);
    void StarLightUp();
    void OnStartGesture();
    void OnNoteDrop();
    void OnGameEnd(bool isComplete);
    void OnGamePause();
    void OnTouchNote(int track, GlobalEnum::NoteType _type);
    void OnStopAllNote();
    void OnApplicationPauseNotity();
    void OnTouchNoteLongResetCombe();
    void OnPauseBtn();
    /// The offer's "Revive" picture: the rewarded advertisement, as the gesture starts it.
    void OnReviveBtn();
    void OnNoThanksBtn();
    void OnResumeBtn();
    void OnHomeBtn();
    void OnStartBtnTest();

    /// The x of the marker of a star at chart index `starIndex` of a chart of
    /// `records` records, in bar units from the bar's left end (0..480).
    static float StarMarkerX(int starIndex, int records);

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void OnMusicLoaded(int openId);
    void OnMusicLoadFailed(int openId);
    void OpenPanelEF();
    void InitStar();
    void Init();
    void StatusBarResize();
    void ShowComboImage(int track, GlobalEnum::NoteType type);
    void RemoveHeart();
    void ShowReviveOffer();
    void Revive();
    void Rollback(float rollBackTime, float duration, engine::Action<> callback);
    void CountDown();
    void OnSetPauseBtnView();
    void ShowCheckStartInput(bool isShow);
    void ShowDialogEf();
    void HideDialog();
    void ShowRestart();
    /// The end of a run that the results screen takes over.
    void HandOverRun(bool isComplete);
    /// Leaves a run that could not start for the main screen.
    void BackToMainScreen();
    /// Whether `openId` names this open of the panel (later callbacks of an
    /// earlier open find it changed).
    bool IsCurrentOpen(int openId) const { return openId == m_OpenId && m_IsOpen; }
    /// The offer is up and has not been declined or run out.
    bool IsOfferLive() const { return IsDrop && !m_OfferEnding; }
    /// `action` run only while this open of the panel lasts.
    engine::Action<> WhileOpen(engine::Action<> action);

    std::shared_ptr<PlayingPanelParam> m_Param;
    int m_LightedStarNum = 0;
    int m_Score = 0;
    int m_ReviveCountDown = 5;
    SpeechBubble m_BubbleLf{nullptr, {700, 450}}, m_BubbleRt{nullptr, {400, 250}};
    float m_OriginalTitlePositionY = 0;
    float m_OriginalDownPositionY = 0;
    float barHeight = 0;
    int m_LongNoteTouchCombeIndex = -1;
    engine::Action<> m_CountDownFinishAction;

    bool m_RunLoaded = false;
    bool m_IsOpen = false;
    bool m_OfferEnding = false;
    int m_OpenId = 0;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace DemoLogic
