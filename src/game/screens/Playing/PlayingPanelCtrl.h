#pragma once
// Widget references of the play screen, bound from resources/UI/PlayingPanel.json:
// single widgets by object name, the lists and the combo pictures from the
// controller's own fields in the template.

#include <vector>

#include "render/Sprite.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

class CheckStartInput;

class PlayingPanelCtrl : public UIBasePanelCtrl {
  public:
    engine::Image* Mask_Down = nullptr;
    engine::Image* Image_ProgressBar = nullptr;
    engine::Image* Image_ProgressBarBg = nullptr;
    /// The lit stars, one per star place.
    std::vector<engine::Image*> StarImageList;
    /// The star markers on the progress bar, children of its background.
    std::vector<engine::RectTransform*> StarImageBgList;
    engine::Text* Text_ScoreNum = nullptr;
    /// One per combo slot (the lane table's slots 0..5).
    std::vector<engine::Image*> ComboImageList;
    /// The pictures a catch shows.
    std::vector<engine::SpritePtr> ComboSpriteList;
    UIButton* PauseBtn = nullptr;
    engine::RectTransform* Title = nullptr;
    engine::RectTransform* Down = nullptr;
    std::vector<engine::GameObject*> HeartBgList;
    std::vector<engine::GameObject*> HeartList;
    engine::GameObject* Panel_Revive = nullptr;
    UIButton* NoThanksBtn = nullptr;
    engine::Text* Text_ReviveCountDown = nullptr;
    engine::Image* Image_ReviveCountDown = nullptr;
    DemoLogic::CheckStartInput* AdContinueInput = nullptr;
    /// The offer's "Revive" picture: a tap takes the offer as the gesture does.
    UIButton* ReviveBtn = nullptr;
    engine::RectTransform* Rect_Dialog_Lf = nullptr;
    engine::RectTransform* Rect_Dialog_Rt = nullptr;
    engine::Text* Text_Dialog_Lf = nullptr;
    engine::Text* Text_Dialog_Rt = nullptr;
    engine::GameObject* Panel_Pause = nullptr;
    engine::Text* MusicNameText = nullptr;
    UIButton* ResumeBtn = nullptr;
    UIButton* HomeBtn = nullptr;
    engine::GameObject* Panel_Resume = nullptr;
    UIButton* StartBtnTest = nullptr;
    DemoLogic::CheckStartInput* CheckStartInput = nullptr;
    DemoLogic::CheckStartInput* AdCheckStartInput = nullptr;
    std::vector<engine::RectTransform*> RectList_Lf;
    std::vector<engine::RectTransform*> RectList_Rt;
    std::vector<engine::RectTransform*> RectList_Up;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;
    engine::GameObject* NoneImageRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;

    /// Makes "PlayingPanelCtrl" usable in templates (from RegisterGameComponents).
    static void Register();
};

}  // namespace DemoLogic
