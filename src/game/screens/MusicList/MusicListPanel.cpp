/*
 * Runs the song list screen. OnOpen connects the widgets before OnInitPanel sets the counters,
 * colours, first tab and music. Tab changes store the category in m_PanelType and pass through
 * OnChangePanel, which restyles both tabs and hands the category to the list adapter. A search
 * leaves m_PanelType alone, so clearing the text can bring the same category back. The close
 * button stops the audio and opens the main screen once the panel has closed.
 */
#include "screens/MusicList/MusicListPanel.h"

#include <string>

#include "assets/ComponentRegistry.h"
#include "assets/Resources.h"
#include "audio/MusicAudioMgr.h"
#include "core/EventManager.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicItem.h"
#include "screens/MusicList/MusicListAdapter.h"
#include "sdk/OrvaneToolsManager.h"
#include "tween/Tween.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiTween.h"

namespace DemoLogic {

namespace {

using MusicListPanelAnimType = GlobalEnum::MusicListPanelAnimType;
using MusicType = GlobalEnum::MusicType;

// Selected and plain looks of one tab.
constexpr float kTabHeightOn = 123, kTabHeightOff = 100;
constexpr float kRedSizeOn = 40, kRedSizeOff = 38;
constexpr int kCaptionSizeOn = 40, kCaptionSizeOff = 30;

// A sprite that fails to load is logged with the loader's reason and comes back as null, so
// binding goes on and the caller has to cope with an empty pointer.
engine::SpritePtr LoadSprite(const std::string& path) {
    std::string why;
    engine::SpritePtr s = engine::Resources::TryLoad<engine::Sprite>(path, why);
    if (!s)
        engine::LogError("MusicListPanel: sprite '" + path + "' did not load: " + why);
    return s;
}

}  // namespace

// The pointers are filled by path, so a widget that is renamed or moved in the panel's layout has
// to be changed here as well.
void MusicListPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("TitleRect", TitleRect);
    b.Bind("TitleRect/CloseBtn", CloseBtn);
    b.Bind("TitleRect/StarBar/Text_TotalStarNum", Text_TotalStarNum);
    b.Bind("ContentRect", ContentRect);
    b.Bind("ContentRect/TabBar/MeowerMusicListBtn", MeowerMusicListBtn);
    b.Bind("ContentRect/TabBar/MeowerMusicListBtn/MeowerIcon", MeowerIcon);
    b.Bind("ContentRect/TabBar/MeowerMusicListBtn/MeowerBtnText", MeowerBtnText);
    b.Bind("ContentRect/TabBar/MeowerMusicListBtn/MeowerBtnRedRect", MeowerBtnRedRect);
    b.Bind("ContentRect/TabBar/MeowerMusicListBtn/MeowerBtnRedRect/MeowerRedText", MeowerRedText);
    b.Bind("ContentRect/TabBar/KPopMusicListBtn", KPopMusicListBtn);
    b.Bind("ContentRect/TabBar/KPopMusicListBtn/KPopIcon", KPopIcon);
    b.Bind("ContentRect/TabBar/KPopMusicListBtn/KPopBtnText", KPopBtnText);
    b.Bind("ContentRect/TabBar/KPopMusicListBtn/KPopBtnRedRect", KPopBtnRedRect);
    b.Bind("ContentRect/TabBar/KPopMusicListBtn/KPopBtnRedRect/KPopRedText", KPopRedText);
    b.Bind("ContentRect/SearchBar/SearchInputFiled", SearchInputFiled);
    b.Bind("ContentRect/SearchBar/SearchClearBtn", SearchClearBtn);
    b.Bind("ContentRect/NoMatchText", NoMatchText);
    b.Bind("ContentRect/MusicList", MusicListAdapter);
    // OnPlayAnim picks these by position: the tab bar must stay at index 0 and the search bar at
    // index 1.
    b.BindList({"ContentRect/TabBar", "ContentRect/SearchBar"}, AnimRectList);
    // Dark icon first, light icon second: OnSetMeowerBtnStyle takes index 1 for the selected tab,
    // whose background is dark.
    MeowerBtnIconSprites = {LoadSprite("Art/UI/IconPawDark"), LoadSprite("Art/UI/IconPawLight")};
}

MusicListPanel::MusicListPanel(ParamPtr param)
    : UIPanel(UIConst::MusicListPanel, std::move(param)) {}

// The type is stored before EndSearch, because clearing a search reloads the list from
// m_PanelType. In the other order the old category would be loaded first.
void MusicListPanel::SetPanelType(GlobalEnum::MusicType type) {
    m_PanelType = type;
    EndSearch();
    OnChangePanel();
}

void MusicListPanel::EndSearch() {
    // No search text stands over a category's list: a tab, or a new visit, ends it.
    if (m_Ctrl && m_Ctrl->SearchInputFiled && !m_Ctrl->SearchInputFiled->text().empty())
        OnSearchClearBtn(nullptr);
}

// m_Listening makes a repeated call do nothing, so a second open does not connect the buttons
// twice. One table serves both connecting and disconnecting, so a button added to it is covered
// both ways.
void MusicListPanel::ListenWidgets(bool listen) {
    if (!m_Ctrl || listen == m_Listening)
        return;
    m_Listening = listen;
    ListenClicks<MusicListPanel>(
        this,
        {
            {m_Ctrl->CloseBtn, &MusicListPanel::OnCloseBtn},
            {m_Ctrl->MeowerMusicListBtn, &MusicListPanel::OnMeowerMusicListBtn},
            {m_Ctrl->KPopMusicListBtn, &MusicListPanel::OnKPopMusicListBtn},
            {m_Ctrl->SearchClearBtn, &MusicListPanel::OnSearchClearBtn},
        },
        listen);
    if (listen)
        m_Listeners += m_Ctrl->SearchInputFiled->onValueChanged.Connect(
            engine::Action<std::string>(this, &MusicListPanel::OnSearch));
    else
        m_Listeners.ReleaseAll();
}

void MusicListPanel::OnOpen(const ParamPtr& param) {
    NetworkManager::Instance()->OnLogEvent("Show_List");
    m_Ctrl->AutoRelease(EventManager::OnUpdataMusicListRedPointNum.Subscribe(
        engine::Action<int32_t>(this, &MusicListPanel::UpdataRedPointNum)));
    // Has to come before OnInitPanel: its EndSearch may empty the search field, and it is the
    // connected OnSearch that then hides the clear button.
    ListenWidgets(true);
    StatusBarResize();
    OnInitPanel();
}

void MusicListPanel::RemoveListeners() {
    ListenWidgets(false);
}

// Pending previews are forgotten first, so that a song whose download ends during the close does
// not start to play. The search field gives up its focus before the panel goes.
void MusicListPanel::Close(engine::Action<> callBack) {
    ForgetPendingPreviews();
    if (m_Ctrl && m_Ctrl->SearchInputFiled)
        m_Ctrl->SearchInputFiled->DeactivateInputField();
    UIBasePanel::Close(std::move(callBack));
}

// The back key takes the path of the close button, with the guide step and the return to the main
// screen, and reports the key as used.
bool MusicListPanel::OnBackKey() {
    OnCloseBtn(nullptr);
    return true;
}

// Makes room for a status bar of height h. With h = 80 the title goes to y -80, the content to y
// -100 and its height delta to -600. Moving the content by h/2 while shrinking it by h keeps its
// lower edge in place if the pivot is in the middle. The values are absolute, so calling this
// again does not add up.
void MusicListPanel::StatusBarResize() {
    const float h = OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight();
    if (engine::RectTransform* t = m_Ctrl->TitleRect)
        t->SetAnchoredPosition({t->anchoredPosition().x, -h});
    if (engine::RectTransform* c = m_Ctrl->ContentRect) {
        c->SetAnchoredPosition({c->anchoredPosition().x, -0.5f * h - 60});
        c->SetSizeDelta({c->sizeDelta().x, -520 - h});
    }
}

void MusicListPanel::OnInitPanel() {
    UpdataRedPointNum(0);
    UpdataRedPointNum(1);
    // Both colours must be set before EndSearch and OnChangePanel below, which paint the tabs with
    // them.
    darkColor = HexColor("#5A3627");
    lightColor = HexColor("#FFE1C0");
    UpdataTotalStarNum();
    if (GameRoot* root = GameRoot::Instance()) {
        if (root->BgGameObject)
            root->BgGameObject->SetActive(false);
        SetShown(root->ActorCtrl, false);
    }
    OnPlayAnim(MusicListPanelAnimType::Open);
    // The listened song is set before the rows are bound, so they highlight
    // the current song and not the last preview of an earlier visit.
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    MusicListDataMgr::Instance()->OnSetCurListenedMusicID(player->CurPlayMusicId());
    // Each open starts on the Meower tab, whichever one was selected on the last visit.
    m_PanelType = MusicType::Meower;
    EndSearch();
    OnChangePanel();
    PlayCurrentSong(player->CurPlayMusicId());
}

// Looks for a loaded clip under both values of the flag and goes to the network only when neither
// is there. A clip that is found plays at once and no request is begun.
void MusicListPanel::PlayCurrentSong(int32_t id) {
    MusicAudioMgr* music = MusicAudioMgr::Instance();
    const std::string name = std::to_string(id);
    // The song may have played once in a run, or never since start-up.
    MusicAudioMgr::ClipPtr clip = music->GetAudioClip(name, true);
    if (!clip)
        clip = music->GetAudioClip(name, false);
    if (clip) {
        music->Play(clip, true, nullptr);
        return;
    }
    // The number is taken before the download starts and travels with the callback, which compares
    // it when the audio arrives.
    const int request = BeginPreviewRequest();
    NetworkManager::Instance()->GetMusicAudio(
        id, engine::Action<MusicAudioMgr::ClipPtr>([this, request](MusicAudioMgr::ClipPtr ac) {
            // The answer may come late. It plays if there is a clip, this panel is still open and
            // no newer preview was begun; otherwise a slow download would cut into the song chosen
            // since.
            UIManager* ui = UIManager::Instance();
            if (ac && ui && ui->IsOpen(this) && IsLatestPreviewRequest(request))
                MusicAudioMgr::Instance()->Play(ac, true, nullptr);
        }),
        engine::Action<int>([](int songId) {
            Tools::Debug(GlobalEnum::DebugColor::Yellow, "MusicListPanel: the audio of song " +
                                                             std::to_string(songId) +
                                                             " could not be loaded; nothing plays");
        }));
}

// Both tabs are styled on each change, since the one that loses the selection has to be set back
// as well.
void MusicListPanel::OnChangePanel() {
    if (!m_Ctrl)
        return;
    OnSetMeowerBtnStyle(m_PanelType == MusicType::Meower);
    OnSetKPopBtnStyle(m_PanelType == MusicType::KPop);
    if (m_Ctrl->MusicListAdapter)
        m_Ctrl->MusicListAdapter->OnChangeMusicType(m_PanelType);
}

void MusicListPanel::OnMeowerMusicListBtn(engine::PointerEventData* /*e*/) {
    SetPanelType(MusicType::Meower);
}

void MusicListPanel::OnKPopMusicListBtn(engine::PointerEventData* /*e*/) {
    SetPanelType(MusicType::KPop);
}

namespace {

// Here s means selected: a dark tab with a light caption, while a plain tab has the colours the
// other way round. The tab's width is kept and its height goes between 100 and 123. Each part is
// skipped when its widget is missing.
void StyleTab(UIButton* button, engine::RectTransform* red, engine::Text* caption, bool s,
              engine::Color dark, engine::Color light) {
    if (button) {
        if (auto* image = button->gameObject()->GetComponent<engine::Image>())
            image->color = s ? dark : light;
        if (auto* rect = engine::RectTransform::Of(button->gameObject()))
            rect->SetSizeDelta({rect->sizeDelta().x, s ? kTabHeightOn : kTabHeightOff});
    }
    if (red)
        red->SetSizeDelta(s ? engine::Vector2{kRedSizeOn, kRedSizeOn}
                            : engine::Vector2{kRedSizeOff, kRedSizeOff});
    if (caption) {
        caption->fontSize = s ? kCaptionSizeOn : kCaptionSizeOff;
        caption->color = s ? light : dark;
    }
}

}  // namespace

void MusicListPanel::OnSetMeowerBtnStyle(bool isTrue) {
    StyleTab(m_Ctrl->MeowerMusicListBtn, m_Ctrl->MeowerBtnRedRect, m_Ctrl->MeowerBtnText, isTrue,
             darkColor, lightColor);
    // This tab's icon changes picture as well as size, unlike the KPop icon, which is only tinted.
    // The index check keeps the old picture if the sprite list is shorter than expected.
    if (engine::Image* icon = m_Ctrl->MeowerIcon) {
        const size_t i = isTrue ? 1 : 0;
        if (i < m_Ctrl->MeowerBtnIconSprites.size())
            icon->sprite = m_Ctrl->MeowerBtnIconSprites[i];
        if (auto* rect = engine::RectTransform::Of(icon->gameObject()))
            rect->SetSizeDelta(isTrue ? engine::Vector2{76, 80} : engine::Vector2{52, 56});
    }
}

void MusicListPanel::OnSetKPopBtnStyle(bool isTrue) {
    StyleTab(m_Ctrl->KPopMusicListBtn, m_Ctrl->KPopBtnRedRect, m_Ctrl->KPopBtnText, isTrue,
             darkColor, lightColor);
    if (m_Ctrl->KPopIcon)
        m_Ctrl->KPopIcon->color = isTrue ? lightColor : darkColor;
}

// Runs for both tabs on open and again whenever the red-point event comes. The type is 0 for the
// Meower tab and 1 for the KPop tab; other values are ignored. A count of 3 shows "3", while a
// count of 0 empties the text and hides the point.
void MusicListPanel::UpdataRedPointNum(int32_t type) {
    if (!m_Ctrl || (type != 0 && type != 1))
        return;
    const int32_t n = MusicListDataMgr::Instance()->GetTypeNewSongNum(static_cast<MusicType>(type));
    engine::Text* text = type == 0 ? m_Ctrl->MeowerRedText : m_Ctrl->KPopRedText;
    engine::RectTransform* red = type == 0 ? m_Ctrl->MeowerBtnRedRect : m_Ctrl->KPopBtnRedRect;
    if (text)
        text->text = n > 0 ? std::to_string(n) : std::string();
    // An empty red point would still read as "something new".
    if (red)
        red->gameObject()->SetActive(n > 0);
}

void MusicListPanel::UpdataTotalStarNum() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (m_Ctrl->Text_TotalStarNum)
        m_Ctrl->Text_TotalStarNum->text =
            std::to_string(player->TotalStarNum_Meower() + player->TotalStarNum_KPop());
}

void MusicListPanel::OnPlayAnim(GlobalEnum::MusicListPanelAnimType animType) {
    // Without both rects nothing below runs, and that includes the tab styling of the two search
    // cases.
    if (m_Ctrl->AnimRectList.size() < 2)
        return;
    engine::RectTransform* a = m_Ctrl->AnimRectList[0];
    engine::RectTransform* b = m_Ctrl->AnimRectList[1];
    if (!a || !b)
        return;
    switch (animType) {
        case MusicListPanelAnimType::Open:
            // A slide still running from an earlier open would go on writing the same positions,
            // so it is stopped before the start positions are set. The tab bar then rises from y
            // -100 to 100, and the search bar moves from x -100 to 77 while staying at y -100.
            engine::Tween::Kill(a);
            engine::Tween::Kill(b);
            a->SetAnchoredPosition({0, -100});
            engine::UiTween::AnchorPosY(a, 100, kAnimSeconds);
            b->SetAnchoredPosition({-100, -100});
            engine::UiTween::AnchorPosX(b, 77, kAnimSeconds);
            break;
        // The tabs stay in place through a search (hidden, they left a gap
        // above the list); neither is lit while the results span both.
        case MusicListPanelAnimType::BeginSearch:
            OnSetMeowerBtnStyle(false);
            OnSetKPopBtnStyle(false);
            break;
        case MusicListPanelAnimType::ClearSearch:
            // A search does not change m_PanelType, so it still names the tab to light again.
            OnSetMeowerBtnStyle(m_PanelType == MusicType::Meower);
            OnSetKPopBtnStyle(m_PanelType == MusicType::KPop);
            break;
    }
}

void MusicListPanel::OnSearch(std::string str) {
    if (!m_Ctrl)
        return;
    // Text deleted by hand ends here too. The clear button is hidden after the call, because
    // OnSearchClearBtn does not hide it itself.
    if (str.empty()) {
        OnSearchClearBtn(nullptr);
        SetShown(m_Ctrl->SearchClearBtn, false);
        return;
    }
    SetShown(m_Ctrl->SearchClearBtn, true);
    OnPlayAnim(MusicListPanelAnimType::BeginSearch);
    MusicListAdapter* list = m_Ctrl->MusicListAdapter;
    // The text is passed on in lower case, so "ABC" and "abc" give the same search.
    if (list)
        list->OnShowSearchResult(Tools::ToLowerUtf8(str));
    // Has to follow OnShowSearchResult, as it counts the rows that call left in the list. A
    // missing list or missing data does not count as zero matches.
    SetShown(m_Ctrl->NoMatchText, list && list->Data() && list->Data()->Count() == 0);
}

// Puts the screen back as it was before the search, with the tab of m_PanelType lit and its songs
// listed. EndSearch and an emptied field come through here as well as the button, which is why the
// event may be null.
void MusicListPanel::OnSearchClearBtn(engine::PointerEventData* /*e*/) {
    if (!m_Ctrl)
        return;
    OnPlayAnim(MusicListPanelAnimType::ClearSearch);
    // Emptying a field that held text runs OnSearch(""), which comes back here
    // once more and hides the clear button.
    m_Ctrl->SearchInputFiled->SetText("");
    SetShown(m_Ctrl->NoMatchText, false);
    if (m_Ctrl->MusicListAdapter)
        m_Ctrl->MusicListAdapter->OnChangeMusicType(m_PanelType);
}

void MusicListPanel::OnCloseBtn(engine::PointerEventData* /*e*/) {
    // Backing out of the list the guide opened is not choosing a song: the
    // guide points at the song list again rather than at a song to play.
    if (PlayerDataMgr* player = PlayerDataMgr::Instance(); player->GuideState() == 3)
        player->OnChangeGuideState(2);
    // The callback captures nothing, so it does not depend on the panel still being there. The
    // audio is stopped before the main screen opens; the other way round would also stop whatever
    // that screen starts.
    Close(engine::Action<>([] {
        MusicAudioMgr::Instance()->StopAll();
        MusicAudioMgr::Instance()->StopAllLoop();
        EventManager::OnUpdataMusicItem.BroadCastEvent(PlayerDataMgr::Instance()->CurPlayMusicId());
        UIManager::Instance()->OpenPanel<UiMainPanel>(
            std::make_shared<UiMainPanelParm>(0, false, true));
    }));
}

}  // namespace DemoLogic
