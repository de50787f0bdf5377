#pragma once
// Helpers shared by the whole game: safe invocation of callbacks, the console
// debug line, the shared random source, text and number formatting, time
// arithmetic, hashing and Base64, dictionary formatting and local files.
// Main thread only; the shared random source is not thread-safe.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <ratio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/GlobalEnum.h"
#include "engine/Action.h"
#include "engine/Math.h"

namespace engine {
class Transform;
}

namespace DemoLogic {

class Tools {
  public:
    Tools() = delete;

    /// Local-file URL prefix.
    static constexpr const char* filelink = "file://";

    // ---- Safe invocation and logging ---------------------------------------

    /// Calls every handler of `action` in order; a handler that throws costs one
    /// engine error line ("action通知异常-->" + the exception) and the rest still
    /// run. Null does nothing.
    template <class... Args>
    static void Notify(const engine::Action<Args...>& action, std::type_identity_t<Args>... args) {
        if (!action)
            return;
        for (const auto& handler : action.GetInvocationList()) {
            try {
                handler(args...);
            } catch (...) {
                LogNotifyFailure(std::current_exception());
            }
        }
    }

    /// Writes "host debug:" + str to the console (standard output, not the
    /// engine log), inside colour tags for Red, Yellow and Green.
    static void Debug(GlobalEnum::DebugColor dc, std::string_view str);

    // ---- Random ------------------------------------------------------------

    /// A value of the shared source with min <= value < max; `min` when max <= min.
    static int32_t SysRandom(int32_t min, int32_t max);
    /// Reseeds the shared source (`catgame --seed N`). Unseeded, it starts from the
    /// clock. Also seeds the seeds GenerateSurname() takes, so a seeded run repeats.
    static void Seed(uint32_t seed);
    /// Fisher-Yates shuffle from the end, drawing from the shared source.
    template <class T>
    static void RandomSort(std::vector<T>& list) {
        auto n = static_cast<int32_t>(list.size());
        while (n > 1) {
            const int32_t k = SysRandom(0, n);
            --n;
            std::swap(list[static_cast<std::size_t>(n)], list[static_cast<std::size_t>(k)]);
        }
    }
    /// A random English-like surname from its own freshly seeded generator
    /// (independent of the shared source; after Seed() its seeds repeat too).
    static std::string GenerateSurname();
    /// The same draws from a given seed: the same seed gives the same name.
    static std::string GenerateSurname(uint32_t seed);
    /// The same rules with the draws taken from `next(n)`, a value in [0, n)
    /// (clamped into that range if it is not).
    static std::string GenerateSurname(const std::function<int32_t(int32_t n)>& next);

    // ---- Text and numbers --------------------------------------------------

    /// {ones, tens, hundreds} of `num` (truncating division, so negative digits for negative num).
    static std::vector<int32_t> GetDigitNum(int32_t num);
    /// Display width of UTF-8 text: 1 per UTF-16 unit of an ASCII character, 2
    /// per unit of anything else (a character beyond the BMP is two units, 4).
    /// An invalid byte counts as one replacement character (2).
    static int32_t TextLength(std::string_view Text);
    /// "hh:mm:ss", hours not capped at 24: showHMS(3725) == "01:02:05".
    static std::string showHMS(int32_t sec);
    /// English digit grouping, trailing decimal zeros dropped:
    /// 1234567 -> "1,234,567 " (the space stays), 1234.5 -> "1,234.5".
    static std::string SplitNumber(double value);
    /// `s` in lower case for the letters of the catalogue's languages: ASCII,
    /// Latin with accents (Latin-1, Extended-A, Vietnamese), Greek, Cyrillic and
    /// full-width Latin. Hangul and CJK have no case and stay; bytes that are not
    /// valid UTF-8 are kept as they are, so no character is ever split.
    static std::string ToLowerUtf8(std::string_view s);

    /// An "object" is a JSON value: null, boolean, number or string.
    /// "" for null; else its text form (booleans "True"/"False", numbers as
    /// the shortest round-trip text, 1E+15 style from the 15th power up).
    static std::string ObjToStr(const nlohmann::json& obj);
    /// 0 for null; else the text form parsed as a 32-bit integer (surrounding
    /// white space and a sign allowed), 0 when it does not parse or is out of range.
    static int32_t ObjToInt32(const nlohmann::json& obj);
    /// floor(value * t) in single precision, through ObjToInt32: 0 beyond 32 bits.
    static int32_t FloatToInt100(float value, int32_t t);

    // ---- Time --------------------------------------------------------------

    /// 100-nanosecond units.
    using TimeTicks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    /// A wall-clock date and time with no zone attached (the game passes local
    /// times), at 100 ns resolution, proleptic Gregorian calendar.
    using DateTime = std::chrono::local_time<TimeTicks>;

    /// The device's local time now.
    static DateTime Now();
    /// Ticks since 0001-01-01 00:00 (the tick count the time helpers use).
    static int64_t Ticks(DateTime dt);
    static DateTime FromTicks(int64_t ticks);

    /// Whole seconds (truncated) from 1970-01-01 00:00 as a local time of the
    /// device's zone to `time`; saturates at the 32-bit range.
    static int32_t ConvertDateTimeInt(DateTime time);
    /// Monday 1 ... Sunday 7.
    static int32_t GetDayOfWeek(DateTime date);
    /// Index of the `size`-second period holding `dt`, counted from year 1; 0 when size is 0.
    /// 64-bit, because short periods overflow 32 bits.
    static int64_t TimeCycle(DateTime dt, int32_t size);
    /// Start of period `dt` of `size` seconds. Outside 0001..9999 it logs an
    /// error and gives 0001-01-01.
    static DateTime TimeCycleBack(int64_t dt, int32_t size);
    /// Local time "yyyyMMddHHmmss" + a counter "000" that runs 1..991, then 1 again.
    static std::string GetRecordID();

    // ---- Hashing and encoding (UTF-8 text) ---------------------------------

    /// MD5 as 32 lower-case hex digits.
    static std::string Md5Sum(const std::string& input);
    static std::string CommonMD5(const std::string& str);
    /// Base64 with padding; `source` unchanged on failure.
    static std::string EncodeBase64(const std::string& source);
    /// Decodes Base64 (white space ignored, padding required) and reads the
    /// bytes as UTF-8 (invalid sequences become U+FFFD). Input that is not
    /// Base64 comes back unchanged.
    static std::string DecodeBase64(const std::string& result);
    static std::string DecodeBase64_Comm(const std::string& result);

    // ---- Dictionaries to text ----------------------------------------------

    /// String keys to object values, in insertion order.
    using ObjectDictionary = std::vector<std::pair<std::string, nlohmann::json>>;
    /// Sorted by key (byte-wise std::string order, not culture-aware), each as
    /// "key=value&"; the final "&" stays: {b:2, a:1} -> "a=1&b=2&".
    static std::string DicToStrA(const ObjectDictionary& dataDic);
    /// Insertion order, "key=value&" each (null value -> empty), then every "&"
    /// at either end trimmed: {a:1, b:2} -> "a=1&b=2".
    static std::string DicToUrlParams(const ObjectDictionary& map);

    // ---- Files and paths ---------------------------------------------------
    // The folders come from engine::Application, which the app sets at start-up.

    /// "file://" + the persistent data folder.
    static std::string WebLocalPath();
    /// "file://" + the streaming-assets folder.
    static std::string WebLocalAssetsPath();
    /// A path that starts with "file://" loses every "file://" in it; others are unchanged.
    static std::string ReplaceFileStart(const std::string& path);
    /// Whether a regular file exists at ReplaceFileStart(path).
    static bool FileExists(const std::string& path);
    /// Directory part of `path` after "\\" -> "/" and ReplaceFileStart; "" when there is none.
    static std::string GetFileDirectory(const std::string& path);
    /// Whole file as UTF-8: a byte-order mark is dropped (UTF-16/32 ones decide
    /// the decoding). "" when missing or unreadable.
    static std::string StreamReader(const std::string& path);
    /// Replaces the file's content with `data`, creating its folder. The data
    /// goes to a temporary file that then replaces the old one, so a failed
    /// write leaves the old file whole. Failures are logged, never thrown.
    static void StreamWriter(const std::string& path, const std::string& data);
    /// engine::WriteFileAtomic: the file is replaced whole or not at all, and
    /// a symbolic link is written through.
    static bool WriteFileAtomic(const std::string& path, const std::string& content,
                                std::string* error);
    /// The start of the names of the temporary files WriteFileAtomic writes for `path`.
    static std::string TempPathFor(const std::string& path);

    // ---- Geometry ----------------------------------------------------------

    /// Whether targetPoint lies in the rectangle of `width` x `height` (note the
    /// order) around centerPos, edges included; z ignored.
    static bool InRect(engine::Vector3 centerPos, float height, float width,
                       engine::Vector3 targetPoint);
    /// (p1.x - p2.x)(p1.y - p.y) - (p1.y - p2.y)(p1.x - p.x).
    static float GetCross(engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p);

    // ---- Scene objects -----------------------------------------------------

    /// Moves `self` under `parent` (null: the scene root) keeping its world
    /// scale, then zeroes its local position and rotation. Null `self` is logged.
    static void SetParentKeepScale(engine::Transform* self, engine::Transform* parent);
    /// SetParentKeepScale, then local scale (1, 1, 1).
    static void SetParent(engine::Transform* self, engine::Transform* parent);

  private:
    static void LogNotifyFailure(std::exception_ptr error);
};

}  // namespace DemoLogic
