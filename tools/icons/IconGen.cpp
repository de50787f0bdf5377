// Rasterises one SVG into square PNG icons for the desktop's icon theme:
//
//   catgame_icongen IN.svg OUT_DIR NAME SIZE...
//
// writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for every SIZE, the picture
// fitted and centred in the square with a transparent margin.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Draws an SVG once per requested size and saves each result as a PNG. main loads the picture and
// its size in pixels once, then hands both to WriteIcon, which scales, renders and writes a single
// icon. A bad size or a failed icon is counted and the remaining sizes are still tried; the exit
// code is 1 if there was any.
bool WriteIcon(RsvgHandle* svg, double width, double height, int side,
               const std::filesystem::path& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    // Small sizes lose the outline to the margin first, so it shrinks with the side.
    const double margin = side <= 32 ? 0.0 : side * 0.04;
    // The tighter direction decides, which keeps the proportions. A 100 by 50 picture at side 48
    // has a margin of 1.92 and a scale of 0.4416, so it is drawn 44.16 by 22.08 at (1.92, 12.96).
    const double scale = std::min((side - 2 * margin) / width, (side - 2 * margin) / height);
    const RsvgRectangle viewport{(side - width * scale) / 2, (side - height * scale) / 2,
                                 width * scale, height * scale};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
    if (!ok) {
        std::fprintf(stderr, "catgame_icongen: %s\n", error ? error->message : "render failed");
        g_clear_error(&error);
    }
    cairo_destroy(cr);
    // The error is not looked at here: without the folder the PNG write below fails and reports
    // it.
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (ok && cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "catgame_icongen: cannot write %s\n", out.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: catgame_icongen IN.svg OUT_DIR NAME SIZE...\n");
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
    if (!svg) {
        std::fprintf(stderr, "catgame_icongen: %s: %s\n", argv[1],
                     error ? error->message : "cannot read");
        g_clear_error(&error);
        return 1;
    }
    double width = 0, height = 0;
    // WriteIcon divides by both sizes, so they must be above zero.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg, &width, &height) || width <= 0 ||
        height <= 0) {
        std::fprintf(stderr, "catgame_icongen: %s has no size in pixels\n", argv[1]);
        g_object_unref(svg);
        return 1;
    }
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        // Text that is no number reads as 0 and is turned away here too.
        if (side < 8 || side > 1024) {
            std::fprintf(stderr, "catgame_icongen: bad size '%s'\n", argv[i]);
            ++failed;
            continue;
        }
        const std::string dir = std::to_string(side) + "x" + std::to_string(side);
        if (!WriteIcon(
                svg, width, height, side,
                std::filesystem::path(argv[2]) / dir / "apps" / (std::string(argv[3]) + ".png")))
            ++failed;
    }
    g_object_unref(svg);
    return failed == 0 ? 0 : 1;
}
