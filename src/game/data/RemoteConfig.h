#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/JsonFwd.h"

namespace DemoLogic {

/// The remote configuration: the player's A/B group and the starting hearts.
struct RemoteConfig {
    std::string ab_test;          ///< "A" is the group with one starting heart
    int32_t next_level_type = 0;  ///< carried along; no rule reads it
    int32_t default_life = 0;     ///< hearts at the start of a run

    /// Used when the native side does not answer in time.
    static constexpr const char* kFallbackText = "{\"ab_test\":\"A\",\"default_life\":1}";

    static RemoteConfig FromJson(const Json::Value& obj);
    /// Reads the configuration's text: nullopt, with the reason in `error`, when
    /// it is not JSON or not an object.
    static std::optional<RemoteConfig> Parse(std::string_view text, std::string* error);
    friend bool operator==(const RemoteConfig&, const RemoteConfig&) = default;
};

}  // namespace DemoLogic
