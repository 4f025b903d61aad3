// Seedable random numbers (PCG32), the same sequence on every platform for a given seed.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace Engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextUInt();
    // Uniform in [0, 1].
    float Value();
    // Uniform float in the closed range [min, max].
    float Range(float min, float max);
    // Uniform integer in [min, max) (max excluded), min when the range is empty.
    int Range(int min, int max);
    // A point uniformly inside the unit disc.
    Vec2 InsideUnitCircle();
    // A uniformly distributed direction of length 1.
    Vec3 OnUnitSphere();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace Engine
