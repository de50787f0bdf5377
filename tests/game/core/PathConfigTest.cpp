/*
 * Checks the two web addresses the game keeps as process-wide settings: setters replace them, a
 * reset restores the defaults, and environment variables can override those defaults. Text that is
 * not accepted as a web address leaves the old value in place and writes one log line. Since the
 * settings and the environment outlive a test, the fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/PathConfig.h"
#include "engine/Log.h"

namespace {

using DemoLogic::PathConfig;

class PathConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        m_Sink = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
        // Has to come before the two reads below, so that they record the defaults and not values
        // set earlier.
        PathConfig::ResetPolicyUrls();
        builtInPolicy = PathConfig::AndroidPolicyUrl();
        builtInAboutUs = PathConfig::AndroidAboutUsUrl();
    }
    void TearDown() override {
        // The variables must go before the reset: it reads the environment and would otherwise
        // bring the test's own addresses back as defaults.
        unsetenv("CATGAME_POLICY_URL");
        unsetenv("CATGAME_ABOUT_US_URL");
        PathConfig::ResetPolicyUrls();
        engine::RemoveLogSink(m_Sink);
        engine::SetLogToStderr(true);
    }

    std::vector<std::string> logs;
    std::string builtInPolicy, builtInAboutUs;

  private:
    int m_Sink = 0;
};

TEST_F(PathConfigTest, SettersReplaceEachAddressAndResetRestoresTheDefaults) {
    PathConfig::SetAndroidPolicyUrl("https://cats.test/privacy");
    EXPECT_EQ(PathConfig::AndroidPolicyUrl(), "https://cats.test/privacy");
    // Setting one address leaves the other as it was.
    EXPECT_EQ(PathConfig::AndroidAboutUsUrl(), builtInAboutUs);
    PathConfig::SetPolicyUrls("http://a.test/p", "http://a.test/t");
    EXPECT_EQ(PathConfig::AndroidPolicyUrl(), "http://a.test/p");
    EXPECT_EQ(PathConfig::AndroidAboutUsUrl(), "http://a.test/t");
    PathConfig::ResetPolicyUrls();
    EXPECT_EQ(PathConfig::AndroidPolicyUrl(), builtInPolicy);
    EXPECT_TRUE(logs.empty());
}

TEST_F(PathConfigTest, AnythingButAWebAddressIsRefusedWithALogLine) {
    // Covers empty text, other schemes, a scheme with nothing after it, a space inside the
    // address, and text that looks like a command-line option.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://",
                            "https://a.test/x y", "--help"}) {
        SCOPED_TRACE(bad);
        // Emptied for each row, so the count of 1 belongs to this address alone.
        logs.clear();
        PathConfig::SetAndroidAboutUsUrl(bad);
        EXPECT_EQ(PathConfig::AndroidAboutUsUrl(), builtInAboutUs);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("AndroidAboutUsUrl"), std::string::npos);
    }
}

TEST_F(PathConfigTest, EnvironmentReplacesTheBuiltInDefaults) {
    setenv("CATGAME_POLICY_URL", "https://env.test/privacy", 1);
    // Overrides are checked like the setters' input. This scheme is refused, so the built-in
    // address stays and one line is logged, while the other variable still takes effect.
    setenv("CATGAME_ABOUT_US_URL", "ftp://env.test/terms", 1);
    PathConfig::ResetPolicyUrls();
    EXPECT_EQ(PathConfig::AndroidPolicyUrl(), "https://env.test/privacy");
    EXPECT_EQ(PathConfig::AndroidAboutUsUrl(), builtInAboutUs);  // refused, logged
    EXPECT_EQ(logs.size(), 1u);
}

}  // namespace
