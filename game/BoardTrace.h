// The observable state of the board as JSON, for the headless runner's trace and the tools.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/JsonWriter.h"

namespace Brisklane {

class TangleHopGame;
class LoseWinPanelManager;

struct BoardTrace {
    // Writes the board's members into the object open in `out`.
    static void Describe(const TangleHopGame& board, Engine::JsonWriter& out);
    // Adds the board's members to `frame`.
    static void Describe(const TangleHopGame& board, nlohmann::json& frame);
    // Writes which end-of-level panels are shown and the level-cleared label's text.
    static void DescribePanels(const LoseWinPanelManager* panels, Engine::JsonWriter& out);

private:
    // The hole animations, live flashes, particles and debris and the wall objects.
    static void DescribeEffects(const TangleHopGame& board, Engine::JsonWriter& out);
    // The boosters' uses, locks, captions, modes, popups and button tints.
    static void DescribeBoosters(const TangleHopGame& board, Engine::JsonWriter& out);
    // The snake held, by which end, and the cell it is dragged to.
    static void DescribeDrag(const TangleHopGame& board, Engine::JsonWriter& out);
};

}  // namespace Brisklane
