// Reading WAV files for the devices that take raw samples: the formats the game's sounds come
// in, the chunks around them, and files that cannot play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/WavFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the tag's characters as they are, with no length or terminator. A chunk tag takes four
// bytes, so "fmt " needs its trailing space.
void Append(Bytes& out, const std::string& tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}
// Lowest byte first, as WAV files store numbers: 44100 (0xAC44) in two bytes becomes 44 AC. Bits
// above `size` bytes are dropped, and `size` must not exceed 4, the width of the value.
void AppendLittle(Bytes& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The size field counts the body without its padding: "abc" is stored with size 3 but takes 4 + 4
// + 3 + 1 = 12 bytes.
void AppendChunk(Bytes& out, const std::string& tag, const Bytes& body) {
    Append(out, tag);
    AppendLittle(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);  // chunks are padded to an even length
}

// A 16-byte format body. Bytes per second and bytes per frame are derived from the other values:
// 44100 Hz mono at 16 bits gives 88200 and 2.
Bytes Format(int encoding, int channels, int rate, int bits) {
    Bytes body;
    AppendLittle(body, encoding, 2);
    AppendLittle(body, channels, 2);
    AppendLittle(body, rate, 4);
    AppendLittle(body, rate * channels * bits / 8, 4);
    AppendLittle(body, channels * bits / 8, 2);
    AppendLittle(body, bits, 2);
    return body;
}

// Keeps the chunks in the order given, so a case can put the samples before their format. The
// outer size covers "WAVE" and every chunk with its header and padding.
Bytes Riff(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    Bytes body;
    Append(body, "WAVE");
    for (const auto& [tag, chunk] : chunks)
        AppendChunk(body, tag, chunk);
    Bytes file;
    AppendChunk(file, "RIFF", body);
    return file;
}

// Six bytes are three whole frames both as 16-bit mono and as 8-bit stereo, and need no padding.
const Bytes SAMPLES{1, 2, 3, 4, 5, 6};

TEST(WavFile, ReadsTheFormatAndSamplesPastChunksItDoesNotNeed) {
    struct Case {
        int channels, rate, bits;
    };
    for (const Case c : {Case{1, 44100, 16}, Case{2, 22050, 8}}) {
        // An odd-sized chunk before the samples must be skipped with its padding byte.
        const Bytes file = Riff({{"fmt ", Format(1, c.channels, c.rate, c.bits)},
                                 {"LIST", Bytes{'a', 'b', 'c'}},
                                 {"data", SAMPLES}});
        Engine::WavSound sound;
        std::string error;
        ASSERT_TRUE(Engine::ParseWav(file, &sound, &error)) << error;
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.sampleRate, c.rate);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.samples, SAMPLES);
    }
}

// The browser plays the game's own clips through this reader.
TEST(WavFile, ReadsEveryShippedSound) {
    const auto folder = std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Sounds";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Engine::WavSound sound;
        std::string error;
        EXPECT_TRUE(Engine::ParseWav(file, &sound, &error)) << entry.path() << ": " << error;
        EXPECT_FALSE(sound.samples.empty()) << entry.path();
        ++read;
    }
    // Without this, a folder with no .wav files would pass, as the loop would check nothing.
    EXPECT_GT(read, 0) << "no sounds in " << folder;
}

struct BadWav {
    const char* name;
    Bytes file;
    std::string problem;
};

// GoogleTest finds this by argument lookup and prints the name in place of the case's raw bytes.
void PrintTo(const BadWav& c, std::ostream* os) {
    *os << c.name;
}

class UnplayableWav : public ::testing::TestWithParam<BadWav> {};

TEST_P(UnplayableWav, IsRefusedWithTheProblem) {
    Engine::WavSound sound;
    std::string error;
    EXPECT_FALSE(Engine::ParseWav(GetParam().file, &sound, &error));
    // The whole text is compared, so rewording a message in the parser means changing its case
    // below.
    EXPECT_EQ(error, GetParam().problem);
}

// The full file is 12 + 24 + 14 = 50 bytes. Cutting two leaves a data chunk that declares six
// bytes but holds four.
Bytes Truncated() {
    Bytes file = Riff({{"fmt ", Format(1, 1, 44100, 16)}, {"data", SAMPLES}});
    file.resize(file.size() - 2);
    return file;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. The Float case is also 32-bit, so it expects the encoding to be reported ahead of
// the sample size.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableWav,
    ::testing::Values(
        BadWav{"Empty", {}, "not a RIFF WAVE file"},
        BadWav{"NotRiff", Bytes(44, 'x'), "not a RIFF WAVE file"},
        BadWav{"Truncated", Truncated(), "a chunk runs past the end of the file"},
        BadWav{"Float", Riff({{"fmt ", Format(3, 1, 44100, 32)}, {"data", SAMPLES}}),
               "the samples are not plain PCM"},
        BadWav{"TwentyFourBit", Riff({{"fmt ", Format(1, 1, 44100, 24)}, {"data", SAMPLES}}),
               "only 8- or 16-bit samples play"},
        BadWav{"SixChannels", Riff({{"fmt ", Format(1, 6, 44100, 16)}, {"data", SAMPLES}}),
               "only mono or stereo plays"},
        BadWav{"ShortFormat", Riff({{"fmt ", Bytes(8, 1)}, {"data", SAMPLES}}),
               "the format chunk is too short"},
        BadWav{"DataFirst", Riff({{"data", SAMPLES}, {"fmt ", Format(1, 1, 44100, 16)}}),
               "the samples come before their format"},
        BadWav{"NoData", Riff({{"fmt ", Format(1, 1, 44100, 16)}}),
               "there are no samples (no data chunk)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
