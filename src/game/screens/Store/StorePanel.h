#pragma once
// The store: a cat tab ("Meow Shop") with the two worn cats previewed on a
// two-page view above a grid of cat skins, and a food tab ("Food Shop") with
// the chosen food enlarged above a grid of food skins. The grid items
// preview, buy, unlock and put on skins; this screen shows what they preview
// and puts on what they ask for, on the side (cat) the player picked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"

namespace engine {
class SkeletonGraphic;
}

namespace DemoLogic {

class UIButton;
class Panel_ActorStore;
class Panel_FoodStore;

/// The widgets of resources/UI/StorePanel.json; owned by the panel's root.
class StorePanelCtrl : public UIBasePanelCtrl {
  public:
    UIButton* CloseBtn = nullptr;
    engine::Text* CoinNumText = nullptr;
    engine::Text* SelectStoreText = nullptr;
    DemoLogic::Panel_ActorStore* Panel_ActorStore = nullptr;
    engine::GameObject* Panel_CurActor = nullptr;
    UIButton* ActorListBtn = nullptr;
    engine::GameObject* Icon_ActorSelected = nullptr;
    engine::GameObject* Icon_ActorNotSelect = nullptr;
    engine::GameObject* Icon_Arrow_Lf = nullptr;
    engine::GameObject* Icon_Arrow_Rt = nullptr;
    engine::Image* ActorListBtnSelected = nullptr;
    UIButton* ActorLf = nullptr;
    UIButton* ActorRt = nullptr;
    engine::RectTransform* Image_CurActorSkinLf = nullptr;
    engine::RectTransform* Image_CurActorSkinRt = nullptr;
    /// Normalised x 0 shows the left cat in the middle, 1 the right one.
    engine::ScrollRect* CurActorScrollView = nullptr;
    engine::GameObject* Ef_CurActorSelected_Lf = nullptr;
    engine::GameObject* Ef_CurActorSelected_Rt = nullptr;
    UIButton* ActorScrollViewBtn_Left = nullptr;
    UIButton* ActorScrollViewBtn_Right = nullptr;
    engine::Text* Text_ActorRedPointNum = nullptr;
    engine::GameObject* Image_ActorRedPoint = nullptr;
    DemoLogic::Panel_FoodStore* Panel_FoodStore = nullptr;
    UIButton* FoodListBtn = nullptr;
    engine::Image* FoodListBtnSelected = nullptr;
    engine::GameObject* Icon_FoodSelected = nullptr;
    engine::GameObject* Icon_FoodNotSelect = nullptr;
    engine::Image* Image_CurFoodSkin = nullptr;
    engine::RectTransform* Rect_CurFood = nullptr;
    engine::GameObject* Image_FoodRedPoint = nullptr;
    engine::Text* Text_FoodRedPointNum = nullptr;
    /// Slide in from the left, right, top and bottom on every open.
    std::vector<engine::RectTransform*> RectList_Lf;
    std::vector<engine::RectTransform*> RectList_Rt;
    std::vector<engine::RectTransform*> RectList_Up;
    std::vector<engine::RectTransform*> RectList_Down;
    /// [0] the cat tab's content, [1] the food tab's, raised on a tab change.
    std::vector<engine::RectTransform*> RectList_Panel;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class StorePanel : public UIPanel<StorePanelCtrl> {
  public:
    enum class StoreState { ActorSkin = 0, FoodSkin = 1 };

    explicit StorePanel(ParamPtr param);

    void Close(engine::Action<> callBack = {}) override;
    /// Esc does what the close button does.
    bool OnBackKey() override;

    void StatusBarResize();
    void OpenPanelEF();
    void OnInitCurActorSkinsPreview(int curLeftId, int curRightId);
    void OnInitCurFoodSkinsPreview();
    /// Works on the left (0) or right (1) cat from now on.
    void OnChangeCurSelectedActor(int side);
    void ChangeState(StoreState state);
    /// Starts the arrows' endless swing, ending the one of the previous open.
    void ArrowEf();
    void UpdateActorPanelRedPointNum();
    void UpdateFoodPanelRedPointNum();
    void UpdateCoinNumText();
    /// Puts the previewed cat skin on the current side.
    void UpdateCurSelectActor();
    /// Puts the previewed food skin on.
    void UpdateCurSelectFood();
    void OnChangeActorSkinsPreview(int id);
    void OnChangeFoodSkinsPreview(int id);
    /// Sizes the food preview `targetWidth` wide and stands it on the plate.
    static void Setheight(engine::Image* image, float targetWidth);

    void OnCloseBtn(engine::PointerEventData* e);
    void OnActorSkinPanelBtn(engine::PointerEventData* e);
    void OnFoodSkinPanelBtn(engine::PointerEventData* e);
    void OnActorLfBtn(engine::PointerEventData* e);
    void OnActorRtBtn(engine::PointerEventData* e);
    void OnActorScrollViewBtn_Left(engine::PointerEventData* e);
    void OnActorScrollViewBtn_Right(engine::PointerEventData* e);
    void OnActorScrollViewScroll(engine::PointerEventData* e);

    StorePanelCtrl* CtrlView() const { return m_Ctrl; }
    engine::SkeletonGraphic* ActorSpineLt() const { return m_ActorSpine_Lt.Get(); }
    engine::SkeletonGraphic* ActorSpineRt() const { return m_ActorSpine_Rt.Get(); }

    StoreState curState = StoreState::ActorSkin;
    int m_SelectedFoodSkinId = 0;
    int m_SelectedActorLfSkinId = 0;
    int m_SelectedActorRtSkinId = 0;
    /// 0 the left cat, 1 the right cat.
    int m_CurSelectActorSide = 0;
    engine::Color selectedColor;
    engine::Color notSelecteColor;
    std::string m_BgmPath;

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void ListenWidgets(bool listen);
    /// Shows the page button that leads to the other cat.
    void ShowPageButtons(int side);
    /// The preview of `side` now shows skin `id`, idling.
    void ShowActorPreview(engine::Ref<engine::SkeletonGraphic>& spine,
                          engine::RectTransform* holder, int id, bool create);
    void LoadFoodPreview();
    /// Frames the grid items the stage previews: this side's cat and the food.
    void HighlightPreviewed();

    engine::Ref<engine::SkeletonGraphic> m_ActorSpine_Lt;
    engine::Ref<engine::SkeletonGraphic> m_ActorSpine_Rt;
    engine::SequencePtr m_ArrowSequence;
    /// The arrows' layout positions, taken on the first open.
    bool m_HaveArrowHome = false;
    engine::Vector3 m_ArrowHomeLf, m_ArrowHomeRt;
    /// Counts food preview requests; a sprite that arrives for an older one is dropped.
    uint64_t m_FoodPreviewRequest = 0;
    /// Expires with the panel, so a sprite arriving later finds it gone.
    std::shared_ptr<int> m_Token = std::make_shared<int>(0);
};

}  // namespace DemoLogic
