// The settings screen: the hidden version-button counter and debug toggle,
// the sound switch, the rate button, the links, the status bar and the way
// back to the home screen.

#include "MainScreenFixture.h"
#include "core/PathConfig.h"
#include "screens/Debug/DebugPanel.h"
#include "screens/RateUs/RateUsPanel.h"
#include "screens/Setting/SettingPanel.h"

namespace screentest {

using DemoLogic::DebugPanel;
using DemoLogic::SettingPanel;

// Opens the settings screen, works its controls by taps and checks what they change elsewhere: the
// game root's flags, the debug overlay, the player's sound setting, the opened links and the home
// screen. OpenSettings must come first in a test, since Ctrl looks the panel up and goes straight
// through the pointer. Overlays and pop-ups get two frames after a tap to appear, and leaving for
// the home screen gets half a second.
class SettingPanelTest : public ScreenFixture {
  protected:
    SettingPanel* OpenSettings() {
        SettingPanel* p = ui()->OpenPanel<SettingPanel>();
        Seconds(0.4f);  // the rows have slid in
        return p;
    }
    // Looks the panel up at each call, so it also serves after the screen was closed and opened
    // again. The panel must exist already.
    DemoLogic::SettingPanelCtrl* Ctrl() { return ui()->GetPanel<SettingPanel>()->CtrlView(); }
    // Also false when the overlay was never opened, because IsOpen accepts null.
    bool DebugOpen() const { return IsOpen(ui()->GetPanel<DebugPanel>()); }
    static DemoLogic::GameRoot* root() { return DemoLogic::GameRoot::Instance(); }
    // Counts opened links of whatever address: rfind from position 0 matches only at the start of
    // the line.
    int UrlsOpened() const {
        int n = 0;
        for (const auto& l : logs)
            n += l.rfind("Application.OpenURL: ", 0) == 0;
        return n;
    }
    /// Click sounds started since the test began.
    static std::size_t ClickSounds() {
        return DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas("Audio/1008").size();
    }
};

TEST_F(SettingPanelTest, TheFifthVersionTapOpensTheFrameRateDisplayAndLaterTapsCloseIt) {
    OpenSettings();
    ASSERT_TRUE(Ctrl());
    root()->isShowFps = false;
    struct Tap {
        int n;
        bool open;
    };
    // The counter keeps rising after the fifth tap and the display opens at exactly five, so taps
    // six and seven must both leave it closed.
    for (const Tap t : {Tap{1, false}, Tap{2, false}, Tap{3, false}, Tap{4, false}, Tap{5, true},
                        Tap{6, false}, Tap{7, false}}) {
        SCOPED_TRACE(t.n);
        Click(Ctrl()->VersionBtn);
        Frames(2);
        EXPECT_EQ(ui()->GetPanel<SettingPanel>()->ClickVersionNum(), t.n);
        EXPECT_EQ(DebugOpen(), t.open);
        EXPECT_EQ(root()->isShowFps, t.open);
        if (t.n == 5) {
            std::string published;
            // The lambda holds a reference to `published`, so the subscription is released before
            // that string goes out of scope. The wait of 67 frames is longer than the one-second
            // report interval and so catches at least one report.
            auto sub = DemoLogic::EventManager::OnShowFps.Subscribe(
                engine::Action<std::string>([&](std::string s) { published = std::move(s); }));
            Seconds(1.1f);
            sub.Release();
            ASSERT_FALSE(published.empty()) << "the game root reports once a second";
            EXPECT_EQ(ui()->GetPanel<DebugPanel>()->CtrlView()->Text_Fps->text, published);
            // RunFrame gets a fixed step of 1/60 s, which makes the reported rate exactly 60.00 on
            // any machine.
            EXPECT_NE(published.find("FPS: 60.00\nTargetFrameRate: 60.00"), std::string::npos);
        }
    }
}

TEST_F(SettingPanelTest, TheTapCounterOutlivesTheScreen) {
    OpenSettings();
    for (int i = 0; i < 5; ++i)
        Click(Ctrl()->VersionBtn);
    Frames(2);
    ASSERT_TRUE(DebugOpen());
    Click(Ctrl()->CloseBtn);
    Seconds(0.5f);
    ASSERT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::UiMainPanel>()));
    EXPECT_TRUE(DebugOpen()) << "the overlay stays over the home screen";
    ui()->GetPanel<DemoLogic::UiMainPanel>()->Close();
    OpenSettings();
    // Were the counter reset on reopening, this would be tap one and the overlay would stay open.
    Click(Ctrl()->VersionBtn);
    EXPECT_FALSE(DebugOpen()) << "the sixth tap, after reopening, closes the display";
    EXPECT_FALSE(root()->isShowFps);
}

TEST_F(SettingPanelTest, TheDebugToggleSwitchesAutoCatchAndTheOverlay) {
    // Set before the screen opens, because the toggle is expected to show the flag as soon as the
    // rows are in.
    root()->isDebug = false;
    OpenSettings();
    EXPECT_FALSE(Ctrl()->DebugTog->isOn());
    Click(Ctrl()->DebugTog);
    EXPECT_TRUE(Ctrl()->DebugTog->isOn());
    EXPECT_TRUE(root()->isDebug);
    Frames(2);  // the overlay's template loads
    EXPECT_TRUE(DebugOpen());
    Click(Ctrl()->DebugTog);
    // Switching off needs no frames in between: the flag and the overlay are checked straight
    // after the tap. Only opening has to wait.
    EXPECT_FALSE(root()->isDebug);
    EXPECT_FALSE(DebugOpen());
}

TEST_F(SettingPanelTest, SoundOffTintsTheSwitchAndSilencesTheNextClick) {
    ASSERT_EQ(player()->OpenEffectSound(), 1);
    OpenSettings();
    auto* c = Ctrl();
    EXPECT_EQ(c->SoundBtnBg->color, SettingPanel::kSoundOnColor);
    EXPECT_TRUE(Shown(c->SoundOpenIcon));
    EXPECT_FALSE(Shown(c->SoundCloseIcon));

    Click(c->SoundBtn);
    EXPECT_EQ(player()->OpenEffectSound(), 0);
    EXPECT_EQ(c->SoundBtnBg->color, (engine::Color{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_FALSE(Shown(c->SoundOpenIcon));
    EXPECT_TRUE(Shown(c->SoundCloseIcon));
    // ClickSounds looks at the records the audio manager holds at that moment. After a second
    // those of earlier taps are gone, and the count speaks for the next tap alone.
    Seconds(1);  // earlier clicks have ended
    // The link button serves here as a control that clicks without touching the sound switch.
    Click(c->AboutUsBtn);
    EXPECT_EQ(ClickSounds(), 0u) << "no effect starts while the sound is off";

    Click(c->SoundBtn);
    EXPECT_EQ(player()->OpenEffectSound(), 1);
    EXPECT_EQ(c->SoundBtnBg->color, SettingPanel::kSoundOnColor);
    Seconds(1);
    Click(c->AboutUsBtn);
    EXPECT_EQ(ClickSounds(), 1u);

    // The switch shows the saved state on the next open.
    Click(c->SoundBtn);
    ui()->GetPanel<SettingPanel>()->Close();
    Frames(1);
    OpenSettings();
    EXPECT_TRUE(Shown(Ctrl()->SoundCloseIcon));
}

TEST_F(SettingPanelTest, TheRateButtonOpensTheRatingOnlyForAPlayerWhoHasNotRated) {
    OpenSettings();
    // The rated half comes first because it expects that no rating panel exists at all; after the
    // second half GetPanel would find one.
    player()->OnHasRated();
    Click(Ctrl()->RateAndReviewlBtn);
    Frames(2);
    EXPECT_EQ(ui()->GetPanel<DemoLogic::RateUsPanel>(), nullptr);

    player()->m_PlayerData.hasRated = 0;
    Click(Ctrl()->RateAndReviewlBtn);
    Frames(2);
    EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::RateUsPanel>()));
}

TEST_F(SettingPanelTest, TheLinksOpenThePolicyAddresses) {
    // The addresses are static and outlive the test, so they are reset at the end. The checks
    // between are EXPECTs, which carry on after a failure; an ASSERT would return before the
    // reset.
    DemoLogic::PathConfig::SetPolicyUrls("https://example.org/privacy", "http://example.org/terms");
    OpenSettings();
    Click(Ctrl()->PrivatePolicyBtn);
    EXPECT_EQ(engine::Application::LastOpenedURL(), "https://example.org/privacy");
    Click(Ctrl()->AboutUsBtn);
    EXPECT_EQ(engine::Application::LastOpenedURL(), "http://example.org/terms");
    EXPECT_EQ(UrlsOpened(), 2);
    DemoLogic::PathConfig::ResetPolicyUrls();
}

TEST_F(SettingPanelTest, OpeningShowsTheVersionHidesThePlayFieldAndCloseGoesHome) {
    SettingPanel* p = OpenSettings();
    ASSERT_TRUE(IsOpen(p));
    EXPECT_EQ(Ctrl()->VersionText->text, OrvaneSDK::OrvaneToolsManager::GetAppVersion());
    EXPECT_FALSE(Shown(root()->BgGameObject));
    EXPECT_TRUE(sdk->BannerShown());
    EXPECT_FALSE(Shown(Ctrl()->Slider_Sensitivity)) << "nothing drives the slider yet";
    // Drops the events from start-up and opening, so the single Show_Home below belongs to the way
    // back.
    analytics.clear();
    EXPECT_TRUE(p->OnBackKey()) << "Esc goes home like the close button";
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::UiMainPanel>()));
    EXPECT_EQ(Events("Show_Home").size(), 1u);
    EXPECT_TRUE(Shown(root()->BgGameObject));
}

// Repeats the settings set-up with a desktop SDK that reports a status bar of 96 units. The base
// class's tests are not run again, since TEST_F registers a test only for the fixture it names.
class StatusBarSettingTest : public SettingPanelTest {
  protected:
    static constexpr float kBar = 96;
    float StatusBarHeight() const override { return kBar; }
};

TEST_F(StatusBarSettingTest, TheTitleMovesBelowTheStatusBar) {
    OpenSettings();
    const engine::Rect title = Ctrl()->TitleRect->screenRect();
    const engine::Rect content = Ctrl()->ContentRect->screenRect();
    // A 1024 x 2048 screen: one UI unit is one pixel.
    EXPECT_FLOAT_EQ(title.y + title.height, 2048 - kBar);
    // y grows upwards, so y + height is the top edge: 2048 - 200 - 96 = 1752. The bottom edge
    // stays at 200, which means the bar makes the content 96 units shorter instead of pushing it
    // down.
    EXPECT_FLOAT_EQ(content.y + content.height, 2048 - 200 - kBar);
    EXPECT_FLOAT_EQ(content.y, 200);
}

}  // namespace screentest
