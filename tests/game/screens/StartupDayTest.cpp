/*
 * Checks how a start of the game recognises a new day: the local date becomes a text, and
 * DailyReset compares it with the stored one, stores it and clears the sign-in claim if they
 * differ.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "data/PlayerDataMgr.h"
#include "gameplay/GameRoot.h"

namespace loadingtest {
namespace {

using DemoLogic::GameRoot;
using DemoLogic::PlayerDataMgr;
using DemoLogic::Tools;
using namespace std::chrono;

// Builds the moment from local time, so the expected dates do not depend on the machine's time
// zone.
Tools::DateTime At(year_month_day day, hours h, minutes m) {
    return Tools::DateTime(local_days(day)) + duration_cast<Tools::TimeTicks>(h + m);
}

TEST(StartupDayTest, LoginDayIsTheLocalDateAsDayMonthYear) {
    // The last and first minute of a day must keep their own date, and day and month are padded to
    // two digits.
    EXPECT_EQ(GameRoot::LoginDayText(At(2024y / March / 5, 23h, 59min)), "05-03-2024");
    EXPECT_EQ(GameRoot::LoginDayText(At(2024y / December / 31, 0h, 0min)), "31-12-2024");
}

// The check compares text, so a device date moved back counts as a new day too.
TEST(StartupDayTest, ANewDayIsStoredAndClearsTheDaysSignInClaim) {
    struct Case {
        const char* last;
        const char* today;
        bool newDay;
    };
    for (const Case c :
         {Case{"", "05-03-2024", true}, Case{"05-03-2024", "05-03-2024", false},
          Case{"05-03-2024", "06-03-2024", true}, Case{"06-03-2024", "05-03-2024", true}}) {
        SCOPED_TRACE(std::string(c.last) + " -> " + c.today);
        PlayerDataMgr* player = PlayerDataMgr::Instance();
        // The player data is a singleton that outlives the pass, so both values are set again for
        // each case.
        player->OnChangeLastLoginDay(c.last);
        player->OnChangeGetSignReward(1);
        EXPECT_EQ(GameRoot::DailyReset(c.today), c.newDay);
        EXPECT_EQ(player->LastLoginDay(), c.today);
        EXPECT_EQ(player->GetSignReward(), c.newDay ? 0 : 1);
    }
}

}  // namespace
}  // namespace loadingtest
