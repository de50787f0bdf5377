/*
 * Looks up lanes in a fixed table and converts chart records to and from JSON. Reading runs from
 * ParseChart through FromJson for each record, writing from WriteChart through to_json. Both
 * directions share the same five keys, so a change to one must be matched in the other.
 */
#include "gameplay/MusicBar.h"

#include "data/Json.h"

namespace DemoLogic {
namespace {

using Dir = GlobalEnum::ActorDir;

constexpr LaneInfo kLane1{-3.52f, Dir::Left, Dir::Left, 0};
constexpr LaneInfo kLane2{-1.6f, Dir::Left, Dir::Left, 1};
constexpr LaneInfo kLane3{1.6f, Dir::Right, Dir::Right, 2};
constexpr LaneInfo kLane4{3.52f, Dir::Right, Dir::Right, 3};
constexpr LaneInfo kCoinLeft{-2.56f, Dir::Left, Dir::Left, 4};
constexpr LaneInfo kCoinRight{2.56f, Dir::Right, Dir::Right, 5};
// Lane 0 and anything unknown: caught by the right cat, eaten by the left one.
constexpr LaneInfo kOther{0.0f, Dir::Right, Dir::Left, 0};

}  // namespace

// The entries are constants that live as long as the program, so the returned reference may be
// kept. Lane 7 or -3, for example, gets kOther.
const LaneInfo& MusicBar::LaneOf(int32_t lane) {
    switch (lane) {
        case 1:
            return kLane1;
        case 2:
            return kLane2;
        case 3:
            return kLane3;
        case 4:
            return kLane4;
        case -1:
            return kCoinLeft;
        case -2:
            return kCoinRight;
        default:
            return kOther;
    }
}

MusicBar MusicBar::FromJson(const nlohmann::json& obj) {
    MusicBar bar;
    bar.id = Json::ReadInt(obj, "id");
    bar.t = Json::ReadInt(obj, "t");
    bar.s = Json::ReadInt(obj, "s");
    bar.e = Json::ReadInt(obj, "e");
    bar.l = Json::ReadInt(obj, "l");
    return bar;
}

std::optional<std::vector<MusicBar>> MusicBar::ParseChart(std::string_view text, std::string* error,
                                                          int* skipped) {
    auto doc = Json::Parse(text, error);
    if (!doc)
        return std::nullopt;
    if (!doc->is_array()) {
        // Valid JSON that is no array is refused here; Json::Parse has only judged the syntax.
        if (error)
            *error = std::string("the chart is a JSON ") + doc->type_name() + ", not an array";
        return std::nullopt;
    }
    return Json::ReadList<MusicBar>(*doc, MusicBar::FromJson, skipped);
}

void to_json(nlohmann::json& j, const MusicBar& bar) {
    j = nlohmann::json{{"id", bar.id}, {"t", bar.t}, {"s", bar.s}, {"e", bar.e}, {"l", bar.l}};
}

std::string MusicBar::WriteChart(const std::vector<MusicBar>& bars) {
    // The vector converts element by element through to_json above; an empty list is written as
    // [].
    return nlohmann::json(bars).dump();
}

}  // namespace DemoLogic
