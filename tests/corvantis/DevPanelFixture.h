// The game with three small levels, told apart by their snake's colour, and a monetization
// module that every case starts afresh.
#pragma once

#include <string>
#include <vector>

#include "tests/gameplay/GameplayFixture.h"

namespace TangleHop::Testing {

class DevPanelFixture : public GameplayFixture {
protected:
    static inline const std::vector<std::string> LEVEL_COLOURS = {"orange", "pink", "green"};

    void SetUp() override;
    // Sessions are gone by now, so the module's persistent objects went with their worlds.
    void TearDown() override;
};

// The "[DevSettings] " log lines of these frames, in order.
std::vector<std::string> DevLines(const std::vector<json>& frames);
// The first frame after `after` (1-based) in which a scene was loaded, or -1.
int ReloadFrameAfter(const std::vector<json>& frames, int after);
// The colour of the first snake on the board of that trace line.
std::string BoardColour(const json& frame);

}  // namespace TangleHop::Testing
