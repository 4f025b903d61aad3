// The boosters that keep running frame after frame once clicked, for the allocation tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace PlatformTest {

struct BoosterCase {
    const char* button;
    const char* traceKey;  // the board's trace member that tells the booster runs
};

inline void PrintTo(const BoosterCase& c, std::ostream* os) {
    *os << c.button;
}

// Freeze time and the armed wall breaker.
inline auto RunningBoosters() {
    return ::testing::Values(BoosterCase{"TimeFreezer_PowerUp", "_timeFrozen"},
                             BoosterCase{"WallDestroyer_PowerUp", "_breakingWall"});
}

inline std::string BoosterName(const ::testing::TestParamInfo<BoosterCase>& info) {
    return info.param.button;
}

}  // namespace PlatformTest
