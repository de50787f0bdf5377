#pragma once
// The game's JSON value types, declared only: headers of records name them
// here, and the sources that read or write a document include data/Json.h.

#include <nlohmann/json_fwd.hpp>

namespace DemoLogic::Json {

/// A parsed document (read side).
using Value = nlohmann::json;
/// A document being written: keys keep the order they were added in, so files
/// and analytics texts come out the same every time.
using Writer = nlohmann::ordered_json;

}  // namespace DemoLogic::Json
