// The daily sign-in: the five days' looks, the coin and cat claims, and one
// reward a day however the taps and the advertisement arrive.

#include "MainScreenFixture.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Sign/SignItem.h"
#include "screens/Sign/SignPanel.h"
#include "skeleton/SkeletonAnimation.h"

namespace screentest {

using DemoLogic::SignItem;
using DemoLogic::SignPanel;

// Drives the real sign-in panel through its buttons and handlers and reads the outcome from the
// player record, the advertisement stub and the analytics list. SetUp subscribes before a panel is
// opened, so the two collectors below see what a claim raises; tests clear them when only the next
// claim matters.
class SignPanelTest : public ScreenFixture {
  protected:
    // The claim goes by this order from the end: 5008 is won first, then 5007, and only with both
    // owned do coins take their place.
    static constexpr int kSkinA = 5007;  // the sign-in cats, in store order
    static constexpr int kSkinB = 5008;

    void SetUp() override {
        ScreenFixture::SetUp();
        DemoLogic::EventManager::UpdateSignBtn.AddEventHandler(
            engine::Action<>([this] { ++signBtnUpdates; }));
        // Only changes to the left cat are kept, since a cat won here is put on that side.
        // Comparing the whole vector therefore also catches a second change for one claim.
        DemoLogic::EventManager::OnChangeActorSkin.AddEventHandler(
            engine::Action<int, DemoLogic::GlobalEnum::ActorDir>(
                [this](int id, DemoLogic::GlobalEnum::ActorDir dir) {
                    if (dir == DemoLogic::GlobalEnum::ActorDir::Left)
                        skinChanges.push_back(id);
                }));
    }

    /// Opens the panel on the day after `claimed` claims, today unclaimed.
    SignPanel* Open(int claimed) {
        // The count is only raised here, so a record already past `claimed` stays where it is.
        // Tables that call this in a loop must ascend or reset the sign day first.
        while (player()->SignDay() < claimed)
            player()->OnAddSignDay();
        // Clears the claimed flag before the panel opens; with the flag set the panel pays
        // nothing, as the same-day test shows.
        player()->OnChangeGetSignReward(0);
        SignPanel* p = ui()->OpenPanel<SignPanel>();
        Seconds(0.5f);
        EXPECT_TRUE(IsOpen(p));
        return p;
    }
    /// A new day: the game root's reset at the next start.
    static void NextDay() { player()->OnChangeGetSignReward(0); }
    static int SkinState(int id) { return player()->GetPlayerActorDataByID(id)->state; }
    int Coins() const { return player()->Coin(); }

    int signBtnUpdates = 0;
    std::vector<int> skinChanges;
};

TEST_F(SignPanelTest, TheDaysShowTodayTheClaimedDaysAndTheFutureOnes) {
    // The counts ascend because Open cannot go back. 5 and 9 lie in the second round of five: 5 %
    // 5 = 0 lights the first card again and 9 % 5 = 4 the cat day.
    for (const int claimed : {0, 2, 4, 5, 9}) {
        SCOPED_TRACE("claims so far " + std::to_string(claimed));
        SignPanel* p = Open(claimed);
        const auto* c = p->CtrlView();
        ASSERT_EQ(c->signItemList.size(), 5u);
        const int today = claimed % 5;
        EXPECT_EQ(p->CurrentIndex(), today);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("day " + std::to_string(i + 1));
            const SignItem* item = c->signItemList[static_cast<size_t>(i)];
            EXPECT_EQ(Shown(item->LightedBg), i == today);
            EXPECT_EQ(Shown(item->GetIcon), i < today);
            // The fifth card is the cat's and is checked separately below: its mask is a
            // silhouette shown before its day, while the other cards are masked after theirs.
            if (!item->isDay5) {
                EXPECT_EQ(Shown(item->Mask), i < today);
                EXPECT_EQ(item->UIButton->interactable(), i == today);
            }
        }
        EXPECT_EQ(Shown(c->Btn_GetActor), today == 4);
        EXPECT_EQ(Shown(c->Btn_Claim), today != 4);
        EXPECT_EQ(Shown(c->Btn_AdClaim), today != 4);
        EXPECT_FALSE(Shown(c->Image_Claimed));
        const SignItem* day5 = c->signItemList.back();
        EXPECT_EQ(day5->Text_ActorTips->text,
                  today == 4 ? SignItem::kTipAvailable : SignItem::kTipFuture);
        // Holds in the second round too, because the counts were raised without a claim and both
        // cats are still locked.
        EXPECT_EQ(day5->Text_ActorName->text, "Siamese") << "the last locked sign-in cat";
        ASSERT_TRUE(day5->Graphic());
        EXPECT_EQ(day5->Graphic()->gameObject()->activeSelf(), today == 4)
            << "the cat idles only on its own day";
        EXPECT_EQ(Shown(day5->Mask), today != 4) << "a future cat is a silhouette";
        p->Close();
        Seconds(0.5f);
        EXPECT_FALSE(IsOpen(p));
    }
    EXPECT_EQ(Coins(), 0) << "looking pays nothing";
}

TEST_F(SignPanelTest, ACoinClaimPaysTheDaysCoinsClosesAndHidesTheSignButton) {
    struct Case {
        int claimed;
        bool withAd;
        int coins;
    };
    // The plain amounts are 500, 1500 and 2000 for days one, three and four; the advertisement
    // doubles them, so day one gives 1000 and day four 4000.
    for (const Case k : {Case{0, false, 500}, Case{0, true, 1000}, Case{2, false, 1500},
                         Case{3, true, 4000}}) {
        SCOPED_TRACE(std::to_string(k.claimed) + (k.withAd ? " with the ad" : ""));
        // Takes away what the case before paid, so that each expected amount is the whole balance.
        // The sign day goes back to 0 for the same reason: the last claim raised it, and Open only
        // counts up.
        player()->OnReduceCoin(Coins());
        player()->m_PlayerData.signDay = 0;
        SignPanel* p = Open(k.claimed);
        EXPECT_TRUE(sdk->BannerShown()) << "a banner while the panel is open";
        analytics.clear();
        signBtnUpdates = 0;
        if (k.withAd) {
            Click(p->CtrlView()->Btn_AdClaim);
            ASSERT_TRUE(sdk->CurrentAd());
            EXPECT_EQ(sdk->CurrentAd()->placement, "sign");
        } else {
            Click(p->CtrlView()->Btn_Claim);
        }
        // Long enough for the advertisement and the closing animation. The plain claim waits as
        // long, which also shows that nothing more is paid afterwards.
        Seconds(static_cast<float>(kAdSeconds) + 0.5f);
        EXPECT_EQ(Coins(), k.coins);
        EXPECT_EQ(player()->SignDay(), k.claimed + 1);
        EXPECT_EQ(player()->GetSignReward(), 1);
        ASSERT_EQ(Events("Click_Box").size(), 1u);
        // The event numbers days from one, while the panel's index starts at zero: no claims so
        // far gives "days":1.
        EXPECT_EQ(Events("Click_Box")[0], "{\"days\":" + std::to_string(k.claimed + 1) + "}");
        EXPECT_FALSE(IsOpen(p));
        EXPECT_FALSE(sdk->BannerShown());
        EXPECT_EQ(signBtnUpdates, 1) << "raised once the panel has closed";
    }
}

TEST_F(SignPanelTest, OneClaimADayHoweverTheTapsAndTheAdArrive) {
    SignPanel* p = Open(0);
    // Kept across the closes and opens below, which works because opening brings back the same
    // panel and controls.
    const auto* c = p->CtrlView();
    // Several opens and closes before the claim.
    for (int i = 0; i < 3; ++i) {
        Click(c->Btn_Close);
        Seconds(0.5f);
        ui()->OpenPanel<SignPanel>();
        Seconds(0.5f);
    }
    Click(c->Btn_AdClaim);
    ASSERT_TRUE(sdk->CurrentAd());
    // The claim, today's card and the ad's end in one frame.
    p->OnClaimBtn(nullptr);
    p->OnDayBtn(nullptr);
    // Reports the reward by hand while the advertisement is still on; the wait below then lets it
    // reach its own end as well, so a reward arriving twice is covered.
    DemoLogic::Tools::Notify(OrvaneSDK::OrvaneADManager::instance()->onRewardComplete);
    p->OnClaimBtn(nullptr);  // again during the pop-out
    Seconds(static_cast<float>(kAdSeconds) + 0.5f);
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(player()->SignDay(), 1);
    EXPECT_EQ(Events("Click_Box").size(), 1u);
    EXPECT_FALSE(IsOpen(p));

    // The same day the panel pays nothing more.
    ui()->OpenPanel<SignPanel>();
    Seconds(0.5f);
    Click(c->Btn_Claim);
    Seconds(0.5f);
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(player()->SignDay(), 1);
}

TEST_F(SignPanelTest, OnlyTodaysCardClaims) {
    // One claim so far makes index 1 today's card, which lies between a claimed card and future
    // ones and pays the second day's 1000.
    SignPanel* p = Open(1);
    const auto* c = p->CtrlView();
    Click(c->signItemList[0]->UIButton);  // claimed yesterday
    Click(c->signItemList[3]->UIButton);  // still to come
    Seconds(0.5f);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(IsOpen(p));
    Click(c->signItemList[1]->UIButton);
    Seconds(0.5f);
    EXPECT_EQ(Coins(), 1000);
    EXPECT_FALSE(IsOpen(p));
}

TEST_F(SignPanelTest, AnAdClosedEarlyPaysNothingAndLeavesThePanelOpen) {
    SignPanel* p = Open(0);
    Click(p->CtrlView()->Btn_AdClaim);
    ASSERT_TRUE(sdk->CurrentAd());
    // Ends the advertisement without its reward. The day must stay unclaimed, or the plain claim
    // further down would pay nothing.
    sdk->CloseCurrentAd();
    Seconds(1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(player()->GetSignReward(), 0);
    EXPECT_TRUE(IsOpen(p));
    EXPECT_TRUE(Shown(p->CtrlView()->Btn_Claim));
    Click(p->CtrlView()->Btn_Claim);
    Seconds(0.5f);
    EXPECT_EQ(Coins(), 500) << "the plain claim still works";
}

TEST_F(SignPanelTest, TheCatDayWinsTheLastLockedSignInCatThenTheNextThenCoins) {
    struct Want {
        int skin;  // 0: the coins
        const char* name;
    };
    int coinsBefore = 0;
    for (const Want w : {Want{kSkinB, "Siamese"}, Want{kSkinA, "Tabby"}, Want{0, "5000 coins"}}) {
        SCOPED_TRACE(w.name);
        // Moves on to the next cat day: from 0 it asks for 4 claims, from 5 for 9 and from 10 for
        // 14. Each claim below lands on a multiple of five.
        SignPanel* p = Open(player()->SignDay() + 4 - player()->SignDay() % 5);
        const auto* c = p->CtrlView();
        EXPECT_EQ(c->signItemList.back()->Text_ActorName->text, w.name);
        EXPECT_EQ(Shown(c->signItemList.back()->RewardCoin), w.skin == 0);
        analytics.clear();
        skinChanges.clear();
        coinsBefore = Coins();
        Click(c->Btn_GetActor);
        Seconds(0.5f);
        EXPECT_TRUE(IsOpen(p)) << "the cat day stays open";
        EXPECT_TRUE(Shown(c->Image_Claimed));
        EXPECT_FALSE(Shown(c->Btn_GetActor));
        EXPECT_EQ(player()->SignDay() % 5, 0);
        EXPECT_EQ(player()->GetSignReward(), 1);
        ASSERT_EQ(Events("Click_Box").size(), 1u);
        if (w.skin) {
            // State 0 means in use, so the cat is put on as it is won. It also counts as
            // previewed, which keeps it out of the store's unseen skins.
            EXPECT_EQ(SkinState(w.skin), 0);
            EXPECT_EQ(player()->GetPlayerActorDataByID(w.skin)->previewed, 1);
            EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), w.skin);
            EXPECT_EQ(skinChanges, std::vector<int>{w.skin});
            EXPECT_EQ(Coins(), coinsBefore);
            EXPECT_EQ(Events("Click_Box")[0], R"({"days":5,"skin_id":)" + std::to_string(w.skin) + "}");
        } else {
            EXPECT_EQ(Coins(), coinsBefore + SignPanel::kDay5Coins);
            EXPECT_TRUE(skinChanges.empty());
            EXPECT_EQ(Events("Click_Box")[0], R"({"days":5})");
        }
        Click(c->Btn_Close);
        Seconds(0.5f);
        NextDay();
    }
}

TEST_F(SignPanelTest, ACatOwnedByOtherMeansIsNotWonAgain) {
    SignPanel* p = Open(4);
    EXPECT_EQ(p->CtrlView()->signItemList.back()->Text_ActorName->text, "Siamese");
    // Owned while the panel is open (say, from a store gift).
    player()->SetPlayerActorDataStateByID(kSkinB, 1);
    Click(p->CtrlView()->Btn_GetActor);
    // Read with no frame in between: the skin changes inside the tap itself.
    EXPECT_EQ(SkinState(kSkinA), 0) << "the next locked one";
    EXPECT_EQ(SkinState(kSkinB), 1);
    EXPECT_EQ(skinChanges, std::vector<int>{kSkinA});
}

// A separate fixture because here no advertisement is ready to play; the player is new, so the
// panel opens on the first day with both claim buttons.
class NoAdsSignPanelTest : public NoAdsScreenFixture {};

TEST_F(NoAdsSignPanelTest, TheAdClaimWithoutAnAdOpensTheNetworkErrorPopUp) {
    SignPanel* p = ui()->OpenPanel<SignPanel>();
    Seconds(0.5f);
    Click(p->CtrlView()->Btn_AdClaim);
    Seconds(0.5f);
    EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::NetworkErrorPanel>()));
    EXPECT_TRUE(IsOpen(p));
    EXPECT_EQ(player()->Coin(), 0);
    // The day stays unclaimed, so the player can still take the plain coins.
    EXPECT_EQ(player()->GetSignReward(), 0);
}

}  // namespace screentest
