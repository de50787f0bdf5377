#pragma once
// The results screen after a run: the score and stars, the score paid out as
// coins, one step of a play-to-unlock skin and the offer of the next song.
// Views: 0 score, 1 unlock progress, 2 next song; Next moves on by one.

#include <memory>
#include <vector>

#include "data/MusicData.h"
#include "engine/Action.h"
#include "engine/Object.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIOpenParameterBase.h"

namespace engine {
class SkeletonGraphic;
}

namespace DemoLogic {

class UIButton;

class SettlementPanelParm : public UIOpenParameterBase {
  public:
    explicit SettlementPanelParm(bool isComplete) : IsComplete(isComplete) {}
    /// The run reached the song's end.
    bool IsComplete = false;
};

/// The widgets of resources/UI/SettlementPanel.json; owned by the panel's root.
class SettlementPanelCtrl : public UIBasePanelCtrl {
  public:
    engine::Text* MusicNameText = nullptr;
    engine::Text* ScoreText = nullptr;
    engine::Text* CoinNumText = nullptr;
    engine::Text* WinWordText = nullptr;
    engine::Text* LoseWordText = nullptr;
    /// The three stars of the run, in order.
    std::vector<engine::Image*> StarList;
    engine::Image* StarSprite = nullptr;
    engine::Image* StarBGSprite = nullptr;
    engine::Image* CoinIconSprite = nullptr;
    engine::GameObject* Panel_Score = nullptr;
    engine::GameObject* Panel_ActorProgress = nullptr;
    engine::GameObject* Panel_NewSong = nullptr;
    UIButton* ReplayBtn = nullptr;
    UIButton* HomeBtn = nullptr;
    UIButton* PlayBtn = nullptr;
    UIButton* NoThanksBtn = nullptr;
    UIButton* NextBtn = nullptr;
    /// Filled image over the skin picture; its fill is the part still locked.
    engine::Image* ActorProgressMask = nullptr;
    engine::Image* Image_GetActor = nullptr;
    engine::GameObject* Bg_GetActor = nullptr;
    engine::GameObject* SelectedObj = nullptr;
    engine::Text* Text_ActorProgressNum = nullptr;
    engine::Text* Text_AdoptTip = nullptr;
    engine::Text* Text_GetSongName = nullptr;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class SettlementPanel : public UIPanel<SettlementPanelCtrl> {
  public:
    explicit SettlementPanel(ParamPtr param);

    /// Shows view `state` (0 score, 1 unlock progress, 2 next song).
    void ChangeState(int state);

    void OnNextBtn(engine::PointerEventData* e);
    void OnHomeBtn(engine::PointerEventData* e);
    void OnNoThanksBtn(engine::PointerEventData* e);
    void OnReplayBtn(engine::PointerEventData* e);
    void OnPlayBtn(engine::PointerEventData* e);
    /// On towards the main screen: Next while it is the way on, else
    /// No-thanks or Home.
    bool OnBackKey() override;
    bool OnPressKey() override;

    int curState = 0;
    SettlementPanelCtrl* CtrlView() const { return m_Ctrl; }
    int RewardActorId() const { return m_RewardActorId; }
    int RewardFoodId() const { return m_RewardfoodId; }
    /// The catalogue song with the run's song id + 1, else the run's song.
    static MusicData NextMusicData();
    /// What one step of a play-to-unlock skin shows.
    struct UnlockStep {
        float fraction = 0;  ///< progress / unlock_num, may pass 1
        bool complete = false;
        std::string percentText;
    };
    static UnlockStep MeasureUnlock(int32_t playProgress, int32_t unlockNum);

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;
    void OnPreClose() override;

  private:
    /// Adds or removes the click handlers of the five buttons.
    void ListenButtons(bool listen);
    bool IsComplete() const { return m_Param && m_Param->IsComplete; }
    void AfterInterstitial();
    void PlayTally(int32_t paid, int32_t coinsBefore, int32_t coinsAfter, int32_t stars);
    void PlayVictory();
    /// The trophy cat stands where the play field's cats do: they step out
    /// while it plays and are back when it ends or the screen closes.
    void ShowPlayFieldCats(bool shown);
    void ShowUnlockProgress();
    void GrantReward();
    void LoadSkinPicture(const char* atlas, int32_t id, bool isFood);
    void OpenMainPanel(bool isRootOpen, bool isRootneedgold);

    std::shared_ptr<SettlementPanelParm> m_Param;
    engine::Ref<engine::SkeletonGraphic> m_GameVictoryAnim;
    bool m_CatsHidden = false;
    int m_RewardActorId = -1;
    int m_RewardfoodId = -1;
    int32_t m_CoinsBefore = 0;
};

}  // namespace DemoLogic
