#pragma once

#include <string>

#include "data/BaseTable.h"
#include "data/JsonFwd.h"

namespace DemoLogic {

/// One song of the catalogue, as the song list delivers it and as the save file
/// keeps a copy of the current song.
struct MusicData : BaseTable {
    std::string name;
    int32_t unlock_state = 0;  ///< 0 free from the start, else locked for a new player
    int32_t type = 0;          ///< GlobalEnum::MusicType value
    float bpm = 0.0f;          ///< beats per minute; sets the fall speed

    /// Reads one song object with the wrapper's rules.
    static MusicData FromJson(const Json::Value& obj);
    Json::Writer ToJson() const;

    friend bool operator==(const MusicData&, const MusicData&) = default;
};

}  // namespace DemoLogic
