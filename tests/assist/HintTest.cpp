// The hint: its move is a legal first step of a shortest solution from wherever the player is,
// following hints wins in the fewest moves, it waits for sliding snakes, and a position that
// cannot be won says so and offers Retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "game/Hint.h"
#include "game/TangleHopGame.h"
#include "game/solver/BoardPosition.h"
#include "game/solver/Solver.h"
#include "tests/levels/ShippedLevels.h"

namespace TangleHop::Testing {
namespace {

using Brisklane::Hint;
using Brisklane::SolverBoard;
using Brisklane::SolverMove;
using Brisklane::SolverPosition;
using Brisklane::SolveStatus;
using Brisklane::TangleHopGame;

// Grants every hint it is asked for at once, in place of a rewarded video.
class EveryHintEarned : public Brisklane::HintRewardSource {
public:
    void RequestExtraHint(std::function<void(bool earned)> answer) override { answer(true); }
};

// A snake is on its way into its hole.
bool Sliding(const json& frame) {
    for (const json& snake : frame["snakes"]) {
        if (snake["enteringHole"] == true && snake["inHole"] != true) return true;
    }
    return false;
}

size_t ShortestLength(const SolverPosition& position) {
    const auto result = Brisklane::SolvePosition(position);
    EXPECT_EQ(result.status, SolveStatus::Solved);
    return result.moves.size();
}

class HintTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // The scene without its rewarded hints: the tests grant them.
        json scene = ShippedScene("Game");
        RemoveRewardedHint(scene["objects"]);
        WriteScene("Game", scene);
    }
    static void RemoveRewardedHint(json& objects) {
        for (json& object : objects) {
            auto& components = object["components"];
            components.erase(
                std::remove_if(components.begin(), components.end(),
                               [](const json& c) { return c["type"] == "RewardedHint"; }),
                components.end());
            if (object.contains("children")) RemoveRewardedHint(object["children"]);
        }
    }
    void StartOn(int index, bool grantHints = true) {
        std::ofstream(prefsFile_) << json{
            {"TangleHop_CurrentLevel", index},
            {"TutorialSeen_Drag", 1},
            {"TutorialSeen_DraggableTail", 1},
            {"TutorialSeen_LockedTail",
             1}}.dump();
        session = StartSession();
        last = session->Step({});
        if (grantHints) world().CreateObject("Rewards")->AddComponent<EveryHintEarned>();
    }
    Engine::World& world() { return session->world(); }
    TangleHopGame& board() { return *world().FindObjectOfType<TangleHopGame>(); }
    json Step(std::vector<ScriptEvent> events = {}) { return last = session->Step(events); }

    // Presses the hint button and runs until the hint shows (or says the level is lost).
    json AskForHint() {
        Step({Click(0, "HintButton")});
        for (int i = 0; i < 120 && last["hint"].is_null(); ++i)
            Step();
        return last["hint"];
    }
    // Plays the shown move as a player would: press the end, pull it onto the target, let go.
    void PlayShownMove() {
        const Hint::Move move = *board().hint()->shown();
        const Brisklane::TangleSnake* snake = board().allSnakes()[move.snake].Get();
        const Engine::Cell end = move.head ? snake->segments.front() : snake->segments.back();
        Step({Down(0, end.x, end.y)});
        Step({Move(0, move.target.x, move.target.y)});
        Step({Up(0, move.target.x, move.target.y)});
    }

    std::unique_ptr<HeadlessSession> session;
    json last;
};

// Play positions (1-based) of shipped levels to follow hints through; those beyond the levels
// that ship are skipped.
class FollowingHints : public HintTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        HintTest::SetUp();
        const auto names = LevelTests::ShippedLevelNames();
        if (static_cast<size_t>(GetParam()) > names.size()) GTEST_SKIP() << "not shipped";
        std::vector<json> levels;
        for (const std::string& name : names) {
            levels.push_back(json::parse(
                LevelTests::ReadFileText(LevelTests::ShippedLevelsFolder() / (name + ".json"))));
        }
        WriteLevels(levels);
    }
};

TEST_P(FollowingHints, EveryHintIsALegalFirstStepOfAShortestSolutionAndWinsInTheFewestMoves) {
    StartOn(GetParam() - 1);
    const size_t shortest = ShortestLength(Brisklane::PositionFromBoard(board()));
    size_t hints = 0;
    while (last["levelComplete"] != true && hints <= shortest) {
        const json shown = AskForHint();
        ASSERT_TRUE(shown.contains("target")) << shown.dump() << " after " << hints << " moves";
        const Hint::Move move = *board().hint()->shown();
        const SolverPosition position = Brisklane::PositionFromBoard(board());
        SolverBoard model(position);
        std::vector<SolverMove> legal;
        model.LegalMoves(legal);
        const auto played = std::find_if(legal.begin(), legal.end(), [&](const SolverMove& m) {
            return m.snake == move.snake && (m.end == Brisklane::SnakeEnd::Head) == move.head &&
                   m.to == move.target;
        });
        ASSERT_NE(played, legal.end()) << "not a legal move: " << shown.dump();
        const size_t before = ShortestLength(position);
        model.Apply(*played);
        if (!model.Won()) {
            EXPECT_EQ(ShortestLength(model.position()), before - 1)
                << "the move is on a shortest way: " << shown.dump();
        }
        PlayShownMove();
        ++hints;
        for (int i = 0; i < 120 && Sliding(last); ++i)
            Step();
    }
    EXPECT_EQ(hints, shortest);
    EXPECT_EQ(last["levelComplete"], true);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, FollowingHints, ::testing::Values(1, 4, 8, 13, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(HintTest, ShowsUntilThePlayerMovesAndNoSecondFreeHint) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 5}, {1, 6}}}}, {{"orange", 1, 1}})});
    StartOn(0, false);
    EXPECT_EQ(board().hint()->freeHintsLeft(), Hint::FREE_HINTS);
    const json shown = AskForHint();
    EXPECT_EQ(shown, (json{{"snake", "orange"}, {"end", "head"}, {"target", {1, 4}}}));
    EXPECT_TRUE(world().Find("HintRing"));
    EXPECT_TRUE(world().Find("HintArrow"));
    EXPECT_TRUE(world().Find("VideoSign")) << "the next hint needs a video";
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Step()["hint"], shown) << "stays while the player thinks";
    Step({Down(0, 1, 5)});
    Step({Move(0, 1, 3)});
    EXPECT_EQ(last["hint"], nullptr);
    EXPECT_FALSE(world().Find("HintRing"));
    // With nothing to grant more, the button does nothing now.
    Step({Up(0, 1, 3)});
    Step({Click(0, "HintButton")});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Step()["hint"], nullptr);
}

// The answer comes from another thread, yet lands in the same frame on every run.
TEST_F(HintTest, TheSameScriptShowsTheHintInTheSameFrameOnEveryRun) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 5}, {1, 6}}}, {"pink", {{4, 6}, {4, 7}}}},
                           {{"orange", 1, 1}, {"pink", 4, 1}}, {{1, 4}})});
    std::ofstream(prefsFile_)
        << json{{"TutorialSeen_Drag", 1}, {"TutorialSeen_DraggableTail", 1}}.dump();
    auto hints = [&] {
        std::vector<json> shown;
        for (const json& frame : Play({Click(3, "HintButton")}, 8))
            shown.push_back(frame["hint"]);
        return shown;
    };
    const std::vector<json> first = hints();
    EXPECT_EQ(first[2], nullptr);
    EXPECT_TRUE(first[3].contains("target")) << "in the frame after the press";
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(hints(), first);
}

TEST_F(HintTest, WaitsForASnakeSlidingIntoItsHoleBeforeItSearches) {
    // Orange reaches its hole in one step and then drains for a few tenths of a second.
    WriteLevels(
        {LevelJson(6, 8, 90, {{"orange", {{1, 2}, {1, 3}, {1, 4}, {1, 5}}}, {"pink", {{4, 6}}}},
                   {{"orange", 1, 1}, {"pink", 4, 1}})});
    StartOn(0);
    Step({Down(0, 1, 2)});
    Step({Move(0, 1, 1)});
    ASSERT_EQ(last["snakes"][0]["enteringHole"], true);
    Step({Up(0, 1, 1), Click(0, "HintButton")});
    int frames = 0;
    while (last["hint"].is_null() && frames < 120) {
        Step();
        ++frames;
        if (last["hint"].is_null()) continue;
        EXPECT_EQ(last["snakes"][0]["inHole"], true) << "searched only once orange had gone";
    }
    EXPECT_EQ(last["hint"], (json{{"snake", "pink"}, {"end", "head"}, {"target", {4, 5}}}));
    EXPECT_GT(frames, 10);
}

TEST_F(HintTest, LostPositionSaysSoAndRetryStartsTheLevelAgain) {
    // Orange is walled into the corner; pink could still be played.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{0, 0}}}, {"pink", {{4, 6}, {4, 7}}}},
                           {{"orange", 3, 3}, {"pink", 4, 1}}, {{1, 0}, {0, 1}})});
    StartOn(0);
    EXPECT_EQ(AskForHint(), (json{{"unwinnable", true}}));
    EXPECT_TRUE(world().Find("HintMessage"));
    EXPECT_TRUE(world().Find("HintRetryButton"));
    EXPECT_FALSE(world().Find("HintRing"));
    // It stays said while the level goes on; pink's moves change nothing about it.
    Step({Down(0, 4, 6)});
    Step({Move(0, 4, 5)});
    EXPECT_EQ(Step({Up(0, 4, 5)})["hint"], (json{{"unwinnable", true}}));
    Step({Click(0, "HintRetryButton")});
    EXPECT_EQ(last["scene"], "Game");
    EXPECT_EQ(Step()["hint"], nullptr);
    EXPECT_EQ(Segments(last, 1), (std::vector<std::pair<int, int>>{{4, 6}, {4, 7}}));
}

}  // namespace
}  // namespace TangleHop::Testing
