#pragma once
// The headless demo's running commentary: one line on standard output for each
// step a watcher would see in a window (start-up, the song, the score, the
// coins paid, the quit), while the game's own console chatter is kept quiet.

#include <memory>
#include <string>
#include <vector>

#include "engine/Connection.h"

namespace app {

class DemoReport {
  public:
    /// Starts observing panels and the game's events.
    DemoReport();
    ~DemoReport();
    DemoReport(const DemoReport&) = delete;
    DemoReport& operator=(const DemoReport&) = delete;

    /// Hides the game's console lines and the engine's info lines; warnings and
    /// errors still reach standard error. Undone when the report goes.
    void QuietGameOutput();
    /// The closing lines: how the run ended, where the save went, how to play.
    void Finish(int exitCode);

    /// Every line printed so far, without the newline.
    const std::vector<std::string>& lines() const { return m_Lines; }

    static constexpr const char* kPrefix = "catgame demo: ";

  private:
    void Say(const std::string& text);
    void OnPanel(const std::string& name, bool opened);
    void OnGameEnd(bool completed);
    void OnCoinsChanged();

    std::vector<std::string> m_Lines;
    engine::ConnectionList m_Connections;
    int m_PanelObserver = 0;
    int m_LogSink = 0;
    bool m_Quiet = false;
    bool m_MainSeen = false;
    bool m_AwaitingPay = false;
    int m_CoinsAtEnd = 0;
};

}  // namespace app
