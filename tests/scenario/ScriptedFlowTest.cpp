// A returning player's whole loop as a script: the main screen, the start
// gesture, an autoplayed song, the results screen with its tally, the unlock
// view and the next-song offer, and the next song waiting for the gesture.

#include <string>
#include <vector>

#include "ScriptedFixture.h"
#include "core/Tools.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Playing/PlayingPanel.h"
#include "screens/Settlement/SettlementPanel.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace scripted {
namespace {

using DemoLogic::SettlementPanel;
using DemoLogic::UIManager;

bool Shown(const engine::GameObject* go) {
    return go && go->activeInHierarchy();
}
template <class C>
bool Shown(const C* c) {
    return c && c->gameObject()->activeInHierarchy();
}

// A single food, a star and a single food again, every one on its own lane.
const json kThreeFoods =
    json::array({Food(1, 0, 1000, 1), Food(2, 3, 1500, 3), Food(3, 0, 2000, 2)});

TEST_F(ScriptedRun, AReturningPlayerPlaysASongSeesTheResultsAndGoesOnToTheNext) {
    WriteContent({{1, kThreeFoods}, {2, kThreeFoods, 1}});
    ReturningPlayer(1, [](json& save) {
        save["Coin"] = 100;
        for (auto& r : save["playerMusicDatas"])
            if (r["id"] == 1)
                r["musicMaxScoreNum"] = 5;
    });

    // What the results screen showed, frame by frame.
    std::vector<std::string> scoreTexts, coinTexts;
    struct View {
        bool next = false, play = false, replay = false, home = false, progress = false;
        std::string songName;
    };
    View scoreView, unlockView;
    onFrame = [&] {
        auto* ui = UIManager::Instance();
        auto* panel = ui ? ui->GetPanel<SettlementPanel>() : nullptr;
        if (!panel || !ui->IsOpen(panel))
            return;
        auto* w = panel->CtrlView();
        if (scoreTexts.empty() || scoreTexts.back() != w->ScoreText->text)
            scoreTexts.push_back(w->ScoreText->text);
        if (coinTexts.empty() || coinTexts.back() != w->CoinNumText->text)
            coinTexts.push_back(w->CoinNumText->text);
        View& v = panel->curState == 0 ? scoreView : unlockView;
        v = {Shown(w->NextBtn),
             Shown(w->PlayBtn),
             Shown(w->ReplayBtn),
             Shown(w->HomeBtn),
             Shown(w->Panel_ActorProgress),
             w->Text_GetSongName->text};
    };
    const int code = Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"gesture": "start"},
        {"waitPanel": "PlayingPanel"}, {"waitPanel": "SettlementPanel"}, {"wait": 2.5},
        {"tap": "SettlementPanel/NextBtn"}, {"wait": 2},
        {"tap": "SettlementPanel/PlayBtn"}, {"waitPanel": "SettlementPanel", "closed": true},
        {"wait": 1}, {"gesture": "start"}, {"wait": 1.5}, {"quit": true}])"),
                          {.autoplay = true, .adsReady = true, .adsVisible = true});
    ASSERT_EQ(code, 0);

    // Start-up ends on the main screen, and the gesture there starts the song.
    ASSERT_FALSE(Analytics("Show_Home").empty());
    EXPECT_TRUE(PanelOps("GuidePanel", "open").empty());
    const auto toPlay = Analytics("Click_ToPlay");
    ASSERT_EQ(toPlay.size(), 2u);
    EXPECT_TRUE(Traced(
        R"("event":"Click_ToPlay","params":{"song_id":1,"left_skin_id":5001,"right_skin_id":5002,"food_id":6001})"))
        << "the four parameters, in order";
    EXPECT_GT(Time(toPlay[0]), Time(Analytics("Show_Home")[0]));
    const auto inGame = Analytics("Show_inGame");
    ASSERT_EQ(inGame.size(), 2u);
    EXPECT_EQ(inGame[0]["params"], json({{"song_id", 1}}));
    EXPECT_EQ(Events("OnGameStart")[0]["args"], json::array({0}));

    // Every food caught, the run completed.
    EXPECT_TRUE(Events("OnNoteDrop").empty());
    const auto end = Events("OnGameEnd");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["args"], json::array({true}));
    int caught = 0;
    for (const auto& e : Events("OnTouchNote"))
        caught += Time(e) < Time(end[0]);
    EXPECT_EQ(caught, 3);

    // The results: the score paid as coins, the tally counting up to it.
    const auto shown = Analytics("Show_Settlement");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["params"], json({{"song_id", 1}, {"star", 1}}));
    EXPECT_TRUE(Analytics("Show_Fail_Settlement").empty());
    const json save = Save();
    const json record = Record(save, 1);
    const int score = record.value("musicMaxScoreNum", 0);
    EXPECT_GT(score, 5) << "raised from the stored 5";
    EXPECT_EQ(record.value("musicStarLevel", -9), 1);
    EXPECT_EQ(record.value("passed", 0), 1);
    EXPECT_EQ(record.value("musicListened", 0), 1);
    const auto gold = Lines("property", "key", "gold_num");
    ASSERT_FALSE(gold.empty());
    EXPECT_EQ(gold.back()["value"], std::to_string(100 + score));
    EXPECT_EQ(save.value("Coin", 0), 100 + score);
    ASSERT_GE(scoreTexts.size(), 3u) << "the score counts up";
    EXPECT_EQ(scoreTexts.front(), "0");
    EXPECT_EQ(scoreTexts.back(), std::to_string(score));
    for (size_t i = 1; i < scoreTexts.size(); ++i)
        EXPECT_LT(std::stoi(scoreTexts[i - 1]), std::stoi(scoreTexts[i]));
    ASSERT_GE(coinTexts.size(), 3u) << "the coins count up";
    EXPECT_EQ(coinTexts.front(), DemoLogic::Tools::SplitNumber(100));
    EXPECT_EQ(coinTexts.back(), DemoLogic::Tools::SplitNumber(100 + score));
    EXPECT_TRUE(scoreView.next);
    EXPECT_FALSE(scoreView.replay);
    EXPECT_FALSE(scoreView.home);

    // Next: the unlock view with the next song on offer; Play starts it.
    EXPECT_TRUE(unlockView.progress);
    EXPECT_TRUE(unlockView.play);
    EXPECT_EQ(unlockView.songName, "Song 2");
    EXPECT_EQ(Analytics("Click_next_song").at(0)["params"], json({{"song_id", 2}, {"type", 1}}));
    const auto starts = Events("OnGameStart");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]["args"], json::array({1}));
    EXPECT_EQ(toPlay[1]["params"]["song_id"], 2);
    EXPECT_EQ(inGame[1]["params"], json({{"song_id", 2}}));
    EXPECT_EQ(Record(save, 2).value("musicStarLevel", -9), 0) << "unlocked by Play";
    EXPECT_EQ(save["curMusicData"].value("id", 0), 2);

    // The next song waits for the gesture, then plays.
    const auto gestures = Events("OnStartGesture");
    ASSERT_FALSE(gestures.empty());
    const double gesture = Time(gestures.back());
    EXPECT_GT(gesture, Time(starts[1]));
    int before = 0, after = 0;
    for (const auto& e : Events("OnTouchNote"))
        (Time(e) < gesture ? before : after) += Time(e) > Time(starts[1]);
    EXPECT_EQ(before, 0) << "nothing is eaten before the gesture";
    EXPECT_GT(after, 0) << "the song runs after it";
    EXPECT_TRUE(Events("OnGameResume").empty()) << "a next-song start plays from the beginning";
}

// "+2 lives" tapped as soon as the main screen is up, then another song chosen
// in the song list: the two hearts come, and the run of the chosen song has
// them. With the unasked ads served, the main screen's native ad is on screen
// at the tap and gives way to the rewarded one.
TEST_F(ScriptedRun, HeartsBoughtAtOnceLastUntilTheNextRunWhateverSongItIs) {
    for (const bool adsVisible : {false, true}) {
        SCOPED_TRACE(adsVisible ? "ads visible" : "unasked ads unseen");
        WriteContent({{1, kThreeFoods}, {2, kThreeFoods}});
        ReturningPlayer(1);
        int runHearts = -1;
        onFrame = [&] {
            auto* ui = UIManager::Instance();
            auto* run = ui ? ui->GetPanel<DemoLogic::PlayingPanel>() : nullptr;
            if (run && ui->IsOpen(run) && run->IsRunLoaded() && runHearts < 0)
                runHearts = DemoLogic::GameDataMgr::Instance()->Heart();
        };
        ASSERT_EQ(Play(json::parse(R"([
            {"waitPanel": "UiMainPanel"}, {"wait": 0.2}, {"tap": "UiMainPanel/AddHeartBtn"},
            {"wait": 1.5}, {"tap": "UiMainPanel/MusicListBtn"}, {"waitPanel": "MusicListPanel"},
            {"wait": 1}, {"tap": "MusicListPanel/MusicItem_2/PlayBtn"},
            {"waitPanel": "UiMainPanel"}, {"wait": 1}, {"gesture": "start"},
            {"waitPanel": "PlayingPanel"}, {"wait": 1}, {"quit": true}])"),
                       {.adsReady = true, .adsVisible = adsVisible}),
                  0);
        EXPECT_FALSE(Traced("dropped"));
        EXPECT_EQ(runHearts, 5);
        EXPECT_EQ(Save()["curMusicData"].value("id", 0), 2);
    }
}

}  // namespace
}  // namespace scripted
