/*
 * Writes three 6 by 8 levels that differ only in snake colour, so a test can tell from the board
 * which one is loaded. The module is reset before the base set-up and again after the base
 * tear-down, so no case inherits its state. The free functions read the trace frames that a run
 * leaves behind.
 */
#include "DevPanelFixture.h"

#include "quillmoor/Monetization/ModuleTesting.h"

namespace TangleHop::Testing {

void DevPanelFixture::SetUp() {
    Quillmoor::Testing::ResetModule();
    GameplayFixture::SetUp();
    std::vector<json> levels;
    for (const std::string& colour : LEVEL_COLOURS)
        levels.push_back(LevelJson(6, 8, 90, {{colour, {{1, 1}, {1, 2}}}}, {{colour, 5, 7}}));
    WriteLevels(levels);
}

// The reverse of SetUp: the base fixture is torn down while the module still has its state, and
// only then is that state reset.
void DevPanelFixture::TearDown() {
    GameplayFixture::TearDown();
    Quillmoor::Testing::ResetModule();
}

std::vector<std::string> DevLines(const std::vector<json>& frames) {
    std::vector<std::string> lines;
    for (const json& frame : frames) {
        for (const json& line : frame["log"]) {
            const std::string text = line["text"];
            if (text.starts_with("[DevSettings] ")) lines.push_back(text);
        }
    }
    return lines;
}

int ReloadFrameAfter(const std::vector<json>& frames, int after) {
    return FirstFrame(frames, [after](const json& f) {
        return f["frame"].get<int>() > after && f.contains("scene");
    });
}

std::string BoardColour(const json& frame) {
    return frame.at("snakes").at(0).at("colorKey");
}

}  // namespace TangleHop::Testing
