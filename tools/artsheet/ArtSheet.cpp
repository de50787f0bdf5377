// Renders SVG files (and PNG pictures, such as screenshots) into one labelled
// PNG contact sheet.
//
//   catgame_artsheet [--cell PX] [--cell-height PX] [--cols N] [--dark] OUT.png INPUT...
//
// Every INPUT is an .svg or .png file or a folder searched recursively for
// them. Each picture is fitted into a cell (square unless --cell-height) over
// a checkerboard, so transparent edges show, with its path and design size
// underneath. The slowest render is reported, since the game rasterises these
// at run time.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parses the command line, expands the inputs into a flat list of entries, sizes one cairo surface
// as a grid and draws the entries into it in order, left to right and top to bottom. The drawing
// functions share a single cairo context and report back in two ways: a render time, negative on
// failure, and an info string holding either the picture's size or the error. A picture that fails
// does not stop the sheet: its cell stays, labelled in red with the reason, and the exit code
// becomes 1.
struct Options {
    int Cell = 192;
    int CellHeight = 0;  ///< 0: as wide as high
    // 0 lets main choose the number from the picture count; the command line accepts only 1 to 64,
    // so 0 cannot be asked for.
    int Cols = 0;
    bool Dark = false;
    std::string Output;
    std::vector<std::string> Inputs;
};

// Label is the path below the given folder without its extension, or just the stem for a file
// named directly.
struct Entry {
    fs::path Path;
    std::string Label;
};

// Room for the two text lines that DrawLabel places at fixed baselines, 13 and 28 pixels down;
// change them together.
constexpr int kLabelHeight = 34;
constexpr int kPad = 8;

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: catgame_artsheet [--cell PX] [--cell-height PX] [--cols N] [--dark] "
                 "OUT.png INPUT...\n"
                 "  INPUT is an .svg or .png file or a folder searched recursively\n");
}

// Accepts only a whole decimal number within lo and hi, and leaves out untouched otherwise. A
// number too big for long is clamped by strtol to a limit of long, which the range check then
// rejects.
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Options and paths may be mixed in any order; the first path is the output and the later ones are
// inputs. False makes main print the usage, also for --help.
bool ParseArgs(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that ends the command line without a value fails this test and falls through
        // to the dash branch, which refuses it.
        if ((a == "--cell" || a == "--cell-height" || a == "--cols") && i + 1 < argc) {
            const bool cell = a != "--cols";
            int& out = a == "--cell" ? opt.Cell : a == "--cols" ? opt.Cols : opt.CellHeight;
            if (!ParseInt(argv[++i], cell ? 32 : 1, cell ? 2048 : 64, out)) {
                std::fprintf(stderr, "artsheet: bad value for %s: %s\n", a.c_str(), argv[i]);
                return false;
            }
        } else if (a == "--dark") {
            opt.Dark = true;
        } else if (a == "--help" || a == "-h" || (a.size() > 1 && a[0] == '-')) {
            return false;
        } else if (opt.Output.empty()) {
            opt.Output = a;
        } else {
            opt.Inputs.push_back(a);
        }
    }
    return !opt.Output.empty() && !opt.Inputs.empty();
}

// The comparison is case-sensitive, so a file ending in .SVG is not picked up.
bool IsSvg(const fs::path& p) {
    return p.extension() == ".svg";
}

bool IsPicture(const fs::path& p) {
    return IsSvg(p) || p.extension() == ".png";
}

// Inputs keep their command-line order and only the files within one folder are sorted. Nothing
// removes duplicates: a file named directly and also found in a folder gets two cells.
std::vector<Entry> CollectEntries(const std::vector<std::string>& inputs) {
    std::vector<Entry> out;
    for (const auto& input : inputs) {
        const fs::path root(input);
        std::error_code ec;
        if (fs::is_directory(root, ec)) {
            std::vector<Entry> found;
            for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (it->is_regular_file(ec) && IsPicture(it->path()))
                    found.push_back(
                        {it->path(),
                         it->path().lexically_relative(root).replace_extension().string()});
            }
            // Directory iteration has no defined order, so sorting keeps the sheet's layout the
            // same from run to run.
            std::sort(found.begin(), found.end(),
                      [](const Entry& a, const Entry& b) { return a.Label < b.Label; });
            out.insert(out.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(root, ec) && IsPicture(root)) {
            out.push_back({root, root.stem().string()});
        } else {
            std::fprintf(stderr, "artsheet: skipping '%s': not an .svg or .png file or a folder\n",
                         input.c_str());
        }
    }
    return out;
}

void FillChecker(cairo_t* cr, double x, double y, double width, double height, bool dark) {
    const double light = dark ? 0.22 : 0.93;
    const double shade = dark ? 0.28 : 0.85;
    constexpr double kSquare = 12.0;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    // Rounded up so that the squares reach the far edge; the clip cuts the excess. A width of 200
    // gives 17 columns, 204 pixels, of which the last 4 are clipped.
    const int cols = static_cast<int>(std::ceil(width / kSquare));
    const int rows = static_cast<int>(std::ceil(height / kSquare));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const double g = (row + col) % 2 == 0 ? light : shade;
            cairo_set_source_rgb(cr, g, g, g);
            cairo_rectangle(cr, x + col * kSquare, y + row * kSquare, kSquare, kSquare);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

void DrawLabel(cairo_t* cr, double x, double y, double width, const std::string& line1,
               const std::string& line2, bool failed) {
    cairo_save(cr);
    // The clip cuts a long path or error message at the cell's edge, so it cannot run into the
    // neighbouring label.
    cairo_rectangle(cr, x, y, width, kLabelHeight);
    cairo_clip(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    if (failed)
        cairo_set_source_rgb(cr, 0.85, 0.15, 0.1);
    else
        cairo_set_source_rgb(cr, 0.35, 0.23, 0.13);
    cairo_move_to(cr, x + 2, y + 13);
    cairo_show_text(cr, line1.c_str());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, x + 2, y + 28);
    cairo_show_text(cr, line2.c_str());
    cairo_restore(cr);
}

// Returns the render time in milliseconds, or a negative value when the file failed.
double DrawPng(cairo_t* cr, const Entry& e, double x, double y, double cellW, double cellH,
               std::string& info) {
    const auto start = std::chrono::steady_clock::now();
    cairo_surface_t* png = cairo_image_surface_create_from_png(e.Path.c_str());
    // cairo reports a missing or broken file through the status of a non-null surface, which still
    // has to be destroyed.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        info = cairo_status_to_string(cairo_surface_status(png));
        cairo_surface_destroy(png);
        return -1.0;
    }
    const int w = cairo_image_surface_get_width(png);
    const int h = cairo_image_surface_get_height(png);
    if (w <= 0 || h <= 0) {
        info = "no size";
        cairo_surface_destroy(png);
        return -1.0;
    }
    // The smaller ratio keeps the whole picture inside the cell, and small pictures are enlarged.
    // A 1920x1080 screenshot in a 192x192 cell gets 0.1, becomes 192x108 and is moved down 42
    // pixels to the centre.
    const double scale = std::min(cellW / w, cellH / h);
    cairo_save(cr);
    // Translating before scaling keeps the offset in sheet pixels.
    cairo_translate(cr, x + (cellW - w * scale) / 2.0, y + (cellH - h * scale) / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, png, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(png);
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%dx%d", w, h);
    info = buf;
    return ms;
}

// Same contract as DrawPng, but the time covers parsing and rendering and is also shown in the
// label.
double DrawSvg(cairo_t* cr, const Entry& e, double x, double y, double cellW, double cellH,
               std::string& info) {
    GError* err = nullptr;
    const auto start = std::chrono::steady_clock::now();
    RsvgHandle* h = rsvg_handle_new_from_file(e.Path.c_str(), &err);
    if (h == nullptr) {
        info = err != nullptr ? err->message : "cannot load";
        if (err != nullptr)
            g_error_free(err);
        return -1.0;
    }
    double w = 0.0;
    double hgt = 0.0;
    // A document without a usable pixel size, such as one sized in percentages, falls back to the
    // logical extents of its whole drawing.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0.0 || hgt <= 0.0) {
        RsvgRectangle ink{};
        RsvgRectangle logical{};
        if (rsvg_handle_get_geometry_for_element(h, nullptr, &ink, &logical, nullptr)) {
            w = logical.width;
            hgt = logical.height;
        }
    }
    if (w <= 0.0 || hgt <= 0.0) {
        info = "no size";
        g_object_unref(h);
        return -1.0;
    }
    const double scale = std::min(cellW / w, cellH / hgt);
    // librsvg fits the document to this rectangle itself, so the context needs no transform. A
    // 64x32 drawing in a 192x192 cell scales by 3 to 192x96, 48 pixels down.
    const RsvgRectangle viewport{x + (cellW - w * scale) / 2.0, y + (cellH - hgt * scale) / 2.0,
                                 w * scale, hgt * scale};
    const bool ok = rsvg_handle_render_document(h, cr, &viewport, &err) != 0;
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    g_object_unref(h);
    if (!ok) {
        // The message is copied into info before the error that owns it is freed.
        info = err != nullptr ? err->message : "render failed";
        if (err != nullptr)
            g_error_free(err);
        return -1.0;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%gx%g  %.1f ms", w, hgt, ms);
    info = buf;
    return ms;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when nothing was found, the sheet could not be made or
// written, or a picture failed, and 0 otherwise.
int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        PrintUsage();
        return 2;
    }
    const std::vector<Entry> entries = CollectEntries(opt.Inputs);
    if (entries.empty()) {
        std::fprintf(stderr, "artsheet: no .svg or .png files found\n");
        return 1;
    }
    const int count = static_cast<int>(entries.size());
    // Ten pictures give the square root of 15, rounded up to 4 columns, and so 3 rows. The upper
    // bound stops a few pictures from leaving empty columns: one picture would otherwise get 2.
    const int cols = opt.Cols > 0 ? opt.Cols
                                  : std::clamp(static_cast<int>(std::ceil(std::sqrt(count * 1.5))),
                                               1, std::min(count, 12));
    const int rows = (count + cols - 1) / cols;
    const int pictureH = opt.CellHeight > 0 ? opt.CellHeight : opt.Cell;
    // With the default cell of 192 this makes 208 by 242 pixels: padding on both sides, plus the
    // label below the picture.
    const int cellW = opt.Cell + 2 * kPad;
    const int cellH = pictureH + kLabelHeight + 2 * kPad;

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cellW, rows * cellH);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artsheet: cannot make a %dx%d sheet\n", cols * cellW, rows * cellH);
        cairo_surface_destroy(surface);
        return 1;
    }
    cairo_t* cr = cairo_create(surface);
    if (opt.Dark)
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.17);
    else
        cairo_set_source_rgb(cr, 1.0, 0.98, 0.94);
    cairo_paint(cr);

    int failures = 0;
    double slowest = 0.0;
    std::string slowestName;
    for (int i = 0; i < count; ++i) {
        const double x = (i % cols) * cellW + kPad;
        const double y = (i / cols) * cellH + kPad;
        FillChecker(cr, x, y, opt.Cell, pictureH, opt.Dark);
        std::string info;
        const double ms = IsSvg(entries[i].Path)
                              ? DrawSvg(cr, entries[i], x, y, opt.Cell, pictureH, info)
                              : DrawPng(cr, entries[i], x, y, opt.Cell, pictureH, info);
        if (ms < 0.0) {
            ++failures;
            std::fprintf(stderr, "artsheet: %s: %s\n", entries[i].Path.c_str(), info.c_str());
        } else if (ms > slowest) {
            slowest = ms;
            slowestName = entries[i].Label;
        }
        DrawLabel(cr, x, y + pictureH + 2, opt.Cell, entries[i].Label, info, ms < 0.0);
    }
    // The context goes first; the surface has to outlive it for the write.
    cairo_destroy(cr);
    const cairo_status_t st = cairo_surface_write_to_png(surface, opt.Output.c_str());
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artsheet: cannot write %s: %s\n", opt.Output.c_str(),
                     cairo_status_to_string(st));
        return 1;
    }
    // The slowest time covers PNG files as well; it stays 0.0 with an empty name if every picture
    // failed.
    std::printf("artsheet: %d pictures into %s, %d failed, slowest %.1f ms (%s)\n", count,
                opt.Output.c_str(), failures, slowest, slowestName.c_str());
    return failures == 0 ? 0 : 1;
}
