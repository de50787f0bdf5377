// The pop-ups' closing shrink: every Close callback runs once the pop-up is
// hidden, also one that comes while it is already shrinking away.

#include "MainScreenFixture.h"
#include "screens/Calibration/CalibrationPanel.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/RateUs/RateUsPanel.h"
#include "screens/RateUs/RecommendPanel.h"
#include "screens/Sign/SignPanel.h"

namespace screentest {

using DemoLogic::UIBasePanel;
using DemoLogic::UIManager;

class PopUpCloseTest : public ScreenFixture {
  protected:
    struct Case {
        const char* name;
        UIBasePanel* (*open)(UIManager*);
    };
    template <class P>
    static UIBasePanel* Open(UIManager* ui) {
        return ui->OpenPanel<P>();
    }
    static constexpr Case kPopUps[] = {
        {"RateUsPanel", &Open<DemoLogic::RateUsPanel>},
        {"RecommendPanel", &Open<DemoLogic::RecommendPanel>},
        {"SignPanel", &Open<DemoLogic::SignPanel>},
        {"NetworkErrorPanel", &Open<DemoLogic::NetworkErrorPanel>},
        {"CalibrationPanel", &Open<DemoLogic::CalibrationPanel>},
        {"LoadingMusicPanel",
         [](UIManager*) -> UIBasePanel* {
             return DemoLogic::LoadingMusicPanel::Show("Song", {}, {});
         }},
    };

    /// A callback that records its name and whether `p` was still open.
    engine::Action<> Note(const UIBasePanel* p, std::string name) {
        return engine::Action<>([this, p, name] {
            calls.push_back(name + (IsOpen(p) ? " while open" : " once hidden"));
        });
    }
    std::vector<std::string> calls;
};

TEST_F(PopUpCloseTest, ASecondCloseWhileShrinkingRunsItsCallbackToo) {
    for (const Case& c : kPopUps) {
        SCOPED_TRACE(c.name);
        calls.clear();
        UIBasePanel* p = c.open(ui());
        Seconds(0.4f);
        ASSERT_TRUE(IsOpen(p));
        p->Close(Note(p, "first"));
        Frames(2);
        p->Close(Note(p, "second"));
        EXPECT_TRUE(calls.empty());
        Seconds(1);
        EXPECT_FALSE(IsOpen(p));
        EXPECT_EQ(calls, (std::vector<std::string>{"first once hidden", "second once hidden"}));
    }
}

// An open while the pop-up shrinks cancels that close: its callbacks never
// run, not even at the next close.
TEST_F(PopUpCloseTest, AnOpenThatCancelsTheCloseDropsItsCallbacks) {
    for (const Case& c : kPopUps) {
        SCOPED_TRACE(c.name);
        calls.clear();
        UIBasePanel* p = c.open(ui());
        Seconds(0.4f);
        p->Close(Note(p, "first"));
        Frames(2);
        p->Close(Note(p, "second"));
        EXPECT_EQ(c.open(ui()), p);
        Seconds(1);
        EXPECT_TRUE(IsOpen(p));
        p->Close(Note(p, "last"));
        Seconds(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"last once hidden"}));
    }
}

}  // namespace screentest
