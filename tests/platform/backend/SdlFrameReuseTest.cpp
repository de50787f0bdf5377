#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "backend/sdl/SdlPresenter.h"
#include "render/DrawList.h"
#include "render/Sprite.h"

namespace {

using engine::Color;
using engine::DrawItem;
using engine::DrawItemKind;
using engine::DrawList;
using engine::DrawSpace;
using engine::Rect;

/// Two software renderers on window-format surfaces: one draws frames with
/// reuse, the other every item, so their pixels can be compared.
class SdlFrameReuseTest : public ::testing::Test {
  protected:
    static constexpr int w = 160, h = 120;
    static constexpr Uint32 format = SDL_PIXELFORMAT_RGB888;  // as an X11 window's surface

    struct Target {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        std::unique_ptr<engine::SdlPresenter> presenter;
        ~Target() {
            presenter.reset();
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
        }
        std::vector<unsigned char> Pixels() const {
            SDL_RenderFlush(renderer);
            const auto* p = static_cast<const unsigned char*>(surface->pixels);
            return {p, p + static_cast<std::size_t>(surface->pitch) * surface->h};
        }
    };

    void SetUp() override {
        engine::SdlPresenterSettings settings;
        settings.keptStartFormat = format;
        ASSERT_TRUE(framed.renderer && whole.renderer);
        framed.presenter = std::make_unique<engine::SdlPresenter>(framed.renderer, settings);
        whole.presenter = std::make_unique<engine::SdlPresenter>(whole.renderer, settings);
        m_Dir = std::filesystem::temp_directory_path() /
                ("catgame-frames-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        const auto svg = (m_Dir / "glow.svg").string();
        std::ofstream(svg)
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
               R"(<circle cx="20" cy="15" r="14" fill="#ff8800" fill-opacity="0.6"/>)"
               R"(<rect x="2" y="2" width="36" height="8" fill="#2255ff"/></svg>)";
        sprite = engine::Sprite::FromFile(svg, "glow");
        ASSERT_TRUE(sprite);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    DrawItem Quad(Rect r, Color c, bool pictured, engine::Affine t = {}) const {
        DrawItem item;
        item.space = DrawSpace::Screen;
        item.rect = r;
        item.color = c;
        item.transform = t;
        item.sprite = pictured ? sprite.get() : nullptr;
        return item;
    }
    static DrawItem Clip(DrawItemKind kind, Rect r = {}) {
        DrawItem item;
        item.kind = kind;
        item.space = DrawSpace::Screen;
        item.rect = r;
        return item;
    }

    Target framed, whole;
    std::shared_ptr<engine::Sprite> sprite;
    std::filesystem::path m_Dir;
};

// The window's frames: a frame like the last is not drawn again, and the items
// kept in a texture give the very pixels of drawing every item.
TEST_F(SdlFrameReuseTest, KeptItemsAndSkippedFramesGiveTheSamePixelsAsDrawingAll) {
    const DrawItem push = Clip(DrawItemKind::PushClip, {10, 10, 100, 80});
    const DrawItem pop = Clip(DrawItemKind::PopClip);
    DrawItem label;
    label.kind = DrawItemKind::Text;
    label.space = DrawSpace::Screen;
    label.rect = {0, 90, 160, 30};
    label.text = "Tap";
    label.fontSize = 20;
    label.color = {0.2f, 0.1f, 0.05f, 1};

    auto frame = [&](float x, bool cardShown) {
        DrawList l;
        l.clearColor = {0.9f, 0.85f, 0.7f, 1};
        l.items = {Quad({0, 0, 160, 120}, Color::White(), true),   // the backdrop
                   Quad({20, 20, 60, 40}, {1, 1, 1, 0.8f}, true),  // a still picture
                   push,
                   Quad({0, 0, 150, 30}, {0, 0.6f, 0.2f, 0.7f}, false),
                   Quad({x, 30, 30, 30}, {1, 1, 1, 1}, true,
                        engine::Affine::TRS({0, 0}, x, {1, 1})),  // a moving, turning piece
                   pop,
                   Quad({30, 25, 50, 40}, {0.3f, 0.3f, 1, 0.5f}, false),  // over the moving piece
                   label};  // after it, but clear of it
        DrawList overlay;
        if (cardShown)
            overlay.items = {Quad({100, 60, 50, 40}, {0.1f, 0.1f, 0.1f, 0.5f}, false)};
        return std::make_pair(l, overlay);
    };
    struct Step {
        float x;
        bool card;
        bool drawn;
    };
    const Step steps[] = {{40, false, true},     {41, false, true}, {42.5f, false, true},
                          {42.5f, false, false}, {43, true, true},  {43, true, false},
                          {44, false, true}};
    int kept = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.x);
        const auto [l, overlay] = frame(st.x, st.card);
        EXPECT_EQ(framed.presenter->DrawFrame(l, overlay), st.drawn);
        whole.presenter->Draw(l);
        if (!overlay.items.empty())
            whole.presenter->DrawOver(overlay);
        EXPECT_TRUE(framed.Pixels() == whole.Pixels());
        kept = std::max(kept, framed.presenter->LastFrame().cachedItems);
    }
    EXPECT_EQ(kept, 3) << "the backdrop, the still picture and the label; not what is clipped or "
                          "lies over the moving piece";
    framed.presenter->Invalidate();
    const auto [l, overlay] = frame(44, false);
    EXPECT_TRUE(framed.presenter->DrawFrame(l, overlay)) << "after Invalidate the frame is drawn";
}

// Only the rects that changed are drawn again, over the kept pictures, with the
// pixels of drawing every item: a piece falls from past the top under a
// picture drawn after it, a clip's width changes and an item comes and goes.
TEST_F(SdlFrameReuseTest, ChangedRectsAloneAreDrawnAndGiveTheSamePixelsAsDrawingAll) {
    // Pictures are drawn at sizes other than their own: scaled copies, which a
    // clip cutting them would sample differently.
    auto frame = [&](float y, float fill, bool badge) {
        DrawList l;
        l.clearColor = {0.9f, 0.85f, 0.7f, 1};
        l.items = {Quad({0, 0, 160, 120}, Color::White(), true),       // the backdrop
                   Quad({95, 5, 57, 37}, {1, 1, 1, 0.9f}, true),       // still, kept
                   Quad({20, y, 33, 29}, Color::White(), true),        // falls
                   Quad({12, 50, 61, 43}, {1, 1, 1, 0.7f}, true),      // over the fall
                   Clip(DrawItemKind::PushClip, {10, 100, fill, 12}),  // a filling bar
                   Quad({10, 100, 140, 12}, {0.1f, 0.6f, 0.2f, 1}, false),
                   Clip(DrawItemKind::PopClip),
                   Quad({100, 70, 45, 23}, {1, 1, 1, 0.8f}, true)};  // still, clear of the rest
        if (badge)
            l.items.push_back(Quad({120, 45, 25, 19}, {1, 0.2f, 0.2f, 0.8f}, true));
        return l;
    };
    const DrawList none;
    int partial = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const float y = -20 + 6.5f * static_cast<float>(i);
        const DrawList l = frame(y, 20 + 3 * static_cast<float>(i / 3), i % 7 < 3);
        framed.presenter->DrawFrame(l, none);
        whole.presenter->Draw(l);
        ASSERT_TRUE(framed.Pixels() == whole.Pixels());
        if (framed.presenter->LastFrame().damagedPixels < w * h)
            ++partial;
    }
    EXPECT_GE(partial, 18) << "after the first frames, only what changed is drawn";
}

// A small change inside a large flat shape redraws the changed rect, not the
// whole shape: flat shapes, upright or turned, at fractional edges, are cut by
// the rect's clip to the very pixels of drawing every item.
TEST_F(SdlFrameReuseTest, FlatShapesAreCutToTheChangedRectWithTheSamePixels) {
    auto frame = [&](float x) {
        DrawList l;
        l.clearColor = {0.9f, 0.85f, 0.7f, 1};
        l.items = {Quad({0, 0, 160, 120}, Color::White(), true),     // the backdrop
                   Quad({x, 98.5f, 9.5f, 9.5f}, Color::White(), true),  // moves under the bar
                   Quad({0.4f, 90.3f, 159.3f, 27.6f}, {0.2f, 0.3f, 0.6f, 0.7f}, false),
                   Quad({30.5f, 95.25f, 90.7f, 17.3f}, {1, 0.9f, 0.2f, 0.5f}, false,
                        engine::Affine::TRS({0, 0}, 0.05f, {1, 1}))};  // turned: triangles
        return l;
    };
    const DrawList none;
    int small = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const DrawList l = frame(40.25f + 2.5f * static_cast<float>(i % 6));
        framed.presenter->DrawFrame(l, none);
        whole.presenter->Draw(l);
        ASSERT_TRUE(framed.Pixels() == whole.Pixels());
        if (framed.presenter->LastFrame().damagedPixels < 40 * 30)
            ++small;
    }
    EXPECT_GE(small, 8) << "the moving piece's rect alone, not the bar it lies on";
}

}  // namespace
