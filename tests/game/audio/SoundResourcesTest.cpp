// The generated sound resources the effects player loads by path.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioResources.h"

namespace {

TEST(SoundResourcesTest, AllFifteenLoadShortAndTheTunesLoopSeamlessly) {
    for (int id = 1001; id <= 1015; ++id) {
        const std::string path = "Audio/" + std::to_string(id);
        SCOPED_TRACE(path);
        auto clip = engine::AudioResources::Load(path);
        ASSERT_TRUE(clip);
        const bool tune = id == 1001 || id == 1002 || id == 1010;
        if (tune) {
            EXPECT_GT(clip->length(), 3.0f);
            EXPECT_LT(clip->length(), 12.0f);
        } else {
            EXPECT_LT(clip->length(), 1.5f);
        }
        auto reader = clip->OpenReader();
        std::vector<float> pcm(static_cast<std::size_t>(clip->samples()) * 2);
        ASSERT_EQ(reader->Read(pcm.data(), static_cast<int>(clip->samples())), clip->samples());
        float peak = 0;
        float largestStep = 0;
        for (std::size_t i = 2; i < pcm.size(); ++i) {
            peak = std::max(peak, std::abs(pcm[i]));
            largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 2]));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        if (tune) {
            // Across the loop point the wave moves no more than it does anywhere inside.
            for (int c = 0; c < 2; ++c) {
                const float wrap =
                    std::abs(pcm[static_cast<std::size_t>(c)] - pcm[pcm.size() - 2 + c]);
                EXPECT_LE(wrap, largestStep + 0.01f);
            }
        } else {
            // Effects fade out rather than click off.
            EXPECT_LT(std::abs(pcm.back()), 0.05f);
        }
    }
}

}  // namespace
