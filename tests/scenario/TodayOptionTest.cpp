// `catgame --today dd-MM-yyyy`: a real date is the start's local date; anything
// else is refused with a message naming the option.

#include <gtest/gtest.h>

#include <string>

#include "AppOptions.h"

namespace {

TEST(TodayOptionTest, OnlyARealDayMonthYearIsTaken) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case c : {Case{"24-12-2026", true}, Case{"29-02-2028", true},
                         Case{"29-02-2027", false}, Case{"31-04-2026", false},
                         Case{"00-01-2026", false}, Case{"01-13-2026", false},
                         Case{"2026-12-24", false}, Case{"1-1-2026", false},
                         Case{"24/12/2026", false}, Case{"24-12-20x6", false}, Case{"", false}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto o = app::ParseOptions({"--today", c.text}, error);
        EXPECT_EQ(o.has_value(), c.ok);
        if (o)
            EXPECT_EQ(o->today, c.text);
        else
            EXPECT_NE(error.find("--today"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(app::ParseOptions({"--today"}, error));
    EXPECT_NE(error.find("--today"), std::string::npos);
}

}  // namespace
