#pragma once
// A small seeded generator. <random>'s distributions differ between standard
// libraries, so the same seed would not give the same songs everywhere.

#include <cstdint>
#include <span>

namespace democontent {

/// SplitMix64 with a few helpers; the same seed gives the same draws everywhere.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : m_State(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// In [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    /// In [lo, hi], both included.
    int Range(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Chance(double p) { return Uniform() < p; }
    /// An index drawn in proportion to `weights` (all >= 0, not all 0).
    int Weighted(std::span<const double> weights) {
        double total = 0;
        for (double w : weights)
            total += w;
        double x = Uniform() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (x < weights[i])
                return static_cast<int>(i);
            x -= weights[i];
        }
        return static_cast<int>(weights.size()) - 1;
    }

  private:
    std::uint64_t m_State;
};

}  // namespace democontent
