// The debug overlay: the frame-rate text, the four tuning inputs and closing.

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MainScreenFixture.h"
#include "screens/Debug/DebugPanel.h"
#include "screens/Playing/PlayingPanel.h"

namespace screentest {

using DemoLogic::DebugPanel;

namespace {

/// Sets LC_NUMERIC to a locale that writes "12,5": an installed one, else one
/// compiled into `built` from the system's locale sources.
bool CommaLocale(const std::filesystem::path& built) {
    // setlocale returns null and leaves the locale alone when a name is not installed, so the next
    // name can be tried. The first one that works stays set when the function returns.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    // A second call with the same `built` finds the compiled locale here and goes straight to
    // setting it.
    if (!std::filesystem::exists(built / "de_DE.UTF-8")) {
        std::filesystem::create_directories(built);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (built / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // A non-zero status covers both a missing localedef and a failed compile; the caller then
        // drops the comma pass.
        if (std::system(command.c_str()) != 0)
            return false;
    }
    ::setenv("LOCPATH", built.c_str(), 1);
    // The C library looks at LOCPATH during this call, so the variable is needed only around it.
    // Unsetting it afterwards keeps later locale lookups on the system's own directories.
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return set && std::string(std::localeconv()->decimal_point) == ",";
}

}  // namespace

TEST(DebugPanelParseTest, OnlyFiniteNumbersWithAPointAreTaken) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"12.5", 12.5f},        {"-3", -3.f},
        {" 0.05 ", 0.05f},      {"+2", 2.f},
        {"1e2", 100.f},         {"", std::nullopt},
        {"a", std::nullopt},    {"12.5a", std::nullopt},
        {"1,5", std::nullopt},  {"nan", std::nullopt},
        {"-inf", std::nullopt}, {"infinity", std::nullopt},
        {"1e99", std::nullopt}, {".", std::nullopt},
    };
    // The same in a locale that writes decimals with a comma.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The process id in the name keeps test processes that run side by side out of each other's
    // locale directory.
    const auto built =
        std::filesystem::temp_directory_path() / ("catgame-locale-" + std::to_string(::getpid()));
    // Called first only to learn whether the second pass can run. It may leave the comma locale
    // set, which is why pass 0 sets "C" explicitly.
    const bool comma = CommaLocale(built);
    EXPECT_TRUE(comma) << "no locale with a decimal comma could be set: that pass is skipped";
    for (int pass = 0; pass < (comma ? 2 : 1); ++pass) {
        if (pass == 0)
            std::setlocale(LC_NUMERIC, "C");
        else
            CommaLocale(built);
        // "1,5" must fail in both passes, though a parser that follows the locale would read it as
        // 1.5 in the second. "12.5" would stop at the point there. "1e99" is a valid number but
        // beyond the largest float, about 3.4e38, so it counts as not finite.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (pass ? " (comma locale)" : ""));
            EXPECT_EQ(DebugPanel::ParseNumber(c.text), c.value);
        }
    }
    // The locale belongs to the whole process, so it must be put back for the tests that follow.
    // `before` is a copy because setlocale may overwrite the string it returned.
    std::setlocale(LC_NUMERIC, before.c_str());
    std::filesystem::remove_all(built);
}

class DebugPanelTest : public ScreenFixture {
  protected:
    DebugPanel* Open() {
        DebugPanel* p = ui()->OpenPanel<DebugPanel>();
        Frames(2);
        return p;
    }
};

TEST_F(DebugPanelTest, TypedValuesTuneTheRunStateAtOnceAndOthersAreIgnored) {
    DebugPanel* p = Open();
    auto* c = p->CtrlView();
    ASSERT_TRUE(c);
    struct Field {
        const char* what;
        engine::InputField* input;
        // A plain function pointer: the lambdas capture nothing, so each call reads the live value
        // from the game data rather than one stored when the table was built.
        float (*read)();
    };
    const Field fields[] = {
        {"cat speed", c->ActorSpeedInputField, [] { return game()->ActorMoveSpeed(); }},
        {"max direction", c->ActorMaxDirectionLimitInputField,
         [] { return game()->MaxDirectionLimit(); }},
        {"min direction", c->ActorMinDirectionLimitInputField,
         [] { return game()->MinDirectionLimit(); }},
        {"fall speed", c->OffsetSpeedInputField, [] { return game()->offsetSpeed; }},
    };
    // For each input the text is compared before anything is typed, since SetText would replace
    // what the panel filled in.
    for (const auto& f : fields) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(DebugPanel::ParseNumber(f.input->text()), f.read()) << "shows the value in force";
        f.input->SetText("12.5");
        EXPECT_EQ(f.read(), 12.5f);
        // The bad texts follow a good 12.5, so a value still at 12.5 shows that they were ignored
        // and not read as 0. "12,75" would give 12 if the parser stopped at the comma and kept
        // what it had.
        for (const char* bad : {"x", "nan", "", "12,75"}) {
            f.input->SetText(bad);
            EXPECT_EQ(f.read(), 12.5f) << bad;
        }
    }
    // Closed, the inputs tune nothing.
    DemoLogic::EventManager::OnCloseFps.BroadCastEvent();
    // "3" is a valid number and would be taken by an open panel, so the 12.5 left from the loop
    // shows that the input is cut off.
    c->ActorSpeedInputField->SetText("3");
    EXPECT_EQ(game()->ActorMoveSpeed(), 12.5f);
}

TEST_F(DebugPanelTest, ShowsTheReportAboveEveryPanelUntilOnCloseFps) {
    // The main screen is opened first so that the overlay has another panel to lie above.
    ui()->OpenPanel<DemoLogic::UiMainPanel>(
        std::make_shared<DemoLogic::UiMainPanelParm>(0, true, false));
    DebugPanel* p = Open();
    ASSERT_TRUE(IsOpen(p));
    EXPECT_EQ(p->SortingOrder(), DemoLogic::UIManager::ShowTopOrder);
    DemoLogic::EventManager::OnShowFps.BroadCastEvent(std::string("FPS: 1.00"));
    EXPECT_EQ(p->CtrlView()->Text_Fps->text, "FPS: 1.00");
    DemoLogic::EventManager::OnCloseFps.BroadCastEvent();
    Frames(1);
    EXPECT_FALSE(IsOpen(p));
    DemoLogic::EventManager::OnShowFps.BroadCastEvent(std::string("FPS: 2.00"));
    EXPECT_EQ(p->CtrlView()->Text_Fps->text, "FPS: 1.00") << "a closed overlay is left alone";

    // Opened again while open, it listens once.
    const std::size_t others = DemoLogic::EventManager::OnShowFps.HandlerCount();
    // `others` was counted while the overlay was closed. Two more opens must add one handler in
    // all, and one close must bring the count back to `others`; a handler added on every open
    // would leave one behind.
    Open();
    Open();
    EXPECT_EQ(DemoLogic::EventManager::OnShowFps.HandlerCount(), others + 1);
    DemoLogic::EventManager::OnCloseFps.BroadCastEvent();
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(DemoLogic::EventManager::OnShowFps.HandlerCount(), others);
}

}  // namespace screentest
