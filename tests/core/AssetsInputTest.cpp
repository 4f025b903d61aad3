// Text assets read by folder, and the per-frame input state with its queued key events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::Input;
using Engine::Key;

// Names come back without their extension and sorted as text: "Level_10" precedes "Level_2"
// because '1' sorts before '2', and "readme" comes last because small letters follow capitals. The
// image is left out for its extension and the nested level because subfolders are not entered.
TEST(AssetsTest, ReadsTheTextFilesOfAFolderByNameInNameOrder) {
    TestSupport::TempDir dir;
    dir.Write("Levels/Level_2.json", "two");
    dir.Write("Levels/Level_10.json", "ten");
    dir.Write("Levels/readme.txt", "notes");
    dir.Write("Levels/image.png", "not text");
    dir.Write("Levels/Nested/Level_3.json", "deeper");
    Engine::Assets assets;
    assets.SetRoot(dir.path());

    const auto files = assets.LoadTextFolder("Levels");
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& file : files)
        seen.emplace_back(file.name, file.text);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"Level_10", "ten"}, {"Level_2", "two"}, {"readme", "notes"}}));
    // A missing folder gives an empty list and a missing file an empty result, so neither stops
    // the caller. ReadText, unlike the folder listing, takes the name with its extension.
    EXPECT_TRUE(assets.LoadTextFolder("Missing").empty());
    EXPECT_EQ(assets.ReadText("Levels/Level_2.json"), "two");
    EXPECT_FALSE(assets.ReadText("Levels/none.json"));
    // This scene was never written to the folder: Resolve joins the path to the root without
    // asking whether the file exists.
    EXPECT_EQ(assets.Resolve("Scenes/Game.json"), dir.path() / "Scenes/Game.json");
}

// Nothing in the folder can stall or stop the reading: each entry that is not a readable text
// file of at most the size cap is skipped with a line naming it, and the rest still load.
TEST(AssetsTest, SkipsEntriesThatAreNotReadableFilesWithALineNamingEach) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    dir.Write("Levels/Level_1.json", "one");
    dir.Write("Levels/Level_2.json", "too long");
    // The name ends like a text asset, so it has to be refused by its type and not by its
    // extension.
    std::filesystem::create_directories(dir / "Levels/Folder.json");
    // A plain blocking open of a pipe that has no writer would wait for one and hang the test, so
    // the reader has to cope with it without waiting.
    ASSERT_EQ(::mkfifo((dir / "Levels/Pipe.json").c_str(), 0644), 0);
    // Each link names the other, so following them never reaches a file and opening fails.
    std::filesystem::create_symlink("Loop2.json", dir / "Levels/Loop1.json");
    std::filesystem::create_symlink("Loop1.json", dir / "Levels/Loop2.json");
    // Readable by name but not by content, even for root.
    std::filesystem::create_symlink("/proc/self/mem", dir / "Levels/Memory.json");
    Engine::Assets assets;
    assets.SetRoot(dir.path());

    // With a cap of 4 bytes, "one" (3 bytes) loads and "too long" (8 bytes) is skipped.
    const auto files = assets.LoadTextFolder("Levels", 4);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].text, "one");
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.level, Engine::LogLevel::Warning);
        lines.push_back(line.text);
    }
    // Seven entries, one loaded, six lines. The lines follow the name order of the entries, which
    // is what lets them be checked by index below.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Assets: skipped Levels/Folder.json: it is a folder, not a file");
    EXPECT_EQ(lines[1], "Assets: skipped Levels/Level_2.json: it is larger than 4 bytes");
    // rfind from position 0 is a starts-with test. The rest of the line gives the reason for the
    // failure, whose wording is left open.
    EXPECT_EQ(lines[2].rfind("Assets: skipped Levels/Loop1.json: it cannot be opened: ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Assets: skipped Levels/Loop2.json: it cannot be opened: ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Assets: skipped Levels/Memory.json: it cannot be read: ", 0), 0u);
    EXPECT_EQ(lines[5], "Assets: skipped Levels/Pipe.json: it is not a regular file");
}

// Each BeginFrame opens a new frame: it clears the press and release flags of the last one but
// keeps the hold, so events must be fed in after it.
TEST(InputTest, PressAndReleaseLastOneFrameWhileHoldLasts) {
    Input input;
    input.BeginFrame();
    input.PointerDown({10, 20});
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(10, 20));

    input.BeginFrame();
    input.PointerMove({30, 40});
    input.PointerDown({31, 41});  // still held: not a new press
    EXPECT_FALSE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    // The repeated PointerDown is no new press but still moves the pointer: the position is its
    // (31, 41), not the (30, 40) of the move before.
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(31, 41));

    input.BeginFrame();
    input.PointerUp({50, 60});
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());

    input.BeginFrame();
    input.PointerUp({0, 0});  // not held: no release
    EXPECT_FALSE(input.pointerUp());
}

// A release ends the hold but leaves the press flag standing, so a tap shorter than a frame is not
// lost to code that looks once per frame.
TEST(InputTest, APressAndReleaseInOneFrameAreBothSeen) {
    Input input;
    input.BeginFrame();
    input.PointerDown({1, 1});
    input.PointerUp({1, 1});
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());
}

// If moves applied at once, code reading the press would find it at (70, 20) and could pick up
// something other than what lay under (10, 20). One waiting move is kept, the latest, so (40, 20)
// is never seen. BeginFrame applies it, and from then on moves take effect immediately.
TEST(InputTest, MovesInTheFrameOfAPressWaitForTheNextFrame) {
    Input input;
    input.BeginFrame();
    input.PointerDown({10, 20});
    input.PointerMove({40, 20});
    input.PointerMove({70, 20});
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(10, 20)) << "the press is where it went down";

    input.BeginFrame();
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(70, 20)) << "the latest move follows";
    input.PointerMove({90, 20});
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(90, 20));

    // A release in the frame of the press ends where the pointer came up.
    input.BeginFrame();
    // The pointer has to be lifted first: a PointerDown during a hold is not a new press, and it
    // is the press that makes moves wait.
    input.PointerUp({90, 20});
    input.BeginFrame();
    input.PointerDown({5, 5});
    input.PointerMove({8, 8});
    input.PointerUp({9, 9});
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(9, 9));
    // The release must also discard the waiting move, or this BeginFrame would pull the pointer
    // back to (8, 8).
    input.BeginFrame();
    EXPECT_EQ(input.pointerPosition(), Engine::Vec2(9, 9));
}

// Notes every key that reaches it.
class KeyListener : public Engine::Component {
public:
    std::vector<Key> keys;
    void OnEvent(const Engine::InputEvent& event) override {
        if (event.type == Engine::InputEvent::Type::KeyDown) keys.push_back(event.key);
    }
};

// Keys queue in the world's input and Step hands them out in the order they came. The second frame
// adds none, so a queue that was not emptied would show up as the same two keys heard again.
TEST(InputTest, KeyEventsReachActiveComponentsOnceInTheirFrame) {
    Engine::World world;
    auto* listening = world.CreateObject("On")->AddComponent<KeyListener>();
    auto* asleep = world.CreateObject("Off")->AddComponent<KeyListener>();
    // Switched off after the component was added, so the listener exists and is passed over
    // because its object is inactive.
    asleep->gameObject().SetActive(false);

    world.input.BeginFrame();
    world.input.KeyDown(Key::RightArrow);
    world.input.KeyDown(Key::U);
    world.Step(0.1f);
    world.input.BeginFrame();
    world.Step(0.1f);

    EXPECT_EQ(listening->keys, (std::vector<Key>{Key::RightArrow, Key::U}));
    EXPECT_TRUE(asleep->keys.empty());
}

}  // namespace
