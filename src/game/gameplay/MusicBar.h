#pragma once
// One chart record, the chart's text format and the lane table. Times are
// integer milliseconds of song time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/GlobalEnum.h"
#include "data/BaseTable.h"

namespace DemoLogic {

/// Where a lane stands and which cat it belongs to.
struct LaneInfo {
    float x = 0.0f;                  ///< world x of the lane
    GlobalEnum::ActorDir catcher{};  ///< the only cat that can catch its notes
    GlobalEnum::ActorDir eater{};    ///< the cat that plays the eat animation
    int32_t comboSlot = 0;           ///< which combo picture the play screen shows
};

/// `id` (from BaseTable) is unique within a chart and keys the registry of
/// live notes; the spawner's own records use 20000..20014, 30000..30014,
/// 99999 and 100000.
struct MusicBar : BaseTable {
    int32_t t = 0;  ///< kind as written: a GlobalEnum::NoteType, or unknown (logged, passed over)
    int32_t s = 0;  ///< start, ms
    int32_t e = 0;  ///< end, ms (equal to s but for long foods)
    int32_t l = 0;  ///< lane: 1..4 in charts, -1/-2 the spawner's coin lanes

    /// The lane table entry of `lane`; unknown lanes stand at x 0 like lane 0.
    static const LaneInfo& LaneOf(int32_t lane);
    const LaneInfo& Lane() const { return LaneOf(l); }
    GlobalEnum::NoteType Kind() const { return static_cast<GlobalEnum::NoteType>(t); }

    /// Reads one record object (missing or mistyped members read as 0).
    static MusicBar FromJson(const nlohmann::json& obj);

    /// Reads a chart: one JSON array of record objects, kept in array order.
    /// Nullopt, with the reason in `error`, when the text is not valid JSON or
    /// not an array. Elements that are not objects are left out and counted in
    /// `skipped`.
    static std::optional<std::vector<MusicBar>> ParseChart(std::string_view text,
                                                           std::string* error = nullptr,
                                                           int* skipped = nullptr);
    /// The chart text that ParseChart reads back as `bars`.
    static std::string WriteChart(const std::vector<MusicBar>& bars);

    friend bool operator==(const MusicBar&, const MusicBar&) = default;
};

/// {"id", "t", "s", "e", "l"}: how the trace writes a record.
void to_json(nlohmann::json& j, const MusicBar& bar);

}  // namespace DemoLogic
