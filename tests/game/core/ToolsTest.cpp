/*
 * Tests the static helpers in Tools, grouped by topic: safe callbacks and console output, random
 * numbers and surnames, text and number formatting, time, hashing and encoding, dictionaries,
 * files, geometry and scene objects, and lower-casing of UTF-8. Most tests walk a table of inputs
 * and expected results. The fixtures build on one another: the base one captures the engine log
 * and the console separately, one derived from it adds a scratch folder and another adds a world.
 * Some helpers share state across tests, such as the random source and the record counter, so
 * those tests reseed or accept any starting point.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "core/Tools.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

using DemoLogic::GlobalEnum;
using DemoLogic::Tools;
namespace fs = std::filesystem;
using namespace std::chrono;

/// Captures the engine log and the console for one test.
class ToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        // Every level other than Error is stored with "I ", so the tests can tell a logged error
        // from a plain note.
        m_LogSink = engine::AddLogSink([this](engine::LogLevel level, const std::string& line) {
            logs.push_back((level == engine::LogLevel::Error ? "E " : "I ") + line);
        });
        m_ConsoleSink =
            engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
    }
    void TearDown() override {
        // Both sinks capture this fixture and must be gone before it is destroyed.
        engine::RemoveLogSink(m_LogSink);
        engine::RemoveConsoleSink(m_ConsoleSink);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
    }

    std::vector<std::string> logs;
    std::vector<std::string> console;

  private:
    int m_LogSink = 0;
    int m_ConsoleSink = 0;
};

// False when nothing lies beyond `from`; all_of alone would answer true for an empty rest.
bool IsLower(const std::string& s, std::size_t from) {
    return s.size() > from && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                                          [](char ch) { return ch >= 'a' && ch <= 'z'; });
}
// Needs at least two letters, a capital and one small letter, counted from `from`. With from = 2
// it checks the part behind "Mc".
bool IsCapitalisedWord(const std::string& s, std::size_t from = 0) {
    return s.size() > from + 1 && s[from] >= 'A' && s[from] <= 'Z' && IsLower(s, from + 1);
}

// ---- Safe invocation and the console line --------------------------------

TEST_F(ToolsTest, NotifyRunsEveryHandlerAndLogsEachFailure) {
    std::vector<std::string> ran;
    engine::Action<int, std::string> action;
    action += engine::Action<int, std::string>(
        [&](int n, std::string s) { ran.push_back("1:" + std::to_string(n) + s); });
    // Sits between two working handlers, so the result shows that the third still runs after the
    // second has thrown.
    action += engine::Action<int, std::string>(
        [](int, std::string) { throw std::invalid_argument("second failed"); });
    action += engine::Action<int, std::string>(
        [&](int n, std::string s) { ran.push_back("3:" + std::to_string(n) + s); });
    Tools::Notify(action, 4, std::string("x"));
    EXPECT_EQ(ran, (std::vector<std::string>{"1:4x", "3:4x"}));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "E action通知异常-->std::invalid_argument: second failed");

    logs.clear();
    // An int carries no message, so a fixed text is logged. The empty action on the next line has
    // no handler and logs nothing.
    Tools::Notify(engine::Action<>([] { throw 42; }));
    Tools::Notify(engine::Action<>());
    EXPECT_EQ(logs, (std::vector<std::string>{"E action通知异常-->unknown exception"}));
}

TEST_F(ToolsTest, DebugWritesTheHostLineInItsColourTagsToTheConsole) {
    struct Case {
        GlobalEnum::DebugColor color;
        const char* expected;
    };
    // Normal and the unknown value 9 both give the bare line without tags.
    const Case cases[] = {
        {GlobalEnum::DebugColor::Normal, "host debug:x"},
        {GlobalEnum::DebugColor::Red, "<color=#ff0000ff>host debug:x</color>"},
        {GlobalEnum::DebugColor::Yellow, "<color=#ffff00ff>host debug:x</color>"},
        {GlobalEnum::DebugColor::Green, "<color=#00ff00ff>host debug:x</color>"},
        {static_cast<GlobalEnum::DebugColor>(9), "host debug:x"},
    };
    for (const Case& c : cases) {
        console.clear();
        Tools::Debug(c.color, "x");
        EXPECT_EQ(console, (std::vector<std::string>{c.expected}));
    }
    EXPECT_TRUE(logs.empty());  // never the engine log
}

// ---- Random ---------------------------------------------------------------

TEST_F(ToolsTest, SysRandomStaysInItsRangeAndAnswersMinForAnEmptyOne) {
    struct Case {
        int32_t min, max;
    };
    // The range excludes max, so equal bounds are as empty as reversed ones, and min comes back in
    // both cases.
    for (const Case c : {Case{5, 5}, Case{5, 3}, Case{std::numeric_limits<int32_t>::max(), 0}}) {
        EXPECT_EQ(Tools::SysRandom(c.min, c.max), c.min);
    }
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        const int32_t v = Tools::SysRandom(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 2);
        seen.insert(v);
    }
    // The possible values are -2, -1, 0 and 1. With 400 even draws, missing one of them is
    // practically impossible.
    EXPECT_EQ(seen.size(), 4u);
    // The width of this range is 2^32 - 1, which does not fit in int32_t, so a width computed in
    // that type would overflow.
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < 100; ++i)
        ASSERT_LT(Tools::SysRandom(kMin, kMax), kMax);
}

TEST_F(ToolsTest, SeedMakesTheSharedSourceAndTheShuffleRepeat) {
    // Joins 20 numbers and a shuffled list of 8 into one vector, so a single comparison covers
    // both users of the shared source.
    const auto draw = [] {
        std::vector<int32_t> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(Tools::SysRandom(0, 1000));
        std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
        Tools::RandomSort(list);
        out.insert(out.end(), list.begin(), list.end());
        return out;
    };
    Tools::Seed(7);
    const auto first = draw();
    Tools::Seed(7);
    EXPECT_EQ(draw(), first);
    Tools::Seed(8);
    EXPECT_NE(draw(), first);

    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    Tools::RandomSort(list);
    // Sorting the shuffled list must give back 1 to 8, which proves that no element was lost or
    // doubled.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> empty;
    Tools::RandomSort(empty);
}

// Scripted draws walk the rules by hand: each value below is what R(n) returns.
TEST(GenerateSurnameTest, FollowsTheSyllableAndEndingRules) {
    struct Case {
        const char* why;
        // The first value picks the number of syllables, then each syllable takes its kind,
        // consonant and vowel. For "McSaxay", 0 gives two syllables, 0 0 0 gives "s"+"a", 800 0 35
        // gives "x"+"ay", 0 stops and 900 decides the ending.
        std::vector<int32_t> draws;
        const char* expected;
    };
    // In the sums for e, the second part follows the name's length L: 10 per letter in the short
    // names (L=6 gives +60) and -25 per letter at L=9 (-225).
    const Case cases[] = {
        // 2 syllables; A "s"+"a"; C is allowed from the 2nd: "x"+"ay"; L=5, R<800 stops;
        // e = 900+50 >= 860 and "(.+)ay$" matches.
        {"Mc by ending", {0, 0, 0, 0, 800, 0, 35, 0, 900}, "McSaxay"},
        // 2 syllables "ta"+"no" (L=4, no stop draw); e = 990+40 >= 860; short name.
        {"Mc by length", {0, 0, 5, 0, 0, 9, 19, 990}, "McTano"},
        // First syllable at d=800 takes B, not C: "st"+"o"; then A "th"+"u" -> L=5,
        // R=100 stops; e = 500+50 -> an A ending "r".
        {"A ending, B first", {0, 800, 2, 19, 0, 18, 22, 100, 500, 11}, "Stothur"},
        // 4 syllables: D "qu"+"eigh" (L=6, R=900 goes on, L<7); A "s"+"oo" (L=9,
        // R=900, R=960 >= 950 but L!=7 stops). e = 600-225 < 400: no ending.
        {"long, no ending", {9, 990, 9, 30, 900, 0, 0, 32, 900, 960, 600}, "Queighsoo"},
        // "seigh" (L=5, on); "seighsa" is exactly 7, so R=960 goes on; "seighsata"
        // (L=9, R=0 stops); e = 700-225 -> A ending "r".
        {"exactly 7 goes on",
         {6, 0, 0, 30, 900, 0, 0, 0, 900, 960, 0, 4, 0, 0, 700, 11},
         "Seighsatar"},
        // 3 syllables "sa"+"sa" (L=4), "sa" (L=6, R=850 on); e = 820+60 >= 860 but
        // "sasasa" ends in "a": no Mc match, L>=5 -> "ez".
        {"ez", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 850, 820}, "Sasasaez"},
        // e = 760+60 = 820: B ending "p"; 780+60 = 840: "son"; 775+60 = 835: "ski".
        {"B ending", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 850, 760, 12}, "Sasasap"},
        {"son", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 850, 780}, "Sasasason"},
        {"ski", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 850, 775}, "Sasasaski"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::size_t next = 0;
        const std::string name = Tools::GenerateSurname(
            [&](int32_t) -> int32_t { return next < c.draws.size() ? c.draws[next++] : 0; });
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(next, c.draws.size()) << "draws used";
    }
}

TEST(GenerateSurnameTest, SeededNamesRepeatAndAreCapitalised) {
    int mcCount = 0;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        const std::string name = Tools::GenerateSurname(seed);
        ASSERT_EQ(name, Tools::GenerateSurname(seed));
        // Names with the prefix are checked from the third character, since "McSaxay" has a second
        // capital that the plain check would reject.
        if (name.rfind("Mc", 0) == 0 && IsCapitalisedWord(name, 2))
            ++mcCount;
        else
            ASSERT_TRUE(IsCapitalisedWord(name)) << name;
    }
    // Makes sure that the branch for "Mc" names was really taken for some of the 2000 seeds.
    EXPECT_GT(mcCount, 0);

    Tools::Seed(99);
    const std::string a = Tools::GenerateSurname() + Tools::GenerateSurname();
    // Drawn after two names and compared below with a draw made right after seeding; they match
    // only if naming leaves the shared source where it was.
    const int32_t afterNames = Tools::SysRandom(0, 1'000'000);
    Tools::Seed(99);
    EXPECT_EQ(Tools::GenerateSurname() + Tools::GenerateSurname(), a);
    Tools::Seed(99);
    EXPECT_EQ(Tools::SysRandom(0, 1'000'000), afterNames);  // naming draws nothing from it
}

// ---- Text and numbers -----------------------------------------------------

TEST(ToolsTextTest, FormatsNumbersAndDigits) {
    // The lowest three digits, units first: 1234 loses its 1, 7 is filled up with zeros, and a
    // negative number gives its sign to each digit.
    EXPECT_EQ(Tools::GetDigitNum(1234), (std::vector<int32_t>{4, 3, 2}));
    EXPECT_EQ(Tools::GetDigitNum(7), (std::vector<int32_t>{7, 0, 0}));
    EXPECT_EQ(Tools::GetDigitNum(-123), (std::vector<int32_t>{-3, -2, -1}));

    struct Hms {
        int32_t sec;
        const char* text;
    };
    // 3725 s is 1 h, 2 min and 5 s. Hours do not wrap after a day, so 360000 s reads as 100 hours.
    for (const Hms c : {Hms{3725, "01:02:05"}, Hms{360000, "100:00:00"}, Hms{0, "00:00:00"},
                        Hms{86399, "23:59:59"}}) {
        EXPECT_EQ(Tools::showHMS(c.sec), c.text) << c.sec;
    }

    struct Split {
        double value;
        const char* text;
    };
    // A value shown without decimals ends in a space. 0.004 is rounded away and gets that space
    // too.
    for (const Split c : {Split{1234567, "1,234,567 "}, Split{1234.5, "1,234.5"}, Split{0, "0 "},
                          Split{999.99, "999.99"}, Split{100, "100 "}, Split{-1234.5, "-1,234.5"},
                          Split{0.004, "0 "}}) {
        EXPECT_EQ(Tools::SplitNumber(c.value), c.text) << c.value;
    }

    struct Width {
        const char* text;
        int32_t width;
    };
    // ASCII counts 1 and a Chinese character 2, so "a中" is 3. The four-byte emoji counts 4, and a
    // byte that is not valid UTF-8 counts 2.
    for (const Width c : {Width{"", 0}, Width{"abc", 3}, Width{"中文", 4}, Width{"a中", 3},
                          Width{"\xF0\x9F\x98\x80", 4}, Width{"\xFF", 2}}) {
        EXPECT_EQ(Tools::TextLength(c.text), c.width) << c.text;
    }
}

TEST(ToolsTextTest, ObjectsToTextAndIntegers) {
    using nlohmann::json;
    struct Case {
        json obj;
        const char* text;
        int32_t number;
    };
    // Text becomes a number only if it is a whole integer, with spaces around it allowed, so "1.5"
    // gives 0. Values outside int32_t also give 0: 2147483647 passes, 2147483648 does not.
    const Case cases[] = {
        {json(nullptr), "", 0},
        {json("42"), "42", 42},
        {json(" -7 "), " -7 ", -7},
        {json("1.5"), "1.5", 0},
        {json("abc"), "abc", 0},
        {json(true), "True", 0},
        {json(12), "12", 12},
        {json(0.1), "0.1", 0},
        {json(1e15), "1E+15", 0},
        {json(2147483647), "2147483647", 2147483647},
        {json("-2147483648"), "-2147483648", std::numeric_limits<int32_t>::min()},
        {json(2147483648LL), "2147483648", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj.dump());
        EXPECT_EQ(Tools::ObjToStr(c.obj), c.text);
        EXPECT_EQ(Tools::ObjToInt32(c.obj), c.number);
    }
    EXPECT_EQ(Tools::FloatToInt100(2.5f, 100), 250);
    // The product is about -5.5 and is rounded; cutting off the fraction would give -5.
    EXPECT_EQ(Tools::FloatToInt100(-0.55f, 10), -6);
    // 1e10 does not fit in int32_t, and the answer is 0, not a clamped value.
    EXPECT_EQ(Tools::FloatToInt100(1e10f, 1), 0);
}

// ---- Time -----------------------------------------------------------------

Tools::DateTime LocalAt(year_month_day day, int h = 0, int m = 0, int s = 0) {
    return Tools::DateTime(local_days(day)) + hours(h) + minutes(m) + seconds(s);
}

TEST(ToolsTimeTest, TicksWeekdaysAndPeriods) {
    // Ticks are units of 100 ns counted from the start of year 1: 719162 days times
    // 864,000,000,000 ticks per day gives this number.
    EXPECT_EQ(Tools::Ticks(LocalAt(1970y / 1 / 1)), 621'355'968'000'000'000);
    EXPECT_EQ(Tools::Ticks(LocalAt(1y / 1 / 1)), 0);
    EXPECT_EQ(Tools::GetDayOfWeek(LocalAt(2024y / 6 / 2, 23, 59)), 7);  // Sunday
    EXPECT_EQ(Tools::GetDayOfWeek(LocalAt(2024y / 6 / 3)), 1);          // Monday
    EXPECT_EQ(Tools::GetDayOfWeek(LocalAt(2024y / 6 / 8)), 6);

    // Five days plus 3 ticks: the whole cycles are 5, a cycle length of 0 gives 0 and not a
    // division by zero, and going back loses the 3 ticks.
    const Tools::DateTime day5 = Tools::FromTicks(5 * 86400LL * 10'000'000 + 3);
    EXPECT_EQ(Tools::TimeCycle(day5, 86400), 5);
    EXPECT_EQ(Tools::TimeCycle(day5, 0), 0);
    EXPECT_EQ(Tools::Ticks(Tools::TimeCycleBack(5, 86400)), 5 * 86400LL * 10'000'000);
}

TEST_F(ToolsTest, TimeCycleBackOutsideTheCalendarLogsAndGivesYearOne) {
    // One cycle before year 1 cannot be represented, and the largest count times 2 overflows
    // int64_t. Each call logs once and falls back to tick 0.
    EXPECT_EQ(Tools::Ticks(Tools::TimeCycleBack(-1, 60)), 0);
    EXPECT_EQ(Tools::Ticks(Tools::TimeCycleBack(std::numeric_limits<int64_t>::max(), 2)), 0);
    EXPECT_EQ(logs.size(), 2u);
}

TEST(ToolsTimeTest, ConvertDateTimeIntCountsFromTheEpochInLocalTime) {
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("TZ", "XXX-8", 1);  // eight hours east of UTC, no tz database needed
    // Makes the C library read the changed TZ; the same call after the restore puts the old zone
    // back into effect.
    tzset();
    // At eight hours east, 08:00 local time is the epoch itself, so 30.9 s later gives 30 with the
    // fraction dropped.
    EXPECT_EQ(Tools::ConvertDateTimeInt(LocalAt(1970y / 1 / 1, 8, 0, 30) + milliseconds(900)), 30);
    EXPECT_EQ(Tools::ConvertDateTimeInt(LocalAt(1970y / 1 / 2, 8)), 86400);
    // The year 2200 lies beyond the last second that int32_t can count, in January 2038, so the
    // result stops at the maximum.
    EXPECT_EQ(Tools::ConvertDateTimeInt(LocalAt(2200y / 1 / 1)),
              std::numeric_limits<int32_t>::max());
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ToolsTimeTest, RecordIdsCountFrom1To991AndWrap) {
    std::vector<int> counters;
    // The counter may stand anywhere when this test starts. 993 ids in a row pass through all 991
    // values and cross the wrap wherever it began.
    for (int i = 0; i < 993; ++i) {
        const std::string id = Tools::GetRecordID();  // yyyyMMddHHmmss + "000"
        ASSERT_EQ(id.size(), 17u) << id;
        ASSERT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        })) << id;
        // The first 14 characters are the time stamp, so the counter is what follows them.
        counters.push_back(std::stoi(id.substr(14)));
    }
    for (std::size_t i = 1; i < counters.size(); ++i)
        ASSERT_EQ(counters[i], counters[i - 1] == 991 ? 1 : counters[i - 1] + 1) << i;
    EXPECT_EQ(*std::max_element(counters.begin(), counters.end()), 991);
    EXPECT_EQ(*std::min_element(counters.begin(), counters.end()), 1);
}

// ---- Hashing and encoding -------------------------------------------------

TEST(ToolsCodecTest, Md5KnownVectors) {
    struct Case {
        const char* input;
        const char* digest;
    };
    // The two rows of repeated "a" have 55 and 56 bytes. With one padding byte and the 8-byte
    // length, 55 fills a 64-byte block exactly (55 + 1 + 8), and 56 no longer fits.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        // The padding spills into a second block from 56 bytes on.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "ef1772b6dff9a122358552954ad0df65"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "3b0c8ac703f828b04c6c197006d17218"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::Md5Sum(c.input), c.digest) << c.input;
        EXPECT_EQ(Tools::CommonMD5(c.input), c.digest) << c.input;
    }
}

TEST(ToolsCodecTest, Base64RoundTripsKnownVectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Rows of one, two and three bytes cover the endings "==", "=" and none. "猫" is three bytes in
    // UTF-8 and so needs no padding.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"猫", "54yr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::EncodeBase64(c.plain), c.encoded);
        EXPECT_EQ(Tools::DecodeBase64(c.encoded), c.plain);
        EXPECT_EQ(Tools::DecodeBase64_Comm(c.encoded), c.plain);
    }
    // Spaces and line breaks are skipped wherever they stand.
    EXPECT_EQ(Tools::DecodeBase64(" Zm9v\r\nYmFy "), "foobar");
    // The decoded byte is turned into U+FFFD, so the result is always valid text, but decoding
    // binary data this way loses bytes.
    EXPECT_EQ(Tools::DecodeBase64("/w=="), "\xEF\xBF\xBD");  // a lone 0xFF is not UTF-8
}

TEST(ToolsCodecTest, TextThatIsNotBase64ComesBackUnchanged) {
    // Covers a length that is not a multiple of four, a foreign character, and padding that is
    // misplaced, excessive or alone. The caller gets the input back and no error, so it cannot
    // tell from the result alone that decoding failed.
    for (const char* bad : {"Zm9", "Zm9v!", "Z=9v", "Zm9vYg=", "Zg===", "====", "Zm=v"})
        EXPECT_EQ(Tools::DecodeBase64(bad), bad);
}

// ---- Dictionaries ---------------------------------------------------------

TEST(ToolsDictionaryTest, FormatsEntries) {
    using nlohmann::json;
    // This form sorts by key and ends each pair with "&". The URL form below keeps the given order
    // and puts "&" only between pairs.
    EXPECT_EQ(Tools::DicToStrA({{"b", json(2)}, {"a", json(1)}}), "a=1&b=2&");
    EXPECT_EQ(Tools::DicToStrA({}), "");
    EXPECT_EQ(Tools::DicToUrlParams({{"b", json(2)}, {"a", json(1)}}), "b=2&a=1");
    EXPECT_EQ(Tools::DicToUrlParams({{"a", json(nullptr)}, {"k", json("v")}}), "a=&k=v");
    // A leading "&" is dropped from the finished text, even when it belongs to the key.
    EXPECT_EQ(Tools::DicToUrlParams({{"&k", json(1)}}), "k=1");
    EXPECT_EQ(Tools::DicToUrlParams({}), "");
}

// ---- Files and paths ------------------------------------------------------

TEST(ToolsPathTest, FilePrefixAndDirectories) {
    struct Case {
        const char* path;
        const char* replaced;
        const char* directory;
    };
    const Case cases[] = {
        {"file:///data/x", "/data/x", "/data"},
        {"/data/x", "/data/x", "/data"},
        {"file:///a/file://b.json", "/a/b.json", "/a"},
        {"save.json", "save.json", ""},
        {"/save.json", "/save.json", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Tools::ReplaceFileStart(c.path), c.replaced);
        EXPECT_EQ(Tools::GetFileDirectory(c.path), c.directory);
    }
    EXPECT_EQ(Tools::ReplaceFileStart("x/file://y"), "x/file://y");  // only a leading prefix counts
    // Backslashes come back as forward slashes.
    EXPECT_EQ(Tools::GetFileDirectory("C:\\games\\cat\\save.json"), "C:/games/cat");
}

class ToolsFileTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The test name keeps the folders of different tests apart.
        dir =
            fs::temp_directory_path() /
            ("catgame-tools-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same name can come up in another run, so leftovers are cleared before the folder is
        // made.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The folder goes first, while the log and console are still captured.
        fs::remove_all(dir);
        ToolsTest::TearDown();
    }
    void WriteBytes(const fs::path& p, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a test reads it. Binary mode keeps them unchanged.
        std::ofstream(p, std::ios::binary) << bytes;
    }

    fs::path dir;
};

TEST_F(ToolsFileTest, WriterCreatesFoldersAndReaderReadsItBack) {
    const std::string path = "file://" + (dir / "nested" / "deeper" / "save.json").string();
    Tools::StreamWriter(path, "{\"name\":\"小猫\"}");
    EXPECT_TRUE(Tools::FileExists(path));
    EXPECT_EQ(Tools::StreamReader(path), "{\"name\":\"小猫\"}");

    // Shorter than the first text, so leftovers of the old content would show up in the file size.
    Tools::StreamWriter(path, "short");
    EXPECT_EQ(Tools::StreamReader(path), "short");
    EXPECT_EQ(fs::file_size(dir / "nested" / "deeper" / "save.json"), 5u);  // truncated, no BOM
    EXPECT_FALSE(fs::exists(dir / "nested" / "deeper" / "save.json.tmp"));
    EXPECT_TRUE(logs.empty());
}

TEST_F(ToolsFileTest, ReaderDecodesByteOrderMarks) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    // The UTF-16 rows hold zero bytes and therefore pass their length; without it the string would
    // end at the first zero. In the little-endian row, 2B 73 reads as U+732B, which is "猫". An
    // invalid last byte turns into U+FFFD.
    const Case cases[] = {
        {"utf8",
         "\xEF\xBB\xBF"
         "ab",
         "ab"},
        {"utf16le",
         std::string("\xFF\xFE"
                     "a\0\x2B\x73",
                     6),
         "a猫"},
        {"utf16be", std::string("\xFE\xFF\0a", 4), "a"},
        {"plain", "\xE7\x8C\xAB", "猫"},
        {"bad tail", "a\xFF", "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_EQ(Tools::StreamReader((dir / c.name).string()), c.text);
    }
}

TEST_F(ToolsFileTest, MissingFilesAndFailedWritesAreQuiet) {
    EXPECT_EQ(Tools::StreamReader((dir / "missing.json").string()), "");
    EXPECT_FALSE(Tools::FileExists((dir / "missing.json").string()));
    EXPECT_FALSE(Tools::FileExists(dir.string()));  // a folder is not a file

    // A plain file stands where the writer would need a folder, so creating the path fails. The
    // failure is logged as information, not as an error, and nothing is thrown.
    WriteBytes(dir / "blocker", "x");
    const std::string under = (dir / "blocker" / "save.json").string();
    Tools::StreamWriter(under, "data");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("I 文件写入失败:" + under + " Error:", 0), 0u) << logs[0];
    // The file in the way must be left as it was.
    EXPECT_EQ(Tools::StreamReader((dir / "blocker").string()), "x");
}

TEST_F(ToolsFileTest, WebPathsUseTheAppFolders) {
    engine::Application::SetPersistentDataPath(dir.string());
    EXPECT_EQ(Tools::WebLocalPath(), "file://" + dir.string());
    engine::Application::SetStreamingAssetsPath("/assets");
    // The prefix is put in front of the path as it is, so an absolute path gives three slashes.
    EXPECT_EQ(Tools::WebLocalAssetsPath(), "file:///assets");
}

// ---- Geometry and scene objects -------------------------------------------

TEST(ToolsGeometryTest, InRectIncludesItsEdges) {
    struct Case {
        engine::Vector3 point;
        bool inside;
    };
    // 4 wide, 2 high around (1, 1): x in [-1, 3], y in [0, 2].
    const Case cases[] = {
        {{1, 1}, true},      {{3, 2}, true},       {{-1, 0, 99}, true},
        {{3.01f, 1}, false}, {{1, -0.01f}, false}, {{1, 2.01f}, false},
    };
    // The height comes before the width in the call, so 2 and 4 give the box 4 wide and 2 high.
    // The point's z plays no part, as the row with 99 shows.
    for (const Case& c : cases)
        EXPECT_EQ(Tools::InRect({1, 1}, 2, 4, c.point), c.inside) << c.point.x << "," << c.point.y;
    // A rectangle of size zero still contains its own centre.
    EXPECT_TRUE(Tools::InRect({1, 1}, 0, 0, {1, 1}));
    EXPECT_FALSE(Tools::InRect({1, 1}, 0, 0, {5, 5}));
    // The result is twice the signed area of the triangle: a base of 2 and a height of 1 give 2,
    // positive because the points run counter-clockwise.
    EXPECT_FLOAT_EQ(Tools::GetCross({0, 0}, {2, 0}, {1, 1}), 2);
}

class ToolsSceneTest : public ToolsTest {
  protected:
    engine::World engine;
};

TEST_F(ToolsSceneTest, ReparentingKeepsWorldScaleOrResetsIt) {
    auto* parent = engine::GameObject::Create("parent")->transform();
    parent->SetLocalPosition({10, 0});
    parent->SetLocalScale({2, 4, 1});
    parent->SetLocalEulerAngles({0, 0, 90});

    auto* keep = engine::GameObject::Create("keep")->transform();
    keep->SetLocalPosition({3, 3});
    keep->SetLocalEulerAngles({0, 0, 30});
    Tools::SetParentKeepScale(keep, parent);
    EXPECT_EQ(keep->parent(), parent);
    EXPECT_EQ(keep->localPosition(), engine::Vector3::Zero());
    EXPECT_EQ(keep->localEulerAngles(), engine::Vector3::Zero());
    // The local scale makes up for the parent's (2, 4, 1) as 1/2, 1/4 and 1, so the world scale
    // stays at one. These fractions are exact in binary, which allows a comparison without
    // tolerance.
    EXPECT_EQ(keep->localScale(), engine::Vector3(0.5f, 0.25f, 1));
    EXPECT_EQ(keep->lossyScale(), engine::Vector3::One());

    auto* reset = engine::GameObject::Create("reset")->transform();
    reset->SetLocalScale({3, 3, 3});
    Tools::SetParent(reset, parent);
    EXPECT_EQ(reset->parent(), parent);
    // The local scale is set to one, so unlike `keep` this object takes on the parent's scale.
    EXPECT_EQ(reset->localScale(), engine::Vector3::One());
    EXPECT_EQ(reset->position(), parent->position());

    Tools::SetParent(reset, nullptr);  // back to the scene root
    EXPECT_EQ(reset->parent(), nullptr);
    EXPECT_TRUE(logs.empty());
}

TEST_F(ToolsSceneTest, BadReparentingIsLoggedAndLeavesTheTransform) {
    auto* parent = engine::GameObject::Create("parent")->transform();
    auto* child = engine::GameObject::Create("child", parent)->transform();
    parent->SetLocalPosition({1, 2});
    Tools::SetParent(nullptr, parent);
    // The position is checked afterwards because a helper that went on after the refused parent
    // change would reset it to zero.
    Tools::SetParentKeepScale(parent, child);  // a cycle, refused
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(parent->localPosition(), engine::Vector3(1, 2));
    EXPECT_EQ(logs.size(), 2u);
}

}  // namespace

// Lowering has to work on whole code points, since adding 0x20 blindly to the Latin-1 capitals
// would turn "×" into "÷". "Ÿ" maps back to "ÿ", far from its own neighbours in the code table,
// and Korean has no case and stays as it is.
TEST(ToolsUtf8, ToLowerUtf8FollowsTheCatalogueLanguagesAndKeepsBytesWhole) {
    struct Case {
        const char* in;
        const char* out;
    } const kCases[] = {
        {"Purrfect MORNING 12!", "purrfect morning 12!"},
        {"CAFÉ ÀÇÑÖ Ü", "café àçñö ü"},
        {"ŁÓDŹ ŚWIĘTO Œuvre Ÿ", "łódź święto œuvre ÿ"},
        {"ĐẠI VIỆT", "đại việt"},
        {"ΓΆΤΑ Кошка", "γάτα кошка"},
        {"고양이 NOTE", "고양이 note"},
        {"×÷ÿß", "×÷ÿß"},
        {"ＦＵＬＬ", "ｆｕｌｌ"},
        // A cut-off or stray byte stays as it was; the rest is still lowered.
        {"AB\xC3", "ab\xC3"},
        {"\xFF"
         "A\xE3\x81",
         "\xFF"
         "a\xE3\x81"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Tools::ToLowerUtf8(c.in), c.out);
    }
}
