/*
 * Draws lists of items through one SDL renderer and writes the result as PNG. One Impl holds the
 * texture caches, the drawer that uses them and the frame reuse that calls the drawer, all sharing
 * one copy of the settings. Draw and DrawOver go straight to the drawer, while DrawFrame goes
 * through the frame reuse, which compares the lists with those it drew last. The direct calls
 * leave that record untouched, so Invalidate must come between them and a later DrawFrame that
 * should repaint.
 */
#include "backend/sdl/SdlPresenter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "backend/sdl/SdlDraw.h"
#include "backend/sdl/SdlFrameReuse.h"
#include "backend/sdl/SdlTextures.h"
#include "engine/Log.h"
#include "render/DrawList.h"

namespace engine {

// Member order matters: each part takes references to those above it, so they are built top down
// and destroyed bottom up. `frames` destroys its textures while `drawer` and `settings` still
// exist.
struct SdlPresenter::Impl {
    SDL_Renderer* renderer;
    SdlPresenterSettings settings;
    SdlTextures textures;
    SdlDrawer drawer;
    SdlFrameReuse frames;

    Impl(SDL_Renderer* r, SdlPresenterSettings s)
        : renderer(r),
          settings(std::move(s)),
          textures(r, settings),
          drawer(r, textures, settings, SdlFrameReuse::SoftwareWithTargets(r)),
          frames(r, drawer, settings) {}
};

SdlPresenter::SdlPresenter(SDL_Renderer* renderer, SdlPresenterSettings settings)
    : m_Impl(std::make_unique<Impl>(renderer, std::move(settings))) {
    // A failed start is not fatal: the drawer is told that text is not ready, and the rest still
    // works.
    const bool ttf = TTF_Init() == 0;
    m_Impl->drawer.SetTextReady(ttf);
    m_TtfStarted = ttf;
    if (!ttf)
        LogError(std::string("SDL window: SDL2_ttf did not start, so no text: ") + TTF_GetError());
}

SdlPresenter::~SdlPresenter() {
    // The parts go before TTF_Quit, while SDL2_ttf is still running. TTF_Quit is called only to
    // match a TTF_Init that succeeded.
    m_Impl.reset();
    if (m_TtfStarted)
        TTF_Quit();
}

void SdlPresenter::Draw(const DrawList& list) {
    const SDL_Color c = ToSdl(list.clearColor);
    SDL_RenderSetClipRect(m_Impl->renderer, nullptr);
    SDL_SetRenderDrawColor(m_Impl->renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(m_Impl->renderer);
    m_Impl->drawer.DrawItems(list);
}

void SdlPresenter::DrawOver(const DrawList& list) {
    m_Impl->drawer.DrawItems(list);
}

bool SdlPresenter::DrawFrame(const DrawList& list, const DrawList& overlay) {
    return m_Impl->frames.DrawFrame(list, overlay);
}

void SdlPresenter::Invalidate() {
    m_Impl->frames.Invalidate();
}

void SdlPresenter::SetDeferPictures(bool on) {
    m_Impl->textures.SetDeferring(on);
}

void SdlPresenter::WarmPicture(const std::string& path, float scale) {
    m_Impl->textures.Warm(path, scale);
}

void SdlPresenter::Prepare(std::chrono::steady_clock::time_point deadline,
                           std::chrono::steady_clock::time_point untriedBy) {
    // A frame's key holds a picture's path and region, not its pixels. Without this an unchanged
    // list would count as the same frame and be skipped, leaving the old picture on screen.
    if (m_Impl->textures.Prepare(deadline, untriedBy))
        m_Impl->frames.Invalidate();
}

bool SdlPresenter::PicturesAsked() const {
    return m_Impl->textures.Asked();
}

const SdlPresenter::FrameStats& SdlPresenter::LastFrame() const {
    return m_Impl->frames.LastFrame();
}

bool SdlPresenter::SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    RenderSize(m_Impl->renderer, w, h);
    if (w <= 0 || h <= 0) {
        LogError("screenshot: the renderer has no size: " + std::string(SDL_GetError()));
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        LogError("screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    // Writing is tried only when reading succeeded, and both failures fall through to the one
    // SDL_FreeSurface below.
    bool ok = SDL_RenderReadPixels(m_Impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                   s->pitch) == 0;
    if (!ok)
        LogError("screenshot: cannot read the frame: " + std::string(SDL_GetError()));
    else if (IMG_SavePNG(s, path.c_str()) != 0) {
        LogError("screenshot: cannot write '" + path + "': " + IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(s);
    if (ok)
        Log("screenshot: wrote '" + path + "' (" + std::to_string(w) + " x " + std::to_string(h) +
            ")");
    return ok;
}

std::size_t SdlPresenter::PictureBytes() const {
    return m_Impl->textures.PictureBytes();
}

std::size_t SdlPresenter::TextBytes() const {
    return m_Impl->textures.TextBytes();
}

bool RenderToPng(const DrawList& list, int width, int height, const std::string& path) {
    // Sides below 1 are raised to 1, so 0 x -5 gives a 1 x 1 picture.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogError("screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
        {
            // The inner scope ends the presenter before SDL_DestroyRenderer, as its textures
            // belong to that renderer. The surface goes last because the renderer draws into it.
            SdlPresenter presenter(r);
            presenter.Draw(list);
            ok = presenter.SaveScreenshot(path);
        }
        SDL_DestroyRenderer(r);
    } else {
        LogError("screenshot: no software renderer: " + std::string(SDL_GetError()));
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
