// A song played with a gamepad, as a couch player does: both sticks start it
// from the main screen, the left stick steers the left cat, Start pauses, A
// resumes and, on the results, leads on.

#include <string>
#include <vector>

#include "ScriptedFixture.h"
#include "backend/sdl/GamepadInput.h"
#include "backend/sdl/KeyboardThumbs.h"
#include "engine/Time.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Playing/PlayingPanel.h"
#include "screens/Playing/PlayingPanelCtrl.h"
#include "screens/Settlement/SettlementPanel.h"
#include "ui/UIManager.h"

namespace scripted {
namespace {

using DemoLogic::PlayingPanel;
using DemoLogic::SettlementPanel;
using DemoLogic::UIManager;
using engine::GamepadButton;
using engine::GamepadStick;

// Null covers three cases: no UIManager yet, no such panel, or a panel that exists but is closed.
// Callers can therefore read a non-null result as "on screen now".
template <class P>
P* OpenPanel() {
    auto* ui = UIManager::Instance();
    P* p = ui ? ui->GetPanel<P>() : nullptr;
    return p && ui->IsOpen(p) ? p : nullptr;
}

// `pad` is built from `thumbs`, and members are constructed in declaration order, so `thumbs` has
// to stay declared first.
class GamepadScenario : public ScriptedRun {
  protected:
    static constexpr int kPad = 3;
    engine::KeyboardThumbs thumbs;
    engine::GamepadInput pad{thumbs};
};

TEST_F(GamepadScenario, BothSticksStartASongTheLeftSteersStartPausesAndALeadsOn) {
    // Coins only: a missed coin costs nothing, so the run ends completed whatever is caught.
    WriteContent({{1, json::array({Food(1, 5, 1000, -1), Food(2, 5, 1200, -2)})}});
    ReturningPlayer(1);
    pad.onPress = [] { UIManager::PressPressKey(); };
    pad.onBack = [] { UIManager::PressBackKey(); };
    pad.onPause = [] { UIManager::PressPauseKey(); };
    pad.Added(kPad);

    // The steps advance inside onFrame, while the script passed to Play only waits for panels and
    // quits. `frames` counts within a step. Steer hands over to Pause without zeroing it, which is
    // harmless because Pause lasts one frame and zeroes it itself.
    enum class Step { Start, Steer, Pause, Resume, Continue, Play, Results, Done };
    Step step = Step::Start;
    int frames = 0;
    float catAtStart = 0, catSteered = 0;
    bool paused = false, resumed = false, ledOn = false;
    onFrame = [&] {
        thumbs.Update(1.0f / 60);
        ++frames;
        PlayingPanel* play = OpenPanel<PlayingPanel>();
        // Looked up afresh each frame, and dereferenced only once GameBegin has been seen set.
        auto* cat = DemoLogic::GameRoot::Instance()->ActorCtrl->m_CurActor_Left;
        switch (step) {
            case Step::Start:
                // Holds the count at zero until a panel is up, so the sticks move on the 30th
                // frame with the main screen open.
                if (!OpenPanel<DemoLogic::UiMainPanel>() && !play)
                    frames = 0;
                if (frames == 30) {  // the main screen is in
                    pad.Axis(kPad, GamepadStick::Left, -1);
                    pad.Axis(kPad, GamepadStick::Right, 1);
                }
                if (play && DemoLogic::GameRoot::Instance()->GameBegin) {
                    pad.Axis(kPad, GamepadStick::Left, 0);
                    pad.Axis(kPad, GamepadStick::Right, 0);
                    catAtStart = cat->transform()->position().x;
                    step = Step::Steer;
                    frames = 0;
                }
                break;
            case Step::Steer:
                // Replaces the reading taken when the song began, so that movement left over from
                // the start is not counted as steering. The stick is pushed at frame 21 and the
                // cat read at frame 40, which leaves 19 frames to travel more than 0.3.
                if (frames == 20)  // the glide home is over
                    catAtStart = cat->transform()->position().x;
                if (frames == 21)
                    pad.Axis(kPad, GamepadStick::Left, 0.9f);
                if (frames == 40) {
                    pad.Axis(kPad, GamepadStick::Left, 0.1f);
                    catSteered = cat->transform()->position().x;
                    step = Step::Pause;
                }
                break;
            case Step::Pause:
                pad.Button(kPad, GamepadButton::Start, true);
                // Read in the same frame as the press, so the pause panel has to open within the
                // Button call; Resume likewise expects it to close within its own.
                paused = play && play->Widgets()->Panel_Pause->activeInHierarchy();
                step = Step::Resume;
                frames = 0;
                break;
            case Step::Resume:
                if (frames == 30) {
                    pad.Button(kPad, GamepadButton::A, true);
                    resumed = play && !play->Widgets()->Panel_Pause->activeInHierarchy();
                    step = Step::Continue;
                    frames = 0;
                }
                break;
            // The count stays at zero while Panel_Resume is hidden, so passing 30 means the sticks
            // have already been pushed; a GameBegin still set from before the pause cannot end
            // this step early. The check stands before the reset because the panel may close in
            // the very frame the game begins, and zeroing first would lose that count.
            case Step::Continue:
                // Resumed, the run rewinds and then waits for the two thumbs again.
                if (frames > 30 && DemoLogic::GameRoot::Instance()->GameBegin) {
                    pad.Axis(kPad, GamepadStick::Left, 0);
                    pad.Axis(kPad, GamepadStick::Right, 0);
                    step = Step::Play;
                    break;
                }
                if (!play || !play->Widgets()->Panel_Resume->activeInHierarchy())
                    frames = 0;
                if (frames == 30) {
                    // The sticks go towards each other here, where the first start pushed them
                    // apart.
                    pad.Axis(kPad, GamepadStick::Left, 1);
                    pad.Axis(kPad, GamepadStick::Right, -1);
                }
                break;
            case Step::Play:
                if (OpenPanel<SettlementPanel>()) {
                    step = Step::Results;
                    frames = 0;
                }
                break;
            case Step::Results:
                if (frames == 4 * 60) {  // the tally is over
                    pad.Button(kPad, GamepadButton::A, true);
                    step = Step::Done;
                    frames = 0;
                }
                break;
            case Step::Done:
                // Sampled once: 240 frames on the results plus these 30 make 270, or 4.5 seconds
                // at 60 a second, inside the script's closing wait of 5. Either a closed panel or
                // a nonzero curState counts as led on.
                if (frames == 30)
                    ledOn = !OpenPanel<SettlementPanel>() ||
                            OpenPanel<SettlementPanel>()->curState != 0;
                break;
        }
    };
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"waitPanel": "PlayingPanel"},
        {"waitPanel": "SettlementPanel"}, {"wait": 5}, {"quit": true}])")),
              0);
    // Exactly one, although the sticks make a gesture twice: the one that resumes the run must not
    // log another.
    EXPECT_EQ(Analytics("Click_ToPlay").size(), 1u) << "the two sticks' gesture started it";
    // A run that never got as far as Steer leaves both at 0 and fails here.
    EXPECT_GT(catSteered, catAtStart + 0.3f) << "the left stick steered the left cat right";
    EXPECT_TRUE(paused) << "Start pressed the pause button";
    EXPECT_TRUE(resumed) << "A pressed Resume";
    EXPECT_TRUE(ledOn) << "A pressed Next on the results";
}

}  // namespace
}  // namespace scripted
