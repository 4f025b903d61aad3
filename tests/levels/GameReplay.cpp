/*
 * Drives a headless game session with a solver's moves and holds the board against the solver's
 * own model after each one. ReplayInGame writes a preferences file that selects the level, then
 * calls Start, Play once per move and Finish, stopping at the first that returns false. Play sends
 * each move to the session as pointer events and applies it to expected_, then compares the two
 * and has the solver solve again from the board as it stands. The latest snapshot is kept in
 * line_, and failures and the frame count go into the caller's ReplayResult.
 */
#include "tests/levels/GameReplay.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/World.h"
#include "game/TangleHopGame.h"
#include "game/solver/BoardPosition.h"

namespace LevelTests {
namespace {

using Brisklane::SolverBoard;
using Brisklane::SolverMove;
using Brisklane::SolverPosition;
using Brisklane::SolverSnake;
using nlohmann::json;
using Pointer = TangleHop::ScriptEvent::Pointer;

// Hole entry drops one cell every 0.1 s and then slides the rest in: far below this.
constexpr int MAX_WAIT_FRAMES = 600;

// Builds [[x,y],...] in segment order, the form of the snapshot's "segments", so a plain != also
// catches a reversed snake.
json CellsOf(const SolverSnake& snake) {
    json cells = json::array();
    for (Brisklane::Cell c : snake.segments)
        cells.push_back({c.x, c.y});
    return cells;
}

TangleHop::ScriptEvent PointerAt(Pointer kind, Brisklane::Cell cell) {
    TangleHop::ScriptEvent event;
    event.kind = TangleHop::ScriptEvent::Kind::Pointer;
    event.pointer = kind;
    event.cell = cell;
    return event;
}

// A preferences file holding only the current level index, removed with this object.
class TempPrefs {
public:
    explicit TempPrefs(int levelIndex) {
        // The process id separates test processes running side by side, and the counter separates
        // objects within one process.
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("levelreplay-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a session reads it.
        std::ofstream(path_) << json{{"TangleHop_CurrentLevel", levelIndex}}.dump();
    }
    ~TempPrefs() {
        // With an error_code, remove reports failure through ec instead of throwing from a
        // destructor. A path that does not exist is no error, so the .tmp sibling need not be
        // there.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        std::filesystem::remove(path_.string() + ".tmp", ec);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Keeps references to the level and the result, so both must outlive it. Start must succeed before
// Play, because Play indexes the snapshot's snakes without checking their number again.
class Replay {
public:
    Replay(const Brisklane::LevelData& level, ReplayResult& result)
        : level_(level), expected_(Brisklane::PositionFromLevel(level)), result_(result) {}

    bool Start(const std::string& dataDir, const std::string& prefsFile, int levelIndex) {
        TangleHop::SessionConfig config;
        config.dataDir = dataDir;
        config.prefsFile = prefsFile;
        std::stringstream errors;
        if (!session_.Start(config, errors)) return Fail("the game did not start: " + errors.str());
        // An empty step yields the first snapshot to check; it counts as a frame like the others.
        line_ = Step({});
        if (line_.value("levelIndex", -1) != levelIndex) {
            return Fail("the game started on level index " +
                        line_.value("levelIndex", json()).dump());
        }
        if (!line_.contains("snakes") || line_["snakes"].size() != level_.snakes.size()) {
            return Fail("the board does not show the level's snakes");
        }
        return true;
    }

    // Plays move `number` (from 1) of `total`.
    bool Play(const SolverMove& move, size_t number, size_t total) {
        // Set before expected_.Apply, since the move is described against the position it starts
        // from. Fail puts this text in front of later problems.
        what_ = "move " + std::to_string(number) + " (" +
                Brisklane::DescribeMove(expected_.position(), move) + ")";
        Step({PointerAt(Pointer::Down, move.from)});
        // Only this frame's snapshot is kept, so the checks below see the board as the drag left
        // it, not as it stood after the release.
        line_ = Step({PointerAt(Pointer::Move, move.to)});
        Step({PointerAt(Pointer::Up, move.to)});
        expected_.Apply(move);
        json snake = line_["snakes"][move.snake];
        if (move.entersHole) {
            if (!snake["enteringHole"].get<bool>()) return Fail("the snake was not captured");
            // The lambda reads line_ afresh because WaitFor replaces it with each step; the copy
            // in snake would stay at the capture frame.
            if (!WaitFor([&] { return line_["snakes"][move.snake]["inHole"].get<bool>(); })) {
                return Fail("the snake never finished entering its hole");
            }
        }
        for (size_t i = 0; i < expected_.position().snakes.size(); ++i) {
            const SolverSnake& want = expected_.position().snakes[i];
            // A snake the model counts as gone has no cells to compare.
            if (want.gone) continue;
            const json& got = line_["snakes"][i]["segments"];
            if (got != CellsOf(want)) {
                return Fail("snake " + std::to_string(i + 1) + " is at " + got.dump() +
                            ", the solver expected " + CellsOf(want).dump());
            }
        }
        if (line_["gameOver"].get<bool>()) return Fail("the countdown ran out");
        // After move 2 of 5, the solver must find exactly 3 more.
        return AskFromHere(total - number);
    }

    bool Finish() {
        what_ = "after the last move";
        if (!WaitFor([&] { return line_["levelComplete"].get<bool>(); })) {
            return Fail("the level was not won");
        }
        if (line_["gameOver"].get<bool>()) return Fail("the level was lost as well as won");
        result_.won = true;
        return true;
    }

private:
    // The board's own position, histories included, is the one the solver's rules expect, and
    // the solver asked from there finds the rest of the solution's length again.
    bool AskFromHere(size_t movesLeft) {
        const auto* board = session_.world().FindObjectOfType<Brisklane::TangleHopGame>();
        if (!board) return Fail("the scene has no board");
        const SolverPosition seen = Brisklane::PositionFromBoard(*board);
        const SolverPosition& want = expected_.position();
        for (size_t i = 0; i < want.snakes.size(); ++i) {
            const SolverSnake& a = seen.snakes[i];
            const SolverSnake& b = want.snakes[i];
            // Histories matter only while a snake is still on the board, so for one that is gone
            // on both sides the flag alone is compared.
            if (a.gone != b.gone ||
                (!b.gone && (a.tailHistory != b.tailHistory || a.headHistory != b.headHistory))) {
                return Fail("snake " + std::to_string(i + 1) +
                            ": the board's histories are not the solver's");
            }
        }
        const Brisklane::SolverResult rest = solver_.Solve(seen);
        // Only the number of moves is compared, so another route of equal length passes, while a
        // shorter one fails just as a longer one does. After the last move the solver must report
        // Solved with no moves.
        if (rest.status != Brisklane::SolveStatus::Solved || rest.moves.size() != movesLeft) {
            return Fail("asked from here, the solver finds " + std::to_string(rest.moves.size()) +
                        " moves; the rest of the solution has " + std::to_string(movesLeft));
        }
        return true;
    }

    // Session steps go through here so that the frame count stays right.
    json Step(const std::vector<TangleHop::ScriptEvent>& events) {
        ++result_.frames;
        return session_.Step(events);
    }

    // Tests the condition before each step, so nothing is played if it already holds. The check
    // after the loop covers the last of the 600 frames.
    template <class Done>
    bool WaitFor(Done done) {
        for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
            if (done()) return true;
            line_ = Step({});
        }
        return done();
    }

    bool Fail(const std::string& problem) {
        // what_ is still empty during Start, so its problems carry no prefix.
        result_.problem = what_.empty() ? problem : what_ + ": " + problem;
        return false;
    }

    const Brisklane::LevelData& level_;
    SolverBoard expected_;
    ReplayResult& result_;
    TangleHop::HeadlessSession session_;
    Brisklane::PositionSolver solver_;
    json line_;
    std::string what_;
};

}  // namespace

ReplayResult ReplayInGame(const std::string& dataDir, int levelIndex,
                          const Brisklane::LevelData& level, const std::vector<SolverMove>& moves) {
    ReplayResult result;
    // Declared before replay and so destroyed after it: the session is gone by the time its
    // preferences file is removed.
    const TempPrefs prefs(levelIndex);
    Replay replay(level, result);
    if (!replay.Start(dataDir, prefs.path(), levelIndex)) return result;
    for (size_t m = 0; m < moves.size(); ++m) {
        if (!replay.Play(moves[m], m + 1, moves.size())) return result;
    }
    // The return value is not needed, as Finish has already recorded the win or the problem in
    // result. An empty move list comes straight here.
    replay.Finish();
    return result;
}

}  // namespace LevelTests
