// A child process saves a growing counter as fast as it can and is killed with SIGKILL at
// moments drawn from a fixed seed. After every kill the preferences file loads without a
// complaint, holds at least the last value the child reported saved, and no temporary file
// outlives the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/Prefs.h"
#include "tests/core/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* KEY = "Counter";

// Runs in the child: counts on from what the file holds, reporting each finished save.
[[noreturn]] void SaveForever(const fs::path& file, int reportFd) {
    Engine::Log::SetEcho(false);
    Engine::Prefs prefs;
    prefs.Open(file);
    for (int32_t value = prefs.GetInt(KEY, 0) + 1;; ++value) {
        prefs.SetInt(KEY, value);
        if (prefs.Save() && ::write(reportFd, &value, sizeof value) != sizeof value) _exit(3);
    }
}

// The last value the killed child reported saved, or `fallback` when it reported none.
int32_t LastReported(int readFd, int32_t fallback) {
    int32_t value = fallback;
    for (int32_t next = 0; ::read(readFd, &next, sizeof next) == sizeof next;)
        value = next;
    return value;
}

TEST(KillLoopTest, EveryKillLeavesALoadableFileThatNeverGoesBack) {
    constexpr int KILLS = 40;
    TestSupport::TempDir dir;
    const fs::path file = dir / "prefs.json";
    std::mt19937 random(14);
    std::uniform_int_distribution<int> delayMicros(0, 15000);
    int32_t saved = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveForever(file, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Every fourth child is killed only after its first save, so that the counter grows
        // however slow the disk is; the others may die before, during or after any save.
        int32_t first = saved;
        if (kill % 4 == 0) {
            ASSERT_EQ(::read(pipeFds[0], &first, sizeof first), sizeof first);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;
        const int32_t reported = LastReported(pipeFds[0], first);
        ::close(pipeFds[0]);

        TestSupport::LogCapture log;
        Engine::Prefs prefs;
        prefs.Open(file);
        const int32_t loaded = prefs.GetInt(KEY, 0);
        SCOPED_TRACE("kill " + std::to_string(kill));
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
        EXPECT_GE(loaded, reported) << "a reported save was lost";
        EXPECT_GE(loaded, saved) << "the file went back";
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
        }
        saved = std::max(saved, loaded);
    }
    EXPECT_GE(saved, KILLS / 4) << "the children got to save";
}

}  // namespace
