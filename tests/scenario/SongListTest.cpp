// The song list as a player meets it: the tabs, the search, the red points,
// previews, the choice of a song and unlocks by advertisement, played by
// scripts on content with long, Korean and accented names, a locked song and
// a song whose audio is missing.

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptedFixture.h"
#include "audio/MusicAudioMgr.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicItem.h"
#include "screens/MusicList/MusicListAdapter.h"
#include "screens/MusicList/MusicListPanel.h"
#include "tween/Tween.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace scripted {
namespace {

using DemoLogic::MusicItem;
using DemoLogic::MusicListPanel;
using DemoLogic::UIManager;

// Shared by all songs of the catalogue; the tests differ in names, tabs, locks and audio, not in
// this entry.
const json kOneFood = json::array({Food(1, 0, 1000, 1)});
const std::string kLongA(80, 'a');
// Both long names have 80 characters (8 + 72 here), too wide for a row. This one also begins with
// "Pu", so the search for "PU" must find it.
const std::string kLongB = "Purring " + std::string(72, 'b');

// The number after the foods is 1 for the locked song 5; the one after the name is the tab, 0
// Meower and 1 KPop. That gives Meower 1, 3, 5, 6, 7 and KPop 2, 4, the id lists the tests expect,
// so a change here must be carried into them.
std::vector<Song> Catalogue() {
    return {
        {1, kOneFood, 0, "Purrfect Morning", 0},
        {2, kOneFood, 0, "Purrple Pop", 1},
        {3, kOneFood, 0, kLongA, 0},
        {4, kOneFood, 0, "고양이 노래", 1},
        {5, kOneFood, 1, "Café Miaou", 0},
        {6, kOneFood, 0, "Silent Paws", 0, /*audio=*/false},
        {7, kOneFood, 0, kLongB, 0},
    };
}

// Null while there is no UI manager, no panel, or a panel that exists but is closed. The frame
// hooks call it on every frame, so each of these cases has to be harmless.
MusicListPanel* OpenList() {
    UIManager* ui = UIManager::Instance();
    MusicListPanel* p = ui ? ui->GetPanel<MusicListPanel>() : nullptr;
    return p && ui->IsOpen(p) ? p : nullptr;
}

/// The rows in view: song ids in list order, and the highlighted one.
struct ListView {
    std::vector<int> ids;
    // 0 means no highlighted row in view; the catalogue's ids start at 1.
    int selected = 0;
    bool clearShown = false;
    // Kept as text, because a counter with nothing left to hear must be empty rather than "0".
    std::string meowerRed, kpopRed;
    std::string search, lit;  // the search text; the lit tab, "" for none
    bool noMatch = false;
    float tabsY = 0;
    // Compares every field, the float exactly, so even a small move of the tabs counts as a new
    // look.
    bool operator==(const ListView&) const = default;
};

// Takes one snapshot of an open list. It needs a panel whose widgets exist, which is why callers
// pass only what OpenList returned.
ListView Look(MusicListPanel* p) {
    ListView v;
    auto* w = p->CtrlView();
    auto holders = w->MusicListAdapter->visibleHolders();
    // Sorting by item index gives list order whatever order the adapter holds its rows in; the id
    // comparisons depend on it.
    std::sort(holders.begin(), holders.end(),
              [](auto* a, auto* b) { return a->ItemIndex < b->ItemIndex; });
    for (auto* h : holders) {
        auto* item = static_cast<DemoLogic::MusicListItemViewsHolder*>(h)->MusicItem;
        v.ids.push_back(item->data.id);
        // Checked for every row of every snapshot: scripts address rows by this name, as in
        // MusicListPanel/MusicItem_3/ListenBtn, so it must follow the row's data when the row is
        // bound to another song.
        EXPECT_EQ(h->root->name(), "MusicItem_" + std::to_string(item->data.id));
        if (item->Image_SelectedBg->activeInHierarchy())
            v.selected = item->data.id;
    }
    v.clearShown = w->SearchClearBtn->gameObject()->activeInHierarchy();
    v.meowerRed = w->MeowerRedText->text;
    v.kpopRed = w->KPopRedText->text;
    v.search = w->SearchInputFiled->text();
    // A lit tab stands taller than the other.
    const float meower =
        engine::RectTransform::Of(w->MeowerMusicListBtn->gameObject())->sizeDelta().y;
    const float kpop = engine::RectTransform::Of(w->KPopMusicListBtn->gameObject())->sizeDelta().y;
    // Equal heights mean that neither tab is lit, the state expected while search results span
    // both.
    v.lit = meower > kpop ? "Meower" : kpop > meower ? "KPop" : "";
    v.noMatch = w->NoMatchText->gameObject()->activeInHierarchy();
    v.tabsY = w->AnimRectList[0]->anchoredPosition().y;
    return v;
}

// Finds only rows in view, and returns null for a closed list or a song scrolled out or filtered
// away. Rows can be bound to other songs, so the hooks ask again on each frame instead of keeping
// the pointer.
MusicItem* Row(int id) {
    MusicListPanel* p = OpenList();
    if (!p)
        return nullptr;
    for (auto* h : p->CtrlView()->MusicListAdapter->visibleHolders()) {
        auto* item = static_cast<DemoLogic::MusicListItemViewsHolder*>(h)->MusicItem;
        if (item->data.id == id)
            return item;
    }
    return nullptr;
}

// The audio manager knows a song by its id written as text.
bool Loops(int id) {
    return DemoLogic::MusicAudioMgr::Instance()->GetIsPlaying(std::to_string(id), true);
}

class SongList : public ScriptedRun {
  protected:
    /// Every distinct look of the open list, in order.
    void WatchList() {
        // This takes the single frame hook. A test that needs its own must copy this one first and
        // call it from the new hook, or nothing more is recorded.
        onFrame = [this] {
            if (MusicListPanel* p = OpenList()) {
                const ListView v = Look(p);
                // Drops only repeats in a row: a look that comes back later is stored again, so
                // views.back() is how the list looked last.
                if (views.empty() || !(views.back() == v))
                    views.push_back(v);
            }
        };
    }
    /// Whether the list once showed these rows with that one highlighted.
    bool Saw(const std::vector<int>& ids, int selected) const {
        // Rows and highlight must match within one snapshot, and the rows exactly: a partly filled
        // list does not count.
        return std::any_of(views.begin(), views.end(), [&](const ListView& v) {
            return v.ids == ids && v.selected == selected;
        });
    }
    std::vector<ListView> views;
};

const char* kOpen = R"({"tap": "UiMainPanel/MusicListBtn"})";

// A script step that types into the song list's search field.
std::string TypeInSearch(const std::string& text) {
    // Building the step as JSON leaves any quoting in the text to the library; Script parses it
    // back.
    return json({{"type", {{"widget", "MusicListPanel/SearchInputFiled"}, {"text", text}}}}).dump();
}

// Turns step texts into a full script: it waits for the main screen first and quits at the end.
// For example, kOpen becomes the tap followed by a 0.4 s wait. Typing and key steps get no added
// wait, so tests write their own where one is needed.
json Script(const std::vector<std::string>& steps) {
    json out = json::parse(R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5}])");
    for (const auto& s : steps) {
        out.push_back(json::parse(s));
        // The rows are made in the list's first frame, the main screen slides in,
        // and a tap lands in the frame after its step.
        if (out.back().contains("waitPanel") || out.back().contains("tap"))
            out.push_back({{"wait", 0.4}});
    }
    out.push_back(json::parse(R"({"quit": true})"));
    return out;
}

TEST_F(SongList, OpensOnMeowerWithTheCurrentSongLoopingAndSwitchesTabs) {
    WriteContent(Catalogue());
    ReturningPlayer(3);
    WatchList();
    bool looped = false;
    // A copy, since onFrame is replaced on the next line and the new hook still has to run the
    // recording.
    const auto watch = onFrame;
    onFrame = [&] {
        watch();
        if (OpenList() && Loops(3))
            looped = true;
    };
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})", R"({"wait": 1})",
                           R"({"tap": "MusicListPanel/KPopMusicListBtn"})", R"({"wait": 0.5})",
                           R"({"key": "back"})", R"({"waitPanel": "UiMainPanel"})", kOpen,
                           R"({"waitPanel": "MusicListPanel"})", R"({"wait": 0.5})"})),
              0);
    EXPECT_TRUE(looped) << "the current song's audio loops while the list is open";
    // Meower in catalogue order, the current song highlighted; KPop alone; Meower again on reopen.
    EXPECT_TRUE(Saw({1, 3, 5, 6, 7}, 3));
    // The current song 3 is on the other tab, so no KPop row is highlighted.
    EXPECT_TRUE(Saw({2, 4}, 0));
    // The list was left on KPop, so Meower here shows that reopening goes back to the first tab.
    EXPECT_EQ(views.back().ids, (std::vector<int>{1, 3, 5, 6, 7}));
    // One event for each of the two opens; switching tabs adds none.
    EXPECT_EQ(Analytics("Show_List").size(), 2u);
}

TEST_F(SongList, SearchFindsBothCategoriesInAnyCaseAndEmptyTextRelists) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    WatchList();
    // The search starts from the KPop tab, so that emptied text can be seen to restore that tab
    // rather than the default Meower.
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})", R"({"wait": 0.5})",
                           R"({"tap": "MusicListPanel/KPopMusicListBtn"})", TypeInSearch("PU"),
                           R"({"wait": 0.2})", TypeInSearch("CAFÉ"), R"({"wait": 0.2})",
                           TypeInSearch("고양"), R"({"wait": 0.2})", TypeInSearch("zzz"),
                           R"({"wait": 0.2})", TypeInSearch(""), R"({"wait": 0.2})"})),
              0);
    struct Case {
        const char* what;
        std::vector<int> ids;
    };
    const float tabsY = views.back().tabsY;  // at rest, the search over
    // "PU" matches Purrfect (1), Purrple (2) and Purring (7), that is songs from both tabs.
    for (const Case& c : {Case{"upper case finds lower, both tabs, catalogue order", {1, 2, 7}},
                          Case{"an accented capital finds its small letter", {5}},
                          Case{"Korean", {4}}, Case{"no hit", {}}}) {
        SCOPED_TRACE(c.what);
        // The clear button shows that a search was active. Without that condition the no-hit case
        // could match a look in which the rows simply were not there yet.
        const auto seen = std::find_if(views.begin(), views.end(), [&](const ListView& v) {
            return v.ids == c.ids && v.clearShown;
        });
        ASSERT_NE(seen, views.end());
        EXPECT_EQ(seen->noMatch, c.ids.empty()) << "an empty result says so";
        EXPECT_EQ(seen->lit, "") << "the results span both tabs";
        EXPECT_FLOAT_EQ(seen->tabsY, tabsY) << "the tabs stay in place";
    }
    EXPECT_EQ(views.back().ids, (std::vector<int>{2, 4})) << "emptied text relists the KPop tab";
    EXPECT_FALSE(views.back().clearShown);
    EXPECT_FALSE(views.back().noMatch);
    EXPECT_EQ(views.back().lit, "KPop");
}

TEST_F(SongList, ATabOrLeavingTheListEndsASearch) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    WatchList();
    // Two searches are ended in two ways: "zzz", which has no hits, by tapping a tab, and "PU" by
    // closing the list.
    ASSERT_EQ(
        Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})", TypeInSearch("zzz"),
                     R"({"wait": 0.2})", R"({"tap": "MusicListPanel/KPopMusicListBtn"})",
                     TypeInSearch("PU"), R"({"wait": 0.2})",
                     R"({"tap": "MusicListPanel/CloseBtn"})", R"({"waitPanel": "UiMainPanel"})",
                     kOpen, R"({"waitPanel": "MusicListPanel"})", R"({"wait": 0.3})"})),
        0);
    // During a search no tab is lit, so the first look with KPop lit is the one right after the
    // tap. Rows, text and message must already agree in that same look.
    const auto kpop =
        std::find_if(views.begin(), views.end(), [](const ListView& v) { return v.lit == "KPop"; });
    ASSERT_NE(kpop, views.end());
    EXPECT_EQ(kpop->ids, (std::vector<int>{2, 4}));
    EXPECT_EQ(kpop->search, "") << "no search text over a tab's list";
    EXPECT_FALSE(kpop->noMatch);
    const ListView& reopened = views.back();
    EXPECT_EQ(reopened.search, "");
    EXPECT_EQ(reopened.lit, "Meower");
    EXPECT_EQ(reopened.ids, (std::vector<int>{1, 3, 5, 6, 7}));
    EXPECT_FALSE(reopened.clearShown);
}

TEST_F(SongList, RedPointsEmptyOnceACategoryIsHeardAndTheMainScreenAgrees) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    WatchList();
    std::string mainRed;
    const auto watch = onFrame;
    onFrame = [&] {
        watch();
        auto* ui = UIManager::Instance();
        auto* main = ui ? ui->GetPanel<DemoLogic::UiMainPanel>() : nullptr;
        // Updated only while the main screen is open, so the last value is the one shown after the
        // list closed.
        if (main && ui->IsOpen(main))
            mainRed = main->CtrlView()->MusicListRedPointNumText->text;
    };
    // Listening to songs 2 and 4 covers the whole KPop tab and takes its counter from "2" down to
    // empty, while the Meower counter is left with songs to hear.
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})",
                           R"({"tap": "MusicListPanel/KPopMusicListBtn"})",
                           R"({"tap": "MusicListPanel/MusicItem_2/ListenBtn"})", R"({"wait": 0.3})",
                           R"({"tap": "MusicListPanel/MusicItem_4/ListenBtn"})", R"({"wait": 0.3})",
                           R"({"tap": "MusicListPanel/CloseBtn"})",
                           R"({"waitPanel": "UiMainPanel"})", R"({"wait": 0.3})"})),
              0);
    ASSERT_FALSE(views.empty());
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [](const ListView& v) {
        return v.kpopRed == "2";
    })) << "both KPop songs start unheard";
    EXPECT_EQ(views.back().kpopRed, "") << "all heard: no digit zero";
    EXPECT_FALSE(views.back().meowerRed.empty());
    EXPECT_EQ(mainRed, views.back().meowerRed) << "the main screen counts what the list counts";
    // One update for each song heard for the first time.
    EXPECT_EQ(Events("OnUpdataMusicListRedPointNum").size(), 2u);
    const auto listens = Analytics("Click_Listen");
    ASSERT_EQ(listens.size(), 2u);
    EXPECT_EQ(listens[0]["params"], json({{"song_id", 2}}));
}

TEST_F(SongList, APreviewThenAChoicePlaysTheChosenSongNextAndHighlightsItOnReopen) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    WatchList();
    // Song 3 is only previewed and song 7 is chosen, so every later check must name 7. The list is
    // opened once more to see the highlight, then closed so that the gesture starts the song from
    // the main screen.
    ASSERT_EQ(
        Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})",
                     R"({"tap": "MusicListPanel/MusicItem_3/ListenBtn"})", R"({"wait": 0.5})",
                     R"({"tap": "MusicListPanel/MusicItem_7/PlayBtn"})",
                     R"({"waitPanel": "MusicListPanel", "closed": true})",
                     R"({"waitPanel": "UiMainPanel"})", R"({"wait": 0.5})", kOpen,
                     R"({"waitPanel": "MusicListPanel"})", R"({"wait": 0.3})",
                     R"({"tap": "MusicListPanel/CloseBtn"})", R"({"waitPanel": "UiMainPanel"})",
                     R"({"wait": 0.5})", R"({"gesture": "start"})",
                     R"({"waitPanel": "PlayingPanel"})", R"({"wait": 0.2})"})),
        0);
    EXPECT_EQ(views.back().selected, 7) << "the chosen song is highlighted on the next open";
    // Type 0 is the plain play button; the advertisement button reports type 1.
    EXPECT_TRUE(Traced(R"("event":"Click_List_Play","params":{"song_id":7,"type":0})"));
    EXPECT_TRUE(Traced(R"("event":"Click_ToPlay","params":{"song_id":7)"));
    EXPECT_EQ(Save()["curMusicData"]["id"], 7);
}

TEST_F(SongList, ALockedSongUnlocksOnlyByACompletedAdvertisement) {
    struct Case {
        const char* what;
        bool adsReady;
        bool closeEarly;
        // -1 while the song is still locked, 0 once it is unlocked but not yet played.
        int starLevel;  ///< of song 5 in the save afterwards
        bool networkError;
        bool audio = true;  ///< false: song 5 then fails to load
        int current = 5;    ///< the current song afterwards
    };
    // Only a finished ad changes the record from -1 to 0. In the last case that holds although the
    // load fails: song 5 stays unlocked while the current song remains 1.
    for (const Case& c : {Case{"watched to the end", true, false, 0, false},
                          Case{"closed early", true, true, -1, false, true, 1},
                          Case{"no ad ready", false, false, -1, true, true, 1},
                          // The watched ad paid for the song, loaded or not.
                          Case{"watched, then the song fails to load", true, false, 0, false,
                               false, 1}}) {
        SCOPED_TRACE(c.what);
        auto songs = Catalogue();
        for (auto& s : songs)
            if (s.id == 5)
                s.audio = c.audio;
        WriteContent(songs);
        // An unlock from the case before would otherwise still be in the save and hide a failure
        // in this one.
        std::filesystem::remove(SavePath());
        ReturningPlayer(1);
        // Closes the ad on the first frame it is seen, long before its 0.5 s are over.
        onFrame = [&] {
            if (c.closeEarly && app->sdk().CurrentAd())
                app->sdk().CloseCurrentAd();
        };
        ASSERT_EQ(
            Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})", R"({"wait": 0.3})",
                         R"({"tap": "MusicListPanel/MusicItem_5/AdPlayBtn"})", R"({"wait": 3})"}),
                 {.adsReady = c.adsReady, .adSeconds = 0.5}),
            0);
        // The tap is reported in all four cases, whatever becomes of the ad.
        EXPECT_TRUE(Traced(R"("event":"Click_List_Play","params":{"song_id":5,"type":1})"));
        EXPECT_EQ(Record(Save(), 5)["musicStarLevel"], c.starLevel);
        EXPECT_EQ(Save()["curMusicData"]["id"], c.current);
        EXPECT_EQ(!PanelOps("NetworkErrorPanel", "open").empty(), c.networkError);
        // Ends this case's app before the next case rewrites the content and deletes the save.
        EndApp();
    }
}

TEST_F(SongList, ACategoryWithNoSongShowsAnEmptyListAndNoCounter) {
    // Both songs belong to Meower, which leaves KPop with no row at all.
    WriteContent({{1, kOneFood, 0, "Purrfect Morning", 0}, {3, kOneFood, 0, kLongA, 0}});
    ReturningPlayer(1);
    WatchList();
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})",
                           R"({"tap": "MusicListPanel/KPopMusicListBtn"})", R"({"wait": 0.3})",
                           R"({"tap": "MusicListPanel/MeowerMusicListBtn"})", R"({"wait": 0.3})"})),
              0);
    // The three conditions must hold in one look: no rows, no KPop counter, and Meower still
    // counting its two unheard songs.
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [](const ListView& v) {
        return v.ids.empty() && v.kpopRed.empty() && v.meowerRed == "2";
    })) << "an empty KPop tab, its counter empty";
    EXPECT_EQ(views.back().ids, (std::vector<int>{1, 3})) << "the other tab still lists";
}

TEST_F(SongList, RowsSurviveMissingAudioStalePreviewsAndRebinds) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    int frame = 0;
    int slideCount = -1;
    bool staleLooped = false, latestLooped = false, choiceSilenced = true;
    onFrame = [&] {
        if (!OpenList())
            return;
        // Counts only frames with the list open, so the steps below keep their distance from the
        // opening however long start-up takes.
        ++frame;
        MusicItem* a = Row(3);
        MusicItem* b = Row(1);
        if (frame == 20 && a && b) {
            // Two previews in one frame: only the later may sound.
            a->OnListenBtn();
            b->OnListenBtn();
        }
        // Watches frames 21 to 59, time for both previews to arrive; a single frame of song 3
        // looping is enough to fail.
        if (frame > 20 && frame < 60) {
            staleLooped = staleLooped || Loops(3);
            latestLooped = latestLooped || Loops(1);
        }
        if (frame == 60 && a) {
            // One long name after another on the same row: one slide, not two.
            const DemoLogic::MusicData longA = a->data;
            // Both are copies, because OnInit below rebinds the row whose data they came from. The
            // loop ends on the original song, so the row is left as it was found.
            DemoLogic::MusicData longB = longA;
            longB.id = 7;
            longB.name = kLongB;
            for (int i = 0; i < 3; ++i) {
                a->OnInit(&longB);
                a->OnInit(&longA);
            }
            auto* label = engine::RectTransform::Of(a->Text_SongName_Unlock->gameObject());
            // Six binds have run by now; each must replace the slide before it, so one tween is
            // left on the label instead of a pile pulling it about.
            slideCount = engine::Tween::CountOf(engine::TweenTarget(label));
        }
        if (frame == 70 && b) {
            // A preview asked for just before a choice stays silent once it arrives.
            if (MusicItem* c = Row(7))
                c->OnListenBtn();
            // Same frame as the preview of song 7, so the choice of song 1 is made before that
            // audio can arrive.
            b->OnPlayBtn();
        }
        if (frame > 70)
            choiceSilenced = choiceSilenced && !Loops(7);
        // Ten frames after the choice. A button that still worked would show up as a second
        // Click_List_Play, or as the network error that an ad tap without ads brings.
        if (frame == 80 && b) {
            // The song-loading pop-up is open: neither button does anything.
            b->OnPlayBtn();
            if (MusicItem* locked = Row(5))
                locked->OnAdPlayBtn();
        }
    };
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})",
                           R"({"tap": "MusicListPanel/MusicItem_6/ListenBtn"})", R"({"wait": 2})",
                           R"({"waitPanel": "UiMainPanel"})", R"({"wait": 0.3})"})),
              0);
    EXPECT_TRUE(Traced("the preview of song 6 could not be loaded"));
    EXPECT_TRUE(latestLooped);
    EXPECT_FALSE(staleLooped) << "a preview that arrives after a newer one stays silent";
    EXPECT_EQ(slideCount, 1);
    EXPECT_TRUE(choiceSilenced) << "a preview that arrives after a choice stays silent";
    EXPECT_EQ(Analytics("Click_List_Play").size(), 1u);
    EXPECT_TRUE(PanelOps("NetworkErrorPanel", "open").empty());
    EXPECT_EQ(Save()["curMusicData"]["id"], 1);
}

TEST_F(SongList, ALongNameWaitsSlidesHoldsAndComesBackEndlessly) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    int bound = -1, frame = 0;
    float overflow = 0;
    // Seconds after the bind, and where the name should be, as a share of its overflow:
    // 1.5 s still, 3 s out, 1.5 s held; back the same way, and out again at once.
    const std::vector<std::pair<double, float>> kAt = {{1.4, 0},         {3.0, -0.5}, {4.6, -1},
                                                       {5.9, -1},        {7.4, -1},   {9.0, -0.5},
                                                       {10.0, -1.f / 6}, {12.0, -0.5}};
    // 99 marks a moment that was never sampled; the expected places are all zero or to the left of
    // it, so a missed sample fails.
    std::vector<float> seen(kAt.size(), 99);
    float shortX = 99;
    onFrame = [&] {
        MusicItem* row = Row(3);
        if (!row)
            return;
        // The clock starts on the first frame the row is in view, not when the script taps.
        if (bound < 0)
            bound = frame;
        auto* label = engine::RectTransform::Of(row->Text_SongName_Unlock->gameObject());
        // How far the text sticks out of its mask, and so the full length of the slide.
        overflow = label->rect().width - row->Mask_SongName_Unlock->rect().width;
        // The times assume 60 frames a second: 3.0 s is frame 180 after the bind.
        for (size_t i = 0; i < kAt.size(); ++i)
            if (frame - bound == static_cast<int>(kAt[i].first * 60))
                seen[i] = label->anchoredPosition().x;
        // Frame 300 is 5 s, while the long name is held at its far end; a short name that moved at
        // all would be off zero by then.
        if (MusicItem* fits = Row(1); fits && frame - bound == 300)
            shortX = engine::RectTransform::Of(fits->Text_SongName_Unlock->gameObject())
                         ->anchoredPosition()
                         .x;
        ++frame;
    };
    // 14 s leave room for the last sample at 12 s.
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})", R"({"wait": 14})"})), 0);
    // Guards the tolerance below: with a tiny overflow a name that never moved would pass as well.
    ASSERT_GT(overflow, 100);
    for (size_t i = 0; i < kAt.size(); ++i) {
        SCOPED_TRACE(kAt[i].first);
        // The slide out runs from 1.5 s to 4.5 s, so at 3.0 s it is half way. The way back runs
        // from 7.5 s to 10.5 s: at 10.0 s, 2.5 of its 3 seconds are done and a sixth is left. The
        // next slide out starts at 10.5 s, hence half way again at 12.0 s.
        EXPECT_NEAR(seen[i], kAt[i].second * overflow, 0.02f * overflow + 1);
    }
    EXPECT_EQ(shortX, 0) << "a name that fits does not move";
}

TEST_F(SongList, ChoosingASongWithoutAudioLeavesTheListOpenAndTheCurrentSong) {
    WriteContent(Catalogue());
    ReturningPlayer(1);
    // Waits for the loading pop-up to open and close again, so the second choice is made after the
    // failure is over and not swallowed by the pop-up.
    ASSERT_EQ(Play(Script({kOpen, R"({"waitPanel": "MusicListPanel"})",
                           R"({"tap": "MusicListPanel/MusicItem_6/PlayBtn"})",
                           R"({"waitPanel": "LoadingMusicPanel"})",
                           R"({"waitPanel": "LoadingMusicPanel", "closed": true})",
                           R"({"wait": 1})", R"({"tap": "MusicListPanel/MusicItem_3/PlayBtn"})",
                           R"({"waitPanel": "UiMainPanel"})"})),
              0);
    EXPECT_TRUE(Traced("song 6 could not be loaded; the list stays open"));
    // The list stayed usable: the next choice went through.
    EXPECT_EQ(Save()["curMusicData"]["id"], 3);
    // The running game and the save must name the same song, with no trace of the failed choice of
    // 6.
    EXPECT_EQ(DemoLogic::GameDataMgr::Instance()->CurPlayMusicData().id, 3);
}

}  // namespace
}  // namespace scripted
