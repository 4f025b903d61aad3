// The synthesised sound effects: the committed WAV files are exactly what sfxgen writes, and
// each is a short, valid, unclipped 16-bit mono 44.1 kHz clip that differs from the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include "tests/levels/ShippedLevels.h"
#include "tools/sfxgen/SoundEffects.h"

namespace {

// The seven clips the game scene's sound component names, as "Sounds/<name>".
const char* const GAME_CLIPS[] = {"SnakeMove.wav", "SnakeFlyToHole.wav", "SegmentSucked.wav",
                                  "GameWin.wav",   "GameOver.wav",       "FreezeTime.wav",
                                  "BreakWall.wav"};

// Joins bytes lowest first: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100. The caller must make
// sure that at + size stays inside the string, and size may be at most 4 to fit the result.
uint32_t ReadLe(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
        // higher bits.
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// Valid stays false until every check has passed; until then problem names the first check that
// failed, and the measurements are not to be used.
struct WavInfo {
    bool valid = false;
    std::string problem;
    double seconds = 0.0;
    int peak = 0;
};

// Reads the canonical 44-byte header that sfxgen writes and measures the samples.
WavInfo InspectWav(const std::string& bytes) {
    WavInfo info;
    auto fail = [&](const char* problem) {
        info.problem = problem;
        return info;
    };
    // This comes first because the header reads below index up to byte 43 without checks of their
    // own.
    if (bytes.size() < 44) return fail("shorter than a WAV header");
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return fail("not a RIFF/WAVE file");
    }
    // The RIFF size leaves out its own four bytes and the four of the tag before it.
    if (ReadLe(bytes, 4, 4) != bytes.size() - 8) return fail("RIFF size does not match");
    if (bytes.compare(12, 4, "fmt ") != 0 || ReadLe(bytes, 16, 4) != 16) {
        return fail("no 16-byte format chunk");
    }
    if (ReadLe(bytes, 20, 2) != 1) return fail("not PCM");
    if (ReadLe(bytes, 22, 2) != 1) return fail("not mono");
    if (ReadLe(bytes, 24, 4) != 44100) return fail("not 44100 Hz");
    // One channel of two-byte samples: 44100 * 2 = 88200 bytes a second, 2 bytes a frame.
    if (ReadLe(bytes, 28, 4) != 88200 || ReadLe(bytes, 32, 2) != 2) return fail("bad rates");
    if (ReadLe(bytes, 34, 2) != 16) return fail("not 16 bits");
    if (bytes.compare(36, 4, "data") != 0) return fail("no data chunk");
    const uint32_t dataBytes = ReadLe(bytes, 40, 4);
    // The samples must fill the rest of the file, and an even count keeps the loop's last two-byte
    // read inside it.
    if (dataBytes != bytes.size() - 44 || dataBytes % 2 != 0) return fail("bad data size");
    for (size_t at = 44; at < bytes.size(); at += 2) {
        const auto sample = static_cast<int16_t>(ReadLe(bytes, at, 2));
        // Widened to int before abs, so -32768 gives 32768, which int16_t could not hold.
        info.peak = std::max(info.peak, std::abs(static_cast<int>(sample)));
    }
    info.seconds = dataBytes / 2 / 44100.0;
    info.valid = true;
    return info;
}

TEST(SoundEffects, CommittedFilesAreExactlyWhatSfxgenWrites) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("sfxgen-test-" + std::to_string(getpid()));
    std::string error;
    ASSERT_TRUE(SfxGen::WriteAll(folder, error)) << error;
    const auto committed = std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Sounds";
    size_t written = 0;
    // The loop sees only files that were written, so the count after it catches a clip that sfxgen
    // left out or added. A missing committed file reads as empty text and fails the comparison.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++written;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(LevelTests::ReadFileText(entry.path()),
                  LevelTests::ReadFileText(committed / name))
            << name << " differs from the committed file: run sfxgen assets/Sounds";
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(written, std::size(GAME_CLIPS));
}

TEST(SoundEffects, EveryGameClipIsAShortCleanDistinctWav) {
    const auto committed = std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Sounds";
    std::set<std::string> contents;
    for (const char* clip : GAME_CLIPS) {
        const std::string bytes = LevelTests::ReadFileText(committed / clip);
        const WavInfo info = InspectWav(bytes);
        ASSERT_TRUE(info.valid) << clip << ": " << info.problem;
        EXPECT_GE(info.seconds, 0.05) << clip;
        EXPECT_LE(info.seconds, 1.5) << clip;
        EXPECT_LT(info.peak, 32767) << clip << " clips";
        EXPECT_GT(info.peak, 8000) << clip << " is nearly silent";
        // The header is cut off so that only samples are compared; insert reports false when an
        // earlier clip had the same ones.
        EXPECT_TRUE(contents.insert(bytes.substr(44)).second) << clip << " repeats another clip";
    }
}

TEST(SoundEffects, ReportsAFolderThatCannotBeCreated) {
    std::string error;
    // /dev/null is a device, not a folder, so nothing can be created below it, whatever rights the
    // test runs with.
    EXPECT_FALSE(SfxGen::WriteAll("/dev/null/sounds", error));
    EXPECT_NE(error.find("/dev/null/sounds: cannot create the folder"), std::string::npos) << error;
}

}  // namespace
