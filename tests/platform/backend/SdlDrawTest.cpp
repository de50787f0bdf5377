/*
 * Draws DrawLists through SdlPresenter and checks the resulting pixels. SDL's software renderer
 * paints into a plain surface, so no window is needed, and the pixels are read back with
 * SDL_RenderReadPixels. Most tests fill the fixture's list, call Draw once and probe single points
 * with At, which counts y upwards as the draw items do. The stretched pictures are compared with a
 * second renderer's output instead, and the sliced picture uses a larger surface of its own. Draw
 * items hold plain pointers to their sprites, so a test keeps each sprite alive until it has
 * drawn.
 */
#include "backend/sdl/SdlPresenter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "render/Sprite.h"

namespace {

using engine::Color;
using engine::DrawItem;
using engine::DrawItemKind;
using engine::DrawList;
using engine::DrawSpace;
using engine::Rect;

struct Rgba {
    int r, g, b, a;
};

/// A software renderer on a plain surface: what the window draws, without a window.
class SdlPresenterTest : public ::testing::Test {
  protected:
    static constexpr int kW = 200, kH = 100;

    // The order matters: the renderer paints into the surface and the presenter draws with the
    // renderer, so each is made after what it depends on, and TearDown undoes them in reverse.
    void SetUp() override {
        m_Surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(m_Surface, nullptr);
        m_Renderer = SDL_CreateSoftwareRenderer(m_Surface);
        ASSERT_NE(m_Renderer, nullptr);
        m_Presenter = std::make_unique<engine::SdlPresenter>(m_Renderer);
        m_Dir = std::filesystem::temp_directory_path() /
                ("catgame-presenter-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        list.clearColor = Color::Black();
    }
    void TearDown() override {
        // The presenter goes while its renderer still exists, since destroying a renderer also
        // frees the textures made with it.
        m_Presenter.reset();
        SDL_DestroyRenderer(m_Renderer);
        SDL_FreeSurface(m_Surface);
        std::filesystem::remove_all(m_Dir);
    }

    /// The pixel at (x, y) in screen pixels, origin bottom-left.
    Rgba At(int x, int y) {
        // SDL counts rows from the top: y 0 is row 99 and y 99 is row 0.
        const int row = kH - 1 - y;
        Uint32 p = 0;
        SDL_Rect r{x, row, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(m_Renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        // ARGB8888 is one 32-bit value with alpha in the top byte, then red, green and blue,
        // whatever the machine's byte order.
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff), static_cast<int>(p >> 24)};
    }

    // Makes a plain quad in screen space; without a transform the rect itself gives the pixels
    // covered. Tests set a sprite or another space on the returned item.
    static DrawItem Flat(Rect r, Color c, engine::Affine t = {}) {
        DrawItem item;
        item.kind = DrawItemKind::Quad;
        item.space = DrawSpace::Screen;
        item.rect = r;
        item.color = c;
        item.transform = t;
        return item;
    }

    // Puts a text file in the test's own folder, which TearDown removes, and returns its full
    // path.
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = (m_Dir / name).string();
        std::ofstream(path) << text;
        return path;
    }

    DrawList list;
    std::unique_ptr<engine::SdlPresenter> m_Presenter;
    SDL_Surface* m_Surface = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    std::filesystem::path m_Dir;
};

TEST_F(SdlPresenterTest, QuadsFollowTheirTransformInBothSpaces) {
    // A 20 x 20 square turned 45 degrees about (50, 50): its corners' box is
    // ink-free, its middle and its tips along the axes are ink.
    list.items.push_back(
        Flat({-10, -10, 20, 20}, {1, 0, 0, 1}, engine::Affine::TRS({50, 50}, 45, {1, 1})));
    // A world square of 1 x 1 at (3, 1), 20 pixels a unit and 90 across: x 150..170, y 20..40.
    DrawItem world = Flat({0, 0, 1, 1}, {0, 0, 1, 1});
    world.space = DrawSpace::World;
    world.transform = engine::Affine::TRS({3, 1}, 0, {1, 1});
    list.items.push_back(world);
    // Scale 20 on both axes, then a shift of 90 in x: the world point (3, 1) goes to 3 * 20 + 90 =
    // 150 and 1 * 20 = 20.
    list.worldToScreen = {20, 0, 0, 20, 90, 0};
    m_Presenter->Draw(list);

    // The turned square reaches about 14.1 pixels from its centre along the axes, so (50, 62) is
    // ink. (41, 41) would lie inside the unturned square, 40 to 60, but is outside the turned one,
    // so a lost rotation shows. The last two points lie just left of and above the world square.
    const struct {
        int x, y;
        Rgba want;
    } kCases[] = {
        {50, 50, {255, 0, 0, 255}}, {50, 62, {255, 0, 0, 255}}, {62, 50, {255, 0, 0, 255}},
        {41, 41, {0, 0, 0, 255}},   {59, 59, {0, 0, 0, 255}},   {155, 30, {0, 0, 255, 255}},
        {145, 30, {0, 0, 0, 255}},  {155, 45, {0, 0, 0, 255}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("pixel " + std::to_string(c.x) + "," + std::to_string(c.y));
        const Rgba p = At(c.x, c.y);
        EXPECT_EQ(p.r, c.want.r);
        EXPECT_EQ(p.g, c.want.g);
        EXPECT_EQ(p.b, c.want.b);
    }
}

TEST_F(SdlPresenterTest, ClipsHideWhatLiesOutsideAndNestByIntersection) {
    DrawItem push;
    push.kind = DrawItemKind::PushClip;
    push.space = DrawSpace::Screen;
    push.rect = {0, 0, 100, 100};
    DrawItem inner = push;
    inner.rect = {50, 0, 100, 50};
    DrawItem pop;
    pop.kind = DrawItemKind::PopClip;
    // Items take effect in list order. The inner clip spans x 50 to 150 and y 0 to 50, which
    // within the outer one leaves x 50 to 100 for the green quad. The red strip comes after one
    // pop and the blue square after both.
    list.items = {push,
                  inner,
                  Flat({0, 0, 200, 100}, {0, 1, 0, 1}),
                  pop,
                  Flat({0, 90, 200, 10}, {1, 0, 0, 1}),
                  pop,
                  Flat({190, 0, 10, 10}, {0, 0, 1, 1})};
    m_Presenter->Draw(list);

    EXPECT_EQ(At(75, 25).g, 255);  // inside both clips
    EXPECT_EQ(At(25, 25).g, 0);    // outside the inner clip
    EXPECT_EQ(At(150, 25).g, 0);   // outside the outer clip
    EXPECT_EQ(At(25, 95).r, 255);  // after the inner pop only the outer clip holds
    EXPECT_EQ(At(150, 95).r, 0);
    EXPECT_EQ(At(195, 5).b, 255);  // after both pops nothing clips
}

TEST_F(SdlPresenterTest, TextRunHasInkInsideItsBoxOnly) {
    DrawItem text;
    text.kind = DrawItemKind::Text;
    text.space = DrawSpace::Screen;
    text.rect = {20, 30, 120, 40};
    text.text = "Hello";
    text.fontSize = 30;
    text.color = Color::White();
    text.align = engine::TextAlign::MiddleLeft;
    list.items.push_back(text);
    m_Presenter->Draw(list);

    int inside = 0, outside = 0;
    // Every second pixel each way is enough here and reads a quarter of the 20000 pixels, each of
    // which is a separate read from the renderer.
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            const bool lit = At(x, y).r > 128;
            // The text's rect as half-open ranges: x 20 up to 140, y 30 up to 70. Ink on a sampled
            // pixel beyond it counts as outside.
            const bool inBox = x >= 20 && x < 140 && y >= 30 && y < 70;
            (inBox ? inside : outside) += lit ? 1 : 0;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
    // Drawing a run leaves memory accounted to text.
    EXPECT_GT(m_Presenter->TextBytes(), 0u);
}

TEST_F(SdlPresenterTest, RichTextTagsColourTheirRun) {
    DrawItem text;
    text.kind = DrawItemKind::Text;
    text.space = DrawSpace::Screen;
    text.rect = {0, 0, 200, 100};
    // The item itself is white, so white pixels would appear if the tag were ignored or printed as
    // text.
    text.text = "<color=#ff0000>MMMM</color>";
    text.richText = true;
    text.fontSize = 40;
    text.color = Color::White();
    list.items.push_back(text);
    m_Presenter->Draw(list);

    int red = 0, white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba p = At(x, y);
            // Half-lit pixels at the letters' edges, over black, reach neither threshold and count
            // as neither colour.
            red += p.r > 200 && p.g < 60 ? 1 : 0;
            white += p.r > 200 && p.g > 200 ? 1 : 0;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(white, 0);
}

TEST_F(SdlPresenterTest, PicturesDrawWithStraightAlphaFromSvgAndPng) {
    // Half-transparent red: cairo hands it over premultiplied (128, 0, 0, 128);
    // drawn as is over black it would come out at a quarter of the red.
    const std::string svg = Write(
        "half.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                    R"(<rect width="10" height="10" fill="#ff0000" fill-opacity="0.5"/></svg>)");
    const std::string png = (m_Dir / "green.png").string();
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
        // IMG_SavePNG returns 0 on success.
        ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
        SDL_FreeSurface(s);
    }
    auto svgSprite = engine::Sprite::FromFile(svg, "half");
    auto pngSprite = engine::Sprite::FromFile(png, "green");
    ASSERT_TRUE(svgSprite && pngSprite);
    DrawItem a = Flat({0, 0, 50, 50}, Color::White());
    // The item keeps only the raw pointer; svgSprite must stay in scope until Draw is done.
    a.sprite = svgSprite.get();
    DrawItem b = Flat({100, 0, 50, 50}, Color::White());
    b.sprite = pngSprite.get();
    list.items = {a, b};
    m_Presenter->Draw(list);

    const Rgba red = At(25, 25);
    // Half of 255 is about 128; the margin of 3 allows for rounding in the drawing and the blend.
    // Premultiplied colour blended as straight alpha would give about 64.
    EXPECT_NEAR(red.r, 128, 3);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(At(125, 25).g, 255);
    // The gap between the two pictures keeps the clear colour.
    EXPECT_EQ(At(75, 25).g, 0);
    EXPECT_GT(m_Presenter->PictureBytes(), 0u);
}

// The software renderer draws a stretched or mirrored picture from a copy made
// at its drawn size: it must land on the pixels, and sample the picture's
// pixels, that the renderer's own stretched copy does, also hanging off the
// screen's edge, and again when the copy is reused.
TEST_F(SdlPresenterTest, StretchedAndMirroredPicturesLandWhereTheRenderersOwnCopyPutsThem) {
    constexpr int kPw = 7, kPh = 5;
    const std::string png = (m_Dir / "grid.png").string();
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, kPw, kPh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < kPh; ++y)
        for (int x = 0; x < kPw; ++x) {
            SDL_Rect px{x, y, 1, 1};
            // Red rises by 36 a column and green by 60 a row, so a sample taken from a
            // neighbouring pixel differs by far more than the tolerance of 2. Every third diagonal
            // is half transparent, which brings blending into the comparison.
            const auto alpha = static_cast<Uint8>((x + y) % 3 == 0 ? 128 : 255);
            SDL_FillRect(picture, &px,
                         SDL_MapRGBA(picture->format, static_cast<Uint8>(x * 36),
                                     static_cast<Uint8>(y * 60), 200, alpha));
        }
    ASSERT_EQ(IMG_SavePNG(picture, png.c_str()), 0);
    auto sprite = engine::Sprite::FromFile(png, "grid");
    ASSERT_TRUE(sprite);

    struct Case {
        Rect rect;    // screen pixels, y up
        bool mirror;  // drawn mirrored about the rect's own middle
    };
    const Case kCases[] = {
        // Fractions a float holds exactly, so both sides cut the same pixels.
        {{10.5f, 20.25f, 33.25f, 22.75f}, false},  // stretched
        {{60.25f, 8.75f, 19.5f, 41.25f}, true},    // stretched and mirrored
        {{-9.5f, 55.25f, 25.25f, 30.5f}, false},   // off the left edge
        {{181.25f, -6.25f, 28.5f, 17.75f}, true},  // off the bottom right corner
        {{120, 40, 7, 5}, false},                  // at its own size
    };
    list.items.clear();
    for (const Case& c : kCases) {
        DrawItem item = Flat(c.rect, Color::White());
        if (c.mirror) {
            // x -> 2 * middle - x
            const float mid = c.rect.x + c.rect.width / 2;
            // The scale of -1 flips about x = 0 and the shift brings the result back onto the same
            // rect. For the rect from 60.25 to 79.75 the middle is 70, so x becomes 140 - x and
            // the two edges swap.
            item.transform = engine::Affine::TRS({2 * mid, 0}, 0, {-1, 1});
        }
        item.sprite = sprite.get();
        list.items.push_back(item);
    }

    // What the renderer's own copy gives, from the same picture.
    SDL_Surface* refSurface =
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* ref = SDL_CreateSoftwareRenderer(refSurface);
    ASSERT_NE(ref, nullptr);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ref, picture);
    ASSERT_NE(tex, nullptr);
    // The half-transparent pixels must blend over black as the presenter's do, or the reference
    // would differ wherever alpha is 128.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ref, 0, 0, 0, 255);
    SDL_RenderClear(ref);
    for (const Case& c : kCases) {
        // SDL wants the top edge counted from the top: the first rect, y 20.25 and height 22.75,
        // starts at 100 - 20.25 - 22.75 = 57.
        const SDL_FRect dst{c.rect.x, kH - c.rect.y - c.rect.height, c.rect.width, c.rect.height};
        SDL_RenderCopyExF(ref, tex, nullptr, &dst, 0, nullptr,
                          c.mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    std::vector<Uint32> want(static_cast<std::size_t>(kW) * kH), got(want.size());
    ASSERT_EQ(SDL_RenderReadPixels(ref, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(), kW * 4), 0);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ref);
    SDL_FreeSurface(refSurface);
    SDL_FreeSurface(picture);

    // The second pass draws the same list again over the first. It matches only if Draw clears the
    // target before painting, because half-transparent pixels laid over the earlier ones would
    // come out brighter.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "drawn again" : "drawn first");
        m_Presenter->Draw(list);
        ASSERT_EQ(
            SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), kW * 4),
            0);
        int off = 0;  // a channel more than the blends' rounding apart
        // Looks at all four channels of each pixel; each comparison adds 0 or 1 to the count.
        for (std::size_t i = 0; i < got.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                off += std::abs(static_cast<int>((got[i] >> shift) & 0xff) -
                                static_cast<int>((want[i] >> shift) & 0xff)) > 2;
        EXPECT_EQ(off, 0);
    }
}

// A sliced picture as large as a card of a screen: red corners, green edges and a
// blue middle, 64 of its 240 pixels each side, drawn over 1000 x 1000 pixels with
// corners of 67 as the screens draw them.
TEST(SdlPresenterSliced, EachPartOfALargeSlicedPictureDrawsFromItsOwnPixels) {
    // The fixture's surface is only 200 x 100, so this test makes its own and has to clean up
    // after itself.
    constexpr int kSize = 1000, kSrc = 240, kSrcBorder = 64, kBorder = 67;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("catgame-presenter-sliced-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string svg = (dir / "sliced.svg").string();
    {
        const auto rect = [](int x, int y, int w, int h, const char* fill) {
            return "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='" +
                   std::to_string(w) + "' height='" + std::to_string(h) + "' fill='" + fill + "'/>";
        };
        // The far corners begin at 240 - 64 = 176, which leaves a middle of 112 pixels each way.
        const int b = kSrcBorder, far = kSrc - kSrcBorder;
        // Later rects paint over earlier ones: green fills everything, blue covers the middle, red
        // covers the corners, and what stays green is the four edges.
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='240'>"
                           << rect(0, 0, kSrc, kSrc, "#00ff00")
                           << rect(b, b, far - b, far - b, "#0000ff") << rect(0, 0, b, b, "#ff0000")
                           << rect(far, 0, b, b, "#ff0000") << rect(0, far, b, b, "#ff0000")
                           << rect(far, far, b, b, "#ff0000") << "</svg>";
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // In its own block, so that the presenter is gone before the renderer is destroyed below.
        engine::SdlPresenter presenter(renderer);
        auto sprite = engine::Sprite::FromFile(svg, "sliced");
        ASSERT_TRUE(sprite);
        DrawItem mesh;
        mesh.kind = DrawItemKind::Mesh;
        mesh.space = DrawSpace::Screen;
        mesh.rect = {0, 0, kSize, kSize};
        mesh.sprite = sprite.get();
        // The cuts fall at 0, 67, 933 and 1000 on screen and at 0, 64/240, 176/240 and 1 in the
        // picture. The corners thus grow only from 64 to 67 pixels, while the middle stretches
        // from 112 to 866.
        const float e[4] = {0, kBorder, kSize - kBorder, kSize};
        const float uv[4] = {0, static_cast<float>(kSrcBorder) / kSrc,
                             1 - static_cast<float>(kSrcBorder) / kSrc, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Each of the nine parts has four vertices of its own, 36 in all, and its indices
                // count from the first of them. Neighbouring parts repeat the same edge positions,
                // so they should meet exactly.
                const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
                mesh.vertices.push_back({{e[i], e[j]}, {uv[i], uv[j]}});
                mesh.vertices.push_back({{e[i], e[j + 1]}, {uv[i], uv[j + 1]}});
                mesh.vertices.push_back({{e[i + 1], e[j + 1]}, {uv[i + 1], uv[j + 1]}});
                mesh.vertices.push_back({{e[i + 1], e[j]}, {uv[i + 1], uv[j]}});
                // Two triangles for each part, sharing the diagonal from its first corner to its
                // third.
                for (int k : {0, 1, 2, 0, 2, 3})
                    mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
            }
        DrawList list;
        list.clearColor = Color::Black();
        list.items = {mesh};
        presenter.Draw(list);
    }
    std::vector<Uint32> pixels(static_cast<std::size_t>(kSize) * kSize);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSize * 4),
        0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    std::filesystem::remove_all(dir);

    // Away from the seams (where the stretch blends neighbouring pixels) each
    // part shows only its own colour, and nothing is left black between them.
    int wrong = 0, black = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Rows are read from the top here without turning y over, which is harmless because
            // the picture is the same upside down. For that reason the test can't tell whether the
            // picture is drawn the right way up.
            const Uint32 p = pixels[static_cast<std::size_t>(y) * kSize + x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Pure red, green or blue adds up to 255, and so does a blend of two of them, so a sum
            // below 64 means the black background shows through.
            black += r + g + b < 64;
            const auto band = [&](int v) {
                // Positions below 59 or from 941 on are in a border.
                if (v < kBorder - 8 || v >= kSize - kBorder + 8)
                    return 0;  // in a border
                // Positions from 97 up to 903 are in the middle. The margin is wider on this side
                // of the seam, where one picture pixel covers 866/112, about 7.7, screen pixels
                // and blending reaches further.
                if (v >= kBorder + 30 && v < kSize - kBorder - 30)
                    return 1;  // in the middle
                return 2;      // by a seam
            };
            const int bx = band(x), by = band(y);
            // The blend near a seam has no single right colour; those pixels are left to the black
            // count alone.
            if (bx == 2 || by == 2)
                continue;
            const int want = bx + by;  // 0 corner, 1 edge, 2 middle
            wrong += want == 0   ? !(r > 200 && g < 60 && b < 60)
                     : want == 1 ? !(g > 200 && r < 60 && b < 60)
                                 : !(b > 200 && r < 60 && g < 60);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(black, 0) << "the parts meet with no gap";
}

TEST_F(SdlPresenterTest, AMissingPictureDrawsNothingAndTheRestStill) {
    // Built directly with a path where no file exists, so the missing picture first matters when
    // Draw needs it.
    auto sprite =
        std::make_shared<engine::Sprite>("gone", (m_Dir / "gone.svg").string(), Rect{0, 0, 10, 10});
    // White, so a quad drawn plain in place of its missing picture would show up at (25, 25).
    DrawItem a = Flat({0, 0, 50, 50}, Color::White());
    a.sprite = sprite.get();
    list.items = {a, Flat({100, 0, 50, 50}, {0, 1, 0, 1})};
    m_Presenter->Draw(list);
    m_Presenter->Draw(list);  // logged once, never a crash
    EXPECT_EQ(At(25, 25).r, 0);
    EXPECT_EQ(At(125, 25).g, 255);
}

TEST_F(SdlPresenterTest, RenderToPngWritesAPictureOfTheSizeAsked) {
    list.items.push_back(Flat({0, 0, 10, 10}, {1, 0, 0, 1}));
    const std::string path = (m_Dir / "shot.png").string();
    // Takes the list and a size directly, without the fixture's renderer or presenter.
    ASSERT_TRUE(engine::RenderToPng(list, 64, 32, path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 64);
    EXPECT_EQ(s->h, 32);
    SDL_FreeSurface(s);
    // The folder for this path doesn't exist: the call reports failure and doesn't create it.
    EXPECT_FALSE(engine::RenderToPng(list, 64, 32, (m_Dir / "no" / "such" / "x.png").string()));
}

}  // namespace
