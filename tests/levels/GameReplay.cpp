#include "tests/levels/GameReplay.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"

namespace LevelTests {
namespace {

using Brisklane::LevelTools::BoardModel;
using Brisklane::LevelTools::SnakeState;
using Brisklane::LevelTools::SolverMove;
using nlohmann::json;
using Pointer = TangleHop::ScriptEvent::Pointer;

// Hole entry drops one cell every 0.1 s and then slides the rest in: far below this.
constexpr int MAX_WAIT_FRAMES = 600;

json CellsOf(const SnakeState& snake) {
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
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("levelreplay-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".json");
        std::ofstream(path_) << json{{"TangleHop_CurrentLevel", levelIndex}}.dump();
    }
    ~TempPrefs() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        std::filesystem::remove(path_.string() + ".tmp", ec);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class Replay {
public:
    Replay(const Brisklane::LevelData& level, ReplayResult& result)
        : level_(level), expected_(level), result_(result) {}

    bool Start(const std::string& dataDir, const std::string& prefsFile, int levelIndex) {
        TangleHop::SessionConfig config;
        config.dataDir = dataDir;
        config.prefsFile = prefsFile;
        std::stringstream errors;
        if (!session_.Start(config, errors)) return Fail("the game did not start: " + errors.str());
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

    bool Play(const SolverMove& move, size_t number) {
        what_ = "move " + std::to_string(number) + " (" +
                Brisklane::LevelTools::DescribeMove(level_, move) + ")";
        Step({PointerAt(Pointer::Down, move.from)});
        line_ = Step({PointerAt(Pointer::Move, move.to)});
        Step({PointerAt(Pointer::Up, move.to)});
        expected_.Apply(move);
        json snake = line_["snakes"][move.snake];
        if (move.entersHole) {
            if (!snake["enteringHole"].get<bool>()) return Fail("the snake was not captured");
            if (!WaitFor([&] { return line_["snakes"][move.snake]["inHole"].get<bool>(); })) {
                return Fail("the snake never finished entering its hole");
            }
        }
        for (size_t i = 0; i < expected_.snakes().size(); ++i) {
            const SnakeState& want = expected_.snakes()[i];
            if (want.inHole) continue;
            const json& got = line_["snakes"][i]["segments"];
            if (got != CellsOf(want)) {
                return Fail("snake " + std::to_string(i + 1) + " is at " + got.dump() +
                            ", the solver expected " + CellsOf(want).dump());
            }
        }
        if (line_["gameOver"].get<bool>()) return Fail("the countdown ran out");
        return true;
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
    json Step(const std::vector<TangleHop::ScriptEvent>& events) {
        ++result_.frames;
        return session_.Step(events);
    }

    template <class Done>
    bool WaitFor(Done done) {
        for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
            if (done()) return true;
            line_ = Step({});
        }
        return done();
    }

    bool Fail(const std::string& problem) {
        result_.problem = what_.empty() ? problem : what_ + ": " + problem;
        return false;
    }

    const Brisklane::LevelData& level_;
    BoardModel expected_;
    ReplayResult& result_;
    TangleHop::HeadlessSession session_;
    json line_;
    std::string what_;
};

}  // namespace

ReplayResult ReplayInGame(const std::string& dataDir, int levelIndex,
                          const Brisklane::LevelData& level, const std::vector<SolverMove>& moves) {
    ReplayResult result;
    const TempPrefs prefs(levelIndex);
    Replay replay(level, result);
    if (!replay.Start(dataDir, prefs.path(), levelIndex)) return result;
    for (size_t m = 0; m < moves.size(); ++m) {
        if (!replay.Play(moves[m], m + 1)) return result;
    }
    replay.Finish();
    return result;
}

}  // namespace LevelTests
