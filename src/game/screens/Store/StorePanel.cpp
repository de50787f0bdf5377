/*
 * Runs the store screen: it binds the widgets by path, plays the opening animations and switches
 * between the cat and food tabs. Taps and drags set the side being worked on, while grid items
 * talk to the panel through EventManager: a preview event stores a skin id and redraws the stage,
 * and a put-on event sends that stored id to the matching grid. OnOpen has a fixed order, because
 * the grids, the chosen ids and the tab colours must be ready before the side and the tab are
 * selected. Close stops what would otherwise go on by itself, the looping tune and the arrow
 * swing, before it hands over to the base class.
 */
#include "screens/Store/StorePanel.h"

#include <string>

#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "gameplay/SpineAnimMgr.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Store/CommodityItems.h"
#include "screens/Store/StoreArt.h"
#include "screens/Store/StoreGrids.h"
#include "sdk/OrvaneToolsManager.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

// Looped from OnOpen until Close; kSideSound below plays once for a tap on a cat.
constexpr const char* kStoreTune = "Audio/1010";
constexpr const char* kSideSound = "Audio/1012";
// Also the largest height the preview may have, since Setheight fits tall foods into a square of
// this side.
constexpr float kFoodPreviewWidth = 270;
// The page is lowered by this distance and tweened up by the same distance, so it ends where it
// started.
constexpr float kTabRaise = 1000;
constexpr float kTabRaiseSeconds = 0.75f;
constexpr float kFoodScaleSeconds = 0.5f;
constexpr float kPageSeconds = 0.5f;
// Half a world unit of the phone's camera-space canvas, where a world unit is
// a hundred canvas units; this canvas is not scaled into the world.
constexpr float kArrowSwing = 0.5f * 100;
// One way only; out and back takes twice this, one second per loop.
constexpr float kArrowSeconds = 0.5f;

// A label that was not bound is skipped, so callers need no null check of their own.
void SetText(engine::Text* label, const std::string& text) {
    if (label)
        label->text = text;
}

}  // namespace

// The paths are node names in the panel's layout, so renaming or moving a node there means
// changing its path here as well.
void StorePanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("TitleRect", TitleRect);
    b.Bind("TitleRect/CloseBtn", CloseBtn);
    b.Bind("TitleRect/TitlePlate/SelectStoreText", SelectStoreText);
    b.Bind("TitleRect/CoinBar/CoinNumText", CoinNumText);
    b.Bind("ContentRect", ContentRect);
    const std::string tabs = "ContentRect/Tabs/";
    b.Bind(tabs + "ActorListBtn", ActorListBtn);
    b.Bind(tabs + "ActorListBtn/ActorListBtnSelected", ActorListBtnSelected);
    // Both icons sit under the ActorListBtnSelected image, and hiding that image would hide them
    // too. ChangeState therefore keeps the image shown, recolours it and swaps the icons.
    b.Bind(tabs + "ActorListBtn/ActorListBtnSelected/Icon_ActorSelected", Icon_ActorSelected);
    b.Bind(tabs + "ActorListBtn/ActorListBtnSelected/Icon_ActorNotSelect", Icon_ActorNotSelect);
    b.Bind(tabs + "ActorListBtn/Image_ActorRedPoint", Image_ActorRedPoint);
    b.Bind(tabs + "ActorListBtn/Image_ActorRedPoint/Text_ActorRedPointNum", Text_ActorRedPointNum);
    b.Bind(tabs + "FoodListBtn", FoodListBtn);
    b.Bind(tabs + "FoodListBtn/FoodListBtnSelected", FoodListBtnSelected);
    b.Bind(tabs + "FoodListBtn/FoodListBtnSelected/Icon_FoodSelected", Icon_FoodSelected);
    b.Bind(tabs + "FoodListBtn/FoodListBtnSelected/Icon_FoodNotSelect", Icon_FoodNotSelect);
    b.Bind(tabs + "FoodListBtn/Image_FoodRedPoint", Image_FoodRedPoint);
    b.Bind(tabs + "FoodListBtn/Image_FoodRedPoint/Text_FoodRedPointNum", Text_FoodRedPointNum);

    const std::string cur = "ContentRect/Page_Actor/Panel_CurActor/";
    b.Bind("ContentRect/Page_Actor/Panel_CurActor", Panel_CurActor);
    b.Bind(cur + "CurActorScrollView", CurActorScrollView);
    const std::string cats = cur + "CurActorScrollView/Content/";
    b.Bind(cats + "ActorLf", ActorLf);
    b.Bind(cats + "ActorLf/Ef_CurActorSelected_Lf", Ef_CurActorSelected_Lf);
    b.Bind(cats + "ActorLf/Image_CurActorSkinLf", Image_CurActorSkinLf);
    b.Bind(cats + "ActorRt", ActorRt);
    b.Bind(cats + "ActorRt/Ef_CurActorSelected_Rt", Ef_CurActorSelected_Rt);
    b.Bind(cats + "ActorRt/Image_CurActorSkinRt", Image_CurActorSkinRt);
    b.Bind(cur + "ActorScrollViewBtn_Left", ActorScrollViewBtn_Left);
    b.Bind(cur + "ActorScrollViewBtn_Left/Icon_Arrow_Lf", Icon_Arrow_Lf);
    b.Bind(cur + "ActorScrollViewBtn_Right", ActorScrollViewBtn_Right);
    b.Bind(cur + "ActorScrollViewBtn_Right/Icon_Arrow_Rt", Icon_Arrow_Rt);
    b.Bind("ContentRect/Page_Actor/Panel_ActorStore", Panel_ActorStore);

    b.Bind("ContentRect/Page_Food/Panel_FoodStore", Panel_FoodStore);
    // The enlarged food is a child of the grid's panel, so showing or hiding Panel_FoodStore in
    // ChangeState takes the preview along with it.
    b.Bind("ContentRect/Page_Food/Panel_FoodStore/Rect_CurFood", Rect_CurFood);
    b.Bind("ContentRect/Page_Food/Panel_FoodStore/Rect_CurFood/Image_CurFoodSkin",
           Image_CurFoodSkin);

    // These four lists are what OpenPanelEF slides in, each from its own edge; a widget added to
    // one of them joins that slide.
    b.BindList({"TitleRect/CloseBtn"}, RectList_Lf);
    b.BindList({"TitleRect/CoinBar"}, RectList_Rt);
    b.BindList({"TitleRect/TitlePlate"}, RectList_Up);
    b.BindList({"ContentRect/Tabs"}, RectList_Down);
    // The order must match the numbers of StoreState, because ChangeState uses the state as the
    // index: 0 is the cat page, 1 the food page.
    b.BindList({"ContentRect/Page_Actor", "ContentRect/Page_Food"}, RectList_Panel);
}

StorePanel::StorePanel(ParamPtr param) : UIPanel(UIConst::StorePanel, std::move(param)) {}

// The same table serves attaching and detaching, so a button added here is covered in both
// directions. It reads m_Ctrl without a check, so the controller must exist.
void StorePanel::ListenWidgets(bool listen) {
    ListenClicks<StorePanel>(
        this,
        {
            {m_Ctrl->CloseBtn, &StorePanel::OnCloseBtn},
            {m_Ctrl->ActorListBtn, &StorePanel::OnActorSkinPanelBtn},
            {m_Ctrl->FoodListBtn, &StorePanel::OnFoodSkinPanelBtn},
            {m_Ctrl->ActorLf, &StorePanel::OnActorLfBtn},
            {m_Ctrl->ActorRt, &StorePanel::OnActorRtBtn},
            {m_Ctrl->ActorScrollViewBtn_Left, &StorePanel::OnActorScrollViewBtn_Left},
            {m_Ctrl->ActorScrollViewBtn_Right, &StorePanel::OnActorScrollViewBtn_Right},
        },
        listen);
    if (engine::ScrollRect* view = m_Ctrl->CurActorScrollView) {
        // Listening for the end of the drag means the side is settled once, when the finger lifts,
        // and not while the view is still being pulled.
        const UIEvent::Notify notify(this, &StorePanel::OnActorScrollViewScroll);
        if (listen)
            ListenPointer(view->gameObject(), engine::EventTriggerType::EndDrag, notify);
    }
}

void StorePanel::OnOpen(const ParamPtr& param) {
    // No store advertisement is on screen when the store opens; a close that
    // never came must not keep the unlock buttons dead.
    StoreArt::SetRewardShowing(false);

    NetworkManager::Instance()->OnLogEvent("Show_Shop");

    // The connections are handed to the controller's AutoRelease, which is why RemoveListeners
    // deals only with the widgets.
    const auto sub = [this](auto& event, auto handler) {
        m_Ctrl->AutoRelease(event.Subscribe(handler));
    };
    sub(EventManager::OnPreviewFoodSkin,
        engine::Action<int32_t>(this, &StorePanel::OnChangeFoodSkinsPreview));
    sub(EventManager::OnPreviewActorSkin,
        engine::Action<int32_t>(this, &StorePanel::OnChangeActorSkinsPreview));
    sub(EventManager::OnChangeSelectedActor,
        engine::Action<int32_t>(this, &StorePanel::OnChangeCurSelectedActor));
    sub(EventManager::UpdateActorPanelRedPointNum,
        engine::Action<>(this, &StorePanel::UpdateActorPanelRedPointNum));
    sub(EventManager::UpdateFoodPanelRedPointNum,
        engine::Action<>(this, &StorePanel::UpdateFoodPanelRedPointNum));
    sub(EventManager::OnUpdataCoin, engine::Action<>(this, &StorePanel::UpdateCoinNumText));
    sub(EventManager::OnUpdateCurSelectActor,
        engine::Action<>(this, &StorePanel::UpdateCurSelectActor));
    sub(EventManager::OnUpdateCurSelectFood,
        engine::Action<>(this, &StorePanel::UpdateCurSelectFood));
    ListenWidgets(true);

    StatusBarResize();
    OpenPanelEF();

    if (GameRoot* root = GameRoot::Instance()) {
        SetShown(root->BgGameObject, false);
        SetShown(root->ActorCtrl, false);
    }

    // ChangeState paints the tabs with these two colours, so they have to be set before it is
    // called below.
    selectedColor = HexColor("#5A3626");
    notSelecteColor = HexColor("#FEE0BC");
    UpdateCoinNumText();

    // Jumps to the left cat without a glide. Killing the tween and stopping the movement first
    // keeps a leftover glide or fling from pulling the view away again.
    if (engine::ScrollRect* view = m_Ctrl->CurActorScrollView) {
        engine::Tween::Kill(view);
        view->StopMovement();
        view->SetNormalizedPosition({0, 0});
    }
    SetShown(m_Ctrl->ActorScrollViewBtn_Left, false);
    SetShown(m_Ctrl->ActorScrollViewBtn_Right, true);

    StoreDataMgr* store = StoreDataMgr::Instance();
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // The grids come before OnChangeCurSelectedActor, which refreshes the cat items and frames the
    // previewed ones; on a first open there would be no items to work on yet.
    if (m_Ctrl->Panel_ActorStore)
        m_Ctrl->Panel_ActorStore->OnInit(store->AllActorDatas());
    if (m_Ctrl->Panel_FoodStore)
        m_Ctrl->Panel_FoodStore->OnInit(store->AllFoodDatas());
    // Each open starts from the food being worn, dropping a preview that was never put on.
    // OnInitCurFoodSkinsPreview takes no id and reads this field, so it must be set first.
    m_SelectedFoodSkinId = player->CurUsingFoodSkinId();
    OnInitCurActorSkinsPreview(player->CurUsingActorSkinId_Lf(), player->CurUsingActorSkinId_Rt());
    OnInitCurFoodSkinsPreview();

    // Selects the left cat, matching the scroll position set above, and frames the worn skins now
    // that both the grids and the ids are in place.
    OnChangeCurSelectedActor(0);
    ChangeState(StoreState::ActorSkin);
    ArrowEf();
    UpdateActorPanelRedPointNum();
    UpdateFoodPanelRedPointNum();

    // The path is kept so that Close stops the same clip that was started here.
    m_BgmPath = kStoreTune;
    EffectsAudioMgr::Instance()->Play(m_BgmPath, true, 1, nullptr);
}

// ListenWidgets dereferences the controller, so nothing is done when there is none.
void StorePanel::RemoveListeners() {
    if (m_Ctrl)
        ListenWidgets(false);
}

void StorePanel::Close(engine::Action<> callBack) {
    EffectsAudioMgr::Instance()->StopLoopClip(m_BgmPath);
    // The swing loops without end and would keep moving the arrows after the store has closed.
    if (m_ArrowSequence) {
        m_ArrowSequence->Kill();
        m_ArrowSequence.reset();
    }
    // The base close removes the widget listeners before it runs `callBack`.
    UIBasePanel::Close(std::move(callBack));
}

bool StorePanel::OnBackKey() {
    // OnCloseBtn ignores its event argument, so null is fine here.
    OnCloseBtn(nullptr);
    return true;
}

void StorePanel::StatusBarResize() {
    FitUnderStatusBar(m_Ctrl->TitleRect, m_Ctrl->ContentRect,
                      OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight());
}

void StorePanel::OpenPanelEF() {
    // Shifts each widget by `from` at once, then tweens it back by the opposite amount, so it ends
    // at its layout position. With from.x = -300, a widget at x 40 jumps to -260 and travels back
    // to 40.
    const auto slide = [](const std::vector<engine::RectTransform*>& list, engine::Vector3 from,
                          float seconds) {
        for (engine::RectTransform* r : list) {
            if (!r)
                continue;
            engine::Vector3 p = r->localPosition();
            r->SetLocalPosition({p.x + from.x, p.y + from.y, p.z});
            engine::Tween::BlendableLocalMoveBy(r, {-from.x, -from.y, 0}, seconds);
        }
    };
    slide(m_Ctrl->RectList_Lf, {-300, 0, 0}, 0.3f);
    slide(m_Ctrl->RectList_Rt, {300, 0, 0}, 0.3f);
    slide(m_Ctrl->RectList_Up, {0, 200, 0}, 0.618f);
    slide(m_Ctrl->RectList_Down, {0, -200, 0}, 0.618f);
}

// There is no early return for the tab already showing, so tapping it again replays the page rise
// and, on the food tab, the growth of the preview.
void StorePanel::ChangeState(StoreState state) {
    const bool cats = state == StoreState::ActorSkin;
    SetText(m_Ctrl->SelectStoreText, cats ? "Meow Shop" : "Food Shop");

    engine::RectTransform* catTab =
        m_Ctrl->ActorListBtnSelected ? m_Ctrl->ActorListBtnSelected->rectTransform() : nullptr;
    engine::RectTransform* foodTab =
        m_Ctrl->FoodListBtnSelected ? m_Ctrl->FoodListBtnSelected->rectTransform() : nullptr;
    // Both tabs take the cat tab's width; only the height differs, 100 for the selected tab and 84
    // for the other.
    const float w = catTab ? catTab->sizeDelta().x : 0;
    if (catTab)
        catTab->SetSizeDelta({w, cats ? 100.f : 84.f});
    if (foodTab)
        foodTab->SetSizeDelta({w, cats ? 84.f : 100.f});

    SetShown(m_Ctrl->Panel_ActorStore, cats);
    SetShown(m_Ctrl->Panel_CurActor, cats);
    SetShown(m_Ctrl->Panel_FoodStore, !cats);

    if (m_Ctrl->ActorListBtnSelected)
        m_Ctrl->ActorListBtnSelected->color = cats ? selectedColor : notSelecteColor;
    if (m_Ctrl->FoodListBtnSelected)
        m_Ctrl->FoodListBtnSelected->color = cats ? notSelecteColor : selectedColor;

    const auto index = static_cast<std::size_t>(state);
    if (index < m_Ctrl->RectList_Panel.size()) {
        if (engine::RectTransform* page = m_Ctrl->RectList_Panel[index]) {
            engine::Vector3 p = page->localPosition();
            // The move is relative, so a quick second tap still ends in the right place. With home
            // at y 0, a page caught at -400 drops to -1400; the first tween still adds 400 and the
            // new one 1000, which gives 0.
            page->SetLocalPosition({p.x, p.y - kTabRaise, p.z});
            engine::Tween::BlendableLocalMoveBy(page, {0, kTabRaise, 0}, kTabRaiseSeconds);
        }
    }

    SetShown(m_Ctrl->Icon_ActorSelected, cats);
    SetShown(m_Ctrl->Icon_FoodNotSelect, cats);
    SetShown(m_Ctrl->Icon_ActorNotSelect, !cats);
    SetShown(m_Ctrl->Icon_FoodSelected, !cats);

    if (!cats && m_Ctrl->Rect_CurFood) {
        // A growth still running from an earlier tap would compete with the new one over the same
        // scale, so it is ended before the restart from zero.
        engine::Tween::Kill(static_cast<engine::Transform*>(m_Ctrl->Rect_CurFood));
        m_Ctrl->Rect_CurFood->SetLocalScale({0, 0, 0});
        engine::Tween::Scale(m_Ctrl->Rect_CurFood, 1.f, kFoodScaleSeconds);
    }
    curState = state;
}

void StorePanel::ArrowEf() {
    engine::GameObject* lf = m_Ctrl->Icon_Arrow_Lf;
    engine::GameObject* rt = m_Ctrl->Icon_Arrow_Rt;
    if (!lf || !rt)
        return;
    // One swing at a time: an earlier open's sequence would add its moves to
    // this one's and the arrows would drift and speed up.
    if (m_ArrowSequence)
        m_ArrowSequence->Kill();
    // Home is read only once, before the first swing moves anything. Reading it on a later open
    // could catch an arrow in mid-swing and make that offset permanent.
    if (!m_HaveArrowHome) {
        m_ArrowHomeLf = lf->transform()->localPosition();
        m_ArrowHomeRt = rt->transform()->localPosition();
        m_HaveArrowHome = true;
    }
    lf->transform()->SetLocalPosition(m_ArrowHomeLf);
    rt->transform()->SetLocalPosition(m_ArrowHomeRt);

    engine::SequencePtr seq = engine::Tween::NewSequence();
    // Append starts a new step and Join runs the right arrow's move alongside it, so the two
    // arrows always move together in opposite directions.
    const auto swing = [&](float dx) {
        seq->Append(engine::Tween::BlendableMoveBy(lf->transform(), {-dx, 0, 0}, kArrowSeconds)
                        ->SetEase(engine::Ease::InOutQuad));
        seq->Join(engine::Tween::BlendableMoveBy(rt->transform(), {dx, 0, 0}, kArrowSeconds)
                      ->SetEase(engine::Ease::InOutQuad));
    };
    // The first step takes the left arrow 50 to the left and the right arrow 50 to the right; the
    // second brings both back. Each loop adds up to zero, so repeating it does not shift them.
    swing(kArrowSwing);
    swing(-kArrowSwing);
    seq->SetLoops(-1, engine::LoopType::Restart);
    m_ArrowSequence = seq;
}

// `spine` is the caller's field and is replaced only when `create` is set and there is a holder;
// otherwise the existing cat just starts its idle again. If there is no spine at all, nothing
// plays.
void StorePanel::ShowActorPreview(engine::Ref<engine::SkeletonGraphic>& spine,
                                  engine::RectTransform* holder, int id, bool create) {
    if (create && holder)
        spine = engine::Ref<engine::SkeletonGraphic>(StoreArt::CreateActorSpine(id, holder));
    if (engine::SkeletonGraphic* anim = spine.Get())
        SpineAnimMgr::Instance()->OnPlayAnim2D(anim, GlobalEnum::SpineAnimType::Idle1, true);
}

// A cat is built anew only when its spine is gone or shows another skin. If the left preview was
// last 7 and the worn skin is 3, the ids differ and skin 3 is built; if both are 3, the spine is
// kept.
void StorePanel::OnInitCurActorSkinsPreview(int curLeftId, int curRightId) {
    const bool newLeft = !m_ActorSpine_Lt || curLeftId != m_SelectedActorLfSkinId;
    if (newLeft)
        m_SelectedActorLfSkinId = curLeftId;
    ShowActorPreview(m_ActorSpine_Lt, m_Ctrl->Image_CurActorSkinLf, curLeftId, newLeft);
    const bool newRight = !m_ActorSpine_Rt || curRightId != m_SelectedActorRtSkinId;
    if (newRight)
        m_SelectedActorRtSkinId = curRightId;
    ShowActorPreview(m_ActorSpine_Rt, m_Ctrl->Image_CurActorSkinRt, curRightId, newRight);
}

// Replaces the preview on the current side only and remembers the id, which UpdateCurSelectActor
// later puts on.
void StorePanel::OnChangeActorSkinsPreview(int id) {
    if (m_CurSelectActorSide == 1) {
        m_SelectedActorRtSkinId = id;
        ShowActorPreview(m_ActorSpine_Rt, m_Ctrl->Image_CurActorSkinRt, id, true);
    } else {
        m_SelectedActorLfSkinId = id;
        ShowActorPreview(m_ActorSpine_Lt, m_Ctrl->Image_CurActorSkinLf, id, true);
    }
    HighlightPreviewed();
}

void StorePanel::OnInitCurFoodSkinsPreview() {
    LoadFoodPreview();
}

void StorePanel::OnChangeFoodSkinsPreview(int id) {
    m_SelectedFoodSkinId = id;
    LoadFoodPreview();
    HighlightPreviewed();
}

// Loads the sprite for m_SelectedFoodSkinId, so callers set that field first. The callback may run
// after the panel or the image is gone, hence the token and the Ref.
void StorePanel::LoadFoodPreview() {
    // The loads may arrive out of order; only the latest request's sprite is shown.
    const uint64_t request = ++m_FoodPreviewRequest;
    const engine::Ref<engine::Image> image(m_Ctrl->Image_CurFoodSkin);
    const std::weak_ptr<int> alive = m_Token;
    StoreArt::LoadFoodSprite(
        m_SelectedFoodSkinId,
        engine::Action<engine::SpritePtr>([this, alive, request, image](engine::SpritePtr s) {
            // The token has to be tested first: once the panel is gone, reading
            // m_FoodPreviewRequest through `this` would touch freed memory.
            if (alive.expired() || request != m_FoodPreviewRequest)
                return;
            if (engine::Image* target = image.Get()) {
                target->sprite = s;
                // Comes after the sprite is assigned, because the size is worked out from the
                // sprite's own rectangle; with a null sprite it returns and leaves the size alone.
                Setheight(target, kFoodPreviewWidth);
            }
        }));
}

void StorePanel::Setheight(engine::Image* image, float targetWidth) {
    if (!image || !image->sprite || !image->rectTransform())
        return;
    const engine::Rect r = image->sprite->rect();
    // Guards the divisions below against an empty sprite rectangle.
    if (r.width <= 0 || r.height <= 0)
        return;
    // A food taller than wide (a bottle, a shrimp) is fitted into a square of
    // that width, so it stays on the stage.
    float width = targetWidth, height = targetWidth / (r.width / r.height);
    if (height > targetWidth) {
        width = targetWidth * targetWidth / height;
        height = targetWidth;
    }
    image->rectTransform()->SetSizeDelta({width, height});
    // Above a height of 120 the image rises by half the extra height, so with a centred pivot its
    // lower edge stays put: height 270 gives y 100 and a lower edge at -35. At exactly 120 both
    // branches give 25, so there is no jump.
    const float y = height > 120 ? (height - 120) * 0.5f + 25 : 25;
    image->rectTransform()->SetLocalPosition({0, y, 0});
}

// Goes through both whole grids whichever tab is showing, so one pass clears the old frame and
// sets the new one. It must run after any change of the side or of a previewed id.
void StorePanel::HighlightPreviewed() {
    if (!m_Ctrl)
        return;
    const int cat = m_CurSelectActorSide == 1 ? m_SelectedActorRtSkinId : m_SelectedActorLfSkinId;
    if (m_Ctrl->Panel_ActorStore)
        for (ActorCommodityItem* item : m_Ctrl->Panel_ActorStore->ActorCommodityItemList)
            if (item)
                SetShown(item->PreviewGlow, item->ItemActorData.id == cat);
    if (m_Ctrl->Panel_FoodStore)
        for (FoodCommodityItem* item : m_Ctrl->Panel_FoodStore->FoodCommodityItemList)
            if (item)
                SetShown(item->PreviewGlow, item->ItemFoodData.id == m_SelectedFoodSkinId);
}

// Side 1, the right cat, gets the left button; any other value counts as left and gets the right
// button.
void StorePanel::ShowPageButtons(int side) {
    SetShown(m_Ctrl->ActorScrollViewBtn_Left, side == 1);
    SetShown(m_Ctrl->ActorScrollViewBtn_Right, side != 1);
}

// Page buttons, finished drags and the opening call this directly, while taps on a cat arrive
// through the OnChangeSelectedActor event. The side is stored first because HighlightPreviewed
// reads it at the end.
void StorePanel::OnChangeCurSelectedActor(int side) {
    m_CurSelectActorSide = side;
    SetShown(m_Ctrl->Ef_CurActorSelected_Lf, side == 0);
    SetShown(m_Ctrl->Ef_CurActorSelected_Rt, side == 1);
    // A tap on a cat changes the side too; the page buttons follow it.
    ShowPageButtons(side);
    if (engine::ScrollRect* view = m_Ctrl->CurActorScrollView) {
        // A glide or fling still in progress would fight the new one over the scroll position.
        engine::Tween::Kill(view);
        view->StopMovement();
        const engine::Ref<engine::ScrollRect> ref(view);
        // Glides to x 0 for the left cat or x 1 for the right. The tween can outlive the view, so
        // its getter and setter hold a Ref and check it on each step.
        engine::Tween::To<engine::Vector2>(
            engine::TweenTarget(view),
            [ref] { return ref ? ref->normalizedPosition() : engine::Vector2{}; },
            [ref](engine::Vector2 p) {
                if (ref)
                    ref->SetNormalizedPosition(p);
            },
            engine::Vector2{side == 1 ? 1.f : 0.f, 0}, kPageSeconds);
    }
    if (m_Ctrl->Panel_ActorStore)
        m_Ctrl->Panel_ActorStore->OnUpdateActorSkinPanel();
    HighlightPreviewed();
}

void StorePanel::UpdateActorPanelRedPointNum() {
    const int32_t n = PlayerDataMgr::Instance()->GetNewActorSkinNum();
    if (n == 0)
        SetShown(m_Ctrl->Image_ActorRedPoint, false);
    SetText(m_Ctrl->Text_ActorRedPointNum, std::to_string(n));
}

void StorePanel::UpdateFoodPanelRedPointNum() {
    const int32_t n = PlayerDataMgr::Instance()->GetNewFoodSkinNum();
    if (n == 0)
        SetShown(m_Ctrl->Image_FoodRedPoint, false);
    SetText(m_Ctrl->Text_FoodRedPointNum, std::to_string(n));
}

// Called once on open and again for each OnUpdataCoin event.
void StorePanel::UpdateCoinNumText() {
    if (m_Ctrl)
        SetText(m_Ctrl->CoinNumText, Tools::SplitNumber(PlayerDataMgr::Instance()->Coin()));
}

// The event carries no id, so what goes on is the skin last previewed on the current side, or the
// worn one if nothing was previewed since opening. A grid item must therefore send its preview
// before it asks for this.
void StorePanel::UpdateCurSelectActor() {
    if (!m_Ctrl || !m_Ctrl->Panel_ActorStore)
        return;
    if (m_CurSelectActorSide == 1)
        m_Ctrl->Panel_ActorStore->OnUpdateCurSelectActor(m_SelectedActorRtSkinId, false);
    else
        m_Ctrl->Panel_ActorStore->OnUpdateCurSelectActor(m_SelectedActorLfSkinId, true);
}

// As with the cats, the id comes from the last preview and not from the event.
void StorePanel::UpdateCurSelectFood() {
    if (m_Ctrl && m_Ctrl->Panel_FoodStore)
        m_Ctrl->Panel_FoodStore->OnUpdateCurSelectFood(m_SelectedFoodSkinId);
}

void StorePanel::OnCloseBtn(engine::PointerEventData* /*e*/) {
    // The main panel opens from the close callback, so it appears only after this panel's widget
    // listeners are removed. The lambda captures nothing and so does not depend on this panel
    // still existing.
    Close(engine::Action<>([] {
        UIManager::Instance()->OpenPanel<UiMainPanel>(
            std::make_shared<UiMainPanelParm>(0, false, false));
    }));
}

void StorePanel::OnActorSkinPanelBtn(engine::PointerEventData* /*e*/) {
    ChangeState(StoreState::ActorSkin);
}

void StorePanel::OnFoodSkinPanelBtn(engine::PointerEventData* /*e*/) {
    ChangeState(StoreState::FoodSkin);
}

void StorePanel::OnActorLfBtn(engine::PointerEventData* /*e*/) {
    EffectsAudioMgr::Instance()->Play(kSideSound, false, 1, nullptr);
    // Goes out as an event so that other subscribers hear of it too; the panel's own subscription
    // from OnOpen leads back to OnChangeCurSelectedActor.
    EventManager::OnChangeSelectedActor.BroadCastEvent(0);
}

void StorePanel::OnActorRtBtn(engine::PointerEventData* /*e*/) {
    EffectsAudioMgr::Instance()->Play(kSideSound, false, 1, nullptr);
    EventManager::OnChangeSelectedActor.BroadCastEvent(1);
}

void StorePanel::OnActorScrollViewBtn_Left(engine::PointerEventData* /*e*/) {
    // The page buttons skip both the sound and the event and change the side directly.
    OnChangeCurSelectedActor(0);
}

void StorePanel::OnActorScrollViewBtn_Right(engine::PointerEventData* /*e*/) {
    OnChangeCurSelectedActor(1);
}

void StorePanel::OnActorScrollViewScroll(engine::PointerEventData* /*e*/) {
    engine::ScrollRect* view = m_Ctrl ? m_Ctrl->CurActorScrollView : nullptr;
    if (!view)
        return;
    // Read once, so both tests judge the same release point. From the left cat, a release at 0.6
    // switches to the right one, while 0.3 keeps the left and glides back to 0.
    const float x = view->horizontalNormalizedPosition();
    // Remembers the side before the tests, so that the glide back runs only if neither of them
    // switched; otherwise the change would be carried out twice.
    const int before = m_CurSelectActorSide;
    if (x > 0.5f && m_CurSelectActorSide == 0)
        OnChangeCurSelectedActor(1);
    if (x < 0.5f && m_CurSelectActorSide == 1)
        OnChangeCurSelectedActor(0);
    // A drag that stops short of the middle, or at it, glides back to the cat
    // it left: the stage never rests half-way with a cat half off the screen.
    if (m_CurSelectActorSide == before)
        OnChangeCurSelectedActor(before);
}

}  // namespace DemoLogic
