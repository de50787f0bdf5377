// Tools: dates, ticks and time periods.
#include "core/Tools.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/ToolsState.h"
#include "engine/Log.h"

namespace DemoLogic {
using namespace std::chrono;
using tools_detail::Shared;

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;
// Ticks of 9999-12-31 23:59:59.9999999, the last representable date.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr int64_t kTicksPerSecond = 10'000'000;

// The offset east of UTC that holds at the given moment, daylight saving included; 0 when the
// conversion fails.
int64_t LocalOffsetSeconds(std::time_t at) {
    std::tm local{};
    if (!localtime_r(&at, &local))
        return 0;
    return local.tm_gmtoff;
}

}  // namespace

// ---- Time -----------------------------------------------------------------

Tools::DateTime Tools::Now() {
    const auto now = system_clock::now();
    const int64_t offset = LocalOffsetSeconds(system_clock::to_time_t(now));
    // A DateTime from here carries local wall-clock time, so its day and hour can be read without
    // another conversion.
    return DateTime(floor<TimeTicks>(now.time_since_epoch()) + seconds(offset));
}

int64_t Tools::Ticks(DateTime dt) {
    return dt.time_since_epoch().count() + kTicksAtUnixEpoch;
}

Tools::DateTime Tools::FromTicks(int64_t ticks) {
    return DateTime(TimeTicks(ticks - kTicksAtUnixEpoch));
}

int32_t Tools::ConvertDateTimeInt(DateTime time) {
    // The epoch is shifted by the local offset of 1970. Where that equals today's offset, the two
    // cancel for a local time and the result is Unix time.
    const auto localEpoch = DateTime(seconds(LocalOffsetSeconds(0)));
    const int64_t s = duration_cast<seconds>(time - localEpoch).count();
    return static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t Tools::GetDayOfWeek(DateTime date) {
    return static_cast<int32_t>(weekday(floor<days>(date)).iso_encoding());
}

int64_t Tools::TimeCycle(DateTime dt, int32_t size) {
    if (size == 0)
        return 0;
    // Counts whole periods of size seconds since year 1: with 86400, 1970-01-01 gives 719162.
    return Ticks(dt) / kTicksPerSecond / size;
}

Tools::DateTime Tools::TimeCycleBack(int64_t dt, int32_t size) {
    int64_t ticks = 0;
    // The inverse of TimeCycle, giving a period's start. Both products are checked for overflow
    // before the range test, as a wrapped value could look valid.
    if (__builtin_mul_overflow(dt, int64_t{size}, &ticks) ||
        __builtin_mul_overflow(ticks, kTicksPerSecond, &ticks) || ticks < 0 || ticks > kMaxTicks) {
        engine::LogError("Tools.TimeCycleBack: period " + std::to_string(dt) + " of " +
                         std::to_string(size) + " s lies outside the years 1 to 9999");
        return FromTicks(0);
    }
    return FromTicks(ticks);
}

std::string Tools::GetRecordID() {
    auto& state = Shared();
    // The counter runs from 1 to 991 and then restarts at 1, so it fits the three digits at the
    // end of the id.
    if (state.iRDID2 > 990)
        state.iRDID2 = 0;
    ++state.iRDID2;

    const DateTime now = Now();
    // Splits one reading of the clock, so date and time of day cannot straddle midnight.
    const auto day = floor<days>(now);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> hms(floor<seconds>(now - day));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u%02d%02d%02d%03d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), state.iRDID2);
    return buf;
}

}  // namespace DemoLogic
