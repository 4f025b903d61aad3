// The hint's search on its worker thread: the answer is the solver's, it never holds up a poll
// unless asked to, and a search can be dropped while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/HintSearch.h"
#include "game/LevelData.h"

namespace {

using Brisklane::HintSearch;
using Brisklane::SolveStatus;

// Two snakes that must pass each other in a corridor, one waiting in a bay: a search of some
// length.
Brisklane::SolverPosition CorridorLevel() {
    Brisklane::LevelData level;
    level.cols = 5;
    level.rows = 7;
    level.snakes = {{"orange", true, {{1, 5}, {1, 6}}}, {"pink", true, {{1, 1}, {1, 0}}}};
    level.holes = {{"orange", {1, 0}}, {"pink", {1, 6}}};
    for (int y = 0; y < 7; ++y) {
        if (y < 2 || y > 4) level.obstacles.push_back({0, y});
        level.obstacles.push_back({2, y});
    }
    return Brisklane::PositionFromLevel(level);
}

class HintSearchTest : public ::testing::Test {
protected:
    void TearDown() override { HintSearch::SetWaitForAnswers(false); }
};

TEST_F(HintSearchTest, AnswersWhatTheSolverAnswersWithoutWaitingInAPoll) {
    HintSearch search;
    EXPECT_FALSE(search.Poll()) << "nothing before a start";
    search.Start(CorridorLevel());
    EXPECT_TRUE(search.running());
    std::optional<Brisklane::SolverResult> answer;
    for (int i = 0; i < 2000 && !answer; ++i) {
        answer = search.Poll();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer);
    EXPECT_FALSE(search.running());
    const auto expected = Brisklane::SolvePosition(CorridorLevel());
    EXPECT_EQ(answer->status, expected.status);
    ASSERT_EQ(answer->moves.size(), expected.moves.size());
    EXPECT_EQ(answer->moves.front().to, expected.moves.front().to);
    EXPECT_FALSE(search.Poll()) << "an answer is taken once";
}

TEST_F(HintSearchTest, WaitingPollsAnswerAtOnceAndAgainForANewStart) {
    HintSearch::SetWaitForAnswers(true);
    HintSearch search;
    for (int round = 0; round < 3; ++round) {
        search.Start(CorridorLevel());
        const auto answer = search.Poll();
        ASSERT_TRUE(answer) << "round " << round;
        EXPECT_EQ(answer->status, SolveStatus::Solved);
    }
}

TEST_F(HintSearchTest, DroppedOrRestartedWhileSearchingGivesOneAnswer) {
    {
        HintSearch dropped;
        dropped.Start(CorridorLevel());
    }  // waited for as it goes
    HintSearch search;
    search.Start(CorridorLevel());
    search.Start(CorridorLevel());  // the first is waited for, then replaced
    std::optional<Brisklane::SolverResult> answer;
    for (int i = 0; i < 2000 && !answer; ++i) {
        answer = search.Poll();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, SolveStatus::Solved);
    EXPECT_FALSE(search.Poll());
}

}  // namespace
