// The settings screen played as a script: the hidden frame-rate display, the
// sound switch and a rating, and what of them the save keeps over a restart;
// the recommend pop-up that a third win may bring.

#include <fstream>
#include <string>
#include <vector>

#include "ScriptedFixture.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Debug/DebugPanel.h"
#include "screens/Setting/SettingPanel.h"
#include "ui/UIManager.h"

namespace scripted {
namespace {

using DemoLogic::UIManager;

// A single food at 1 s keeps a won run short, and with autoplay it is caught.
const json kOneFood = json::array({Food(1, 0, 1000, 1)});

TEST_F(ScriptedRun, ThePlayerTunesTheSettingsAndTheSaveKeepsThemOverARestart) {
    WriteContent({{1, kOneFood}});
    // Set beforehand so that the checks after both starts can show that saving the other settings
    // leaves this flag as it was.
    ReturningPlayer(1, [](json& save) { save["hasRecommend"] = 1; });

    std::string fpsText;
    // Keeps the last text seen while the display was open, so it can be compared after the script
    // has closed the panel.
    onFrame = [&] {
        auto* ui = UIManager::Instance();
        auto* debug = ui ? ui->GetPanel<DemoLogic::DebugPanel>() : nullptr;
        if (debug && ui->IsOpen(debug))
            fpsText = debug->CtrlView()->Text_Fps->text;
    };
    json steps = json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5}])");
    // Five taps are needed to open the display. Further down the list a single tap on the same
    // button closes it again, and that one must come after the wait that lets a report arrive.
    for (int i = 0; i < 5; ++i)
        steps.push_back({{"tap", "SettingPanel/VersionBtn"}});
    for (const char* s :
         {R"({"waitPanel": "DebugPanel"})", R"({"wait": 1.2})",
          R"({"tap": "SettingPanel/SoundBtn"})", R"({"tap": "SettingPanel/RateAndReviewlBtn"})",
          R"({"waitPanel": "RateUsPanel"})", R"({"wait": 0.4})", R"({"tap": "RateUsPanel/Star3"})",
          R"({"tap": "RateUsPanel/RateBtn"})", R"({"waitPanel": "RateUsPanel", "closed": true})",
          R"({"tap": "SettingPanel/VersionBtn"})", R"({"waitPanel": "DebugPanel", "closed": true})",
          R"({"tap": "SettingPanel/CloseBtn"})", R"({"waitPanel": "UiMainPanel"})",
          R"({"wait": 0.5})", R"({"quit": true})"})
        steps.push_back(json::parse(s));
    ASSERT_EQ(Play(steps), 0);

    // The fifth tap, and only it, opened the display; the report reached it.
    ASSERT_EQ(PanelOps("DebugPanel", "open").size(), 1u);
    EXPECT_EQ(PanelOps("DebugPanel", "close").size(), 1u);
    const auto reports = Events("OnShowFps");
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(Time(reports.front()), Time(PanelOps("DebugPanel", "open")[0]));
    // The text on screen must be the argument of the latest report, not just some earlier one.
    EXPECT_EQ(fpsText, reports.back()["args"][0].get<std::string>());
    // Three stars lead to the store page.
    ASSERT_EQ(Lines("url", "kind", "url").size(), 1u);
    // The page must open at least a quarter of a second before the close is traced: with a close
    // at 10.0 s, by 9.75 s.
    EXPECT_LE(Time(Lines("url", "kind", "url")[0]),
              Time(PanelOps("RateUsPanel", "close")[0]) - 0.25)
        << "before the pop-up shrinks away";

    json save = Save();
    EXPECT_EQ(save["openEffectSound"], 0);
    EXPECT_EQ(save["hasRated"], 1);
    EXPECT_EQ(save["hasRecommend"], 1);

    // Next start: the switch is still off, the rate button does nothing, and
    // the back key leaves as the home button does.
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5},
        {"tap": "SettingPanel/RateAndReviewlBtn"}, {"wait": 0.5},
        {"key": "back"}, {"waitPanel": "SettingPanel", "closed": true},
        {"waitPanel": "UiMainPanel"}, {"quit": true}])")),
              0);
    EXPECT_TRUE(PanelOps("RateUsPanel", "open").empty());
    // The panel object outlives its closing, so its widgets can still be read after the script has
    // ended. The icon is checked by its own flag, which doesn't depend on whether the parents are
    // still active.
    auto* settings = UIManager::Instance()->GetPanel<DemoLogic::SettingPanel>();
    ASSERT_TRUE(settings && settings->CtrlView());
    EXPECT_TRUE(settings->CtrlView()->SoundCloseIcon->activeSelf()) << "shown while it was open";
    EXPECT_FALSE(UIManager::Instance()->IsOpen(settings));
    save = Save();
    EXPECT_EQ(save["openEffectSound"], 0);
    EXPECT_EQ(save["hasRated"], 1);
    EXPECT_EQ(save["hasRecommend"], 1);
}

// The recommend pop-up across starts: asked once, by "No thanks" after the
// third win; the flag it sets outlives a restart; a player who rated is never asked.
TEST_F(ScriptedRun, NoThanksAsksForARecommendationOnceAfterTheThirdWin) {
    WriteContent({{1, kOneFood}});
    // Past the first two results, which show no "No thanks", and owning the
    // skins that songs unlock, so that a win's "Next" leads to it.
    ReturningPlayer(1, [](json& save) {
        // One stored win makes the first run below the second win, so the table starts one short
        // of the win that asks.
        save["winCount"] = 1;
        save["numberOfSettlements"] = 2;
        for (const char* list : {"playerActorDatas", "playerFoodDatas"})
            for (auto& skin : save[list])
                if (skin["state"] == 5)
                    skin["state"] = 1;
    });
    // One script serves all four starts. The last second on the main screen gives the pop-up time
    // to open, so that its absence means something.
    const json win = json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"gesture": "start"},
        {"waitPanel": "SettlementPanel"}, {"wait": 4},
        {"tap": "SettlementPanel/NextBtn"}, {"wait": 0.5},
        {"tap": "SettlementPanel/NoThanksBtn"}, {"waitPanel": "UiMainPanel"}, {"wait": 1},
        {"quit": true}])");
    // The wins and the flag are the values expected in the save after the run, not the ones it
    // starts with.
    struct Start {
        const char* what;
        bool rated;
        int wins;
        bool asked;
        int flag;
    };
    // The order of the rows matters. The first three starts share one save, which grows from 1 win
    // to 2, 3 and 4, and the fourth win stays quiet because the third left the flag set. The last
    // row has its values written by hand before it plays.
    for (const Start s :
         {Start{"second win", false, 2, false, 0}, Start{"third win", false, 3, true, 1},
          Start{"fourth win", false, 4, false, 1},
          Start{"a player who rated", true, 6, false, 0}}) {
        SCOPED_TRACE(s.what);
        if (s.rated) {
            // The app of the previous start is ended before its save is edited, so that it can't
            // write its own state over the changes.
            EndApp();
            json save = Save();
            // One less than expected, since the run adds a win: 5 is stored and 6 is read back.
            // The flag is cleared as well, so an earlier request is not what keeps the pop-up
            // away.
            save["winCount"] = s.wins - 1;
            save["hasRecommend"] = 0;
            save["hasRated"] = 1;
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the next start reads it.
            std::ofstream(SavePath()) << save.dump();
        }
        ASSERT_EQ(Play(win, {.autoplay = true}), 0);
        const json save = Save();
        EXPECT_EQ(save["winCount"], s.wins);
        EXPECT_EQ(PanelOps("RecommendPanel", "open").size(), s.asked ? 1u : 0u);
        if (s.asked) {
            // The main screen opens twice in this script, at start-up and after the results. The
            // last opening is the one that the pop-up must follow.
            EXPECT_GT(Time(PanelOps("RecommendPanel", "open")[0]),
                      Time(PanelOps("UiMainPanel", "open").back()))
                << "over the main screen";
        }
        EXPECT_EQ(save["hasRecommend"], s.flag);
    }
}

// --status-bar h: the settings' title sits h lower, and its content ends h lower.
TEST_F(ScriptedRun, TheSettingsTitleMovesBelowTheStatusBar) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1);
    const json open = json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5},
        {"quit": true}])");
    struct Tops {
        float title, content;
    };
    // Starts the app with the given bar and reads both top edges in screen pixels. The checks
    // inside are the non-fatal kind, because a fatal assertion returns without a value and won't
    // compile in a function that returns one.
    const auto tops = [&](float bar) {
        EXPECT_EQ(Play(open, {.statusBar = bar}), 0);
        auto* settings = UIManager::Instance()->GetPanel<DemoLogic::SettingPanel>();
        EXPECT_TRUE(settings && settings->CtrlView());
        const engine::Rect t = settings->CtrlView()->TitleRect->screenRect();
        const engine::Rect c = settings->CtrlView()->ContentRect->screenRect();
        // Screen y grows upwards, so the top edge is y plus the height, and a lower title has the
        // smaller value.
        return Tops{t.y + t.height, c.y + c.height};
    };
    const Tops plain = tops(0);
    const Tops barred = tops(120);
    // The 1024-unit-wide canvas on the 1080-pixel-wide headless screen.
    const float h = 120 * 1080.f / 1024;
    // The bar is given in canvas units and the rectangles in pixels: 120 units come to 126.5625
    // pixels. The plain layout is the higher one, so it comes first in the subtraction.
    EXPECT_NEAR(plain.title - barred.title, h, 0.01);
    EXPECT_NEAR(plain.content - barred.content, h, 0.01);
}

// The debug panel over a run, typed into: "12.5" is the cats' speed at once;
// "nan" typed over it leaves 12.5.
TEST_F(ScriptedRun, TheDebugPanelTunesTheCatsWhileARunGoesOn) {
    // The food comes at 6 s, which leaves the run going while both values are typed.
    WriteContent({{1, json::array({Food(1, 0, 6000, 1)})}});
    ReturningPlayer(1);
    json steps = json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5}])");
    for (int i = 0; i < 5; ++i)
        steps.push_back({{"tap", "SettingPanel/VersionBtn"}});
    // The full path down to the input field. The debug panel stays open while the settings close
    // and the run starts, so the field can be reached during play.
    const json speedField = "DebugPanel/Rect_Panel/ActorSpeedRow/ActorSpeedInputField";
    for (const json& s :
         {json{{"waitPanel", "DebugPanel"}}, json{{"tap", "SettingPanel/CloseBtn"}},
          json{{"waitPanel", "UiMainPanel"}}, json{{"wait", 1}}, json{{"gesture", "start"}},
          json{{"waitPanel", "PlayingPanel"}}, json{{"wait", 0.5}},
          json{{"type", {{"widget", speedField}, {"text", "12.5"}}}}, json{{"wait", 0.2}},
          json{{"type", {{"widget", speedField}, {"text", "nan"}}}}, json{{"wait", 0.2}},
          json{{"quit", true}}})
        steps.push_back(s);
    std::vector<float> speeds;
    bool inRun = true;
    onFrame = [&] {
        // Records a speed only when it differs from the last one, so the list begins with the
        // starting speed. An accepted nan would be added again on each frame, since it is unequal
        // even to itself, and the count of two would fail.
        const float v = DemoLogic::GameDataMgr::Instance()->ActorMoveSpeed();
        if (speeds.empty() || speeds.back() != v)
            speeds.push_back(v);
        // Until a second speed is seen there is nothing to judge, so the frames in the menus pass.
        // From then on each frame must find the run begun, and one miss keeps the result false.
        inRun = inRun && (speeds.size() < 2 || DemoLogic::GameRoot::Instance()->GameBegin);
    };
    ASSERT_EQ(Play(steps), 0);
    ASSERT_EQ(speeds.size(), 2u) << "one change";
    EXPECT_EQ(speeds.back(), 12.5f) << "nan changed nothing";
    EXPECT_TRUE(inRun) << "every change came while the run went on";
}

TEST_F(ScriptedRun, TheBackKeyClosesTheTopPopUpAndNothingUnderIt) {
    WriteContent({{1, kOneFood}});
    // Each case has its own script, which opens one pop-up, presses back once and waits half a
    // second before quitting. That wait would show a screen underneath closing late.
    const struct {
        const char* popUp;
        const char* under;  ///< the screen open once the pop-up closed
        const char* steps;
        int winCount;
    } kCases[] = {
        {"RateUsPanel", "SettingPanel",
         R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5},
             {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5},
             {"tap": "SettingPanel/RateAndReviewlBtn"}, {"waitPanel": "RateUsPanel"},
             {"wait": 0.4}, {"key": "back"}, {"waitPanel": "RateUsPanel", "closed": true},
             {"wait": 0.5}, {"quit": true}])",
         0},
        // After a third win, leaving the results by "No thanks" asks for a rating.
        {"RecommendPanel", "UiMainPanel",
         R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"gesture": "start"},
             {"waitPanel": "SettlementPanel"}, {"wait": 4}, {"tap": "SettlementPanel/NextBtn"},
             {"wait": 0.5}, {"tap": "SettlementPanel/NoThanksBtn"},
             {"waitPanel": "RecommendPanel"}, {"wait": 0.6}, {"key": "back"},
             {"waitPanel": "RecommendPanel", "closed": true}, {"waitPanel": "UiMainPanel"},
             {"wait": 0.5}, {"quit": true}])",
         2},
        {"DebugPanel", "SettingPanel",
         R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5},
             {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5},
             {"tap": "SettingPanel/VersionBtn"}, {"tap": "SettingPanel/VersionBtn"},
             {"tap": "SettingPanel/VersionBtn"}, {"tap": "SettingPanel/VersionBtn"},
             {"tap": "SettingPanel/VersionBtn"}, {"waitPanel": "DebugPanel"}, {"key": "back"},
             {"waitPanel": "DebugPanel", "closed": true}, {"wait": 0.5}, {"quit": true}])",
         0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.popUp);
        // The save is written anew for each case, so nothing carries over from the one before. The
        // win count doubles as the number of results seen: 2 makes the coming win the third and
        // also gets past the early results that have no "No thanks".
        ReturningPlayer(1, [&](json& save) {
            save["winCount"] = c.winCount;
            save["numberOfSettlements"] = c.winCount;
            // Every play-to-unlock skin owned: the results go from the score to the next song.
            for (const char* list : {"playerActorDatas", "playerFoodDatas"})
                for (auto& skin : save[list])
                    if (skin["state"] == 5)
                        skin["state"] = 1;
        });
        // Autoplay matters only to the case that plays a song. The other two never start a run.
        ASSERT_EQ(Play(json::parse(c.steps), {.autoplay = true}), 0);
        EXPECT_EQ(PanelOps(c.popUp, "open").size(), 1u);
        EXPECT_EQ(PanelOps(c.popUp, "close").size(), 1u);
        const auto under = Lines("panel", "panel", c.under);
        ASSERT_FALSE(under.empty());
        // The last operation decides. If the back key had also reached the screen underneath, its
        // trace would end in a close.
        EXPECT_EQ(under.back()["op"], "open") << "the pop-up alone closed";
        EXPECT_EQ(Save()["hasRated"], 0) << "leaving is no rating";
    }
}

TEST_F(ScriptedRun, AfterRatingTheRateUsRowOpensTheStorePage) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1, [](json& save) { save["hasRated"] = 1; });
    ASSERT_EQ(Play(json::parse(R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 0.5},
        {"tap": "SettingPanel/RateAndReviewlBtn"}, {"wait": 0.5}, {"quit": true}])")),
              0);
    // With the rating already stored, the tap goes straight to the store page, and the check below
    // expects exactly one page opened.
    EXPECT_TRUE(PanelOps("RateUsPanel", "open").empty()) << "rated once is enough";
    EXPECT_EQ(Lines("url", "kind", "url").size(), 1u);
}

}  // namespace
}  // namespace scripted
