#include "backend/sdl/SdlTextures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Over its budget the cache lets the least recently used go, never the newest.
TEST(TextureLruTest, KeepsTheRecentlyUsedWithinItsBudget) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto texture = [&](int side) {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side,
                                 side);
    };
    {
        engine::TextureLru lru(3 * 16 * 16 * 4);  // three 16 x 16 textures
        lru.Put("a", texture(16), 16, 16);
        lru.Put("b", texture(16), 16, 16);
        lru.Put("c", texture(16), 16, 16);
        ASSERT_NE(lru.Find("a"), nullptr);  // now the newest of the three
        lru.Put("d", texture(16), 16, 16);
        EXPECT_EQ(lru.Find("b"), nullptr) << "the least recently used goes first";
        EXPECT_NE(lru.Find("a"), nullptr);
        EXPECT_NE(lru.Find("c"), nullptr);
        EXPECT_EQ(lru.bytes(), 3u * 16 * 16 * 4);

        const auto* big = lru.Put("big", texture(64), 64, 64);
        EXPECT_EQ(lru.Find("big"), big) << "one over the budget alone still stays";
        EXPECT_EQ(lru.Find("a"), nullptr);
        EXPECT_EQ(lru.bytes(), 64u * 64 * 4);
        lru.Clear();
        EXPECT_EQ(lru.bytes(), 0u);
        EXPECT_EQ(lru.Find("big"), nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(TtfFontMetricsTest, HangulIsMeasuredWithTheFallbackFont) {
    engine::SdlPresenterSettings settings;
    if (!std::filesystem::exists(settings.fallbackFontPaths.front()))
        GTEST_SKIP() << "no Hangul font here (scripts/setup-deps.sh installs fonts-nanum)";
    const engine::TtfFontMetrics withFallback(settings);
    settings.fallbackFontPaths.clear();
    const engine::TtfFontMetrics plain(settings);
    ASSERT_TRUE(withFallback.ok());
    // Hangul syllables are about one em wide each; the main font has only boxes for them.
    const float hangul = withFallback.MeasureWidth("고양이", 100, "", false);
    EXPECT_GT(hangul, 240);
    EXPECT_NE(hangul, plain.MeasureWidth("고양이", 100, "", false));
    // Latin text keeps the main font, also beside Hangul.
    EXPECT_FLOAT_EQ(withFallback.MeasureWidth("Cat", 100, "", false),
                    plain.MeasureWidth("Cat", 100, "", false));
    EXPECT_NEAR(withFallback.MeasureWidth("Cat 고양이", 100, "", false),
                plain.MeasureWidth("Cat ", 100, "", false) + hangul, 2);
}

}  // namespace
