/*
 * Drives the desktop window and its input helpers with hand-made events and checks what the game
 * would see of them: touches, screen size, callbacks and drawn overlay items. Keys and pad sticks
 * both end in the same pair of thumbs, which turn them into touches; an event changes nothing in
 * the touch list until a world frame runs, so the tests send input, run a frame and then look.
 * Input, Screen and Application are reached through static calls, so each fixture sets the size or
 * opens a window before it relies on them. The window tests use a small software-rendered window
 * and a data directory of their own, where the window's notes outlive it and are read by the next
 * one opened. The overlay tests need no window: they build a draw list and search its items.
 */
#include "World.h"
#include "backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "backend/sdl/DesktopOverlay.h"
#include "backend/sdl/GamepadInput.h"
#include "backend/sdl/KeyboardThumbs.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "native/DesktopSdk.h"
#include "native/NativeBridge.h"
#include "platform/ui/UiFixture.h"
#include "render/DrawList.h"
#include "render/Sprite.h"
#include "ui/Widgets.h"

namespace {

using engine::Input;
using engine::KeyboardThumbs;
using engine::ThumbSide;
using engine::TouchPhase;

// Gives null when the finger has no touch in the current frame. The pointer is into the input's
// own list, so tests look the finger up again after each frame instead of keeping it.
const engine::Touch* TouchOf(int finger) {
    for (const auto& t : Input::Touches())
        if (t.fingerId == finger)
            return &t;
    return nullptr;
}

// Runs the thumbs against a bare world, without a window, so a frame is exactly one update of a
// known length.
class ThumbsTest : public ::testing::Test {
  protected:
    // The size has to be known before a key is pressed, since a thumb's place and speed are shares
    // of the screen: at 540 wide the thumbs start at 135 and 405.
    void SetUp() override { engine::Screen::SetSize(540, 1080); }
    // The thumbs move first and the world takes their touches in after, so a slide made in this
    // step is seen in this step. A bare world.RunFrame shows a press or release with no slide
    // added.
    void Frame() {
        thumbs.Update(kDt);
        world.RunFrame(kDt);
    }
    static constexpr float kDt = 1.0f / 60;
    engine::World world;
    KeyboardThumbs thumbs;
};

// The touch goes through its whole life for each key: began, moved, ended, gone.
TEST_F(ThumbsTest, AKeyPutsItsThumbOnItsHalfAndSlidesItWhileHeld) {
    // The start depends on the side alone: a quarter of 540 is 135 and three quarters is 405. The
    // direction only decides which way the thumb then slides.
    const struct {
        ThumbSide side;
        int direction;
        int finger;
        float startX;
    } kCases[] = {
        {ThumbSide::Left, -1, KeyboardThumbs::kLeftFinger, 135},
        {ThumbSide::Left, +1, KeyboardThumbs::kLeftFinger, 135},
        {ThumbSide::Right, -1, KeyboardThumbs::kRightFinger, 405},
        {ThumbSide::Right, +1, KeyboardThumbs::kRightFinger, 405},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("finger " + std::to_string(c.finger) + " direction " +
                     std::to_string(c.direction));
        thumbs.Press(c.side, c.direction);
        // No thumbs.Update here, so the touch is caught at its starting place, before the first
        // slide moves it.
        world.RunFrame(kDt);
        ASSERT_EQ(Input::TouchCount(), 1);
        const engine::Touch* t = TouchOf(c.finger);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->phase, TouchPhase::Began);
        EXPECT_FLOAT_EQ(t->position.x, c.startX);
        EXPECT_FLOAT_EQ(t->position.y, 1080 * KeyboardThumbs::kPressHeight);

        // Half of 540 px a second is 270, and a sixtieth of that is 4.5 px a frame. Several frames
        // are checked because the speed must neither build up nor fade while the key is held.
        for (int i = 0; i < 3; ++i) {
            Frame();
            t = TouchOf(c.finger);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->phase, TouchPhase::Moved);
            // Steady: 0.5 screen widths a second, over the game's 2 px a frame.
            EXPECT_NEAR(t->deltaPosition.x, c.direction * 4.5f, 1e-3f);
            EXPECT_FLOAT_EQ(t->deltaPosition.y, 0);
        }
        // The end is visible for one frame and the next one drops the touch. The list must be
        // empty before the next case, which may use the same finger again.
        thumbs.Release(c.side, c.direction);
        world.RunFrame(kDt);
        t = TouchOf(c.finger);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->phase, TouchPhase::Ended);
        world.RunFrame(kDt);
        EXPECT_EQ(Input::TouchCount(), 0);
    }
}

// Touches are told apart by finger id for their directions; the places 0 and 1 in the list are
// used only where both touches must be alike.
TEST_F(ThumbsTest, OneKeyOnEachSideMovesTwoTouchesInTheSameFrame) {
    thumbs.Press(ThumbSide::Left, +1);
    thumbs.Press(ThumbSide::Right, -1);
    // The first frame reports both touches as begun, so it takes a second one for them to count as
    // moved.
    Frame();
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_GT(TouchOf(KeyboardThumbs::kLeftFinger)->deltaPosition.x, 0);
    EXPECT_LT(TouchOf(KeyboardThumbs::kRightFinger)->deltaPosition.x, 0);
}

// Opposite keys cancel out: -1 and +1 leave the touch down but stationary. Letting go of the -1
// key leaves +1, so the same touch slides right without lifting in between.
TEST_F(ThumbsTest, BothKeysOfAThumbHoldItStillAndItLiftsWithTheLastKey) {
    thumbs.Press(ThumbSide::Left, -1);
    Frame();
    thumbs.Press(ThumbSide::Left, +1);
    Frame();
    Frame();
    EXPECT_EQ(TouchOf(KeyboardThumbs::kLeftFinger)->phase, TouchPhase::Stationary);
    thumbs.Release(ThumbSide::Left, -1);
    Frame();
    EXPECT_EQ(TouchOf(KeyboardThumbs::kLeftFinger)->phase, TouchPhase::Moved);
    EXPECT_GT(TouchOf(KeyboardThumbs::kLeftFinger)->deltaPosition.x, 0);
    // The +1 key has had no release of its own, yet the thumb must lift: this drops every held key
    // at once.
    thumbs.ReleaseAll();
    Frame();
    EXPECT_EQ(TouchOf(KeyboardThumbs::kLeftFinger)->phase, TouchPhase::Ended);
    EXPECT_FALSE(thumbs.IsDown(ThumbSide::Left));
}

// Adds a pad that steers the inherited thumbs, so stick input can be checked through the same
// touches as keys. The callbacks write into one list, which shows both what was called and in what
// order.
class GamepadTest : public ThumbsTest {
  protected:
    // The pad has to be announced before its events count; the tests use the id 99 for one that
    // never was.
    GamepadTest() {
        pad.onPress = [this] { pressed.push_back("A"); };
        pad.onBack = [this] { pressed.push_back("B"); };
        pad.onPause = [this] { pressed.push_back("Start"); };
        pad.Added(kPad);
    }
    static constexpr int kPad = 7;
    // Holds on to the base class's thumbs, which are built before it and destroyed after it.
    engine::GamepadInput pad{thumbs};
    std::vector<std::string> pressed;
};

TEST_F(GamepadTest, EachStickHoldsItsThumbPastTheDeadZoneAndLetsGoBelowIt) {
    struct Step {
        float x;
        bool down;  // the thumb's touch is held after it
        int slide;  // and slides this way
    };
    // The steps build on each other and their order matters: 0.3 is held only because 0.6 came
    // before it. Going from 0.3 to -0.5 turns the slide round while the thumb stays down.
    const Step kSteps[] = {
        {0.2f, false, 0},  {0.34f, false, 0}, {0.6f, true, +1},  {0.3f, true, +1},
        {-0.5f, true, -1}, {0.2f, false, 0},  {-1.0f, true, -1}, {0.0f, false, 0},
    };
    for (const auto stick : {engine::GamepadStick::Left, engine::GamepadStick::Right}) {
        const int finger = stick == engine::GamepadStick::Left ? KeyboardThumbs::kLeftFinger
                                                               : KeyboardThumbs::kRightFinger;
        for (const Step& c : kSteps) {
            SCOPED_TRACE("finger " + std::to_string(finger) + " x " + std::to_string(c.x));
            pad.Axis(kPad, stick, c.x);
            // Two frames, as a fresh push is only begun in the first and slides in the second.
            // After a let-go the first shows the end and the second has no touch left, which is
            // why a missing touch also counts as not down.
            Frame();
            Frame();
            const engine::Touch* t = TouchOf(finger);
            EXPECT_EQ(t && t->phase != TouchPhase::Ended, c.down);
            if (c.down && t) {
                EXPECT_EQ(t->deltaPosition.x > 0 ? 1 : -1, c.slide);
            }
        }
        // The last step has centred the stick; the list must be clear before the other stick takes
        // its turn.
        Frame();
        EXPECT_EQ(Input::TouchCount(), 0);
    }
}

// A pad that vanishes sends no centring of its sticks, so its removal itself has to lift both
// thumbs.
TEST_F(GamepadTest, BothSticksAreTwoTouchesAndAPadPulledOutLetsThemGo) {
    pad.Axis(kPad, engine::GamepadStick::Left, 1);
    pad.Axis(kPad, engine::GamepadStick::Right, -1);
    pad.Axis(99, engine::GamepadStick::Right, 1);  // no such pad
    Frame();
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2) << "the two-thumb start gesture";
    EXPECT_GT(TouchOf(KeyboardThumbs::kLeftFinger)->deltaPosition.x, 0);
    EXPECT_LT(TouchOf(KeyboardThumbs::kRightFinger)->deltaPosition.x, 0);

    // Both sticks are still at full push here, and one frame later both touches must be reported
    // as ended.
    pad.Removed(kPad);
    Frame();
    EXPECT_EQ(TouchOf(KeyboardThumbs::kLeftFinger)->phase, TouchPhase::Ended);
    EXPECT_EQ(TouchOf(KeyboardThumbs::kRightFinger)->phase, TouchPhase::Ended);
    // An axis event arriving after the removal must not bring the thumb back.
    pad.Axis(kPad, engine::GamepadStick::Left, 1);
    Frame();
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "a gone pad steers nothing";

    // The same id is accepted again once it has been added anew. IsDown tells of the hold itself,
    // so one frame is enough.
    pad.Added(kPad);  // plugged in again
    pad.Axis(kPad, engine::GamepadStick::Left, 1);
    Frame();
    EXPECT_TRUE(thumbs.IsDown(ThumbSide::Left));
}

// Each button is pressed and released, yet the list holds one entry for each: a release that also
// fired would double them.
TEST_F(GamepadTest, APressesBGoesBackStartPausesOnTheirPressOnly) {
    using engine::GamepadButton;
    for (const auto b : {GamepadButton::A, GamepadButton::B, GamepadButton::Start}) {
        pad.Button(kPad, b, true);
        pad.Button(kPad, b, false);
    }
    // Would add a fourth entry, a second "A", if events from an unknown pad were let through.
    pad.Button(99, GamepadButton::A, true);
    EXPECT_EQ(pressed, (std::vector<std::string>{"A", "B", "Start"}));
}

/// A window on SDL's dummy video driver: software renderer, events pushed by hand.
class SdlWindowTest : public ::testing::Test {
  protected:
    // The process id in the name keeps test runs side by side out of each other's files. The data
    // path is set before any window opens, because opening one already reads and writes notes
    // there. The key card is off by default, as it would swallow the first mouse press of a test.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("catgame-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        settings.width = 180;
        settings.height = 360;
        settings.software = true;
        settings.showKeysOnFirstStart = false;
    }
    // The window goes first, so that nothing still uses the directory when it is removed.
    void TearDown() override {
        window.reset();
        std::filesystem::remove_all(dir);
    }
    // Settings are handed over here, so a test changes them before calling this. A test that opens
    // twice resets the window first: otherwise the new one would be built while the old one still
    // lives.
    void Open() {
        window = std::make_unique<engine::SdlWindow>(settings);
        ASSERT_TRUE(window->Open());
    }
    // Hands the event straight to the window, past SDL's queue, so it takes effect before the next
    // line of the test. Fields not set stay zero.
    void Key(SDL_Keycode key, bool down, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        window->HandleEvent(e);
    }
    // SDL keeps motion and button events in different members of one union, so the position must
    // go into the member that belongs to the type. Here y counts from the top, as SDL gives it.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        window->HandleEvent(e);
    }

    engine::World world;
    std::filesystem::path dir;
    engine::SdlWindowSettings settings;
    std::unique_ptr<engine::SdlWindow> window;
};

// 180 x 360 is exactly twice as high as wide, so the picture fills the window and the screen's
// size equals the window's.
TEST_F(SdlWindowTest, OpensAndTellsTheScreenItsSize) {
    Open();
    EXPECT_TRUE(window->isSoftware());
    EXPECT_EQ(engine::Screen::Width(), 180);
    EXPECT_EQ(engine::Screen::Height(), 360);
    EXPECT_FALSE(window->IsHeadless());
}

TEST_F(SdlWindowTest, AVirtualGamepadPlugsInSteersPressesAndPullsOut) {
    // The dummy driver's window never has the focus, which SDL needs for pads.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Open();
    std::vector<std::string> calls;
    window->onBack = [&] { calls.push_back("back"); };
    window->onPress = [&] { calls.push_back("press"); };
    window->onPause = [&] { calls.push_back("pause"); };
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each axis or button the pad claims to have: with n of them, (1 << n) - 1 sets
    // the lowest n bits.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL sets a virtual pad's axes and buttons through an open joystick, so the test needs a
    // handle of its own beside whatever the window opens.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    // The pad was attached after the window opened, so the window learns of it only from the event
    // taken up here.
    window->PollEvents();
    EXPECT_EQ(window->gamepads().Count(), 1) << "hot-plugged";

    // The ends of SDL's axis range, full left and full right, which lie well past the dead zone.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    window->PollEvents();
    EXPECT_TRUE(window->thumbs().IsDown(ThumbSide::Left));
    EXPECT_TRUE(window->thumbs().IsDown(ThumbSide::Right));
    for (const auto button :
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
        // A virtual pad's state is looked at when events are polled. Without a poll between press
        // and release the button would be up again before it was ever seen down.
        SDL_JoystickSetVirtualButton(stick, button, SDL_PRESSED);
        window->PollEvents();
        SDL_JoystickSetVirtualButton(stick, button, SDL_RELEASED);
        window->PollEvents();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "back", "pause"}));

    // The sticks are left at full push on purpose: pulling the pad out must free the thumbs
    // without any centring event.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    window->PollEvents();
    EXPECT_EQ(window->gamepads().Count(), 0);
    EXPECT_FALSE(window->thumbs().IsDown(ThumbSide::Left)) << "pulled out mid-push";
    EXPECT_FALSE(window->thumbs().IsDown(ThumbSide::Right));
}

// The position is read straight after the press, before an update can slide the thumb, so it is
// the start place: 45 is a quarter of the 180 px width and 135 three quarters.
TEST_F(SdlWindowTest, KeysMapToTheirThumbs) {
    Open();
    const struct {
        SDL_Keycode key;
        ThumbSide side;
    } kCases[] = {{SDLK_a, ThumbSide::Left},     {SDLK_d, ThumbSide::Left},
                  {SDLK_LEFT, ThumbSide::Right}, {SDLK_RIGHT, ThumbSide::Right},
                  {SDLK_j, ThumbSide::Right},    {SDLK_l, ThumbSide::Right}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        Key(c.key, true);
        EXPECT_TRUE(window->thumbs().IsDown(c.side));
        EXPECT_EQ(window->thumbs().Position(c.side).x, c.side == ThumbSide::Left ? 45 : 135);
        Key(c.key, false);
        EXPECT_FALSE(window->thumbs().IsDown(c.side));
    }
}

// SDL counts y from the top and the game from the bottom, so 60 in a window 360 high becomes 360 -
// 60 = 300.
TEST_F(SdlWindowTest, TheMouseIsOneTouchWithYFromTheBottom) {
    Open();
    Mouse(SDL_MOUSEBUTTONDOWN, 30, 60);
    world.RunFrame(1.0f / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, engine::SdlWindow::kMouseFinger);
    EXPECT_EQ(Input::GetTouch(0).position, (engine::Vector2{30, 300}));
    Mouse(SDL_MOUSEMOTION, 40, 60);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    Mouse(SDL_MOUSEBUTTONUP, 40, 60);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

// SDL's finger ids can be any number, so each finger down is given the lowest free id from
// kFirstFinger up. Its places are shares of the window: 0.25 of 180 is 45, and 0.5 of 360 is 180
// from either edge.
TEST_F(SdlWindowTest, FingersBecomeTouchesWithTheirOwnIds) {
    Open();
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        window->HandleEvent(e);
    };
    finger(SDL_FINGERDOWN, 777, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 9001, 0.75f, 0.5f);
    world.RunFrame(1.0f / 60);
    ASSERT_EQ(Input::TouchCount(), 2);
    const engine::Touch* a = TouchOf(engine::SdlWindow::kFirstFinger);
    const engine::Touch* b = TouchOf(engine::SdlWindow::kFirstFinger + 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->position, (engine::Vector2{45, 180}));
    EXPECT_EQ(b->position, (engine::Vector2{135, 180}));
    finger(SDL_FINGERUP, 777, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 555, 0.1f, 0.1f);  // takes the freed id
    // The lifted finger and the new one share an id within one frame. After the second frame the
    // old touch's end has passed, leaving the new finger and the one that never lifted.
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);
    EXPECT_NE(TouchOf(engine::SdlWindow::kFirstFinger), nullptr);
    EXPECT_EQ(Input::TouchCount(), 2);
}

// The window only reports the wish to quit and stays open, so the test can go on using it. The
// close event and Ctrl+Q make the two.
TEST_F(SdlWindowTest, CloseAndCtrlQAskToQuitAndFocusReachesTheApp) {
    Open();
    int quits = 0;
    window->onQuit = [&] { ++quits; };
    SDL_Event close{};
    close.type = SDL_QUIT;
    window->HandleEvent(close);
    Key(SDLK_q, true, KMOD_LCTRL);
    Key(SDLK_q, true);  // without Ctrl it is no quit
    EXPECT_EQ(quits, 2);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The key is held when the focus goes. Its release would then be sent elsewhere, so the window
    // has to let go of the thumb by itself.
    Key(SDLK_d, true);
    window->HandleEvent(focus);
    EXPECT_FALSE(engine::Application::IsFocused());
    EXPECT_FALSE(window->thumbs().IsDown(ThumbSide::Left));  // no key stays stuck
    // Losing the focus and being minimised are told to the app separately: the first clears
    // IsFocused, this one sets IsPaused until the window is restored.
    focus.window.event = SDL_WINDOWEVENT_MINIMIZED;
    window->HandleEvent(focus);
    EXPECT_TRUE(engine::Application::IsPaused());
    focus.window.event = SDL_WINDOWEVENT_RESTORED;
    window->HandleEvent(focus);
    EXPECT_FALSE(engine::Application::IsPaused());
}

// The window leaves a marker file in the data directory when it shows the card. The setting stays
// on for the second window, so the file alone keeps the card away.
TEST_F(SdlWindowTest, TheKeyCardShowsOnceAndTakesTheFirstPress) {
    settings.showKeysOnFirstStart = true;
    Open();
    EXPECT_TRUE(window->overlay().KeysShown());
    EXPECT_TRUE(std::filesystem::exists(dir / engine::SdlWindow::kKeysShownFile));
    Mouse(SDL_MOUSEBUTTONDOWN, 30, 60);
    EXPECT_FALSE(window->overlay().KeysShown());
    // A touch would only show up after a frame, so one is run before checking that there is none.
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Input::TouchCount(), 0);  // the dismissing click is not the game's

    window.reset();
    Open();
    EXPECT_FALSE(window->overlay().KeysShown());
}

// Unlike a mouse click, which the card uses up, a finger does both: it closes the card and begins
// a touch.
TEST_F(SdlWindowTest, AFingerPutsTheKeyCardAwayAndIsTheGamesTouch) {
    settings.showKeysOnFirstStart = true;
    Open();
    ASSERT_TRUE(window->overlay().KeysShown());
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    window->HandleEvent(e);
    EXPECT_FALSE(window->overlay().KeysShown());
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Input::TouchCount(), 1) << "a phone player's first touch is not lost to the card";
}

// The picture is never wider than half its height. At 800 x 700 it is 350 wide with bars; 400 x
// 1000 is already narrower than 500 and is filled whole. At 1 x 1 half the height would round down
// to nothing, so the width stays 1.
TEST(FitPictureTest, AWindowWiderThanThePortraitPictureFlanksItWithBars) {
    const struct {
        int outW, outH;
        engine::PictureSize want;
    } kCases[] = {
        {540, 1080, {540, 1080, false}}, {400, 1000, {400, 1000, false}},  // a taller phone
        {800, 700, {350, 700, true}},    {700, 900, {450, 900, true}},
        {1920, 1080, {540, 1080, true}}, {1, 1, {1, 1, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        const engine::PictureSize got = engine::FitPicture(c.outW, c.outH);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
        EXPECT_EQ(got.letterboxed, c.want.letterboxed);
    }
}

// The picture is 350 wide in a window of 800, which leaves (800 - 350) / 2 = 225 for each bar. A
// press at x = 225 must therefore reach the game as 0.
TEST_F(SdlWindowTest, AWideWindowDrawsThePortraitPictureBetweenBars) {
    settings.width = 800;
    settings.height = 700;
    settings.screenshotPath = (dir / "wide.png").string();
    settings.screenshotAt = -1;
    Open();
    EXPECT_EQ(engine::Screen::Width(), 350) << "the game lays out the portrait picture";
    EXPECT_EQ(engine::Screen::Height(), 700);
    // Through SDL's queue, which maps window places into the picture's.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    // SDL maps the place only for events that carry the id of the renderer's window; without it
    // 225 would arrive unchanged.
    press.button.windowID = SDL_GetWindowID(SDL_RenderGetWindow(window->renderer()));
    press.button.x = 225;  // the picture's left edge
    press.button.y = 350;
    SDL_PushEvent(&press);
    window->PollEvents();
    world.RunFrame(1.0f / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 0, 1) << "the bar is left out";
    EXPECT_NEAR(Input::GetTouch(0).position.y, 350, 1);
    press.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&press);
    window->PollEvents();
    world.Run(*window, 3);
    window->Finish();
    SDL_Surface* shot = IMG_Load(settings.screenshotPath.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 800) << "the shot is the window, bars and all";
    EXPECT_EQ(shot->h, 700);
    SDL_FreeSurface(shot);
}

// The note holds x, y, width and height as plain numbers. The windows opened here go through what
// may decide the size in turn: the settings, a good note, keepSize over the note, and an
// unreadable note.
TEST_F(SdlWindowTest, TheWindowsSizeIsKeptForTheNextStartAndF11ShowsThePictureAtTheDisplaysPixels) {
    settings.rememberPlace = true;
    Open();
    window->Finish();
    window.reset();
    const auto note = dir / engine::SdlWindow::kPlaceFile;
    std::ifstream in(note);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(in >> x >> y >> w >> h);
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 360);

    // The temporary stream is closed at the end of the statement, so the note is on disk before
    // the window opens.
    std::ofstream(note) << "0 0 240 480\n";
    Open();
    EXPECT_EQ(engine::Screen::Width(), 240);
    EXPECT_EQ(engine::Screen::Height(), 480);
    window.reset();
    settings.keepSize = true;  // --window given: its size wins
    Open();
    EXPECT_EQ(engine::Screen::Width(), 180);
    window.reset();
    std::ofstream(note) << "not a place\n";
    settings.keepSize = false;
    Open();
    EXPECT_EQ(engine::Screen::Width(), 180) << "a bad note is passed over";

    // The dummy driver may refuse full screen, in which case the rest is skipped, while the checks
    // on the note above have already run.
    Key(SDLK_F11, true);
    if (!window->IsFullscreen())
        GTEST_SKIP() << "this video driver has no full screen";
    // Drawn at the display's own pixels, not the window's picture scaled up.
    int ow = 0, oh = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(window->renderer(), &ow, &oh), 0);
    // The display's shape is not known beforehand, so the wanted width is worked out from the
    // renderer's real output. On a display of 1920 x 1080 it would be 540.
    const engine::PictureSize full = engine::FitPicture(ow, oh);
    EXPECT_GT(oh, 360);
    EXPECT_EQ(engine::Screen::Width(), full.w);
    EXPECT_EQ(engine::Screen::Height(), oh);
    Key(SDLK_F11, true);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(engine::Screen::Width(), 180) << "the window's picture again";
    EXPECT_EQ(engine::Screen::Height(), 360);
}

// The old note must survive a write that fails, byte for byte, and the failed attempt must clean
// up after itself.
TEST_F(SdlWindowTest, AFullDiskLeavesTheKeptPlaceWhole) {
    settings.rememberPlace = true;
    const auto note = dir / engine::SdlWindow::kPlaceFile;
    const std::string kept = "0 0 240 480\n";
    std::ofstream(note) << kept;
    Open();
    {
        // The limit lasts for this block only: the window is opened before it, and the note is
        // read back after it is lifted.
        testing_support::FileSizeLimit full(4);
        window->Finish();
    }
    std::ifstream in(note);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files.push_back(e.path().filename().string());
    // The note is the one file expected, as the key card is off and so leaves no marker.
    EXPECT_EQ(files, std::vector<std::string>{engine::SdlWindow::kPlaceFile})
        << "no temporary left";
}

TEST_F(SdlWindowTest, ScreenshotsArePngsOfTheWindowSize) {
    for (double at : {-1.0, 0.05}) {
        SCOPED_TRACE("at " + std::to_string(at));
        settings.screenshotPath = (dir / "shot.png").string();
        settings.screenshotAt = at;
        // Both passes use the same file name, so the old shot is removed first; otherwise the
        // second pass could succeed on the first one's picture.
        std::filesystem::remove(settings.screenshotPath);
        Open();
        world.Run(*window, 6);
        window->Finish();
        SDL_Surface* s = IMG_Load(settings.screenshotPath.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 180);
        EXPECT_EQ(s->h, 360);
        SDL_FreeSurface(s);
        window.reset();
    }
}

// While the card is up it takes every press, wherever it lands, but only the close button ends the
// ad.
TEST(DesktopOverlayTest, TheAdCardCoversTheGameAndItsCloseButtonEndsTheAd) {
    engine::World world;
    engine::native::DesktopSdkSettings s;
    // No time passes in this test, so the countdown must still read the full "3".
    s.adSeconds = 3;
    engine::native::DesktopSdk sdk(world, s);
    engine::DesktopOverlay overlay;
    overlay.SetSdk(&sdk);
    EXPECT_FALSE(overlay.Press({10, 10}, 540, 1080));  // nothing shown: the game's press

    auto ads =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMediationManager", "getInstance");
    ASSERT_TRUE(ads);
    ads->Call("OrvaneShowRewardAdHost", {std::string("revive")});
    ASSERT_TRUE(overlay.AdShown());
    engine::DrawList list;
    overlay.Build(list, 540, 1080);
    bool countdown = false;
    for (const auto& item : list.items)
        countdown = countdown || (item.kind == engine::DrawItemKind::Text && item.text == "3");
    EXPECT_TRUE(countdown);

    EXPECT_TRUE(overlay.Press({10, 10}, 540, 1080));  // covered, but not closed
    EXPECT_TRUE(overlay.AdShown());
    // Worked out for the same size as the presses, since the button's place depends on the screen.
    const engine::Rect close = engine::DesktopOverlay::CloseButtonRect(540, 1080);
    EXPECT_TRUE(overlay.Press(close.center(), 540, 1080));
    EXPECT_FALSE(overlay.AdShown());
}

// Builds a fresh list on each call, so it shows the overlay's state at that moment, with the texts
// in drawing order.
std::vector<std::string> OverlayTexts(const engine::DesktopOverlay& overlay) {
    engine::DrawList list;
    overlay.Build(list, 540, 1080);
    std::vector<std::string> texts;
    for (const auto& item : list.items)
        if (item.kind == engine::DrawItemKind::Text)
            texts.push_back(item.text);
    return texts;
}

// Compares whole texts, not parts of them: "life" is not found inside a longer caption.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The sdk is running each of these ads either way; the overlay alone decides whether it is seen.
// Turning the setting on reveals the ad already running, without asking for it again.
TEST(DesktopOverlayTest, OnlyAskedForAdsGetACardUnlessAllAreToBeSeen) {
    engine::World world;
    engine::native::DesktopSdk sdk(world, {});
    auto ads =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMediationManager", "getInstance");
    ASSERT_TRUE(ads);
    const struct {
        const char* method;
        const char* title;
    } kUnasked[] = {
        {"OrvaneShowSplashADWithHost", "Splash ad"},
        {"OrvaneShowInterstitialHost", "Interstitial ad"},
        {"OrvaneShowNativeHost", "Native ad"},
    };
    for (const auto& c : kUnasked) {
        SCOPED_TRACE(c.method);
        engine::DesktopOverlay overlay;
        overlay.SetSdk(&sdk);
        // Put up before the ad, so there are two cards to choose between: the key card is hidden
        // while the ad's card shows and comes back when the ad closes.
        overlay.ShowKeys();
        ads->Call(c.method, {std::string("Home")});
        ASSERT_TRUE(sdk.CurrentAd());
        EXPECT_FALSE(overlay.AdShown());
        EXPECT_TRUE(OverlayTexts(overlay).size() > 1) << "the key card, not the ad";
        EXPECT_TRUE(overlay.KeysShown());
        overlay.SetShowUnaskedAds(true);
        EXPECT_TRUE(overlay.AdShown());
        EXPECT_FALSE(overlay.KeysShown()) << "the key card waits for the ad card";
        const auto texts = OverlayTexts(overlay);
        EXPECT_TRUE(Has(texts, c.title));
        EXPECT_FALSE(Has(texts, "Home")) << "never the placement's name";
        EXPECT_FALSE(Has(texts, "Keys"));
        // The sdk is shared by all the passes while the overlay is new in each, so the ad must be
        // closed before the next one is asked for.
        sdk.CloseCurrentAd();
        EXPECT_TRUE(overlay.KeysShown());
    }
}

TEST(DesktopOverlayTest, TheKeyCardIsDrawnWithTheGamesCardArtAndFadesAtItsEnd) {
    engine::World world;
    engine::DesktopOverlay overlay;
    overlay.ShowKeys();
    // Returns the file names of the pictures, without folder and extension, in drawing order, and
    // the alpha of the last text drawn.
    const auto artAndInk = [&] {
        engine::DrawList list;
        overlay.Build(list, 540, 1080);
        std::vector<std::string> art;
        float inkAlpha = 0;
        for (const auto& item : list.items) {
            if (item.sprite)
                art.push_back(std::filesystem::path(item.sprite->texturePath()).stem().string());
            if (item.kind == engine::DrawItemKind::Text)
                inkAlpha = item.color.a;
        }
        return std::pair{art, inkAlpha};
    };
    auto [art, ink] = artAndInk();
    EXPECT_EQ(art, (std::vector<std::string>{"Card", "CardHeader"}));
    EXPECT_FLOAT_EQ(ink, 1);
    // Leaves half a second of the card's time, at which point its text must be at half strength.
    overlay.Update(engine::DesktopOverlay::kKeysSeconds - 0.5f);
    EXPECT_FLOAT_EQ(artAndInk().second, 0.5f);
}

// The sdk counts the banner as shown from the start, while the overlay draws it only once unasked
// ads are wanted. It never counts as an ad card, so AdShown stays false.
TEST(DesktopOverlayTest, ABannerIsDrawnOnlyWhenAllAdsAreToBeSeen) {
    engine::World world;
    engine::native::DesktopSdk sdk(world, {});
    engine::DesktopOverlay overlay;
    overlay.SetSdk(&sdk);
    auto ads =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMediationManager", "getInstance");
    ASSERT_TRUE(ads);
    ads->Call("OrvaneShowBannerView", {});
    ASSERT_TRUE(sdk.BannerShown());
    EXPECT_FALSE(Has(OverlayTexts(overlay), "Banner ad"));
    overlay.SetShowUnaskedAds(true);
    EXPECT_TRUE(Has(OverlayTexts(overlay), "Banner ad"));
    EXPECT_FALSE(overlay.AdShown()) << "a strip, not a card over the game";
    ads->Call("OrvaneHideBannerView", {});
    EXPECT_FALSE(Has(OverlayTexts(overlay), "Banner ad"));
}

// Without a caption function the card uses a general line. With one, the placement's name goes in
// and the player's text comes out; the name itself is not drawn.
TEST(DesktopOverlayTest, ARewardedAdSaysWhatItIsFor) {
    engine::World world;
    engine::native::DesktopSdk sdk(world, {});
    engine::DesktopOverlay overlay;
    overlay.SetSdk(&sdk);
    auto ads =
        engine::native::CallStatic("com.quenta.orvane.OrvaneMediationManager", "getInstance");
    ASSERT_TRUE(ads);
    ads->Call("OrvaneShowRewardAdHost", {std::string("life")});
    EXPECT_TRUE(Has(OverlayTexts(overlay), "Watch for a reward"));
    overlay.SetRewardCaption([](const std::string& placement) {
        return placement == "life" ? "Watch for 2 extra hearts" : "";
    });
    const auto texts = OverlayTexts(overlay);
    EXPECT_TRUE(Has(texts, "Watch for 2 extra hearts"));
    EXPECT_FALSE(Has(texts, "life"));
}

// Needs both a window for the key and the UI fixture for a field that can be edited. The window is
// made by the test itself.
class EscapeTest : public engine::test::UiFixture {
  protected:
    // The frame after the event gives the UI its turn to react, for example to end an edit.
    void Escape() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        window->HandleEvent(e);
        Frames(1);
    }
    std::unique_ptr<engine::SdlWindow> window;
};

TEST_F(EscapeTest, IsTheAppsBackKeyUnlessACardIsUpAndEndsAnEditFirst) {
    engine::SdlWindowSettings s;
    s.width = 180;
    s.height = 360;
    s.software = true;
    s.showKeysOnFirstStart = false;
    window = std::make_unique<engine::SdlWindow>(s);
    ASSERT_TRUE(window->Open());
    Escape();  // no back action given: nothing happens
    int backs = 0;
    window->onBack = [&] { ++backs; };
    Escape();
    EXPECT_EQ(backs, 1);

    window->overlay().ShowKeys();
    Escape();  // closes the key card only
    EXPECT_FALSE(window->overlay().KeysShown());
    EXPECT_EQ(backs, 1);

    engine::RectTransform* rect = Rect("Field", nullptr, {0, 0}, {400, 100});
    auto* field = rect->gameObject()->AddComponent<engine::InputField>();
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    // With a field being edited the key does two things: the field loses its focus and the back
    // action still runs, taking the count from 1 to 2.
    Escape();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(backs, 2);
    // Closed here because its back action refers to the local counter, and so that it is gone
    // before the fixture is torn down.
    window.reset();
}

}  // namespace
