/*
 * Prints a headless run's progress as prefixed lines on standard output. The constructor hooks
 * into panel openings, the end of a song and coin changes, and the callbacks turn what they see
 * into text for Say, which keeps the line and prints it. Two flags carry state between callbacks:
 * one lets a single start-up line out, the other ties the next coin change to the song that has
 * just ended. Finish reads the save's outcome from PlayerDataMgr, so it must come after the quit
 * has tried to save.
 */
#include "DemoReport.h"

#include <cmath>
#include <cstdio>

#include "core/EventManager.h"
#include "core/FEvent.h"
#include "core/UIConst.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"
#include "ui/UIBasePanel.h"
#include "ui/UIManager.h"

namespace app {
namespace {

using DemoLogic::EventManager;
using DemoLogic::GameDataMgr;
using DemoLogic::PlayerDataMgr;

// %g drops trailing zeros and keeps six significant digits: 120 prints as "120" and 92.5 as
// "92.5".
std::string FormatBpm(float bpm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(bpm));
    return buf;
}

}  // namespace

DemoReport::DemoReport() {
    m_PanelObserver = DemoLogic::UIManager::AddPanelObserver(
        [this](const DemoLogic::UIBasePanel& panel, bool opened) {
            OnPanel(panel.UIName(), opened);
        });
    m_Connections += EventManager::OnGameEnd.Connect(
        engine::Action<bool>([this](bool completed) { OnGameEnd(completed); }));
    m_Connections +=
        EventManager::OnUpdataCoin.Connect(engine::Action<>([this] { OnCoinsChanged(); }));
}

// The callbacks capture this, so they are disconnected before the members go. Output settings are
// put back only if QuietGameOutput changed them.
DemoReport::~DemoReport() {
    m_Connections.ReleaseAll();
    DemoLogic::UIManager::RemovePanelObserver(m_PanelObserver);
    if (m_Quiet) {
        engine::RemoveLogSink(m_LogSink);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
    }
}

void DemoReport::QuietGameOutput() {
    if (m_Quiet)
        return;
    m_Quiet = true;
    engine::SetConsoleToStdout(false);
    engine::SetLogToStderr(false);
    // Problems must still be seen; only the chatter goes.
    m_LogSink = engine::AddLogSink([](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Info)
            return;
        std::fprintf(stderr, "%s%s\n", level == engine::LogLevel::Error ? "[error] " : "[warning] ",
                     line.c_str());
    });
}

void DemoReport::Say(const std::string& text) {
    m_Lines.push_back(kPrefix + text);
    std::printf("%s\n", m_Lines.back().c_str());
    // Flushed at once, because standard output to a pipe is otherwise held back until its buffer
    // fills.
    std::fflush(stdout);
}

void DemoReport::OnPanel(const std::string& name, bool opened) {
    if (!opened)
        return;
    // A new player's start-up ends on the first-play guide, anyone else's on the main screen.
    if (name == DemoLogic::UIConst::GuidePanel && !m_MainSeen) {
        // Set by whichever screen opens first, so the main screen opening after the guide adds no
        // second start-up line.
        m_MainSeen = true;
        Say("start-up done, first-play guide open");
    } else if (name == DemoLogic::UIConst::UiMainPanel && !m_MainSeen) {
        m_MainSeen = true;
        Say("start-up done, main screen open");
    } else if (name == DemoLogic::UIConst::PlayingPanel) {
        const auto& song = GameDataMgr::Instance()->CurPlayMusicData();
        if (song.name.empty())
            Say("playing without a song (the song list did not load)");
        else
            Say("playing " + song.name + " (" + FormatBpm(song.bpm) + " bpm)");
    }
}

void DemoReport::OnGameEnd(bool completed) {
    const GameDataMgr* game = GameDataMgr::Instance();
    // The results screen pays the score truncated, so it is shown the same way.
    const auto score = static_cast<long long>(std::trunc(game->GameScoreNum()));
    Say("song over: score " + std::to_string(score) + ", stars " +
        std::to_string(game->MusicStarLevel()) + (completed ? ", completed" : ", failed"));
    // The balance to compare with: 100 coins here and 130 at the next coin change print as +30.
    m_CoinsAtEnd = PlayerDataMgr::Instance()->Coin();
    m_AwaitingPay = true;
}

void DemoReport::OnCoinsChanged() {
    // Only the first coin change after a song's end is reported; later ones print nothing until
    // another song ends.
    if (!m_AwaitingPay)
        return;
    m_AwaitingPay = false;
    const int now = PlayerDataMgr::Instance()->Coin();
    // Widened before the subtraction, so a large difference cannot overflow int.
    Say("results: +" + std::to_string(static_cast<long long>(now) - m_CoinsAtEnd) + " coins, now " +
        std::to_string(now) + " coins");
}

void DemoReport::Finish(int exitCode) {
    if (exitCode != 0)
        Say("the demo stopped early (exit code " + std::to_string(exitCode) +
            "); the lines above on standard error say why");
    Say("to play in a window, run ./run.sh where there is a display, or try the window here "
        "with xvfb-run -a ./run.sh --seconds 20 --screenshot shot.png");
    // The last line says what became of the save. Only the game's own word
    // counts: a file there may be an older save.
    const std::string save = PlayerDataMgr::SaveFilePath();
    const PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (!player->LastSaveError().empty())
        Say("quit, but the save could not be written to " + save + ": " + player->LastSaveError());
    else if (player->SaveCount() > 0)
        Say("quit, the save is in " + save);
    else
        Say("quit, but no save was written to " + save);
}

}  // namespace app
