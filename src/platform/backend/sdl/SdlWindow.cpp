/*
 * Runs the game in an SDL window: it turns SDL events into engine touches, text, scrolls and stick
 * moves, and shows the engine's draw list through a presenter. Open must succeed before any
 * drawing. A frame then runs as NextFrameDelta (sleep and measure), PollEvents (stamp the frame's
 * start, handle input) and Present (draw, then use spare time to prepare later work). Finish ends
 * the run. UpdateSize owns the picture size that drawing, the overlay and pointer mapping share.
 * Pointer places reach the engine in picture pixels, with y counted up from the bottom.
 */
#include "backend/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "audio/AudioResources.h"
#include "backend/sdl/SdlPresenter.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "render/DrawList.h"
#include "render/Prewarm.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/Widgets.h"

namespace engine {
namespace {

/// An installed game links its fonts beside its resources; a build-tree run
/// uses the system's.
void PreferResourceFonts(SdlPresenterSettings& settings) {
    // Only the file name of each configured path counts: "/usr/share/fonts/Some.ttf" is looked up
    // as "fonts/Some.ttf". The two fonts are decided separately, and one that isn't found keeps
    // its configured path.
    for (std::string* path : {&settings.fontPath, &settings.boldFontPath}) {
        const std::string own = Application::FindResourceFile(
            "fonts/" + std::filesystem::path(*path).filename().string());
        if (!own.empty())
            *path = own;
    }
}

/// Where no GPU renders, the software renderer keeps memory low (GL through
/// llvmpipe costs about 80 MB more).
bool HasRenderNode() {
    std::error_code ec;
    // With an error code passed in, a missing /dev/dri gives an empty loop instead of an
    // exception, so the answer is then false. A name such as "renderD128" matches; "card0" does
    // not.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

// A window's place as the note file holds it. x and y may be negative, for a display left of or
// above the main one; ReadPlace bounds only w and h.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};

// Has three results: nothing when the file is missing, malformed or has a side outside 64 to
// 16384; the noted place when a display still shows enough of it; otherwise the noted size,
// centred. It asks SDL for the displays, so video must be started first.
std::optional<Place> ReadPlace(const std::filesystem::path& file) {
    std::ifstream in(file);
    Place p;
    if (!(in >> p.x >> p.y >> p.w >> p.h) || p.w < 64 || p.h < 64 || p.w > 16384 || p.h > 16384)
        return std::nullopt;
    // Only a place some display still shows (a monitor may have gone).
    const SDL_Rect r{p.x, p.y, p.w, p.h};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        SDL_Rect overlap;
        // At least 64 x 64 pixels must lie on one single display. On a lone 1920-wide display, a
        // window noted at x = 1900 shows only 20 columns and is centred instead; at x = 1800 it
        // shows 120 and stays, if its height fits as well.
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&r, &bounds, &overlap) &&
            overlap.w >= 64 && overlap.h >= 64)
            return p;
    }
    Place centred = p;
    centred.x = centred.y = SDL_WINDOWPOS_CENTERED;
    return centred;
}

/// A key that slides a keyboard thumb, the same table for down and up.
struct ThumbKey {
    SDL_Keycode key;
    ThumbSide side;
    // -1 slides the thumb left, +1 right.
    int direction;
};

// These are key codes, not scan codes, so they follow the letters of the user's keyboard layout.
// Two keys may share one side and direction, as Left and J do.
constexpr ThumbKey kThumbKeys[] = {
    {SDLK_a, ThumbSide::Left, -1},      {SDLK_d, ThumbSide::Left, +1},
    {SDLK_LEFT, ThumbSide::Right, -1},  {SDLK_j, ThumbSide::Right, -1},
    {SDLK_RIGHT, ThumbSide::Right, +1}, {SDLK_l, ThumbSide::Right, +1},
};

// The pointer leads into the static table, so it stays valid for the whole run; null means the key
// moves no thumb.
const ThumbKey* FindThumbKey(SDL_Keycode key) {
    for (const ThumbKey& k : kThumbKeys)
        if (k.key == key)
            return &k;
    return nullptr;
}

}  // namespace

SdlWindow::SdlWindow(SdlWindowSettings settings) : m_Settings(std::move(settings)) {
    m_Pacer.SetFixedStep(m_Settings.fixedStep);
    onQuit = [] { Application::Quit(); };
    // The gamepad callbacks look up the window's own handlers when they fire, so those may be set
    // or replaced after construction. They capture this, which ties them to this object's address.
    m_Gamepads.onBack = [this] {
        if (onBack)
            onBack();
    };
    m_Gamepads.onPress = [this] {
        if (onPress)
            onPress();
    };
    m_Gamepads.onPause = [this] {
        if (onPause)
            onPause();
    };
}

// Undoes Open in reverse and copes with an Open that stopped halfway, since each step is checked.
// The presenter draws with the renderer, so it goes first; the renderer goes before its window,
// and pads are closed before their subsystem ends.
SdlWindow::~SdlWindow() {
    if (m_Metrics)
        SetFontMetrics(nullptr);
    m_Presenter.reset();
    m_Metrics.reset();
    if (m_Renderer)
        SDL_DestroyRenderer(m_Renderer);
    if (m_Window)
        SDL_DestroyWindow(m_Window);
    for (const auto& [id, pad] : m_Controllers)
        SDL_GameControllerClose(pad);
    if (m_StartedControllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_StartedVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Does nothing when a renderer already exists. On failure it returns false and leaves what it has
// made so far to the destructor.
bool SdlWindow::Open() {
    if (m_Renderer)
        return true;
    // An explicit setting wins; the render node is looked for only when there is none.
    m_Software = m_Settings.software.value_or(!HasRenderNode());
    // The hints must be set before SDL starts video and makes the window. This one keeps SDL from
    // putting the window's surface through a 3D renderer, which would bring back the memory that
    // software drawing saves.
    if (m_Software)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Fingers and the mouse stay apart: each becomes its own touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL would otherwise turn SIGINT and SIGTERM into quit events; this leaves the signals to the
    // program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError(std::string("SDL window: no video: ") + SDL_GetError());
        return false;
    }
    // Noted at once, so the destructor balances this start even when a later step fails. Missing
    // gamepad support, unlike missing video, is only a warning.
    m_StartedVideo = true;
    // Pads already plugged in arrive as "added" events with the first poll.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        m_StartedControllers = true;
    else
        LogWarning(std::string("SDL window: no gamepads: ") + SDL_GetError());
    Place place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, m_Settings.width),
                std::max(1, m_Settings.height)};
    if (m_Settings.rememberPlace) {
        if (const auto kept =
                ReadPlace(std::filesystem::path(Application::PersistentDataPath()) / kPlaceFile)) {
            place.x = kept->x;
            place.y = kept->y;
            // With keepSize the note gives only the position, and the size comes from the
            // settings.
            if (!m_Settings.keepSize) {
                place.w = kept->w;
                place.h = kept->h;
            }
        }
    }
    m_Window = SDL_CreateWindow(m_Settings.title.c_str(), place.x, place.y, place.w, place.h,
                                SDL_WINDOW_RESIZABLE);
    if (!m_Window) {
        LogError(std::string("SDL window: cannot open a window: ") + SDL_GetError());
        return false;
    }
    const Uint32 vsync = m_Settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!m_Software)
        m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED | vsync);
    // Reached without a renderer in two cases: software was chosen, or the accelerated one failed.
    // Only the second is logged, and m_Software is corrected to match what is really used.
    if (!m_Renderer) {
        if (!m_Software)
            Log(std::string("SDL window: no accelerated renderer (") + SDL_GetError() +
                "); drawing in software");
        m_Software = true;
        m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE | vsync);
    }
    if (!m_Renderer) {
        LogError(std::string("SDL window: no renderer: ") + SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_Renderer, &info);
    // Takes what the renderer reports, not what was asked for, as a driver may refuse vsync.
    // NextFrameDelta paces by this count.
    Application::SetVSyncCount((info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0);
    m_Description = "window " + std::to_string(place.w) + " x " + std::to_string(place.h) +
                    ", renderer " + (info.name ? info.name : "?") + " (" +
                    SDL_GetCurrentVideoDriver() + ")";
    Log("SDL " + m_Description);

    SdlPresenterSettings presenter;
    presenter.keptStartFormat = SDL_GetWindowPixelFormat(m_Window);
    PreferResourceFonts(presenter);
    m_Presenter = std::make_unique<SdlPresenter>(m_Renderer, presenter);
    m_Metrics = std::make_shared<TtfFontMetrics>(presenter);
    // Only metrics that loaded are registered. A null m_Metrics therefore tells the destructor
    // that there is nothing to unregister.
    if (m_Metrics->ok())
        SetFontMetrics(m_Metrics);
    else
        m_Metrics.reset();
    // Text input stays on for the whole run; HandleEvent drops the text while no field has the
    // focus.
    SDL_StartTextInput();
    UpdateSize();

    if (m_Settings.showKeysOnFirstStart) {
        const std::filesystem::path note =
            std::filesystem::path(Application::PersistentDataPath()) / kKeysShownFile;
        std::error_code ec;
        // Only the note's existence counts, not its content. If it cannot be written, the keys are
        // shown again at the next start.
        if (!std::filesystem::exists(note, ec)) {
            m_Overlay.ShowKeys();
            std::ofstream(note) << "1\n";
        }
    }
    return true;
}

// An output of 1920 x 1080 gives a picture of 540 x 1080 with bars; 400 x 1000 gives 400 x 1000
// without, as 400 is below the 500 that half the height allows. The inner max keeps the width at 1
// or more when the height is 1.
PictureSize FitPicture(int outW, int outH) {
    // A window wider than the portrait picture shows it at its full height,
    // centred between bars; a narrower one shows it whole, as a taller phone does.
    const int w = std::min(outW, std::max(1, outH / 2));
    return {w, outH, w < outW};
}

// Brings every stored size in line with the window. When the output size is unknown or empty it
// returns early, so the last good picture size stays in use and no division or layout sees a zero.
void SdlWindow::UpdateSize() {
    int ow = 0, oh = 0;
    SDL_GetWindowSize(m_Window, &m_WindowW, &m_WindowH);
    if (SDL_GetRendererOutputSize(m_Renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
        return;
    // Drawn at the output's own pixels (full screen too), never scaled up: the
    // art is rasterised at the size it is drawn, so it stays sharp.
    const PictureSize pic = FitPicture(ow, oh);
    m_Letterboxed = pic.letterboxed;
    // A logical size makes SDL centre the picture and add the bars; 0 x 0 switches that off, so
    // drawing covers the whole output.
    SDL_RenderSetLogicalSize(m_Renderer, pic.letterboxed ? pic.w : 0, pic.letterboxed ? pic.h : 0);
    const int pw = pic.w, ph = pic.h;
    // The output is compared as well as the picture: widening a window from 1920 to 2000 at height
    // 1080 leaves the picture at 540 x 1080 but moves the bars.
    const bool changed = pw != m_PixelW || ph != m_PixelH || ow != m_OutW || oh != m_OutH;
    m_OutW = ow;
    m_OutH = oh;
    m_PixelW = pw;
    m_PixelH = ph;
    // What the renderer kept of earlier frames belongs to the old size.
    if (changed && m_Presenter)
        m_Presenter->Invalidate();
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    // 0 stands for an unknown rate, which FramePeriod then ignores.
    m_DisplayHz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    Screen::SetSize(pw, ph);
    if (changed && onResize)
        onResize(pw, ph);
}

double SdlWindow::FramePeriod() const {
    // A target of 120 on a 60 Hz display gives 1/60 s; a target of 30 on a 144 Hz display gives
    // 1/30 s. With no target set, 60 is assumed.
    const int fps = Application::TargetFrameRate() > 0 ? Application::TargetFrameRate() : 60;
    // No frame faster than the display shows them.
    return 1.0 / (m_DisplayHz > 0 ? std::min(fps, m_DisplayHz) : fps);
}

float SdlWindow::NextFrameDelta() {
    // Slept to the schedule, not to whole milliseconds: the rate stays on target.
    const double period = FramePeriod();
    // A minimised window is paced as if it had no vsync, because its presents may not wait for any
    // display.
    const auto wake = m_Pacer.WakeTime(FramePacer::Clock::now(), period,
                                       Application::VSyncCount() > 0 && !m_Minimised);
    if (wake > FramePacer::Clock::now())
        std::this_thread::sleep_until(wake);
    // The clock is read again after the sleep, so the time really slept is counted. The result is
    // kept because PollEvents moves the overlay and the thumbs by it.
    m_LastDelta = static_cast<float>(m_Pacer.Advance(FramePacer::Clock::now(), period));
    return m_LastDelta;
}

void SdlWindow::PollEvents() {
    // PrepareAhead measures its deadlines from here, so time spent on events, game and drawing is
    // taken off what is left for preparing.
    m_FrameStart = FramePacer::Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
    // Updated after the events, so a key pressed in this poll already moves its thumb in this
    // frame.
    m_Overlay.Update(m_LastDelta);
    m_Thumbs.Update(m_LastDelta);
}

void SdlWindow::ToggleFullscreen() {
    if (!m_Window || !m_Renderer)
        return;
    if (!m_Fullscreen) {
        // The windowed place must be read before the switch: afterwards SDL reports the full
        // screen. Leaving full screen restores it, and SavePlace writes it if the run ends in full
        // screen.
        SDL_GetWindowPosition(m_Window, &m_PlaceX, &m_PlaceY);
        SDL_GetWindowSize(m_Window, &m_PlaceW, &m_PlaceH);
        if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            LogWarning(std::string("SDL window: no full screen: ") + SDL_GetError());
            return;
        }
        m_Fullscreen = true;
    } else {
        SDL_SetWindowFullscreen(m_Window, 0);
        m_Fullscreen = false;
        SDL_SetWindowSize(m_Window, m_PlaceW, m_PlaceH);
        SDL_SetWindowPosition(m_Window, m_PlaceX, m_PlaceY);
    }
    // Held touches were placed in the old picture's pixels, so they end before UpdateSize changes
    // the mapping.
    LiftEverything();
    UpdateSize();
}

void SdlWindow::SavePlace() const {
    if (!m_Window || !m_Settings.rememberPlace)
        return;
    // In full screen the place noted by ToggleFullscreen is saved, so the next start opens a
    // normal window. The file is one line in the order ReadPlace expects, such as "100 50 540
    // 1080".
    int x = m_PlaceX, y = m_PlaceY, w = m_PlaceW, h = m_PlaceH;
    if (!m_Fullscreen) {
        SDL_GetWindowPosition(m_Window, &x, &y);
        SDL_GetWindowSize(m_Window, &w, &h);
    }
    const auto file = std::filesystem::path(Application::PersistentDataPath()) / kPlaceFile;
    // Replaced whole, as the save is: a full disk must not leave it empty.
    const std::string place = std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                              std::to_string(w) + ' ' + std::to_string(h) + '\n';
    std::string error;
    if (!WriteFileAtomic(file.string(), place, &error))
        LogWarning("SDL window: cannot note the window's place in " + file.string() + ": " + error);
}

// Takes a finger's place as fractions from the top left. Without bars these are simply scaled to
// the picture, with y flipped.
Vector2 SdlWindow::FingerToScreen(float x, float y) const {
    if (!m_Letterboxed || !m_Renderer)
        return {x * static_cast<float>(m_PixelW), (1.0f - y) * static_cast<float>(m_PixelH)};
    // The finger's place on the display, less the bars, in the picture's pixels.
    SDL_Rect view;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(m_Renderer, &view);
    SDL_RenderGetScale(m_Renderer, &sx, &sy);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_Renderer, &ow, &oh);
    // For a 1920 x 1080 output with a 540-wide picture, scale 1 and a viewport starting at 690, x
    // = 0.5 gives 960 - 690 = 270, the picture's middle. A touch on a bar is not clamped: x = 0.1
    // gives 192 - 690 = -498.
    const float px = (x * static_cast<float>(ow)) / sx - static_cast<float>(view.x);
    const float py = (y * static_cast<float>(oh)) / sy - static_cast<float>(view.y);
    return {px, static_cast<float>(m_PixelH) - py};
}

Vector2 SdlWindow::MouseToScreen(int x, int y) const {
    // With a logical size SDL hands mouse places over in the picture's pixels already.
    if (m_Letterboxed)
        return {static_cast<float>(x), static_cast<float>(m_PixelH) - static_cast<float>(y)};
    // Window units and output pixels can differ: with a window 400 wide and a picture 800 wide, x
    // = 100 becomes 200. An unset window size gives a factor of 1 instead of a division by zero.
    const float sx =
        m_WindowW > 0 ? static_cast<float>(m_PixelW) / static_cast<float>(m_WindowW) : 1;
    const float sy =
        m_WindowH > 0 ? static_cast<float>(m_PixelH) / static_cast<float>(m_WindowH) : 1;
    return {static_cast<float>(x) * sx, static_cast<float>(m_PixelH) - static_cast<float>(y) * sy};
}

// Called when focus, visibility or screen mode changes, as the matching release may never arrive.
// Touches are cancelled, not lifted. With the records cleared, a late move or release from the
// same finger or button finds no entry and is ignored.
void SdlWindow::LiftEverything() {
    m_Gamepads.ReleaseSticks();
    m_Thumbs.ReleaseAll();
    if (m_MouseDown) {
        m_MouseDown = false;
        Input::InjectTouchCancel(kMouseFinger);
    }
    for (const auto& [sdlId, id] : m_Fingers)
        Input::InjectTouchCancel(id);
    m_Fingers.clear();
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (onQuit)
                onQuit();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(e.key);
            break;
        case SDL_KEYUP:
            // Releases are passed on whatever the overlay or a text field is doing, so a thumb
            // pressed before one of them took the keyboard doesn't stay stuck.
            if (const ThumbKey* k = FindThumbKey(e.key.keysym.sym))
                m_Thumbs.Release(k->side, k->direction);
            break;
        case SDL_TEXTINPUT:
            // Letters used as thumb keys also arrive as text, so they are dropped unless a field
            // is being edited.
            if (EventSystem::focusedInputField() != nullptr)
                Input::InjectText(e.text.text);
            break;
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            HandleMouse(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(e.tfinger);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandleController(e);
            break;
        default:
            break;
    }
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // SDL can send both events for one resize. The second finds the sizes unchanged and so
            // doesn't call onResize again, though the kept frame is dropped both times.
            UpdateSize();
            if (m_Presenter)
                m_Presenter->Invalidate();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // What was on the window may be gone: the next frame is drawn whole.
            if (m_Presenter)
                m_Presenter->Invalidate();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LiftEverything();
            Application::NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_Minimised = true;
            LiftEverything();
            Application::NotifyPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // SDL also reports "shown" and "maximised" for windows that were never minimised; the
            // flag keeps each resume paired with an earlier pause.
            if (m_Minimised) {
                m_Minimised = false;
                Application::NotifyPause(false);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing the last window normally makes SDL send SDL_QUIT as well, so onQuit may run
            // twice for one click and must bear that.
            if (onQuit)
                onQuit();
            break;
        default:
            break;
    }
}

// The order of the checks decides who gets a key: quitting, full screen, the key card, an ad, a
// focused text field, and last the back key and thumbs. Each stage that takes a key returns, so no
// later one sees it.
void SdlWindow::HandleKeyDown(const SDL_KeyboardEvent& e) {
    const SDL_Keycode key = e.keysym.sym;
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    if (key == SDLK_q && ctrl) {
        if (onQuit)
            onQuit();
        return;
    }
    // A held key counts once; otherwise holding F11 would keep switching the screen mode.
    if (e.repeat)
        return;
    if (key == SDLK_F11) {
        ToggleFullscreen();
        return;
    }
    // The key that puts the card away does nothing else, so Esc here doesn't also go back.
    if (m_Overlay.KeysShown()) {
        m_Overlay.DismissKeys();
        return;
    }
    if (m_Overlay.AdShown())
        return;
    if (InputField* field = EventSystem::focusedInputField(); field && key == SDLK_ESCAPE) {
        // Esc ends the edit and is still the back key, never swallowed.
        field->DeactivateInputField();
        if (onBack)
            onBack();
        return;
    }
    // Printable characters arrive through SDL_TEXTINPUT; only keys that make no text there are
    // handled here. The return at the end keeps A or D from sliding a thumb while the player
    // types.
    if (EventSystem::focusedInputField() != nullptr) {
        if (key == SDLK_v && ctrl) {
            if (char* clip = SDL_GetClipboardText()) {
                Input::InjectText(OneLineText(clip));
                // SDL allocated the clipboard text, so SDL must free it.
                SDL_free(clip);
            }
        } else if (key == SDLK_BACKSPACE) {
            Input::InjectText("\b");
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            Input::InjectText("\n");
        }
        return;
    }
    if (key == SDLK_ESCAPE) {
        if (onBack)
            onBack();
    } else if (const ThumbKey* k = FindThumbKey(key)) {
        m_Thumbs.Press(k->side, k->direction);
    }
}

void SdlWindow::HandleMouse(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEWHEEL: {
            // Events marked SDL_TOUCH_MOUSEID were made from touches, which HandleFinger already
            // handles; taking them here too would count a touch twice.
            if (e.wheel.which == SDL_TOUCH_MOUSEID || m_Overlay.KeysShown() || m_Overlay.AdShown())
                break;
            // Undoes the reversal of a "natural" scrolling setup: a flipped wheel step of -1 is
            // injected as +1.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Input::InjectScroll(MouseToScreen(x, y),
                                {flip * e.wheel.preciseX, flip * e.wheel.preciseY});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            // The overlay is asked first. If it takes the press, m_MouseDown stays false, so the
            // moves and the release of that press don't reach the game either.
            if (m_Overlay.Press(MouseToScreen(e.button.x, e.button.y), m_PixelW, m_PixelH))
                break;
            m_MouseDown = true;
            Input::InjectTouchDown(kMouseFinger, MouseToScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // A mouse moved without its button held is not a touch, so hovering injects nothing.
            if (e.motion.which != SDL_TOUCH_MOUSEID && m_MouseDown)
                Input::InjectTouchMove(kMouseFinger, MouseToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !m_MouseDown)
                break;
            m_MouseDown = false;
            Input::InjectTouchUp(kMouseFinger, MouseToScreen(e.button.x, e.button.y));
            break;
        default:
            break;
    }
}

// m_Controllers owns the open pads by instance id; each is closed when pulled out or by the
// destructor. m_Gamepads hears only of pads that really opened.
void SdlWindow::HandleController(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is the device index here, the instance id everywhere else.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (!m_Controllers.emplace(id, pad).second) {
                    SDL_GameControllerClose(pad);  // opened twice: SDL counts references
                    return;
                }
                m_Gamepads.Added(id);
                Log(std::string("SDL window: gamepad '") +
                    (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") +
                    "' plugged in");
            } else {
                LogWarning(std::string("SDL window: a gamepad would not open: ") + SDL_GetError());
            }
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // A pad that never opened has no entry here, so its removal is ignored.
            if (const auto it = m_Controllers.find(e.cdevice.which); it != m_Controllers.end()) {
                SDL_GameControllerClose(it->second);
                m_Controllers.erase(it);
                m_Gamepads.Removed(e.cdevice.which);
                Log("SDL window: a gamepad was pulled out");
            }
            return;
        case SDL_CONTROLLERAXISMOTION: {
            // Ads and the key card cover the game: the sticks wait, as touches do.
            if (m_Overlay.AdShown())
                return;
            // Full right, 32767, gives exactly 1; full left, -32768, gives just under -1, as
            // nothing is clamped here.
            const float x = static_cast<float>(e.caxis.value) / 32767.0f;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                m_Gamepads.Axis(e.caxis.which, GamepadStick::Left, x);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX)
                m_Gamepads.Axis(e.caxis.which, GamepadStick::Right, x);
            return;
        }
        default: {
            // HandleEvent sends only five event types here, so this branch sees just button
            // presses and releases.
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // The press that puts the card away is swallowed, but its release still goes on, so
            // m_Gamepads must accept a release without a press.
            if (down && m_Overlay.KeysShown()) {
                m_Overlay.DismissKeys();
                return;
            }
            if (m_Overlay.AdShown())
                return;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    m_Gamepads.Button(e.cbutton.which, GamepadButton::A, down);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    m_Gamepads.Button(e.cbutton.which, GamepadButton::B, down);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    m_Gamepads.Button(e.cbutton.which, GamepadButton::Start, down);
                    break;
                default:
                    break;
            }
            return;
        }
    }
}

// Maps SDL's finger ids to small ids of the engine's own, held in m_Fingers from touch down to
// lift. A finger the overlay took gets no entry, so its later moves and lift are ignored.
void SdlWindow::HandleFinger(const SDL_TouchFingerEvent& e) {
    const Vector2 p = FingerToScreen(e.x, e.y);
    const long long sdlId = static_cast<long long>(e.fingerId);
    auto it = m_Fingers.find(sdlId);
    if (e.type == SDL_FINGERDOWN) {
        // A second "down" for a finger already held would give it a new id and leave the old touch
        // hanging.
        if (it != m_Fingers.end())
            return;
        // The key card is for a keyboard; a thumb on a touch screen (a phone's
        // browser) puts it away and plays on, so the first touch is not lost.
        if (m_Overlay.KeysShown())
            m_Overlay.DismissKeys();
        if (m_Overlay.Press(p, m_PixelW, m_PixelH))
            return;
        // Takes the lowest free id: with the first and third in use, a new finger gets the second.
        // Ids are reused once lifted, so they stay small.
        int id = kFirstFinger;
        while (std::any_of(m_Fingers.begin(), m_Fingers.end(),
                           [&](const auto& kv) { return kv.second == id; }))
            ++id;
        m_Fingers[sdlId] = id;
        Input::InjectTouchDown(id, p);
    } else if (it != m_Fingers.end()) {
        if (e.type == SDL_FINGERMOTION) {
            Input::InjectTouchMove(it->second, p);
        } else {
            Input::InjectTouchUp(it->second, p);
            // Erased only after the lift is injected, since the iterator supplies the id.
            m_Fingers.erase(it);
        }
    }
}

// Must run after a draw and before the present, when the renderer still holds the frame. The
// logical size is put back as UpdateSize set it, or the next frame would lose its bars.
bool SdlWindow::SaveWholeWindow(const std::string& path) {
    // The bars too: the shot shows the window as the player sees it.
    if (m_Letterboxed)
        SDL_RenderSetLogicalSize(m_Renderer, 0, 0);
    const bool ok = m_Presenter->SaveScreenshot(path);
    if (m_Letterboxed)
        SDL_RenderSetLogicalSize(m_Renderer, m_PixelW, m_PixelH);
    return ok;
}

// Rebuilds the overlay each time and returns whether the presenter drew anything; after Invalidate
// it has no earlier frame to lean on.
bool SdlWindow::DrawFrame() {
    m_FrameOverlay.Clear();
    m_Overlay.Build(m_FrameOverlay, m_PixelW, m_PixelH);
    return m_Presenter->DrawFrame(DrawList::Current(), m_FrameOverlay);
}

void SdlWindow::Present() {
    if (!m_Renderer)
        return;
    // A negative screenshotAt is never due here and leaves the shot to Finish. The 1e-9 absorbs
    // rounding, so a clock at 1.9999999999 counts as 2 and the shot isn't a frame late.
    const bool shotDue = !m_Settings.screenshotPath.empty() && m_Settings.screenshotAt >= 0 &&
                         !m_ShotTaken && Time::TimeSinceStart() + 1e-9 >= m_Settings.screenshotAt;
    // A frame read back is drawn whole, whatever the renderer holds, and
    // with every picture at its own size.
    if (shotDue)
        m_Presenter->Invalidate();
    m_Presenter->SetDeferPictures(!shotDue);
    // A frame the same as the one on the screen is neither drawn nor presented.
    if (DrawFrame()) {
        if (shotDue) {
            // Read before the present, because SDL doesn't define what the back buffer holds
            // afterwards.
            m_ShotWritten = SaveWholeWindow(m_Settings.screenshotPath);
            m_ShotTaken = true;
        }
        SDL_RenderPresent(m_Renderer);
    }
    // Runs even when nothing was drawn, so a still screen's spare time is used as well.
    PrepareAhead();
}

void SdlWindow::PrepareAhead() {
    // Turns a part of the frame period into a point in time. At 60 frames a second the period is
    // 16.7 ms, so 0.15 falls 2.5 ms after the frame's start, 0.6 at 10 ms and 0.75 at 12.5 ms.
    // After a slow frame these may already have passed.
    const auto share = [this](double part) {
        return m_FrameStart + std::chrono::duration_cast<FramePacer::Clock::duration>(
                                  std::chrono::duration<double>(FramePeriod() * part));
    };
    for (const Prewarm::Picture& p : Prewarm::TakePictures())
        m_Presenter->WarmPicture(p.path, p.scale);
    // What is left of the frame, short of the present's and the next poll's
    // share; work of a cost not known yet (up to 11 ms) only early in it.
    m_Presenter->Prepare(share(0.6), share(0.15));
    // Then a slice of a menu tune's decoding (8 to 13 ms in all), a couple of
    // milliseconds a frame, so the next screen plays its tune in its first
    // frame without decoding it there.
    if (m_Sound.empty())
        m_Sound = Prewarm::TakeSound();
    // One sound is worked on at a time, and it is kept until PreloadSome returns true, so an
    // unfinished one goes on next frame. Starting only before 0.65 leaves at least a tenth of the
    // period, 1.7 ms at 60 frames a second, for the slice.
    if (!m_Sound.empty() && FramePacer::Clock::now() < share(0.65) &&
        AudioResources::PreloadSome(m_Sound, share(0.75)))
        m_Sound.clear();
}

// Must be called while the window still exists, as SavePlace reads it. A screenshot that Present
// already took is not taken again.
void SdlWindow::Finish() {
    SavePlace();
    if (!m_Renderer || m_Settings.screenshotPath.empty() || m_ShotTaken)
        return;
    // With a negative time the last frame is the one wanted, so there is nothing to report.
    if (m_Settings.screenshotAt >= 0)
        Log("screenshot: the run ended before " + std::to_string(m_Settings.screenshotAt) +
            " s of game time; writing its last frame");
    // The last frame was presented already; draw it again to read it before presenting.
    m_Presenter->Invalidate();
    // Every picture must be ready in this frame, as no later one will fill it in.
    m_Presenter->SetDeferPictures(false);
    DrawFrame();
    m_ShotWritten = SaveWholeWindow(m_Settings.screenshotPath);
    m_ShotTaken = true;
}

}  // namespace engine
