#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "backend/sdl/SdlPresenter.h"
#include "render/DrawList.h"
#include "render/Sprite.h"

namespace {

using engine::DrawItem;
using engine::DrawList;

constexpr int kSide = 400;

/// A software renderer on a plain surface, and a picture whose rows all differ.
class SdlPrepareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(m_Surface, nullptr);
        m_Renderer = SDL_CreateSoftwareRenderer(m_Surface);
        ASSERT_NE(m_Renderer, nullptr);
        m_File = std::filesystem::temp_directory_path() /
                 ("catgame-prepare-" + std::to_string(::getpid()) + ".svg");
        // Bands, a slanted edge and a gradient: a strip drawn at the wrong
        // height or cut short shows in its rows.
        std::ofstream(m_File)
            << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)svg"
            << R"svg(<defs><linearGradient id="g" x1="0" y1="0" x2="0.3" y2="1">)svg"
            << R"svg(<stop offset="0" stop-color="#ff2000"/><stop offset="1" stop-color="#0040ff"/>)svg"
            << R"svg(</linearGradient></defs><rect width="100" height="100" fill="url(#g)"/>)svg"
            << R"svg(<rect y="13" width="100" height="7" fill="#20ff20" fill-opacity="0.6"/>)svg"
            << R"svg(<path d="M0 100 L100 0 L100 40 Z" fill="#ffff00" fill-opacity="0.5"/></svg>)svg";
        m_Sprite = engine::Sprite::FromFile(m_File.string(), "bands");
        ASSERT_TRUE(m_Sprite);
    }
    void TearDown() override {
        SDL_DestroyRenderer(m_Renderer);
        SDL_FreeSurface(m_Surface);
        std::filesystem::remove(m_File);
    }

    DrawList At(float side) const {
        DrawList list;
        DrawItem item;
        item.space = engine::DrawSpace::Screen;
        item.rect = {0, 0, side, side};
        item.sprite = m_Sprite.get();
        list.items.push_back(item);
        return list;
    }
    std::vector<Uint32> Pixels() const {
        std::vector<Uint32> out(static_cast<std::size_t>(kSide) * kSide);
        EXPECT_EQ(SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                                       kSide * 4),
                  0);
        return out;
    }

    /// Channels more than a gradient's rounding apart (cairo's gradients
    /// round a step differently when a strip is drawn on its own).
    static int Apart(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        int off = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                off += std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                static_cast<int>((b[i] >> shift) & 0xff)) > 1;
        return off;
    }

    SDL_Surface* m_Surface = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    std::filesystem::path m_File;
    std::shared_ptr<engine::Sprite> m_Sprite;
};

// A window frame never rasterises: a picture with no size made yet is left
// out, a size not made yet is drawn from the size made before, and the idle
// time makes the real one strip by strip. Once made, the frame is drawn again
// and its pixels are those of the picture rasterised whole.
TEST_F(SdlPrepareTest, APictureNotMadeYetIsMadeInStripsAndDrawnAgain) {
    std::vector<Uint32> blank, whole;
    {
        engine::SdlPresenter reference(m_Renderer);
        reference.Draw(DrawList{});
        blank = Pixels();
        reference.Draw(At(kSide));
        whole = Pixels();
    }
    engine::SdlPresenter presenter(m_Renderer);
    presenter.SetDeferPictures(true);
    const DrawList none;
    const auto later = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(10); };
    ASSERT_TRUE(presenter.DrawFrame(At(100), none));
    EXPECT_EQ(Apart(Pixels(), blank), 0);  // nothing to stand in: left out

    presenter.Prepare(later(), later());
    ASSERT_TRUE(presenter.DrawFrame(At(kSide), none));
    EXPECT_GT(Apart(Pixels(), whole), 1000);  // the small one, stretched

    presenter.Prepare(later(), later());
    ASSERT_TRUE(presenter.DrawFrame(At(kSide), none));
    EXPECT_EQ(Apart(Pixels(), whole), 0);
}

// Work never timed (the rasteriser's start-up, a first parse, a first strip)
// may take most of a frame: it starts only early in a frame, never in what a
// busy frame has left, however far off the frame's deadline is.
TEST_F(SdlPrepareTest, WorkNeverTimedWaitsForTheEarlyPartOfAFrame) {
    std::vector<Uint32> blank;
    {
        engine::SdlPresenter reference(m_Renderer);
        reference.Draw(DrawList{});
        blank = Pixels();
    }
    engine::SdlPresenter presenter(m_Renderer);
    presenter.SetDeferPictures(true);
    const DrawList none;
    const auto now = std::chrono::steady_clock::now;
    ASSERT_TRUE(presenter.DrawFrame(At(kSide), none));
    for (int frame = 0; frame < 3; ++frame)
        presenter.Prepare(now() + std::chrono::seconds(10), now() - std::chrono::milliseconds(1));
    EXPECT_TRUE(presenter.PicturesAsked());
    presenter.DrawFrame(At(kSide), none);
    EXPECT_EQ(Apart(Pixels(), blank), 0);

    presenter.Prepare(now() + std::chrono::seconds(10), now() + std::chrono::seconds(10));
    EXPECT_FALSE(presenter.PicturesAsked());
    ASSERT_TRUE(presenter.DrawFrame(At(kSide), none));
    EXPECT_GT(Apart(Pixels(), blank), 1000);
}

}  // namespace
