// The renderer's program cache: a second renderer with the same file compiles nothing and draws
// the same pixels; a damaged or refused file only means the programs are compiled again, with one
// line naming the file, and the file is written whole again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "tests/core/TestSupport.h"

namespace RenderTest {
namespace {

namespace fs = std::filesystem;
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash;
}

// The first entry's byte count and where its checksum and bytes lie in a cache file.
struct FirstEntry {
    size_t checksumAt = 0, bytesAt = 0;
    uint32_t length = 0;
};
FirstEntry FindFirstEntry(const std::string& file) {
    const size_t entryAt = 12;  // magic, version, count
    FirstEntry entry;
    std::memcpy(&entry.length, file.data() + entryAt + 12, 4);
    entry.checksumAt = entryAt + 16;
    entry.bytesAt = entryAt + 24;
    return entry;
}

class ProgramCacheTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        cacheFile_ = dataDir_ / "cache" / "programs.bin";
    }

    struct Drawn {
        Engine::RenderStats stats;
        std::vector<uint8_t> pixels;
    };
    // The game's frame through a new renderer on the cache file.
    Drawn DrawWithNewRenderer() {
        context_->Bind();
        Engine::GlRenderer renderer;
        std::string error;
        EXPECT_TRUE(renderer.Init(&error, cacheFile_.string())) << error;
        Drawn drawn;
        drawn.pixels = Draw(renderer);
        drawn.stats = renderer.stats();  // the first frame's, which count Init's programs too
        return drawn;
    }

    fs::path cacheFile_;
};

TEST_F(ProgramCacheTest, ASecondRendererCompilesNothingAndDrawsTheSame) {
    const Drawn first = DrawWithNewRenderer();
    ASSERT_GE(first.stats.programsCompiled, 5) << "sprite, lit variants, depth, camera depth, copy";
    EXPECT_EQ(first.stats.programsLoaded, 0);
    ASSERT_TRUE(fs::is_regular_file(cacheFile_)) << "the folder is made and the file written";

    const Drawn second = DrawWithNewRenderer();
    EXPECT_EQ(second.stats.programsCompiled, 0);
    EXPECT_EQ(second.stats.programsLoaded, first.stats.programsCompiled);
    EXPECT_TRUE(second.pixels == first.pixels) << "a loaded program draws what it drew compiled";
}

TEST_F(ProgramCacheTest, ADamagedOrRefusedFileIsCompiledAgainAndWrittenWhole) {
    const Drawn reference = DrawWithNewRenderer();
    const std::string good = ReadBytes(cacheFile_);
    ASSERT_GT(good.size(), 40u);
    const FirstEntry entry = FindFirstEntry(good);
    ASSERT_LE(entry.bytesAt + entry.length, good.size());

    std::string flipped = good;  // a byte of a program changed, its checksum not
    flipped[entry.bytesAt + entry.length / 2] ^= 0x5a;
    std::string refused = flipped;  // the same with a matching checksum: the driver decides
    const uint64_t checksum = Fnv1a(refused.substr(entry.bytesAt, entry.length));
    std::memcpy(&refused[entry.checksumAt], &checksum, 8);
    std::string otherVersion = good;
    otherVersion[4] = 9;
    std::string tooMany = good;
    tooMany[8] = tooMany[9] = tooMany[10] = '\x7f';

    struct Case {
        const char* name;
        std::string bytes;
        const char* reported;  // part of the one line, or null for none
    };
    const Case cases[] = {
        {"not a cache", "plain text, not programs", "is not a program cache"},
        {"cut short", good.substr(0, good.size() - 7), "is cut short"},
        {"a damaged program", flipped, "has a damaged program"},
        {"another version", otherVersion, "of another version"},
        {"too many programs", tooMany, "lists more programs"},
        {"trailing bytes", good + "xyz", "has bytes after its last program"},
        {"a binary the driver refuses", refused, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(cacheFile_, c.bytes);
        TestSupport::LogCapture log;
        const Drawn drawn = DrawWithNewRenderer();
        EXPECT_GT(drawn.stats.programsCompiled, 0);
        EXPECT_TRUE(drawn.pixels == reference.pixels);
        if (c.reported) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.Count(cacheFile_.string()), 1u) << log.lines()[0].text;
            EXPECT_EQ(log.Count(c.reported), 1u) << log.lines()[0].text;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        const Drawn again = DrawWithNewRenderer();
        EXPECT_EQ(again.stats.programsCompiled, 0) << "the file was written whole again";
    }
}

TEST_F(ProgramCacheTest, AFolderInTheFilesPlaceIsLeftAloneAndProgramsAreCompiled) {
    fs::create_directories(cacheFile_);
    TestSupport::LogCapture log;
    const Drawn first = DrawWithNewRenderer();
    EXPECT_GT(first.stats.programsCompiled, 0);
    EXPECT_TRUE(fs::is_directory(cacheFile_));
    EXPECT_EQ(log.Count(cacheFile_.string()), 2u)
        << "one line for the reading, one for the writing";
}

}  // namespace
}  // namespace RenderTest
