// One headless game session: a World on a fixed time step, fed script events frame by frame,
// describing every frame as one JSON trace line. Used by the headless runner and the tools.
// While it runs, the consent stand-in and the monetization module's retries use its timer on
// the session's clock (SessionTimer.h), so the same script gives the same trace on every run.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "apps/tanglehop/Script.h"
#include "engine/core/JsonWriter.h"

namespace Engine {
class World;
}

namespace TangleHop {

struct SessionConfig {
    std::string dataDir;    // empty: the default assets folder
    std::string prefsFile;  // empty: the user's preferences file
    std::string firstScene = "Boot";
    // Where a start-up scene hands over to: headless runs start on the board, as scripts expect,
    // while the window's start-up scene leads to the home screen. Empty keeps the scene's own.
    std::string handOverTo = "Game";
    int screenWidth = 540;
    int screenHeight = 960;
    uint64_t seed = 1;
    float dt = 1.0f / 60.0f;
    // Collect the log lines and sounds of every frame for its trace line; a run without a
    // trace keeps no record, so its frames allocate nothing for one.
    bool traced = true;
};

class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();

    // Loads the first scene and, when it is a start-up scene, runs it until it hands over.
    // False (with the reason written to `errors`) when the game cannot start.
    bool Start(const SessionConfig& config, std::ostream& errors);
    // Runs one frame with these events (all of this frame).
    void Advance(const std::vector<ScriptEvent>& events);
    // The trace line of the frame just run, written into `line` (its previous content goes).
    void Describe(nlohmann::json& line);
    // The same line as text, written by `out` (cleared first, so that one writer's buffers
    // serve every frame): the session's members and those that `more(out)` writes.
    template <class More>
    const std::string& WriteLine(Engine::JsonWriter& out, More more);
    const std::string& WriteLine(Engine::JsonWriter& out) {
        return WriteLine(out, [](Engine::JsonWriter&) {});
    }
    // Advance, then the frame's trace line.
    nlohmann::json Step(const std::vector<ScriptEvent>& events);
    // Runs a whole script, calling `onFrame` with each frame's trace line.
    template <class OnFrame>
    void Run(const Script& script, OnFrame onFrame);
    // Runs a whole script, calling `afterFrame` with the session after each frame has run.
    template <class AfterFrame>
    void RunFrames(const Script& script, AfterFrame afterFrame);

    Engine::World& world();

private:
    // Writes the line's members into the object open in `out`.
    void Describe(Engine::JsonWriter& out);

    struct State;
    std::unique_ptr<State> state_;
};

template <class More>
const std::string& HeadlessSession::WriteLine(Engine::JsonWriter& out, More more) {
    out.Clear();
    out.Object([&] {
        Describe(out);
        more(out);
    });
    return out.text();
}

template <class AfterFrame>
void HeadlessSession::RunFrames(const Script& script, AfterFrame afterFrame) {
    size_t next = 0;
    std::vector<ScriptEvent> frameEvents;
    for (int frame = 1; frame <= script.frames; ++frame) {
        frameEvents.clear();
        while (next < script.events.size() && script.events[next].frame == frame) {
            frameEvents.push_back(script.events[next++]);
        }
        Advance(frameEvents);
        afterFrame(*this);
    }
}

template <class OnFrame>
void HeadlessSession::Run(const Script& script, OnFrame onFrame) {
    RunFrames(script, [&](HeadlessSession& session) {
        nlohmann::json line;
        session.Describe(line);
        onFrame(std::move(line));
    });
}

}  // namespace TangleHop
