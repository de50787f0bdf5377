// The audio calibration in a whole game, reached from the settings screen: a
// player tapping 40 ms after every beat gets an offset of 40 ms, saved in its
// own file; the next start shows it; Reset and Esc.

#include <cmath>
#include <string>

#include "ScriptedFixture.h"
#include "data/AudioOffsetSetting.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "screens/Calibration/CalibrationPanel.h"
#include "ui/UIManager.h"
#if CATGAME_HAVE_SDL
#include "backend/sdl/KeyboardThumbs.h"
#endif

namespace scripted {
namespace {

using DemoLogic::AudioOffsetSetting;
using DemoLogic::CalibrationPanel;
using DemoLogic::UIManager;

const json kOneFood = json::array({Food(1, 0, 1000, 1)});

// From the main screen through the settings screen's entry.
constexpr const char* kToCalibration = R"(
    {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/SettingBtn"},
    {"waitPanel": "SettingPanel"}, {"wait": 0.5}, {"tap": "SettingPanel/CalibrateBtn"},
    {"waitPanel": "CalibrationPanel"})";

CalibrationPanel* Calibration() {
    UIManager* ui = UIManager::Instance();
    auto* panel = ui ? ui->GetPanel<CalibrationPanel>() : nullptr;
    return panel && ui->IsOpen(panel) ? panel : nullptr;
}

class CalibrationRun : public ScriptedRun {
  protected:
    // A finger that lands `lateBy` seconds after every beat as heard (injected a
    // frame of `frame` seconds ahead, as the input layer hands it on at the next frame).
    void TapLate(double lateBy, double frame) {
        const engine::Vector2 centre{engine::Screen::Width() / 2.0f,
                                     engine::Screen::Height() / 2.0f};
        if (fingerDown) {
            engine::Input::InjectTouchUp(0, centre);
            fingerDown = false;
            return;
        }
        CalibrationPanel* panel = Calibration();
        const auto t = panel ? panel->BeatTime() : std::nullopt;
        if (!t)
            return;
        const double beat = CalibrationPanel::kBeatSeconds;
        const double phase = std::fmod(*t, beat);
        const long index = std::lround(*t / beat - phase / beat);
        if (phase + frame + 1e-9 >= lateBy && index != lastBeat) {
            engine::Input::InjectTouchDown(0, centre);
            fingerDown = true;
            lastBeat = index;
        }
    }

    bool fingerDown = false;
    long lastBeat = -1;
};

TEST_F(CalibrationRun, TapsFortyMillisecondsLateOnEveryBeatGiveFortyMilliseconds) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1);
    const std::string saveBefore = Save().dump();
    onFrame = [this] { TapLate(0.040, 0.01); };
    // 100 frames a second: 40 ms is four frames, and the beat 50.
    RunOptions ro;
    ro.fps = 100;
    ASSERT_EQ(Play(json::parse(std::string("[") + kToCalibration + R"(, {"wait": 9.5},
        {"tap": "CalibrationPanel/Btn_Close"}, {"waitPanel": "CalibrationPanel", "closed": true},
        {"waitPanel": "SettingPanel"}, {"quit": true}])"),
                   ro),
              0);
    EXPECT_NEAR(AudioOffsetSetting::SavedMs(), 40, 2);
    std::ifstream file(SavePath().parent_path() / AudioOffsetSetting::kFileName);
    const json settings = json::parse(file, nullptr, false);
    ASSERT_TRUE(settings.is_object());
    EXPECT_NEAR(settings["audio_offset_ms"].get<int>(), 40, 2);
    json save = Save();
    EXPECT_FALSE(save.contains("audio_offset_ms")) << "the save file keeps its format";
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const json& l) {
        return l["kind"] == "log" && l["text"].get<std::string>().find(
                                         "audio offset calibrated: +4") != std::string::npos;
    }));

    // The next start shows the saved offset; a tap counts; Reset puts it back to 0; Esc leaves.
    const std::string calibrated = "+" + std::to_string(AudioOffsetSetting::SavedMs()) + " ms";
    bool escaped = false;
    std::string shownAtOpen;
    int mostTaps = 0;
    onFrame = [&] {
        CalibrationPanel* panel = Calibration();
        if (panel && shownAtOpen.empty())
            shownAtOpen = panel->CtrlView()->Text_Offset->text;
        if (panel)
            mostTaps = std::max(mostTaps, panel->Taps().Count());
        if (panel && !escaped && AudioOffsetSetting::SavedMs() == 0) {
            EXPECT_EQ(panel->CtrlView()->Text_Offset->text, "0 ms");
            escaped = UIManager::Instance()->GetTopPanel() == panel && panel->OnBackKey();
        }
    };
    ASSERT_EQ(Play(json::parse(std::string("[") + kToCalibration + R"(, {"wait": 0.5},
        {"tap": "CalibrationPanel/TapArea"}, {"wait": 0.5},
        {"tap": "CalibrationPanel/Btn_Reset"},
        {"waitPanel": "CalibrationPanel", "closed": true}, {"quit": true}])")),
              0);
    EXPECT_EQ(shownAtOpen, calibrated);
    EXPECT_EQ(mostTaps, 1);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(AudioOffsetSetting::SavedMs(), 0);
}

#if CATGAME_HAVE_SDL
// The thumb keys press where the cats stand, which is where Retry and Reset
// are: each press is still a tap on the beat and the saved offset stays.
TEST_F(CalibrationRun, ThumbKeysTapTheBeatAndPressNoButton) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1);
    {
        std::ofstream(SavePath().parent_path() / AudioOffsetSetting::kFileName)
            << R"({"audio_offset_ms": 40})";
    }
    engine::KeyboardThumbs keys;
    int frames = 0, presses = 0, mostTaps = 0;
    onFrame = [&] {
        CalibrationPanel* panel = Calibration();
        if (!panel)
            return;
        mostTaps = std::max(mostTaps, panel->Taps().Count());
        // One key every half second, down for three frames, left and right in turn.
        const auto side = presses % 2 ? engine::ThumbSide::Right : engine::ThumbSide::Left;
        if (++frames % 30 == 0 && presses < 4) {
            keys.Press(side, +1);
            ++presses;
        } else if (frames % 30 == 3) {
            keys.ReleaseAll();
        }
    };
    ASSERT_EQ(Play(json::parse(std::string("[") + kToCalibration + R"(, {"wait": 2.5},
        {"quit": true}])")),
              0);
    EXPECT_EQ(presses, 4);
    EXPECT_EQ(mostTaps, 4) << "every key a tap, and no Retry to clear them";
    EXPECT_EQ(AudioOffsetSetting::SavedMs(), 40) << "no Reset";
}
#endif

}  // namespace
}  // namespace scripted
