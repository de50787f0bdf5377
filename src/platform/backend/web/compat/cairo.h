#pragma once
// The few cairo image-surface calls the SDL backend's SVG path makes, for the
// web build, where cairo does not port. The browser draws the pictures (see
// librsvg/rsvg.h beside this file); these surfaces only hold premultiplied
// ARGB pixels, as cairo's do.

#include <cstdint>
#include <vector>

typedef enum { CAIRO_FORMAT_ARGB32 = 0 } cairo_format_t;

// Named as cairo names them, so forward declarations elsewhere match.
struct _cairo_surface {
    std::vector<std::uint32_t> own;  ///< empty for a view into a parent
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;  ///< stride in bytes
};

struct _cairo {
    struct _cairo_surface* target;
};
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

inline cairo_surface_t* cairo_image_surface_create(cairo_format_t, int width, int height) {
    auto* s = new cairo_surface_t;
    s->own.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    s->pixels = s->own.data();
    s->width = width;
    s->height = height;
    s->stride = width * 4;
    return s;
}

inline cairo_surface_t* cairo_surface_create_for_rectangle(cairo_surface_t* parent, double x,
                                                           double y, double width, double height) {
    auto* s = new cairo_surface_t;
    s->pixels = parent->pixels + static_cast<int>(y) * (parent->stride / 4) + static_cast<int>(x);
    s->width = static_cast<int>(width);
    s->height = static_cast<int>(height);
    s->stride = parent->stride;
    return s;
}

inline void cairo_surface_destroy(cairo_surface_t* s) { delete s; }
inline void cairo_surface_flush(cairo_surface_t*) {}
inline unsigned char* cairo_image_surface_get_data(cairo_surface_t* s) {
    return reinterpret_cast<unsigned char*>(s->pixels);
}
inline int cairo_image_surface_get_stride(cairo_surface_t* s) { return s->stride; }
inline cairo_t* cairo_create(cairo_surface_t* target) { return new cairo_t{target}; }
inline void cairo_destroy(cairo_t* cr) { delete cr; }
