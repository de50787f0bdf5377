#pragma once
// One day of the daily sign-in: its card, the coins or (day 5) the cat skin
// it gives, and the look of a future, today's or a claimed day.

#include <string>

#include "engine/Object.h"
#include "ui/Graphic.h"

namespace engine {
class SkeletonGraphic;
}

namespace DemoLogic {

class UIButton;
class WidgetBinder;

class SignItem : public engine::Cloneable<SignItem> {
  public:
    /// Highlight of today.
    engine::GameObject* LightedBg = nullptr;
    /// Over the reward: a shade on a claimed day; on day 5 the locked cat's
    /// silhouette.
    engine::Image* Mask = nullptr;
    /// The tick of a claimed day.
    engine::GameObject* GetIcon = nullptr;
    /// Set in the template on the fifth day's card.
    bool isDay5 = false;
    /// Day 5: the picture of the cat skin to win.
    engine::Image* RewardActor = nullptr;
    engine::GameObject* RewardCoin = nullptr;
    engine::Text* Text_ActorName = nullptr;
    engine::Text* Text_ActorTips = nullptr;
    DemoLogic::UIButton* UIButton = nullptr;

    /// Binds the parts under the card at `path` (the binder's root is the panel's).
    void BindParts(WidgetBinder& b, const std::string& path);

    void SetFuture();
    void SetCurrent();
    void SetGot();
    /// Day 5: shows the sign-in cat skin still to win (its picture, name and
    /// idling skeleton), or "5000 coins" when none is left.
    void loadActor();

    /// The cat skin loadActor showed; 0 for the coins.
    int RewardActorId() const { return m_RewardActorId; }
    engine::SkeletonGraphic* Graphic() const { return m_Graphic.Get(); }

    static constexpr const char* kTipFuture = "Play for 5 days to get";
    static constexpr const char* kTipAvailable = "Your reward is available";

  private:
    void SetButtonOn(bool on);

    engine::Ref<engine::SkeletonGraphic> m_Graphic;
    /// The skin m_Graphic was made for: a later cycle may offer another.
    int m_GraphicId = 0;
    int m_RewardActorId = 0;
};

}  // namespace DemoLogic
