// The audio offset lives in a file of its own; a bad file never stops the game.

#include "data/AudioOffsetSetting.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/data/DataFixture.h"

namespace DemoLogic {
namespace {

// A test writes its settings text into the fixture's temporary folder, which is also where Load
// looks for it.
class AudioOffsetSettingTest : public testing::DataFixture {
  protected:
    void WriteSettings(const std::string& text) const {
        std::ofstream(dir / AudioOffsetSetting::kFileName, std::ios::binary) << text;
    }
};

TEST_F(AudioOffsetSettingTest, ReadsTheFileLenientlyAndClampsTheValue) {
    struct Case {
        const char* text;  ///< nullptr: no file
        int ms;
        bool logged;
    };
    // Fractions round to the nearest whole, so -37.6 gives -38 and not -37. Values out of range
    // clamp to 200 either way without a log line, while a quoted "40" is refused and logged. The
    // empty text follows the -200 row, so its 0 also shows that Load drops the earlier value.
    const Case cases[] = {
        {nullptr, 0, false},
        {R"({"audio_offset_ms": 40})", 40, false},
        {R"({"audio_offset_ms": -37.6})", -38, false},
        {R"({"audio_offset_ms": 900})", 200, false},
        {R"({"audio_offset_ms": -1e9})", -200, false},
        {"", 0, true},
        {"not json", 0, true},
        {R"({"audio_offset_ms": "40"})", 0, true},
        {R"([40])", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removing a file that is not there only returns false, so the first row passes too.
        std::filesystem::remove(dir / AudioOffsetSetting::kFileName);
        if (c.text)
            WriteSettings(c.text);
        // Emptied just before Load, so a line logged for an earlier row cannot count for this one.
        logs.clear();
        AudioOffsetSetting::Load();
        EXPECT_EQ(AudioOffsetSetting::Ms(), c.ms);
        EXPECT_EQ(!logs.empty(), c.logged);
    }
}

TEST_F(AudioOffsetSettingTest, SaveWritesItsOwnFileAndTheOverrideLastsOneStart) {
    // An override is clamped as a file value is, and leaves the saved value at 0.
    AudioOffsetSetting::SetOverride(-250);
    EXPECT_EQ(AudioOffsetSetting::Ms(), -200);
    EXPECT_EQ(AudioOffsetSetting::SavedMs(), 0);

    ASSERT_TRUE(AudioOffsetSetting::Save(41));
    EXPECT_EQ(AudioOffsetSetting::Ms(), 41) << "a calibration wins over the start's override";
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{AudioOffsetSetting::kFileName});

    Restart();
    EXPECT_EQ(AudioOffsetSetting::Ms(), 0) << "a new start knows nothing before Load";
    // Set before Load, the override must survive it: 41 is saved, -5 applies, and clearing the
    // override brings 41 back.
    AudioOffsetSetting::SetOverride(-5);
    AudioOffsetSetting::Load();
    EXPECT_EQ(AudioOffsetSetting::SavedMs(), 41);
    EXPECT_EQ(AudioOffsetSetting::Ms(), -5);
    AudioOffsetSetting::SetOverride(std::nullopt);
    EXPECT_EQ(AudioOffsetSetting::Ms(), 41);
}

}  // namespace
}  // namespace DemoLogic
