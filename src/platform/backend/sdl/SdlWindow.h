#pragma once
// The desktop window: an SDL2 window and renderer (accelerated, else the
// software one), real frame time, window and input events into the engine,
// the frame drawn from the draw list, the desktop overlay, screenshots.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/sdl/DesktopOverlay.h"
#include "backend/sdl/GamepadInput.h"
#include "backend/sdl/KeyboardThumbs.h"
#include "engine/Engine.h"
#include "engine/FramePacer.h"
#include "render/DrawList.h"

union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
struct SDL_TouchFingerEvent;
struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;

namespace engine {

/// The portrait picture in an output of that many pixels: as tall as the
/// output and at most half as wide; `letterboxed` when bars flank it.
struct PictureSize {
    int w = 0, h = 0;
    bool letterboxed = false;
};
PictureSize FitPicture(int outW, int outH);

class SdlPresenter;
class TtfFontMetrics;

struct SdlWindowSettings {
    int width = 540;  ///< window size in screen coordinates
    int height = 1080;
    std::string title = "Whisker Beat";
    bool vsync = true;
    /// Software renderer and no accelerated framebuffer (low memory where no
    /// GPU is). Unset: chosen by whether the machine has a render node.
    std::optional<bool> software;
    /// A PNG of the last frame is written here on Finish (empty: none).
    std::string screenshotPath;
    /// With a path: the frame at this many seconds of game time instead (< 0: the last).
    double screenshotAt = -1;
    /// Show the key card when the data folder has no note that it was shown.
    bool showKeysOnFirstStart = true;
    /// Open where the last start left the window (its place, and its size
    /// unless `keepSize`), and note the place on close, in the data folder.
    bool rememberPlace = false;
    /// With rememberPlace: the size above wins over the remembered one.
    bool keepSize = false;
    /// Every frame one frame period of game time, also after a stall.
    bool fixedStep = false;
};

class SdlWindow : public Backend {
  public:
    /// Finger id of the mouse's left button; real fingers get ids from kFirstFinger.
    static constexpr int kMouseFinger = 0;
    static constexpr int kFirstFinger = 10;
    /// The note in the data folder that the key card was shown.
    static constexpr const char* kKeysShownFile = "desktop_keys_shown";
    /// The note of the window's place and size: "x y width height".
    static constexpr const char* kPlaceFile = "desktop_window";

    explicit SdlWindow(SdlWindowSettings settings = {});
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window and its renderer; false (logged) when neither opens.
    bool Open();
    bool IsOpen() const { return m_Renderer != nullptr; }

    float NextFrameDelta() override;
    void PollEvents() override;
    void Present() override;
    bool IsHeadless() const override { return false; }

    /// Writes the screenshot of the last frame if one is due, and notes the
    /// window's place. Call after the loop.
    void Finish();
    /// Whether the screenshot asked for in the settings was written.
    bool ScreenshotWritten() const { return m_ShotWritten; }

    /// F11: full screen on the window's display, the portrait picture centred
    /// between bars at the display's own pixels; again, back to the window as it was.
    void ToggleFullscreen();
    bool IsFullscreen() const { return m_Fullscreen; }

    /// One SDL event (PollEvents feeds every pending one; tests call it too).
    void HandleEvent(const SDL_Event& e);

    /// The window asks the app to quit (close button, Ctrl+Q). Default: Application::Quit.
    std::function<void()> onQuit;
    /// Escape, the desktop's back key (not while a card is up; a field taking
    /// text first ends its edit). The app decides what it does.
    std::function<void()> onBack;
    /// A gamepad's A (press what the screen offers) and Start (pause a run);
    /// its B is onBack. The app decides what they do.
    std::function<void()> onPress, onPause;
    /// The drawable size changed (pixels), after Screen has it.
    std::function<void(int width, int height)> onResize;

    DesktopOverlay& overlay() { return m_Overlay; }
    KeyboardThumbs& thumbs() { return m_Thumbs; }
    GamepadInput& gamepads() { return m_Gamepads; }
    SDL_Renderer* renderer() const { return m_Renderer; }
    bool isSoftware() const { return m_Software; }
    /// "window 540 x 1080, renderer software (x11)" once open.
    const std::string& Describe() const { return m_Description; }

  private:
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void HandleKeyDown(const SDL_KeyboardEvent& e);
    /// The mouse: its left button is finger kMouseFinger, its wheel scrolls.
    void HandleMouse(const SDL_Event& e);
    void HandleFinger(const SDL_TouchFingerEvent& e);
    /// Game controllers: plugged in, pulled out, sticks and buttons.
    void HandleController(const SDL_Event& e);
    void UpdateSize();
    void SavePlace() const;
    /// A finger's place (0..1 of the window) in the picture's pixels.
    Vector2 FingerToScreen(float x, float y) const;
    /// False when the frame is the one on the screen already.
    bool DrawFrame();
    /// The window as it is on the screen, bars included, as a PNG.
    bool SaveWholeWindow(const std::string& path);
    /// The rest of the frame's time: pictures to rasterise ahead (Prewarm),
    /// and the sizes the frame drew stand-ins for.
    void PrepareAhead();
    Vector2 MouseToScreen(int x, int y) const;
    void LiftEverything();

    SdlWindowSettings m_Settings;
    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    std::unique_ptr<SdlPresenter> m_Presenter;
    std::shared_ptr<TtfFontMetrics> m_Metrics;
    bool m_StartedVideo = false;
    bool m_Software = false;
    int m_PixelW = 0, m_PixelH = 0;
    int m_WindowW = 0, m_WindowH = 0;
    /// Seconds of one frame: the target frame rate, capped at the display's.
    double FramePeriod() const;
    FramePacer m_Pacer;
    FramePacer::Clock::time_point m_FrameStart{};  ///< when the frame polled its input
    std::string m_Sound;                           ///< the sound being decoded ahead
    int m_DisplayHz = 0;  ///< the display's refresh rate; 0 where it says none
    float m_LastDelta = 1.0f / 60;
    bool m_MouseDown = false;
    bool m_Minimised = false;
    bool m_ShotTaken = false;
    bool m_ShotWritten = false;
    std::string m_Description;
    bool m_Fullscreen = false;
    /// The picture is narrower than the output and drawn between bars.
    bool m_Letterboxed = false;
    int m_OutW = 0, m_OutH = 0;  ///< the output's pixels
    /// The window's place and size before full screen.
    int m_PlaceX = 0, m_PlaceY = 0, m_PlaceW = 0, m_PlaceH = 0;
    std::map<long long, int> m_Fingers;
    DrawList m_FrameOverlay;
    KeyboardThumbs m_Thumbs;
    GamepadInput m_Gamepads{m_Thumbs};
    /// Open controllers by instance id; closed with the window.
    std::map<int, _SDL_GameController*> m_Controllers;
    bool m_StartedControllers = false;
    DesktopOverlay m_Overlay;
};

}  // namespace engine
