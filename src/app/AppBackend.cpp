#include "AppBackend.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/DesktopBrowser.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "render/DrawList.h"
#include "render/Prewarm.h"
#include "ui/ScreenAdapt.h"
#ifdef CATGAME_HAVE_SDL
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlWindow.h"
#endif

namespace app {
#ifdef CATGAME_HAVE_SDL
namespace {

/// What the rewarded ad of each of the game's placements is for.
std::string RewardCaption(const std::string& placement) {
    if (placement == "unlock_next")
        return "Watch to revive";
    if (placement == "life")
        return "Watch for 2 extra hearts";
    if (placement == "UnlockSkin")
        return "Watch to unlock";
    if (placement == "sign")
        return "Watch to double the reward";
    return "";
}

}  // namespace
#endif

struct AppBackend::Impl {
    AppOptions options;
    engine::HeadlessBackend headless;
#ifdef CATGAME_HAVE_SDL
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::SdlAudio> audio;
#endif
    engine::Engine* engine = nullptr;
    int shotSystem = 0;
    int browserSystem = 0;
    int trimSystem = 0;
    bool shotTaken = false;
    bool shotWritten = false;

    explicit Impl(const AppOptions& o) : options(o), headless(o.fps) {}

    void HeadlessShot() {
#ifdef CATGAME_HAVE_SDL
        shotWritten = engine::RenderToPng(engine::DrawList::Current(), engine::Screen::Width(),
                                          engine::Screen::Height(), options.screenshotPath);
#else
        engine::LogError("screenshot: this build has no renderer");
#endif
        shotTaken = true;
    }
};

AppBackend::AppBackend(const AppOptions& options, engine::native::DesktopSdk& sdk,
                       std::function<void()> requestQuit, std::function<void()> back,
                       std::function<void()> press, std::function<void()> pause)
    : m_Impl(std::make_unique<Impl>(options)) {
#ifdef CATGAME_HAVE_SDL
    if (options.headless)
        return;
    engine::SdlWindowSettings s;
    s.width = options.windowWidth;
    s.height = options.windowHeight;
    s.screenshotPath = options.screenshotPath;
    s.screenshotAt = options.screenshotAt;
    s.rememberPlace = true;
    s.keepSize = options.windowGiven;
    s.fixedStep = options.fixedStep;
    auto window = std::make_unique<engine::SdlWindow>(s);
    window->onQuit = std::move(requestQuit);
    window->onBack = std::move(back);
    window->onPress = std::move(press);
    window->onPause = std::move(pause);
    window->onResize = [](int w, int h) { AdaptCamera(w, h); };
    window->overlay().SetSdk(&sdk);
    window->overlay().SetShowUnaskedAds(options.adsVisible);
    window->overlay().SetRewardCaption(RewardCaption);
    if (!window->Open()) {
        engine::Log("catgame: no window could open; running headless");
        return;
    }
    m_Impl->window = std::move(window);
    // Links open in the desktop's browser only where a player sits at a window.
    engine::Application::SetOpenURLHandler(
        [](const std::string& url) { engine::OpenInDesktopBrowser(url); });
    // With a fixed step the sounds run on the frame clock, as headless: the
    // device's own pace (the dummy driver's, the browser's) would otherwise
    // decide where the song and the calibration beat are in a frame.
    if (options.fixedStep)
        return;
    m_Impl->audio = std::make_unique<engine::SdlAudio>();
    m_Impl->audio->Open();
#else
    (void)sdk;
    (void)requestQuit;
    (void)back;
    (void)press;
    (void)pause;
    if (!options.headless)
        engine::Log("catgame: this build has no window backend; running headless");
#endif
}

AppBackend::~AppBackend() {
    if (m_Impl->engine && m_Impl->shotSystem)
        m_Impl->engine->RemoveSystem(m_Impl->shotSystem);
    if (m_Impl->engine && m_Impl->browserSystem)
        m_Impl->engine->RemoveSystem(m_Impl->browserSystem);
    if (m_Impl->engine && m_Impl->trimSystem)
        m_Impl->engine->RemoveSystem(m_Impl->trimSystem);
#ifdef CATGAME_HAVE_SDL
    if (m_Impl->window)
        engine::Application::SetOpenURLHandler(nullptr);
    m_Impl->audio.reset();
    m_Impl->window.reset();
#endif
}

engine::Backend& AppBackend::backend() {
#ifdef CATGAME_HAVE_SDL
    if (m_Impl->window)
        return *m_Impl->window;
#endif
    return m_Impl->headless;
}

bool AppBackend::windowed() const {
#ifdef CATGAME_HAVE_SDL
    return m_Impl->window != nullptr;
#else
    return false;
#endif
}

std::string AppBackend::Describe() const {
#ifdef CATGAME_HAVE_SDL
    if (m_Impl->window)
        return m_Impl->window->Describe() + "; " +
               (m_Impl->audio ? m_Impl->audio->Describe() : "sound off");
#endif
    return "headless, " + std::to_string(engine::Screen::Width()) + " x " +
           std::to_string(engine::Screen::Height()) + ", no sound device";
}

void AppBackend::Attach(engine::Engine& engine) {
    m_Impl->engine = &engine;
    if (windowed()) {
        // A link's opener that found no browser says so in the log.
        m_Impl->browserSystem = engine.AddSystem(engine::FramePhase::PreUpdate,
                                                 [](float) { engine::PollDesktopBrowsers(); });
#if defined(__GLIBC__)
        // Rasterised pictures are buffers of a few hundred kilobytes; freed, they
        // leave holes in the heap that the process keeps (about 15 MB after the
        // store). Every few seconds, after the present, the free pages go back to
        // the system when they have grown past a few megabytes. A lower mmap
        // threshold would do it for every buffer, at a page fault per page in
        // every strip. Counting the free pages walks the heap (about 2 ms, once a
        // second 3 % of a song's CPU), and a trim takes as long: it waits for a
        // frame with half its time left.
        m_Impl->trimSystem = engine.AddSystem(
            engine::FramePhase::Idle,
            [&engine, next = std::chrono::steady_clock::now()](float) mutable {
                constexpr std::size_t kKeptFree = 8u << 20;
                const auto now = std::chrono::steady_clock::now();
                const double period = 1.0 / std::max(1, engine::Application::TargetFrameRate());
                if (now < next || engine.FrameElapsed() > period / 2)
                    return;
                next = now + std::chrono::seconds(4);
                if (mallinfo2().fordblks > kKeptFree)
                    malloc_trim(kKeptFree / 2);
            });
#endif
        WarmArt();
        return;
    }
    if (m_Impl->options.screenshotPath.empty() || m_Impl->options.screenshotAt < 0)
        return;
    // After the draw list of the frame is built (that system came first).
    m_Impl->shotSystem = engine.AddSystem(engine::FramePhase::Render, [impl = m_Impl.get()](float) {
        if (!impl->shotTaken && engine::Time::TimeSinceStart() + 1e-9 >= impl->options.screenshotAt)
            impl->HeadlessShot();
    });
}

void AppBackend::WarmArt() {
    // Every picture of the art, rasterised in the idle time of the loading
    // screen's frames, and the menu tunes decoded, so that no first open of a
    // screen does that work in its own frame. The pictures are made at half
    // the size the UI draws them at on this window (a quarter of the memory):
    // each stands in for its picture's first frame or so on a screen, until
    // the size that screen draws it at is made in the same idle time. Effects
    // under 32 KB decode in well under a millisecond and are left to their
    // first play.
    constexpr std::uintmax_t kShortSound = 32 * 1024;
    const auto files = [](const char* folder, const char* extension) {
        std::vector<std::filesystem::path> found;
        for (const std::string& root : engine::Application::ResourceRoots()) {
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(
                     std::filesystem::path(root) / folder, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->path().extension() == extension)
                    found.push_back(it->path());
        }
        // In name order, which puts the backgrounds, the largest, first.
        std::sort(found.begin(), found.end());
        return found;
    };
    const float uiScale = std::min(static_cast<float>(engine::Screen::Width()) / 1024.f,
                                   static_cast<float>(engine::Screen::Height()) / 2048.f);
    for (const auto& file : files("Art", ".svg"))
        engine::Prewarm::AddPicture(file.string(), uiScale / 2);
    for (const auto& file : files("Audio", ".ogg")) {
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) >= kShortSound && !ec)
            engine::Prewarm::AddSound("Audio/" + file.stem().string());
    }
}

void AppBackend::Finish() {
#ifdef CATGAME_HAVE_SDL
    if (m_Impl->window) {
        m_Impl->window->Finish();
        return;
    }
#endif
    if (m_Impl->options.screenshotPath.empty() || m_Impl->shotTaken)
        return;
    // Getting here with a time set means the clock never reached it, so the last frame is written
    // instead.
    if (m_Impl->options.screenshotAt >= 0)
        engine::Log("screenshot: the run ended before the time asked; writing its last frame");
    m_Impl->HeadlessShot();
}

bool AppBackend::ScreenshotWritten() const {
#ifdef CATGAME_HAVE_SDL
    if (m_Impl->window)
        return m_Impl->window->ScreenshotWritten();
#endif
    return m_Impl->shotWritten;
}

void AppBackend::AdaptCamera(int width, int height) {
    // A resize can arrive before a scene exists or while it has no adaptation component; the
    // camera is then left as it is.
    if (!engine::Scene::HasCurrent())
        return;
    auto* adapt = engine::FindObjectOfType<DemoLogic::MainCameraAdapt>();
    if (!adapt || !adapt->mainCamera || width <= 0 || height <= 0)
        return;
    adapt->mainCamera->orthographicSize = DemoLogic::MainCameraAdapt::SizeFor(
        adapt->StandardW, adapt->StandardH, static_cast<float>(width), static_cast<float>(height));
}

}  // namespace app
