// The observable state of the board as JSON, for the headless runner's trace and the tools.
#pragma once

#include <nlohmann/json.hpp>

namespace Brisklane {

class TangleHopGame;
class LoseWinPanelManager;

struct BoardTrace {
    // Adds the board's fields to `frame`.
    static void Describe(const TangleHopGame& board, nlohmann::json& frame);
    // Adds the hole animations, live flashes, particles and debris and the wall objects.
    static void DescribeEffects(const TangleHopGame& board, nlohmann::json& frame);
    // Adds which end-of-level panels are shown and the level-cleared label's text.
    // Adds the boosters' uses, locks, captions, modes, popups and button tints.
    static void DescribeBoosters(const TangleHopGame& board, nlohmann::json& frame);
    static void DescribePanels(const LoseWinPanelManager* panels, nlohmann::json& frame);
};

}  // namespace Brisklane
