#pragma once
// librsvg's calls as the SDL backend makes them, for the web build: an SVG is
// drawn from the PNGs rasterised beside it at build time by rsvg-convert
// (<name>@1x.png and <name>@2x.png), the one nearest above the size asked,
// scaled bilinearly into the cairo surface (cairo.h beside this file).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "cairo.h"

struct _GError {
    char* message;
};
typedef struct _GError GError;
inline void g_error_free(GError* e) {
    if (e) {
        delete[] e->message;
        delete e;
    }
}
inline GError* catgame_rsvg_error(const std::string& text) {
    auto* e = new GError{new char[text.size() + 1]};
    std::copy(text.c_str(), text.c_str() + text.size() + 1, e->message);
    return e;
}

struct RsvgRectangle {
    double x, y, width, height;
};

struct _RsvgHandle {
    std::string stem;                 ///< the path without ".svg"
    SDL_Surface* picture[2] = {};     ///< @1x and @2x, ARGB8888, loaded when first drawn
};

typedef struct _RsvgHandle RsvgHandle;

inline RsvgHandle* rsvg_handle_new_from_file(const char* path, GError** error) {
    std::string stem = path;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".svg") == 0)
        stem.resize(stem.size() - 4);
    SDL_RWops* probe = SDL_RWFromFile((stem + "@1x.png").c_str(), "rb");
    if (!probe) {
        if (error)
            *error = catgame_rsvg_error("no rasterised " + stem + "@1x.png in the page's files");
        return nullptr;
    }
    SDL_RWclose(probe);
    auto* h = new RsvgHandle;
    h->stem = std::move(stem);
    return h;
}

inline void g_object_unref(RsvgHandle* h) {
    for (SDL_Surface* s : h->picture)
        if (s)
            SDL_FreeSurface(s);
    delete h;
}

inline bool rsvg_handle_render_document(RsvgHandle* h, cairo_t* cr, const RsvgRectangle* viewport,
                                        GError** error) {
    cairo_surface_t* out = cr->target;
    if (!h->picture[0] || !h->picture[1]) {
        for (int i = 0; i <= 1; ++i) {
            if (h->picture[i])
                continue;
            SDL_Surface* raw = IMG_Load((h->stem + (i ? "@2x.png" : "@1x.png")).c_str());
            if (!raw)
                break;
            h->picture[i] = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    const int pick = h->picture[1] && viewport->width > h->picture[0]->w ? 1 : 0;
    SDL_Surface* src = h->picture[pick] ? h->picture[pick] : h->picture[0];
    if (!src) {
        if (error)
            *error = catgame_rsvg_error(std::string("cannot load ") + h->stem + "@1x.png: " + IMG_GetError());
        return false;
    }
    const double sx = src->w / viewport->width, sy = src->h / viewport->height;
    const auto* in = static_cast<const std::uint8_t*>(src->pixels);
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, src->w - 1);
        y = std::clamp(y, 0, src->h - 1);
        return *reinterpret_cast<const std::uint32_t*>(in + y * src->pitch + x * 4);
    };
    for (int y = 0; y < out->height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out->pixels) +
                                                     y * out->stride);
        const double fy = (y - viewport->y + 0.5) * sy - 0.5;
        const int y0 = static_cast<int>(std::floor(fy));
        const double ty = fy - y0;
        for (int x = 0; x < out->width; ++x) {
            const double fx = (x - viewport->x + 0.5) * sx - 0.5;
            const int x0 = static_cast<int>(std::floor(fx));
            const double tx = fx - x0;
            const std::uint32_t p[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1),
                                        texel(x0 + 1, y0 + 1)};
            const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            double a = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const double pa = (p[i] >> 24) / 255.0;
                a += w[i] * pa;
                r += w[i] * pa * ((p[i] >> 16) & 0xff);
                g += w[i] * pa * ((p[i] >> 8) & 0xff);
                b += w[i] * pa * (p[i] & 0xff);
            }
            auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
            row[x] = (c(a * 255) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    return true;
}
