/*
 * The methods all draw from NextUInt, which advances one shared 64-bit state, so the order and
 * number of calls decide every later value.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Random::Seed(uint64_t seed) {
    state_ = 0;
    // The increment has to be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    NextUInt();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextUInt();
}

uint32_t Random::NextUInt() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both ends of [0, 1] are reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return min + static_cast<int>(NextUInt() % span);
}

Vec2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, 6.2831853f);
    // The square root evens out the density: a quarter of the disc's area lies within radius 0.5,
    // and sqrt(0.25) is 0.5.
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vec3 Random::OnUnitSphere() {
    // Equal slices of height cover equal areas of a sphere, so a uniform z gives no crowding at
    // the poles.
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

}  // namespace Engine
