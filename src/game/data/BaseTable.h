#pragma once

#include <cstdint>

namespace DemoLogic {

/// Base of every catalogue record: the record's id.
struct BaseTable {
    int32_t id = 0;
    friend bool operator==(const BaseTable&, const BaseTable&) = default;
};

}  // namespace DemoLogic
