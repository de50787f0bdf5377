#pragma once
// The backend a run of catgame uses: the SDL window, or headless when asked
// (or when no window opens). Also the screenshot of --screenshot and the
// play-field camera's adaptation when the window changes size.

#include <functional>
#include <memory>
#include <string>

#include "AppOptions.h"
#include "engine/Engine.h"

namespace engine::native {
class DesktopSdk;
}

namespace app {

class AppBackend {
  public:
    /// Opens the window unless `options.headless`; `requestQuit` is the app's
    /// quit path (window close, Ctrl+Q), `back` what the back key (Escape)
    /// does, `press` and `pause` what a gamepad's A and Start do. Make it before the
    /// scene is built, so the scene sees the window's size.
    AppBackend(const AppOptions& options, engine::native::DesktopSdk& sdk,
               std::function<void()> requestQuit, std::function<void()> back = {},
               std::function<void()> press = {}, std::function<void()> pause = {});
    ~AppBackend();
    AppBackend(const AppBackend&) = delete;
    AppBackend& operator=(const AppBackend&) = delete;

    engine::Backend& backend();
    bool windowed() const;
    /// The start line's part about the backend: window size, renderer, sound.
    std::string Describe() const;
    /// Registers the per-frame work of the run (headless screenshots) on `engine`.
    void Attach(engine::Engine& engine);
    /// After the loop: writes the screenshot of the last frame when one is due.
    void Finish();
    /// Whether the --screenshot asked for was written (after Finish).
    bool ScreenshotWritten() const;

    /// Gives the play-field camera the orthographic size for a screen of that many pixels.
    static void AdaptCamera(int width, int height);

  private:
    /// Queues the art of every screen for the window to rasterise ahead.
    void WarmArt();

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace app
