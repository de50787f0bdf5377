/*
 * Draws one card of the sign-in calendar in one of three looks: still to come, today's or claimed.
 * Coin days need little more than the highlight, shade and tick switched. The fifth card has more
 * to settle: loadActor picks its reward and prepares a picture and an idling skeleton, and it must
 * run before SetFuture or SetCurrent, which read what it left behind. The picture itself comes in
 * through a load callback.
 */
#include "screens/Sign/SignItem.h"

#include "core/GlobalEnum.h"
#include "core/ResourceMgr.h"
#include "data/StoreDataMgr.h"
#include "gameplay/SpineAnimMgr.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

namespace {

// A missing component counts as not shown, so SetFuture can hand over the field untested.
bool Shown(const engine::Component* c) {
    return c && c->gameObject()->activeSelf();
}

}  // namespace

void SignItem::BindParts(WidgetBinder& b, const std::string& path) {
    b.Bind(path + "/LightedBg", LightedBg);
    b.Bind(path + "/GetIcon", GetIcon);
    b.Bind(path, UIButton);
    // isDay5 has to be set before this runs, as it decides which paths are looked up.
    if (isDay5) {
        b.Bind(path + "/Text_ActorTips", Text_ActorTips);
        b.Bind(path + "/RewardActor", RewardActor);
        b.Bind(path + "/RewardActor/Mask", Mask);
        b.Bind(path + "/RewardCoin", RewardCoin);
        b.Bind(path + "/Text_ActorName", Text_ActorName);
    } else {
        b.Bind(path + "/Mask", Mask);
    }
}

void SignItem::SetButtonOn(bool on) {
    if (UIButton)
        UIButton->SetInteractable(on);
}

void SignItem::SetFuture() {
    SetShown(LightedBg, false);
    SetShown(Mask, false);
    SetShown(GetIcon, false);
    if (!isDay5) {
        SetButtonOn(false);
        return;
    }
    if (engine::SkeletonGraphic* g = m_Graphic.Get())
        g->gameObject()->SetActive(false);
    // loadActor hides the picture when the reward is coins, and then no silhouette may lie over
    // them.
    SetShown(Mask, Shown(RewardActor));
    if (Text_ActorTips)
        Text_ActorTips->text = kTipFuture;
}

void SignItem::SetCurrent() {
    SetShown(LightedBg, true);
    SetShown(Mask, false);
    SetShown(GetIcon, false);
    if (!isDay5) {
        SetButtonOn(true);
        return;
    }
    // Id 0 stands for coins; a skeleton left from an earlier offer must then stay hidden.
    if (engine::SkeletonGraphic* g = m_Graphic.Get(); g && m_RewardActorId != 0) {
        // The picture stays as the skeleton's holder; only its own drawing goes.
        if (RewardActor)
            RewardActor->color.a = 0;
        g->gameObject()->SetActive(true);
    }
    if (Text_ActorTips)
        Text_ActorTips->text = kTipAvailable;
}

void SignItem::SetGot() {
    SetShown(LightedBg, false);
    SetShown(Mask, true);
    SetShown(GetIcon, true);
    if (!isDay5) {
        SetButtonOn(false);
        return;
    }
    // Day 5 takes off the shade set above and empties the still picture; the skeleton is left as
    // it was, so a cat claimed today stays in view.
    SetShown(Mask, false);
    if (RewardActor) {
        RewardActor->sprite = nullptr;
        RewardActor->color.a = 0;
    }
    if (Text_ActorTips)
        Text_ActorTips->text = kTipAvailable;
}

void SignItem::loadActor() {
    const ActorData* actor = StoreDataMgr::Instance()->GetCurGetActorData_CheckIn();
    m_RewardActorId = actor ? actor->id : 0;
    SetShown(RewardCoin, actor == nullptr);
    if (!actor) {
        SetShown(RewardActor, false);
        SetShown(Mask, false);
        if (engine::SkeletonGraphic* g = m_Graphic.Get())
            g->gameObject()->SetActive(false);
        if (Text_ActorName)
            Text_ActorName->text = "5000 coins";
        return;
    }
    SetShown(RewardActor, true);
    if (Text_ActorName)
        Text_ActorName->text = actor->name;
    // Built again only when there is none or the offer has changed: with a skeleton made for skin
    // 3, an offer of 3 reuses it and an offer of 4 makes a new one.
    if (RewardActor && (!m_Graphic || m_GraphicId != actor->id)) {
        SpineAnimMgr* spine = SpineAnimMgr::Instance();
        m_Graphic = engine::Ref<engine::SkeletonGraphic>(
            spine->OnCreateAnim2D(actor->id, RewardActor->transform()));
        m_GraphicId = actor->id;
        if (engine::SkeletonGraphic* g = m_Graphic.Get()) {
            // Starts hidden whatever the day is; SetCurrent switches it on.
            g->gameObject()->SetActive(false);
            spine->OnPlayAnim2D(g, GlobalEnum::SpineAnimType::Idle1, true);
        }
    }
    IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource);
    if (!loader)
        return;
    // The card may be gone when the load ends, so the callback keeps a Ref and the id it asked
    // for.
    const engine::Ref<SignItem> self(this);
    const int id = actor->id;
    loader->LoadSpriteAsset("ActorSkins", std::to_string(id),
                            engine::Action<engine::SpritePtr>([self, id](engine::SpritePtr sprite) {
                                SignItem* item = self.Get();
                                // A later layout may have moved on to another skin.
                                if (!sprite || !item || id != item->m_RewardActorId)
                                    return;
                                for (engine::Image* image : {item->RewardActor, item->Mask})
                                    if (image)
                                        image->sprite = sprite;
                                // The picture waits invisible until it is in, and stays so under
                                // today's skeleton.
                                const engine::SkeletonGraphic* g = item->m_Graphic.Get();
                                // An active skeleton means SetCurrent has made the picture
                                // transparent; turning it white would draw the cat twice.
                                if (item->RewardActor && !(g && g->gameObject()->activeSelf()))
                                    item->RewardActor->color = engine::Color::White();
                            }));
}

}  // namespace DemoLogic
