// Plays small level fixtures through the real game scene, headless, and keeps every frame's
// trace line for assertions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"

namespace TangleHop::Testing {

using nlohmann::json;

ScriptEvent Down(int frame, int col, int row);
ScriptEvent Move(int frame, int col, int row);
ScriptEvent Up(int frame, int col, int row);
ScriptEvent KeyPress(int frame, Engine::Key key);
ScriptEvent Click(int frame, const std::string& objectName);
// Press on `from`, then one move per listed cell on the following frames, release after.
std::vector<ScriptEvent> Drag(int frame, std::pair<int, int> from,
                              const std::vector<std::pair<int, int>>& path);

// A level file's JSON: snakes as {"colorKey", [[x, y], ...], canMoveByTail}.
struct SnakeSpec {
    std::string colorKey;
    std::vector<std::pair<int, int>> cells;
    bool canMoveByTail = true;
};
struct HoleSpec {
    std::string colorKey;
    int x = 0, y = 0;
};
json LevelJson(int cols, int rows, float timeLimit, const std::vector<SnakeSpec>& snakes,
               const std::vector<HoleSpec>& holes,
               const std::vector<std::pair<int, int>>& walls = {});

class GameplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Levels/Level_<n>.json, n from 1 in the given order.
    void WriteLevels(const std::vector<json>& levels);
    // Replaces the game scene of the fixture's data folder.
    void WriteScene(const std::string& name, const json& scene);
    void SetStoredLevel(int index);
    // Stores every booster's first-use popup as seen, so that a click starts the booster.
    void MarkBoostersSeen();

    // Runs the game from the start-up scene; frames[i] is the trace line of frame i + 1.
    std::vector<json> Play(const std::vector<ScriptEvent>& events, int frames,
                           float dt = 1.0f / 60.0f);

    // A started session on the fixture's data, for tests that look into the world. An untraced
    // session keeps no log lines or sounds for trace lines, as the runner without --trace.
    std::unique_ptr<HeadlessSession> StartSession(float dt = 1.0f / 60.0f,
                                                  const std::string& firstScene = "Boot",
                                                  bool traced = true);

    // The game scene as shipped, for tests that edit it.
    static json ShippedScene(const std::string& name);

    std::filesystem::path dataDir_;
    std::filesystem::path prefsFile_;
};

// The first frame (1-based) whose trace line satisfies `test`, or -1.
template <class Test>
int FirstFrame(const std::vector<json>& frames, Test test) {
    for (size_t i = 0; i < frames.size(); ++i) {
        if (test(frames[i])) return static_cast<int>(i) + 1;
    }
    return -1;
}

// Steps `session` until the monetization module has started: the consent step answered, every
// selected provider initialised and the first advertisements requested (with the shipped
// settings the test banner is shown from then on). On a first launch that takes two of the
// consent stand-in's delays on the session clock. Fails the test, saying what was still
// missing, after `maxFrames` frames. Returns the last frame's trace line.
json StepUntilAdsStarted(HeadlessSession& session, int maxFrames = 300);

std::vector<std::pair<int, int>> Segments(const json& frame, size_t snake);
// Whether the frame's sounds contain `name` exactly `count` times.
int SoundCount(const json& frame, const std::string& name);

}  // namespace TangleHop::Testing
