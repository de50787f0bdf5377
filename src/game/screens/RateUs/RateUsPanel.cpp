/*
 * Runs the rating pop-up: a tap fills the stars up to the one touched, and the rate button acts on
 * how many are filled. The rating has no variable of its own; it lives in the star images, which
 * ShowStar writes and FilledStars counts back. The filled and the empty picture must therefore be
 * different sprites. Each open empties the stars again, so no rating carries over.
 */
#include "screens/RateUs/RateUsPanel.h"

#include "assets/ComponentRegistry.h"
#include "core/PathConfig.h"
#include "core/UIConst.h"
#include "data/PlayerDataMgr.h"
#include "sdk/OrvaneToolsManager.h"
#include "ui/PopIn.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"

namespace DemoLogic {

namespace {

// The order is the rating: the tap handler fills by index, so index 0 stands for one star.
constexpr const char* kStarNames[] = {"Star1", "Star2", "Star3", "Star4", "Star5"};

engine::Image* ImageOf(UIButton* b) {
    return b ? b->gameObject()->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

void RateUsPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("Rect_Panel", Rect_Panel);
    b.Bind("Rect_Panel/RateBtn", RateBtn);
    // Cleared first so that binding again does not append a second set of stars.
    StarBtnList.clear();
    for (const char* name : kStarNames) {
        UIButton* star = nullptr;
        b.Bind(std::string("Rect_Panel/Stars/") + name, star);
        // Added even when null, which keeps each index in step with its star; users of the list
        // test for null.
        StarBtnList.push_back(star);
    }
}

void RateUsPanelCtrl::Register() {
    engine::ComponentRegistry::Register<RateUsPanelCtrl>(
        "RateUsPanelCtrl", [](RateUsPanelCtrl& c, engine::TemplateFields& f) {
            BindFlags(c, f);
            f.Read("Star", c.Star);
            f.Read("StarBg", c.StarBg);
        });
}

RateUsPanel::RateUsPanel(ParamPtr param) : UIPopup(UIConst::RateUsPanel, std::move(param)) {}

void RateUsPanel::ListenButtons(bool listen) {
    if (!m_Ctrl)
        return;
    const UIEvent::Notify star(this, &RateUsPanel::OnStarBtn);
    for (UIButton* b : m_Ctrl->StarBtnList) {
        if (!b)
            continue;
        if (listen)
            ListenPointer(b->gameObject(), engine::EventTriggerType::PointerClick, star);
    }
    ListenClicks<RateUsPanel>(this, {{m_Ctrl->RateBtn, &RateUsPanel::OnRateBtn}}, listen);
}

void RateUsPanel::OnOpen(const ParamPtr& param) {
    OpenPanelEF();
    ListenButtons(false);
    for (UIButton* b : m_Ctrl->StarBtnList) {
        ShowStar(b, false);
        // Sized after ShowStar because the native size comes from the sprite set at that moment.
        if (engine::Image* image = ImageOf(b))
            image->SetNativeSize();
    }
    ListenButtons(true);
}

void RateUsPanel::OpenPanelEF() {
    if (m_Ctrl->Rect_Panel)
        PopIn();
}

void RateUsPanel::RemoveListeners() {
    ListenButtons(false);
}

// Closes without calling OnHasRated, so leaving this way does not record a rating.
bool RateUsPanel::OnBackKey() {
    Close();
    return true;
}

void RateUsPanel::ShowStar(UIButton* star, bool filled) {
    if (engine::Image* image = ImageOf(star))
        image->sprite = filled ? m_Ctrl->Star : m_Ctrl->StarBg;
}

int RateUsPanel::FilledStars() const {
    if (!m_Ctrl)
        return 0;
    int n = 0;
    for (UIButton* b : m_Ctrl->StarBtnList) {
        const engine::Image* image = ImageOf(b);
        // The null test matters when Star itself is unset: two null sprites would compare equal
        // and count as filled.
        n += image && image->sprite && image->sprite == m_Ctrl->Star;
    }
    return n;
}

void RateUsPanel::OnStarBtn(engine::PointerEventData* e) {
    if (!m_Ctrl)
        return;
    const engine::GameObject* tapped =
        e ? (e->pointerPress ? e->pointerPress : e->pointerCurrentRaycast.gameObject) : nullptr;
    // Stays -1 when no star matches by name, and the loop below then empties them all.
    int k = -1;
    for (std::size_t i = 0; i < m_Ctrl->StarBtnList.size() && tapped; ++i) {
        if (m_Ctrl->StarBtnList[i] &&
            m_Ctrl->StarBtnList[i]->gameObject()->name() == tapped->name()) {
            k = static_cast<int>(i);
            break;
        }
    }
    // Tapping Star3 gives k = 2, so indexes 0 to 2 fill and FilledStars returns 3; tapping Star1
    // afterwards lowers it to 1.
    for (std::size_t i = 0; i < m_Ctrl->StarBtnList.size(); ++i)
        ShowStar(m_Ctrl->StarBtnList[i], static_cast<int>(i) <= k);
}

// A count below kStoreStars skips the store page but is still recorded as rated.
void RateUsPanel::OnRateBtn(engine::PointerEventData* /*e*/) {
    if (FilledStars() >= kStoreStars)
        OrvaneSDK::OrvaneToolsManager::TurnToStoreDetail(PathConfig::StoreAppId);
    PlayerDataMgr::Instance()->OnHasRated();
    Close();
}

}  // namespace DemoLogic
