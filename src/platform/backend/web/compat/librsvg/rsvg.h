#pragma once
// librsvg's calls as the SDL backend makes them, for the web build: the
// browser's own SVG renderer draws the picture (svg-library.js in the page
// folder) from an Image decoded before main, straight into the cairo surface
// (cairo.h beside this file).

#include <algorithm>
#include <string>

#include "cairo.h"

extern "C" {
int catgame_svg_decoded(const char* path);
int catgame_svg_draw(const char* path, void* pixels, int width, int height, int stride, double x,
                     double y, double w, double h);
}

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
    std::string path;
};

typedef struct _RsvgHandle RsvgHandle;

inline RsvgHandle* rsvg_handle_new_from_file(const char* path, GError** error) {
    if (!catgame_svg_decoded(path)) {
        if (error)
            *error = catgame_rsvg_error("the browser did not decode it before the game started");
        return nullptr;
    }
    return new RsvgHandle{path};
}

inline void g_object_unref(RsvgHandle* h) { delete h; }

// The surface's pixels are replaced, not drawn over: the game draws each strip
// once onto a clear surface.
inline bool rsvg_handle_render_document(RsvgHandle* h, cairo_t* cr, const RsvgRectangle* viewport,
                                        GError** error) {
    cairo_surface_t* out = cr->target;
    if (!catgame_svg_draw(h->path.c_str(), out->pixels, out->width, out->height, out->stride,
                          viewport->x, viewport->y, viewport->width, viewport->height)) {
        if (error)
            *error = catgame_rsvg_error("the browser cannot draw it");
        return false;
    }
    return true;
}
