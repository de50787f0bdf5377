// A new player's first steps, start after start with --today moving the date:
// the guide's play page, a first run with no pause button, the song-list page
// over the main screen, the song list, the second run, the store page and the
// store, the first daily reward, and no guide after.
// A player who quits between the steps resumes at the saved one.

#include <string>
#include <vector>

#include "ScriptedFixture.h"
#include "data/PlayerDataMgr.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicListPanel.h"
#include "screens/Playing/PlayingPanel.h"
#include "screens/Playing/PlayingPanelCtrl.h"
#include "screens/Sign/SignPanel.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace scripted {
namespace {

using DemoLogic::GuidePanel;
using DemoLogic::PlayingPanel;
using DemoLogic::UiMainPanel;
using DemoLogic::UIManager;

template <class P>
P* OpenPanel() {
    auto* ui = UIManager::Instance();
    P* p = ui ? ui->GetPanel<P>() : nullptr;
    return p && ui->IsOpen(p) ? p : nullptr;
}
template <class C>
bool Shown(const C* c) {
    return c && c->gameObject()->activeInHierarchy();
}
bool Shown(const engine::GameObject* go) {
    return go && go->activeInHierarchy();
}

const json kGuideSong = json::array({Food(1, 0, 1000, 2), Food(2, 0, 1600, 1)});

class GuideScenario : public ScriptedRun {
  protected:
    /// What the guide showed: its page of each open, in order.
    struct Page {
        bool play = false, songs = false, store = false;
        std::string song;
        /// The line above the song's name.
        std::string line;
    };
    void WatchGuide() {
        onFrame = [this] {
            GuidePanel* guide = OpenPanel<GuidePanel>();
            if (!guide || !guide->CtrlView())
                return;
            const auto* w = guide->CtrlView();
            const Page p{Shown(w->Panel_PlayGuide), Shown(w->Panel_MusicListGuide),
                         Shown(w->Panel_StoreGuide), w->CurMusicNameText->text,
                         w->NowPlayingText->text};
            if (pages.empty() || !guideWasOpen)
                pages.push_back(p);
            guideWasOpen = true;
            if (UiMainPanel* home = OpenPanel<UiMainPanel>()) {
                homeStoreShown = Shown(home->CtrlView()->StoreBtn);
                homeSignShown = Shown(home->CtrlView()->SignBtn);
            }
        };
    }
    void StartDay(const std::string& date) {
        today = date;
        guideWasOpen = false;
    }
    std::vector<Page> pages;
    bool guideWasOpen = false;
    bool homeStoreShown = true, homeSignShown = true;
};

TEST_F(GuideScenario, ANewPlayerIsLedThroughTwoSongsTheSongListAndTheStore) {
    WriteContent({{1, kGuideSong}, {2, kGuideSong}});

    // First start: the play page over an empty screen; the run shows no
    // pause button and its hearts stay full.
    std::vector<int> hearts;
    bool pauseEverShown = false;
    WatchGuide();
    const auto watchGuide = onFrame;
    onFrame = [&, watchGuide] {
        watchGuide();
        guideWasOpen = OpenPanel<GuidePanel>() != nullptr;
        PlayingPanel* play = OpenPanel<PlayingPanel>();
        if (!play || !play->Widgets())
            return;
        const int h = DemoLogic::GameDataMgr::Instance()->Heart();
        if (hearts.empty() || hearts.back() != h)
            hearts.push_back(h);
        pauseEverShown = pauseEverShown || Shown(play->Widgets()->PauseBtn);
    };
    StartDay("01-06-2026");
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "GuidePanel"}, {"wait": 0.5}, {"gesture": "start"},
        {"waitPanel": "PlayingPanel"}, {"waitPanel": "SettlementPanel"}, {"wait": 2.5},
        {"quit": true}])"),
                   {.autoplay = true}),
              0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].play);
    EXPECT_EQ(pages[0].song, "Song 1");
    EXPECT_EQ(pages[0].line, "Your first song");
    EXPECT_TRUE(PanelOps("UiMainPanel", "open").empty()) << "the guide opens instead";
    EXPECT_EQ(hearts, std::vector<int>{3});
    EXPECT_FALSE(pauseEverShown);
    EXPECT_EQ(Save()["guideState"], 2);
    EXPECT_EQ(Save()["winCount"], 1);

    // Second start: the main screen with the song-list page over it; its
    // button opens the song list, whose song leads back to the main screen,
    // which gives way to the play page. The second run's results lead on.
    WatchGuide();
    pages.clear();
    int stateInTheList = -1;
    const auto watchSongs = onFrame;
    onFrame = [&, watchSongs] {
        watchSongs();
        guideWasOpen = OpenPanel<GuidePanel>() != nullptr;
        if (OpenPanel<DemoLogic::MusicListPanel>())
            stateInTheList = DemoLogic::PlayerDataMgr::Instance()->GuideState();
    };
    StartDay("02-06-2026");
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"waitPanel": "GuidePanel"}, {"wait": 1},
        {"tap": "GuidePanel/MusicListBtn"}, {"waitPanel": "MusicListPanel"}, {"wait": 1},
        {"tap": "MusicListPanel/MusicItem_2/PlayBtn"}, {"waitPanel": "MusicListPanel", "closed": true},
        {"waitPanel": "GuidePanel"}, {"wait": 0.5}, {"gesture": "start"},
        {"waitPanel": "SettlementPanel"}, {"wait": 2.5}, {"quit": true}])"),
                   {.autoplay = true}),
              0);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].songs);
    EXPECT_TRUE(pages[1].play);
    EXPECT_EQ(pages[1].song, "Song 2") << "the chosen song";
    EXPECT_FALSE(homeStoreShown);
    EXPECT_FALSE(homeSignShown);
    EXPECT_EQ(stateInTheList, 3);
    EXPECT_EQ(Save()["guideState"], 4);

    // Third start: the store page opens over the main screen at once.

    WatchGuide();
    pages.clear();
    StartDay("03-06-2026");
    // The store page's button opens the store and ends the guide; closing the
    // store brings the main screen with the first daily reward.
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "GuidePanel"}, {"wait": 1},
        {"tap": "GuidePanel/StoreBtn"}, {"waitPanel": "StorePanel"}, {"wait": 1},
        {"tap": "StorePanel/CloseBtn"}, {"waitPanel": "UiMainPanel"}, {"waitPanel": "SignPanel"},
        {"wait": 0.5}, {"quit": true}])")),
              0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].store);
    EXPECT_EQ(Save()["guideState"], 0);
    auto* sign = UIManager::Instance()->GetPanel<DemoLogic::SignPanel>();
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->CurrentIndex(), 0) << "day 1";

    // Later starts show no guide.
    WatchGuide();
    pages.clear();
    StartDay("04-06-2026");
    ASSERT_EQ(Play(json::parse(R"([{"waitPanel": "UiMainPanel"}, {"wait": 2}, {"quit": true}])")),
              0);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(PanelOps("GuidePanel", "open").empty());
}

// Within the first start: the first run's results, left for the main screen,
// bring the song-list page over it.
TEST_F(GuideScenario, TheFirstResultsLeadHomeToTheSongListPage) {
    WriteContent({{1, kGuideSong}, {2, kGuideSong}});
    WatchGuide();
    const auto watch = onFrame;
    onFrame = [&, watch] {
        watch();
        guideWasOpen = OpenPanel<GuidePanel>() != nullptr;
    };
    StartDay("01-06-2026");
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "GuidePanel"}, {"wait": 0.5}, {"gesture": "start"},
        {"waitPanel": "SettlementPanel"}, {"wait": 2.5},
        {"tap": "SettlementPanel/NextBtn"}, {"wait": 1}, {"key": "back"},
        {"waitPanel": "UiMainPanel"}, {"waitPanel": "GuidePanel"}, {"wait": 1},
        {"quit": true}])"),
                   {.autoplay = true}),
              0);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].play);
    EXPECT_TRUE(pages[1].songs);
    ASSERT_TRUE(OpenPanel<UiMainPanel>()) << "over the main screen";
    EXPECT_FALSE(homeStoreShown);
    EXPECT_FALSE(homeSignShown);
    EXPECT_EQ(Save()["guideState"], 2);
}

// Backing out of the song list the guide opened, by its button or the back
// key, points at the song list again; the song chosen on the next visit is
// the next song, not the first.
TEST_F(GuideScenario, BackFromTheGuidedSongListReturnsToTheSongListPage) {
    for (const char* back : {R"({"key": "back"})", R"({"tap": "MusicListPanel/CloseBtn"})"}) {
        SCOPED_TRACE(back);
        WriteContent({{1, kGuideSong}, {2, kGuideSong}});
        ReturningPlayer(1, [](json& save) { save["guideState"] = 2; });
        WatchGuide();
        pages.clear();
        const auto watch = onFrame;
        onFrame = [&, watch] {
            watch();
            guideWasOpen = OpenPanel<GuidePanel>() != nullptr;
        };
        const std::string open = R"({"waitPanel": "GuidePanel"}, {"wait": 1},
            {"tap": "GuidePanel/MusicListBtn"}, {"waitPanel": "MusicListPanel"}, {"wait": 1})";
        ASSERT_EQ(Play(json::parse("[" + open + "," + back + R"(,
            {"waitPanel": "MusicListPanel", "closed": true},)" +
                                   open + R"(,
            {"tap": "MusicListPanel/MusicItem_2/PlayBtn"}, {"waitPanel": "MusicListPanel", "closed": true},
            {"waitPanel": "GuidePanel"}, {"wait": 1}, {"quit": true}])")),
                  0);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_TRUE(pages[0].songs);
        EXPECT_TRUE(pages[1].songs) << "back at the song-list page";
        EXPECT_TRUE(pages[2].play);
        EXPECT_EQ(pages[2].song, "Song 2");
        EXPECT_EQ(pages[2].line, "Your next song");
        EXPECT_EQ(Save()["guideState"], 3);
    }
}

// Quitting between two steps keeps the step reached: the next start shows its
// page, whether the quit came during a run, in the song list or on a page.
TEST_F(GuideScenario, AQuitInTheMiddleResumesAtTheSavedStep) {
    struct Case {
        const char* where;
        int seeded;  // 1: a new player
        const char* steps;
        int saved;
        bool playPage, storePage;  // the main screen lies under the store page
    };
    const Case cases[] = {
        {"during the first run", 1, R"([
            {"waitPanel": "GuidePanel"}, {"wait": 0.5}, {"gesture": "start"},
            {"waitPanel": "PlayingPanel"}, {"wait": 0.3}, {"quit": true}])",
         1, true, false},
        {"in the song list the guide opened", 2, R"([
            {"waitPanel": "GuidePanel"}, {"wait": 1}, {"tap": "GuidePanel/MusicListBtn"},
            {"waitPanel": "MusicListPanel"}, {"wait": 0.5}, {"quit": true}])",
         3, true, false},
        {"on the store page", 4, R"([{"waitPanel": "GuidePanel"}, {"wait": 0.5}, {"quit": true}])",
         4, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        WriteContent({{1, kGuideSong}, {2, kGuideSong}});
        std::filesystem::remove(SavePath());
        if (c.seeded != 1)
            ReturningPlayer(1, [&](json& save) { save["guideState"] = c.seeded; });
        StartDay("01-06-2026");
        ASSERT_EQ(Play(json::parse(c.steps), {.autoplay = true}), 0);
        EXPECT_EQ(Save()["guideState"], c.saved);

        ASSERT_EQ(
            Play(json::parse(R"([{"waitPanel": "GuidePanel"}, {"wait": 1}, {"quit": true}])")), 0);
        GuidePanel* guide = OpenPanel<GuidePanel>();
        ASSERT_TRUE(guide && guide->CtrlView());
        EXPECT_EQ(Shown(guide->CtrlView()->Panel_PlayGuide), c.playPage);
        EXPECT_EQ(Shown(guide->CtrlView()->Panel_StoreGuide), c.storePage);
        EXPECT_FALSE(Shown(guide->CtrlView()->Panel_MusicListGuide));
        EXPECT_EQ(OpenPanel<UiMainPanel>() != nullptr, c.storePage);
        EXPECT_EQ(Save()["guideState"], c.saved);
    }
}

}  // namespace
}  // namespace scripted
