/*
 * Drives one row of the song list: it binds widgets by name, draws the row from the player's
 * record of its song, and reacts to taps and to two events. OnInit is the single drawing path,
 * used both when a song is bound and when a null argument asks for a refresh. A preview highlights
 * the row through an event, then plays cached or fetched audio if its request number is still the
 * latest. Play and the rewarded advertisement both end in ChooseSong, which loads the song behind
 * a pop-up and closes the list for the home screen once that succeeds.
 */
#include "screens/MusicList/MusicItem.h"

#include <string>

#include "assets/ComponentRegistry.h"
#include "assets/Resources.h"
#include "audio/EffectsAudioMgr.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/Tools.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicListPanel.h"
#include "sdk/OrvaneADManager.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

// A long name waits 1.5 s, slides for 3 s until its end shows, and rests there for 1.5 s before
// the motion runs backwards.
constexpr float kSlideDelay = 1.5f;
constexpr float kSlideSeconds = 3.0f;
constexpr float kHoldSeconds = 1.5f;

// Every preview request and every choice takes a new number; a preview whose
// audio arrives under an older number is kept but not played.
// The world's: a new one starts counting again.
struct PreviewRequests {
    // Example: request 4 is loading when request 5 starts. Audio arriving for 4 no longer equals
    // `latest`, so it is stored in its row without sounding, and 5 plays.
    int latest = 0;
};

int& LatestPreviewRequest() {
    return engine::Scene::Current().State<PreviewRequests>().latest;
}

constexpr const char* kLitSlotArt = "Art/UI/StarEmptyLight";

void Paint(engine::Graphic* g, engine::Color c) {
    if (g)
        g->color = c;
}

// True only when the panel exists and is also open, since GetPanel alone does not settle that it
// is showing. Both play handlers test it so that a second tap cannot start another load.
bool LoadingPopUpOpen() {
    UIManager* ui = UIManager::Instance();
    const LoadingMusicPanel* loading = ui ? ui->GetPanel<LoadingMusicPanel>() : nullptr;
    return loading && ui->IsOpen(loading);
}

}  // namespace

// Advancing the counter without starting a request leaves no pending preview with a matching
// number.
void ForgetPendingPreviews() {
    ++LatestPreviewRequest();
}

int BeginPreviewRequest() {
    return ++LatestPreviewRequest();
}

bool IsLatestPreviewRequest(int request) {
    return request == LatestPreviewRequest();
}

MusicItem::MusicItem(const MusicItem& other) : engine::Cloneable<MusicItem>(other) {}

MusicItem::~MusicItem() = default;

bool MusicItem::BindWidgets() {
    engine::GameObject* root = gameObject();
    std::string missing;
    // The component type to look up is deduced from the field's own type, so one name can fill two
    // fields: "Text_SongName_Unlock" yields both the Text and its ContentSizeFitter. A failed
    // lookup leaves the field null and adds its name to the log message.
    const auto bind = [&](const char* name, auto*& field) {
        field = PickOn<std::remove_pointer_t<std::remove_reference_t<decltype(field)>>>(
            engine::FindDescendant(root, name));
        if (!field)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    bind("Image_RedPoint", Image_RedPoint);
    bind("Text_SongName_Unlock", Text_SongName_Unlock);
    bind("Text_SongName_Unlock", SizeFitter_SongName_Unlock);
    bind("Mask_SongName_Unlock", Mask_SongName_Unlock);
    bind("BestScoreText", BestScoreText);
    bind("UnlockState", UnlockState);
    bind("PlayBtn", PlayBtn);
    bind("ListenBtn", ListenBtn);
    bind("Icon_Crown", Icon_Crown);
    bind("LockState", LockState);
    bind("Image_SelectedBg", Image_SelectedBg);
    bind("AdPlayBtn", AdPlayBtn);
    bind("Text_SongName_Lock", SizeFitter_SongName_Lock);
    bind("Mask_SongName_Lock", Mask_SongName_Lock);
    bind("Text_SongName_Lock", Text_SongName_Lock);
    // Cleared first so that binding again cannot leave more than three entries. Order matters:
    // index 0 is the first star to appear.
    Image_StarList.clear();
    for (const char* name : {"Image_Star1", "Image_Star2", "Image_Star3"}) {
        engine::Image* star = nullptr;
        bind(name, star);
        Image_StarList.push_back(star);
    }
    if (!missing.empty())
        engine::LogError("MusicItem: widgets " + missing + " not found in the row '" +
                         root->name() + "' of resources/UI/MusicListPanel.json");
    return missing.empty();
}

void MusicItem::Awake() {
    darkColor = HexColor("#7e5d37");
    lightColor = HexColor("#FFE1C0");
    // The other methods use widgets without null checks, relying on m_Woken. With a widget
    // missing, no handler is connected and OnInit returns early, so the row stays inert.
    m_Woken = BindWidgets();
    if (!m_Woken)
        return;
    m_Connections += PlayBtn->onClick.Connect(engine::Action<>(this, &MusicItem::OnPlayClick));
    m_Connections += AdPlayBtn->onClick.Connect(engine::Action<>(this, &MusicItem::OnAdPlayClick));
    m_Connections += ListenBtn->onClick.Connect(engine::Action<>(this, &MusicItem::OnListenClick));
    m_Connections += EventManager::OnUpdataMusicItem.Connect(
        engine::Action<int32_t>(this, &MusicItem::OnUpdataMusicItemSelected));
    m_Connections += EventManager::OnListenMusicItem.Connect(
        engine::Action<int32_t>(this, &MusicItem::LoadingAuditionMusicData));
}

// Stops both sliding names while the row is hidden. The pointers are cleared as well, so the next
// SlideName starts from an empty sequence; sliding resumes only with another OnInit.
void MusicItem::OnDisable() {
    if (m_MusicName_Lock_Sq)
        m_MusicName_Lock_Sq->Kill();
    if (m_MusicName_Unlock_Sq)
        m_MusicName_Unlock_Sq->Kill();
    m_MusicName_Lock_Sq = nullptr;
    m_MusicName_Unlock_Sq = nullptr;
}

void MusicItem::OnDestroy() {
    m_Connections.ReleaseAll();
}

void MusicItem::OnInit(const MusicData* musicData) {
    if (!m_Woken)
        return;
    // The song is copied into the row, so the caller's object need not outlive this call. A null
    // argument keeps the current song and redraws it, which does nothing on a row that was never
    // bound.
    if (musicData) {
        data = *musicData;
        m_Bound = true;
        gameObject()->SetName("MusicItem_" + std::to_string(data.id));
    }
    if (!m_Bound)
        return;
    // A song without a player record is drawn from a default-constructed one, so the code below
    // needs no null checks.
    PlayerMusicData none;
    const PlayerMusicData* p = PlayerDataMgr::Instance()->GetPlayMusicDataById(data.id);
    if (!p)
        p = &none;
    // A negative star level means locked, while 0 means unlocked with no stars earned.
    const bool locked = p->musicStarLevel < 0;
    if (locked) {
        Text_SongName_Lock->text = data.name;
    } else {
        Text_SongName_Unlock->text = data.name;
        BestScoreText->text =
            p->musicMaxScoreNum == 0 ? std::string("---") : std::to_string(p->musicMaxScoreNum);
    }
    SetShown(UnlockState, !locked);
    SetShown(LockState, locked);
    // Only the shown label slides; the hidden one is put back so a later look starts clean.
    if (locked) {
        SlideName(Text_SongName_Lock, SizeFitter_SongName_Lock, Mask_SongName_Lock,
                  m_MusicName_Lock_Sq);
        // A null label only kills the running sequence, so the position reset that follows is not
        // overwritten by a tween.
        SlideName(nullptr, nullptr, nullptr, m_MusicName_Unlock_Sq);
        if (auto* r = engine::RectTransform::Of(Text_SongName_Unlock->gameObject()))
            r->SetAnchoredPosition({0, 0});
    } else {
        SlideName(Text_SongName_Unlock, SizeFitter_SongName_Unlock, Mask_SongName_Unlock,
                  m_MusicName_Unlock_Sq);
        SlideName(nullptr, nullptr, nullptr, m_MusicName_Lock_Sq);
        if (auto* r = engine::RectTransform::Of(Text_SongName_Lock->gameObject()))
            r->SetAnchoredPosition({0, 0});
    }
    SetShown(Image_RedPoint, p->musicListened == 0);
    // A level of 2 shows the stars at index 0 and 1 and hides index 2; a locked song's negative
    // level hides all three.
    for (int i = 0; i < static_cast<int>(Image_StarList.size()); ++i)
        if (Image_StarList[static_cast<size_t>(i)])
            SetShown(Image_StarList[static_cast<size_t>(i)]->gameObject(), i < p->musicStarLevel);
    SetCurSelected(MusicListDataMgr::Instance()->CurListenedMusicID());
}

// Restarts the slide for one label. The old sequence is killed first, because a re-bound row would
// otherwise keep moving by the previous name's width.
void MusicItem::SlideName(engine::Text* label, engine::ContentSizeFitter* fitter,
                          engine::RectTransform* window, engine::SequencePtr& seq) {
    if (seq)
        seq->Kill();
    seq = nullptr;
    auto* rect = label ? engine::RectTransform::Of(label->gameObject()) : nullptr;
    if (!rect || !window)
        return;
    // The text may have just changed, so the fitter must resize the label before its width is
    // measured.
    if (fitter)
        fitter->SetLayoutNow();
    rect->SetAnchoredPosition({0, 0});
    const float wL = rect->rect().width;
    const float wM = window->rect().width;
    // Example: a 500-wide name in a 300-wide window moves to x = -200, just far enough to show its
    // end. A 300-wide name fits and gets no sequence.
    if (wL <= wM)
        return;
    seq = engine::Tween::NewSequence();
    seq->Append(engine::UiTween::AnchorPosX(rect, -(wL - wM), kSlideSeconds)
                    ->SetEase(engine::Ease::Linear));
    // This tween targets the position already reached, so it acts as a pause. Yoyo then plays the
    // pause and the slide in reverse, bringing the name back to 0.
    seq->Append(
        engine::UiTween::AnchorPosX(rect, -(wL - wM), kHoldSeconds)->SetEase(engine::Ease::Linear));
    seq->SetEase(engine::Ease::Linear)
        ->SetLoops(-1, engine::LoopType::Yoyo)
        ->SetDelay(kSlideDelay)
        ->SetTarget(rect);
}

void MusicItem::SetCurSelected(int32_t curId) {
    const bool selected = m_Bound && curId == data.id;
    const engine::Color c = selected ? lightColor : darkColor;
    Paint(Text_SongName_Unlock, c);
    Paint(Text_SongName_Lock, c);
    Paint(Icon_Crown, c);
    Paint(BestScoreText, c);
    SetShown(Image_SelectedBg, selected);
    for (engine::Image* star : Image_StarList) {
        // The filled star is a child of its empty slot, so the slot's art is changed on the
        // parent's Image and stays visible when the star is hidden.
        engine::Transform* slot = star ? star->transform()->parent() : nullptr;
        auto* art = slot ? slot->gameObject()->GetComponent<engine::Image>() : nullptr;
        if (!art)
            continue;
        // The grey art must be remembered before the first assignment below replaces it. One
        // sprite is kept for all the slots, and the lit one is loaded at the same moment.
        if (!m_SlotArt) {
            m_SlotArt = art->sprite;
            std::string why;
            m_SlotArtLit = engine::Resources::TryLoad<engine::Sprite>(kLitSlotArt, why);
            if (!m_SlotArtLit)
                engine::LogWarning(std::string("MusicItem: ") + kLitSlotArt + " did not load (" +
                                   why + "); the highlighted row keeps the grey stars");
        }
        art->sprite = selected && m_SlotArtLit ? m_SlotArtLit : m_SlotArt;
    }
}

// Runs on each bound row, so the newly selected row lights up and the previous one goes dark.
void MusicItem::OnUpdataMusicItemSelected(int32_t id) {
    if (!m_Bound)
        return;
    if (id == data.id)
        OnInit(nullptr);
    // Must follow OnInit, which highlights by the listened id held in MusicListDataMgr.
    // LoadingAuditionMusicData broadcasts before updating that id, so OnInit may have just painted
    // this row with the old selection.
    SetCurSelected(id);
}

void MusicItem::RedPoint() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    const PlayerMusicData* p = player->GetPlayMusicDataById(data.id);
    // A song already listened to, or one without a record, stops here, so the category's red-point
    // count is only re-announced when something changed.
    if (!p || p->musicListened != 0)
        return;
    player->OnSetMusicListenedById(data.id);
    SetShown(Image_RedPoint, false);
    EventManager::OnUpdataMusicListRedPointNum.BroadCastEvent(data.type);
}

void MusicItem::OnListenClick() {
    if (m_Bound)
        OnListenBtn();
}

void MusicItem::OnPlayClick() {
    if (m_Bound)
        OnPlayBtn();
}

void MusicItem::OnAdPlayClick() {
    if (m_Bound)
        OnAdPlayBtn();
}

void MusicItem::OnListenBtn() {
    EffectsAudioMgr::Instance()->Play("Audio/1008", false, 1, nullptr);
    NetworkManager::Instance()->OnLogEvent("Click_Listen", {{"song_id", data.id}});
    RedPoint();
    LoadingAuditionMusicData(data.id);
}

void MusicItem::LoadingAuditionMusicData(int32_t id) {
    MusicAudioMgr* music = MusicAudioMgr::Instance();
    music->StopAll();
    music->StopAllLoop();
    EventManager::OnUpdataMusicItem.BroadCastEvent(id);
    MusicListDataMgr::Instance()->OnSetCurListenedMusicID(id);
    GameDataMgr::Instance()->CurPlayingAudioName = std::to_string(data.id);
    const int request = ++LatestPreviewRequest();
    // `clip` survives re-binding to another song, so its name is checked against the id before it
    // is replayed without a fetch.
    if (clip && clip->name() == std::to_string(id)) {
        music->Play(clip, true, nullptr);
        return;
    }
    // The fetch can finish after the row is gone, so the callback holds a Ref and tests it instead
    // of capturing `this`.
    const engine::Ref<MusicItem> self(this);
    NetworkManager::Instance()->GetMusicAudio(
        id,
        engine::Action<std::shared_ptr<engine::AudioClip>>(
            [self, request](std::shared_ptr<engine::AudioClip> ac) {
                MusicItem* item = self.Get();
                if (!item || !ac)
                    return;
                // Stored even when the request is outdated or the row is hidden, so a later tap on
                // the same song can play it at once.
                item->clip = ac;
                if (item->gameObject()->activeInHierarchy() && request == LatestPreviewRequest())
                    MusicAudioMgr::Instance()->Play(ac, true, nullptr);
            }),
        engine::Action<int>([](int songId) {
            Tools::Debug(GlobalEnum::DebugColor::Yellow, "MusicItem: the preview of song " +
                                                             std::to_string(songId) +
                                                             " could not be loaded; nothing plays");
        }));
}

void MusicItem::OnPlayBtn() {
    if (LoadingPopUpOpen())
        return;
    NetworkManager::Instance()->OnLogEvent("Click_List_Play", {{"song_id", data.id}, {"type", 0}});
    RedPoint();
    ChooseSong(false);
}

void MusicItem::OnAdPlayBtn() {
    if (LoadingPopUpOpen())
        return;
    NetworkManager::Instance()->OnLogEvent("Click_List_Play", {{"song_id", data.id}, {"type", 1}});
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    // Without a ready video the network error panel opens and nothing is unlocked; the handlers
    // below are not installed.
    if (!ads || !ads->IsAvailableRewardVideo("UnlockSkin")) {
        PanelLinks::OpenNetworkErrorPanel();
        return;
    }
    const engine::Ref<MusicItem> self(this);
    const int32_t songId = data.id;
    // The handlers are set before the video is shown. The row may be scrolled to a different song
    // in the meantime, so the reward is applied only if it still holds the song that was tapped.
    ads->onRewardComplete = engine::Action<>([self, songId] {
        MusicItem* item = self.Get();
        if (item && item->HasSong() && item->data.id == songId)
            item->ADReward();
    });
    ads->onRewardClose = engine::Action<>([] {});
    ads->ShowRewardVideo("UnlockSkin");
}

void MusicItem::ADReward() {
    const int32_t songId = data.id;
    RedPoint();
    ChooseSong(true);
    // The watched ad paid for the song: it stays unlocked even when it then fails to load.
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Only a locked record is raised to 0, so stars already earned are not reset.
    if (const PlayerMusicData* record = player->GetPlayMusicDataById(songId);
        record && record->musicStarLevel < 0)
        player->SetPlayerMusicDataMusicStarLevelByID(songId, 0);
}

// Hands two actions to the loading pop-up: openAction loads the song, and closeAction leaves the
// list. They share the `failed` flag, and both work on a copy of the song, because the row may be
// re-bound while loading runs.
void MusicItem::ChooseSong(bool unlock) {
    ForgetPendingPreviews();
    const MusicData song = data;
    // A song that cannot be loaded closes the pop-up and leaves the list as it was.
    auto failed = std::make_shared<bool>(false);
    const engine::Action<> openAction([song, failed] {
        GameDataMgr::Instance()->LoadingMusicData(
            song, engine::Action<>([] {
                EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f);
            }),
            engine::Action<>([song, failed] {
                *failed = true;
                Tools::Debug(GlobalEnum::DebugColor::Red,
                             "MusicItem: song " + std::to_string(song.id) +
                                 " could not be loaded; the list stays open");
                // The failed load replaced the run's chart: the current song's comes back.
                if (const MusicData* current = PlayerDataMgr::Instance()->CurMusicData())
                    GameDataMgr::Instance()->LoadingMusicData(*current, nullptr, nullptr);
                // Progress is reported as complete after a failure too, as on success; `failed`
                // then makes closeAction return before it touches the list.
                EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f);
            }));
    });
    const engine::Ref<MusicItem> self(this);
    const engine::Action<> closeAction([song, unlock, failed, self] {
        if (*failed)
            return;
        UIManager* ui = UIManager::Instance();
        MusicListPanel* list = ui ? ui->GetPanel<MusicListPanel>() : nullptr;
        if (!list)
            return;
        list->Close(engine::Action<>([song, unlock, self] {
            // The arguments pick a home tune (0), ask for the full opening rather than a plain
            // return (false), and suppress the daily sign-in offer (true).
            UIManager::Instance()->OpenPanel<UiMainPanel>(
                std::make_shared<UiMainPanelParm>(0, false, true));
            MusicAudioMgr::Instance()->StopAll();
            MusicAudioMgr::Instance()->StopAllLoop();
            PlayerDataMgr* player = PlayerDataMgr::Instance();
            player->SetCurMusicData(song);
            player->OnSetMusicListenedById(song.id);
            // UpdataCurPlayMusicData receives no song id, so it has to come after SetCurMusicData
            // has made the chosen song current.
            if (unlock)
                player->UpdataCurPlayMusicData(0, 0);
            EventManager::OnUpdataMusicItem.BroadCastEvent(song.id);
            if (MusicItem* item = self.Get())
                item->OnInit(nullptr);
        }));
    });
    PanelLinks::OpenLoadingMusicPanel(song.name, openAction, closeAction);
}

}  // namespace DemoLogic
