/*
 * Pays out a finished run and leads the player on to the next screen. Opening the panel prepares
 * the labels and, if an interstitial is available, waits for it to close before AfterInterstitial
 * adds the coins and starts the tally and the victory animation. From there curState walks through
 * three views: score (0), unlock progress (1) and new song (2). ChangeState shows the view and
 * also does its work, so entering state 1 counts the run and entering state 2 grants the reward.
 * The reward ids tie the two together: ShowUnlockProgress sets one and GrantReward uses it.
 */
#include "screens/Settlement/SettlementPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/EffectsAudioMgr.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "core/ResourceMgr.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Log.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "gameplay/SpineAnimMgr.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Main/UiMainPanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneToolsManager.h"
#include "skeleton/SkeletonAnimation.h"
#include "tween/Tween.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

constexpr float kTallySeconds = 0.618f;
constexpr float kMaskSeconds = 1.5f;
constexpr int kVictoryAnimId = 3001;
/// UI units above the content's bottom: just over the Next button.
constexpr float kVictoryFeetY = 350;
constexpr float kFoodPictureWidth = 256;

void SetText(engine::Text* label, const std::string& text) {
    if (label)
        label->text = text;
}

std::string PlainNumber(int64_t v) {
    return std::to_string(v);
}

std::string CoinNumber(int64_t v) {
    return Tools::SplitNumber(static_cast<double>(v));
}

// A label that counts from `from` to `to`, rounded down; 64-bit so a coin
// balance near the 32-bit limit still counts exactly.
engine::TweenerPtr CountUp(engine::Text* label, int64_t from, int64_t to,
                           std::string (*format)(int64_t)) {
    // Shared by the getter and the setter below, which both outlive this call; a local float would
    // be gone when the tween runs.
    auto progress = std::make_shared<float>(0.f);
    const engine::Ref<engine::Text> ref(label);
    // From 100 to 350, p = 0.5 gives 100 + floor(125) = 225. At p = 1 the label takes `to` itself,
    // so no rounding can leave it one short. The label is held by a Ref, and once it is gone the
    // step does nothing.
    const auto show = [ref, from, to, format](float p) {
        if (engine::Text* t = ref.Get()) {
            const int64_t v =
                p >= 1
                    ? to
                    : from + static_cast<int64_t>(std::floor(static_cast<double>(to - from) * p));
            t->text = format(v);
        }
    };
    // Writes the start value at once. Inside a sequence the tween may wait for its turn, and the
    // label should not show old text until then.
    show(0);
    return engine::Tween::To<float>(
        engine::TweenTarget(label), [progress] { return *progress; },
        [progress, show](float p) {
            *progress = p;
            show(p);
        },
        1.f, kTallySeconds);
}

}  // namespace

void SettlementPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("TitleRect", TitleRect);
    b.Bind("TitleRect/MusicNameText", MusicNameText);
    b.Bind("ContentRect", ContentRect);
    b.Bind("ContentRect/Panel_Score", Panel_Score);
    b.Bind("ContentRect/Panel_Score/Header/WinWordText", WinWordText);
    b.Bind("ContentRect/Panel_Score/Header/LoseWordText", LoseWordText);
    b.Bind("ContentRect/Panel_Score/StarBGSprite", StarBGSprite);
    // Cleared first so that binding again does not append three more entries.
    StarList.clear();
    for (const char* name : {"ContentRect/Panel_Score/StarBGSprite/Star0/Star",
                             "ContentRect/Panel_Score/StarBGSprite/Star1/Star",
                             "ContentRect/Panel_Score/StarBGSprite/Star2/Star"}) {
        engine::Image* star = nullptr;
        b.Bind(name, star);
        // Added even when the star is null, which keeps index i on star i. Readers therefore have
        // to check each entry.
        StarList.push_back(star);
    }
    b.Bind("ContentRect/Panel_Score/StarSprite", StarSprite);
    b.Bind("ContentRect/Panel_Score/ScoreText", ScoreText);
    b.Bind("ContentRect/Panel_Score/CoinBar/CoinIconSprite", CoinIconSprite);
    b.Bind("ContentRect/Panel_Score/CoinBar/CoinNumText", CoinNumText);
    b.Bind("ContentRect/Panel_ActorProgress", Panel_ActorProgress);
    b.Bind("ContentRect/Panel_ActorProgress/Bg_GetActor", Bg_GetActor);
    b.Bind("ContentRect/Panel_ActorProgress/Image_GetActor", Image_GetActor);
    b.Bind("ContentRect/Panel_ActorProgress/Image_GetActor/ActorProgressMask", ActorProgressMask);
    b.Bind("ContentRect/Panel_ActorProgress/SelectedObj", SelectedObj);
    b.Bind("ContentRect/Panel_ActorProgress/Text_ActorProgressNum", Text_ActorProgressNum);
    b.Bind("ContentRect/Panel_ActorProgress/Text_AdoptTip", Text_AdoptTip);
    b.Bind("ContentRect/Panel_NewSong", Panel_NewSong);
    b.Bind("ContentRect/Panel_NewSong/Text_GetSongName", Text_GetSongName);
    b.Bind("ContentRect/Buttons/ReplayBtn", ReplayBtn);
    b.Bind("ContentRect/Buttons/HomeBtn", HomeBtn);
    b.Bind("ContentRect/Buttons/PlayBtn", PlayBtn);
    b.Bind("ContentRect/Buttons/NoThanksBtn", NoThanksBtn);
    b.Bind("ContentRect/Buttons/NextBtn", NextBtn);
}

SettlementPanel::SettlementPanel(ParamPtr param)
    : UIPanel(UIConst::SettlementPanel, std::move(param)) {}

void SettlementPanel::ListenButtons(bool listen) {
    ListenClicks<SettlementPanel>(this,
                                  {
                                      {m_Ctrl->ReplayBtn, &SettlementPanel::OnReplayBtn},
                                      {m_Ctrl->HomeBtn, &SettlementPanel::OnHomeBtn},
                                      {m_Ctrl->NextBtn, &SettlementPanel::OnNextBtn},
                                      {m_Ctrl->PlayBtn, &SettlementPanel::OnPlayBtn},
                                      {m_Ctrl->NoThanksBtn, &SettlementPanel::OnNoThanksBtn},
                                  },
                                  listen);
}

void SettlementPanel::OnOpen(const ParamPtr& param) {
    // A null parameter, or one of another type, leaves m_Param null.
    m_Param = std::dynamic_pointer_cast<SettlementPanelParm>(param);

    // -1 means no reward. Without this reset, an id left from an earlier run could be granted
    // again by GrantReward.
    m_RewardActorId = -1;
    m_RewardfoodId = -1;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    GameDataMgr* game = GameDataMgr::Instance();
    // Done before a view is built, since ChangeState reads NumberOfSettlements to decide about
    // NoThanksBtn.
    player->OnChangeNumberOfSettlements();

    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===HideBannerView===SettlementPanel===OnOpen===");
    MusicAudioMgr::Instance()->OnDelete();

    const MusicData& song = game->CurPlayMusicData();
    NetworkManager::Instance()->OnLogEvent(
        IsComplete() ? "Show_Settlement" : "Show_Fail_Settlement",
        {{"song_id", song.id}, {"star", game->MusicStarLevel()}});

    ListenButtons(true);

    curState = 0;
    ChangeState(curState);

    FitUnderStatusBar(m_Ctrl->TitleRect, m_Ctrl->ContentRect,
                      OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight());

    // Has to follow ChangeState(0), which shows NextBtn whatever the result. A lost run gets
    // Replay and Home in its place, so it never moves on to the unlock view through Next.
    const bool won = IsComplete();
    SetShown(m_Ctrl->NextBtn, won);
    SetShown(m_Ctrl->WinWordText, won);
    SetShown(m_Ctrl->ReplayBtn, !won);
    SetShown(m_Ctrl->HomeBtn, !won);
    SetShown(m_Ctrl->LoseWordText, !won);
    SetShown(m_Ctrl->PlayBtn, false);
    SetShown(m_Ctrl->NoThanksBtn, false);
    m_CoinsBefore = player->Coin();
    SetText(m_Ctrl->ScoreText, "0");
    SetText(m_Ctrl->CoinNumText, CoinNumber(m_CoinsBefore));
    SetText(m_Ctrl->MusicNameText, song.name);
    // Shrunk to nothing here; PlayTally scales the earned ones back to 1, and the others stay
    // invisible.
    for (engine::Image* star : m_Ctrl->StarList)
        if (star && star->transform())
            star->transform()->SetLocalScale({0, 0, 0});

    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (ads && ads->IsAvailableIntertitial("Settlement")) {
        // The callback is set before the ad is shown, so that its close cannot come too early to
        // be noticed. Without an ad the payout runs directly.
        ads->onInterClose = engine::Action<>(this, &SettlementPanel::AfterInterstitial);
        ads->ShowInterstitial("Settlement");
    } else {
        AfterInterstitial();
    }
    // Does not wait for the ad. AfterInterstitial may read the score and the star level after this
    // call, so ResetHeart must leave both as they are.
    game->ResetHeart();
}

void SettlementPanel::AfterInterstitial() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    GameDataMgr* game = GameDataMgr::Instance();
    EffectsAudioMgr::Instance()->Play("Audio/1013", false, 1, nullptr);
    // Truncated toward zero; a score beyond 32 bits pays the most a balance holds.
    const float score = std::max(0.f, game->GameScoreNum());
    // 2147483520 is the largest float below 2^31. The next one up is 2147483648, which no longer
    // fits an int32_t, and casting it would be undefined.
    const int32_t paid = score >= 2147483520.f ? INT32_MAX : static_cast<int32_t>(score);
    // Read before the coins are added and again afterwards, so the label counts between two real
    // balances, even if the balance grows by less than `paid`.
    const int32_t before = player->Coin();
    player->OnAddCoin(paid);
    EventManager::OnUpdataCoin.BroadCastEvent();
    PlayTally(paid, before, player->Coin(), game->MusicStarLevel());

    if (IsComplete()) {
        player->OnAddWinCount();
        // A win moves guide step 1 to 2. The check for step 3 further down stands outside this
        // branch, so a lost run passes it too.
        if (player->GuideState() == 1)
            player->OnChangeGuideState(2);
        PlayVictory();
    }
    if (player->GuideState() == 3)
        player->OnChangeGuideState(4);
}

void SettlementPanel::PlayTally(int32_t paid, int32_t coinsBefore, int32_t coinsAfter,
                                int32_t stars) {
    if (!m_Ctrl)
        return;
    // Everything is appended, so the steps play one after the other: the score, each earned star
    // with its sound, then the coins. With three stars that makes five steps of 0.618 s, about 3.1
    // s. A star count above 3 is cut to 3, and zero or less goes straight from the score to the
    // coins.
    engine::SequencePtr seq = engine::Tween::NewSequence();
    seq->Append(CountUp(m_Ctrl->ScoreText, 0, paid, PlainNumber));
    for (int i = 0; i < 3 && i < stars; ++i) {
        engine::Image* star =
            i < static_cast<int>(m_Ctrl->StarList.size()) ? m_Ctrl->StarList[i] : nullptr;
        if (!star)
            continue;
        seq->AppendCallback(engine::Action<>(
            [] { EffectsAudioMgr::Instance()->Play("Audio/1014", false, 1, nullptr); }));
        seq->Append(engine::Tween::Scale(star->transform(), 1.f, kTallySeconds)
                        ->SetEase(engine::Ease::OutBack));
    }
    seq->Append(CountUp(m_Ctrl->CoinNumText, coinsBefore, coinsAfter, CoinNumber));
}

void SettlementPanel::PlayVictory() {
    if (!m_Ctrl || !m_Ctrl->ContentRect)
        return;
    SpineAnimMgr* spine = SpineAnimMgr::Instance();
    // Created on the first win and reused as long as the object is alive; the Ref turns empty if
    // it was destroyed, and a new one is made.
    if (!m_GameVictoryAnim)
        m_GameVictoryAnim = engine::Ref<engine::SkeletonGraphic>(
            spine->OnCreateAnim2D(kVictoryAnimId, m_Ctrl->ContentRect));
    engine::SkeletonGraphic* anim = m_GameVictoryAnim.Get();
    if (!anim)
        return;
    // Stands on the Next button's row, under the score card, never over the score.
    if (auto* rect = engine::RectTransform::Of(anim->gameObject())) {
        // Both anchors sit at the bottom centre of the content, so the position is an offset from
        // there: no shift sideways and kVictoryFeetY up.
        rect->SetAnchorMin({0.5f, 0});
        rect->SetAnchorMax({0.5f, 0});
        rect->SetAnchoredPosition({0, kVictoryFeetY});
    }
    anim->gameObject()->SetActive(true);
    ShowPlayFieldCats(false);
    // The callback looks the skeleton up through the Ref, because it may have been destroyed
    // before the animation ends.
    const engine::Ref<engine::SkeletonGraphic> ref = m_GameVictoryAnim;
    spine->OnPlayAnim2D(anim, GlobalEnum::SpineAnimType::GameVictory, false,
                        engine::Action<>([this, ref] {
                            if (engine::SkeletonGraphic* a = ref.Get())
                                a->gameObject()->SetActive(false);
                            ShowPlayFieldCats(true);
                        }));
}

void SettlementPanel::ShowPlayFieldCats(bool shown) {
    GameRoot* root = GameRoot::Instance();
    // Returns when the cats are already in the wanted state: with shown = true and m_CatsHidden =
    // false both sides are false. Thus showing them only undoes a hide made by this panel, and
    // repeated calls do no harm.
    if (!root || !root->ActorCtrl || m_CatsHidden == !shown)
        return;
    SetShown(root->ActorCtrl, shown);
    m_CatsHidden = !shown;
}

void SettlementPanel::OnPreClose() {
    // If the panel closes while the victory animation still plays, its end callback may come late
    // or not at all, and the cats would stay hidden.
    ShowPlayFieldCats(true);
    UIBasePanel::OnPreClose();
}

void SettlementPanel::ChangeState(int state) {
    if (!m_Ctrl)
        return;
    SetShown(m_Ctrl->Panel_Score, state == 0);
    SetShown(m_Ctrl->Panel_ActorProgress, state == 1);
    SetShown(m_Ctrl->Panel_NewSong, state == 2);
    // NoThanksBtn belongs to the new-song view and appears once NumberOfSettlements has reached 3.
    SetShown(m_Ctrl->NoThanksBtn,
             state == 2 && PlayerDataMgr::Instance()->NumberOfSettlements() > 2);
    SetShown(m_Ctrl->NextBtn, state == 0 || state == 1);

    // ShowUnlockProgress calls ChangeState(2) itself when there is nothing to unlock. The two
    // lines after it still run then, so the new-song view gets its title and its Play button on
    // that path as well. Entering state 2 later through Next keeps both, as nothing in ChangeState
    // hides PlayBtn.
    if (state == 1 && IsComplete()) {
        ShowUnlockProgress();
        SetText(m_Ctrl->Text_GetSongName, NextMusicData().name);
        SetShown(m_Ctrl->PlayBtn, true);
    }
    if (state == 2) {
        GrantReward();
        EventManager::ShowNextMusic.BroadCastEvent();
    }
}

SettlementPanel::UnlockStep SettlementPanel::MeasureUnlock(int32_t playProgress,
                                                           int32_t unlockNum) {
    UnlockStep step;
    // A count of 0 asks for no runs at all.
    step.fraction =
        unlockNum > 0 ? static_cast<float>(playProgress) / static_cast<float>(unlockNum) : 1.f;
    // Progress may pass the count (Play skips the grant); it is complete then
    // too, and the percentage stops at 100.
    step.complete = step.fraction >= 1.f;
    // Seven significant digits without trailing zeros: 3 of 8 runs give "37.5%", 4 of 8 give
    // "50%", and 9 of 8 are capped at "100%".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(std::min(step.fraction, 1.f) * 100));
    step.percentText = std::string(buf) + "%";
    return step;
}

void SettlementPanel::ShowUnlockProgress() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    StoreDataMgr* store = StoreDataMgr::Instance();
    PlayerSkinData* record = nullptr;
    int32_t unlockNum = 0;
    const char* atlas = nullptr;
    bool isFood = false;
    // An actor comes first; food is looked up only if the store names no actor. An actor without a
    // player record does not fall back to food but ends in the skip below. At most one reward id
    // is set, and only when a record exists.
    if (const ActorData* actor = store->GetCurGetActorData_PlayProgress()) {
        record = player->GetPlayerActorDataByID(actor->id);
        unlockNum = actor->unlock_num;
        atlas = "ActorSkins";
        if (record)
            m_RewardActorId = actor->id;
    } else if (const FoodData* food = store->GetCurGetfoodData_PlayProgress()) {
        record = player->GetPlayerFoodDataByID(food->id);
        unlockNum = food->unlock_num;
        atlas = "FoodSkins";
        isFood = true;
        if (record)
            m_RewardfoodId = food->id;
    }
    if (!record) {
        Tools::Debug(GlobalEnum::DebugColor::Red, "跳过角色获取");
        // No id was set on this path, so the GrantReward call made by state 2 grants nothing.
        ChangeState(2);
        return;
    }

    // Counted before measuring, so the run just finished is part of the percentage. Each call adds
    // one, so this must run once per completed run.
    ++record->play_progress;
    SetShown(m_Ctrl->SelectedObj, false);
    const UnlockStep step = MeasureUnlock(record->play_progress, unlockNum);

    if (engine::Image* mask = m_Ctrl->ActorProgressMask) {
        // A tween left from an earlier open would fight over fillAmount with the new one.
        engine::Tween::Kill(mask);
        mask->fillAmount = 1;
        const engine::Ref<engine::GameObject> selected(m_Ctrl->SelectedObj);
        // The mask covers the part still to be earned: at 3 of 4 runs it shrinks from 1 to 0.25.
        // The cap keeps the target from going below 0 when progress has passed the count.
        engine::UiTween::FillAmount(mask, 1 - std::min(step.fraction, 1.f), kMaskSeconds)
            ->OnComplete(engine::Action<>([selected] {
                EffectsAudioMgr::Instance()->Play("Audio/1015", false, 0.5f, nullptr);
                SetShown(selected.Get(), true);
            }));
    }
    SetText(m_Ctrl->Text_ActorProgressNum, step.percentText);
    // This is what guards the reward. GrantReward does not check for completion, and the id is
    // already set at this point; hiding Next below 100% keeps the player from reaching state 2
    // with an unfinished unlock.
    SetShown(m_Ctrl->NextBtn, step.complete);
    SetShown(m_Ctrl->Bg_GetActor, step.complete);
    SetText(m_Ctrl->Text_AdoptTip,
            step.complete ? "Hey!New meow available" : "Play more songs to unlock");
    LoadSkinPicture(atlas, record->id, isFood);
}

void SettlementPanel::LoadSkinPicture(const char* atlas, int32_t id, bool isFood) {
    IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource);
    if (!loader)
        return;
    // The load reports through a callback, so both images are held by Ref in case the panel is
    // gone by then.
    const engine::Ref<engine::Image> picture(m_Ctrl->Image_GetActor);
    const engine::Ref<engine::Image> mask(m_Ctrl->ActorProgressMask);
    loader->LoadSpriteAsset(
        atlas, std::to_string(id),
        engine::Action<engine::SpritePtr>([picture, mask, isFood](engine::SpritePtr sprite) {
            // A failed load leaves the picture and the mask as they were.
            if (!sprite)
                return;
            const engine::Rect r = sprite->rect();
            // The picture waits invisible until its sprite is in; the mask keeps its tint.
            if (engine::Image* p = picture.Get())
                p->color = engine::Color::White();
            for (engine::Image* image : {picture.Get(), mask.Get()}) {
                if (!image)
                    continue;
                image->sprite = sprite;
                auto* rect = image->rectTransform();
                // Food pictures get a fixed width and a height that keeps the sprite's shape: a
                // 512 x 256 sprite becomes 256 x 128. The size checks prevent a division by zero.
                // Actor pictures keep the size from the template.
                if (isFood && rect && r.width > 0 && r.height > 0)
                    rect->SetSizeDelta(
                        {kFoodPictureWidth, kFoodPictureWidth / (r.width / r.height)});
            }
        }));
}

// Grants the one reward that ShowUnlockProgress noted, or nothing if both ids are -1. The ids are
// not cleared here, so a second call would grant the same reward again.
void SettlementPanel::GrantReward() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (m_RewardActorId != -1) {
        const int id = m_RewardActorId;
        player->SetPlayerActorDataStateByID(id, 0);
        player->UpdataCurUsingActorSkinId(id, true);
        EventManager::OnChangeActorSkin.BroadCastEvent(id, GlobalEnum::ActorDir::Left);
        engine::Log("1111111");
    } else if (m_RewardfoodId != -1) {
        const int id = m_RewardfoodId;
        player->SetPlayerFoodDataStateByID(id, 0);
        EventManager::OnUpdateCurSelectFood.BroadCastEvent();
        GameDataMgr::Instance()->SetCurFoodSkinSpirte(id);
        GameDataMgr::Instance()->SetCurFoodSkinSpirte(
            id,
            engine::Action<>([id] { PlayerDataMgr::Instance()->UpdataCurUsingFoodSkinId(id); }));
    }
}

MusicData SettlementPanel::NextMusicData() {
    const MusicData& current = GameDataMgr::Instance()->CurPlayMusicData();
    MusicListDataMgr* list = MusicListDataMgr::Instance();
    // Finds the song whose id is one higher, wherever it stands in the list. If there is none, as
    // after the last id, the current song is returned and Play starts it again.
    for (const MusicData& song : list->AllMusicDatas())
        if (song.id == current.id + 1)
            return song;
    return current;
}

void SettlementPanel::RemoveListeners() {
    if (!m_Ctrl)
        return;
    ListenButtons(false);
}

void SettlementPanel::OpenMainPanel(bool isRootOpen, bool isRootneedgold) {
    UIManager::Instance()->OpenPanel<UiMainPanel>(
        std::make_shared<UiMainPanelParm>(IsComplete() ? 1 : 0, isRootOpen, isRootneedgold));
}

void SettlementPanel::OnNextBtn(engine::PointerEventData* /*e*/) {
    // Next is visible only in states 0 and 1, so the count ends at 2.
    ++curState;
    ChangeState(curState);
}

bool SettlementPanel::OnPressKey() {
    if (!m_Ctrl)
        return false;
    // activeInHierarchy also covers hidden parents, so a button inside a hidden group does not
    // count. Next is tested before Play: when an unlock is complete both are shown, and the key
    // then takes the way that grants the reward.
    const auto shown = [](const UIButton* b) { return b && b->gameObject()->activeInHierarchy(); };
    if (shown(m_Ctrl->NextBtn))
        OnNextBtn(nullptr);
    else if (shown(m_Ctrl->PlayBtn))
        OnPlayBtn(nullptr);
    else if (shown(m_Ctrl->ReplayBtn))
        OnReplayBtn(nullptr);
    else
        return false;
    return true;
}

bool SettlementPanel::OnBackKey() {
    if (!m_Ctrl)
        return false;
    // Where neither Next nor NoThanks is visible, as on a lost run or an unfinished unlock, back
    // goes home.
    const auto shown = [](const UIButton* b) { return b && b->gameObject()->activeInHierarchy(); };
    // A completed run's views lead on through Next (the reward is granted on the way).
    if (shown(m_Ctrl->NextBtn) && !shown(m_Ctrl->HomeBtn))
        OnNextBtn(nullptr);
    else if (shown(m_Ctrl->NoThanksBtn))
        OnNoThanksBtn(nullptr);
    else
        OnHomeBtn(nullptr);
    return true;
}

void SettlementPanel::OnHomeBtn(engine::PointerEventData* /*e*/) {
    // OpenMainPanel still calls IsComplete() from the callback, so the panel object has to outlive
    // its own close.
    Close(engine::Action<>([this] { OpenMainPanel(false, true); }));
}

void SettlementPanel::OnNoThanksBtn(engine::PointerEventData* /*e*/) {
    Close(engine::Action<>([this] {
        OpenMainPanel(false, true);
        PlayerDataMgr* player = PlayerDataMgr::Instance();
        // Asks from the third win on, and only a player who has neither rated nor been asked
        // before. The flag is set right after opening, so a later visit does not ask again.
        if (player->WinCount() > 2 && player->HasRecommend() == 0 && player->HasRated() == 0) {
            PanelLinks::OpenRecommendPanel();
            player->OnHasRecommend();
        }
    }));
}

void SettlementPanel::OnReplayBtn(engine::PointerEventData* /*e*/) {
    NetworkManager::Instance()->OnLogEvent(
        "Click_Replay", {{"song_id", GameDataMgr::Instance()->CurPlayMusicData().id}});
    Close(engine::Action<>([] {
        // Starts the run only if none has begun by the time the panel is closed.
        GameRoot* root = GameRoot::Instance();
        if (!root || !root->GameBegin)
            EventManager::OnGameStart.BroadCastEvent(0);
    }));
}

void SettlementPanel::OnPlayBtn(engine::PointerEventData* /*e*/) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    const int32_t currentId = GameDataMgr::Instance()->CurPlayMusicData().id;
    NetworkManager::Instance()->OnLogEvent("Click_next_song",
                                           {{"song_id", currentId + 1}, {"type", 1}});
    // Held as a copy, since the two actions below capture it and may run after this handler has
    // returned.
    const MusicData next = NextMusicData();
    // Unlocks a locked song; stars already earned stay.
    if (const PlayerMusicData* record = player->GetPlayMusicDataById(next.id);
        record && record->musicStarLevel < 0)
        player->SetPlayerMusicDataMusicStarLevelByID(next.id, 0);
    player->OnSetMusicListenedById(next.id);
    EventManager::OnUpdataMusicItem.BroadCastEvent(next.id);

    // The loading panel receives both actions. This one loads the song data and reports a progress
    // of 1.0 when done; the other closes this panel and starts the run.
    const engine::Action<> openAction([next] {
        GameDataMgr::Instance()->LoadingMusicData(
            next, engine::Action<>(
                      [] { EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f); }));
    });
    const engine::Action<> closeAction([this, next] {
        Close(engine::Action<>([next] {
            EventManager::OnBackHomePlaySpine.BroadCastEvent();
            MusicAudioMgr::Instance()->StopAll();
            // The song is set before OnGameStart goes out, so its listeners already find the new
            // one.
            PlayerDataMgr::Instance()->SetCurMusicData(next);
            EventManager::OnGameStart.BroadCastEvent(1);
        }));
    });
    PanelLinks::OpenLoadingMusicPanel(next.name, openAction, closeAction);
}

}  // namespace DemoLogic
