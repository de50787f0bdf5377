#pragma once
// The rate-us pop-up of the settings screen: a row of stars filled up to the
// tapped one and a submit button. Three stars or more lead to the store page;
// any submit marks the player as having rated.

#include <vector>

#include "engine/Math.h"
#include "render/Sprite.h"
#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIPopup.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

class RateUsPanelCtrl : public UIBasePanelCtrl {
  public:
    /// Left to right; every star has its own object name.
    std::vector<UIButton*> StarBtnList;
    /// A filled and an empty star (the template's "Star" and "StarBg" fields).
    engine::SpritePtr Star;
    engine::SpritePtr StarBg;
    UIButton* RateBtn = nullptr;
    /// The dialog box that scales in and out.
    engine::RectTransform* Rect_Panel = nullptr;

    void BindWidgets(WidgetBinder& b) override;
    /// Makes "RateUsPanelCtrl" usable in templates, with its two sprites.
    static void Register();
};

class RateUsPanel : public UIPopup<RateUsPanelCtrl> {
  public:
    /// The least stars that lead to the store page.
    static constexpr int kStoreStars = 3;

    explicit RateUsPanel(ParamPtr param);

    /// Esc leaves without rating.
    bool OnBackKey() override;

    void OnStarBtn(engine::PointerEventData* e);
    void OnRateBtn(engine::PointerEventData* e);

    RateUsPanelCtrl* CtrlView() const { return m_Ctrl; }
    /// Stars that show the filled sprite.
    int FilledStars() const;

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void OpenPanelEF();
    void ListenButtons(bool listen);
    void ShowStar(UIButton* star, bool filled);
};

}  // namespace DemoLogic
