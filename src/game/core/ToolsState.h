#pragma once
// State the Tools sources share: the random source, the seeds of surnames and
// the record-id counter, kept in the world (a new one starts them over).
// Internal to core/Tools*.cpp.

#include <cstdint>
#include <random>

#include "core/Tools.h"

namespace DemoLogic::tools_detail {

struct SharedState {
    int64_t tick;
    std::mt19937 randomn;
    int32_t iRDID2 = 0;
    // Seeds for GenerateSurname once Seed() ran; apart from randomn so that
    // naming never shifts the game's own draws.
    std::mt19937 surnameSeeds;
    bool surnameSeeded = false;

    SharedState() : tick(Tools::Ticks(Tools::Now())), randomn(SeedFromTick(tick)) {}

    static uint32_t SeedFromTick(int64_t t) {
        const auto bits = static_cast<uint64_t>(t);
        return static_cast<uint32_t>(bits) | static_cast<uint32_t>(bits >> 32);
    }
};

/// The current world's, made on first use and seeded from the clock.
SharedState& Shared();

}  // namespace DemoLogic::tools_detail
