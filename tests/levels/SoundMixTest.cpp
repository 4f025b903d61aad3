// Headroom in the mix: the worst overlap of sound effects the game can start together never
// clips, where a plain sum of the same voices does; a sound alone passes unchanged; and after
// a loud moment the mix returns to full loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/platform/VoiceMixer.h"
#include "game/LevelData.h"
#include "tests/levels/ShippedLevels.h"

namespace {

using Engine::VoiceMixer;
using Samples = std::vector<int16_t>;

constexpr int RATE = 44100;
constexpr size_t WAV_HEADER = 44;  // the canonical header sfxgen writes

Samples ReadClip(const char* name) {
    const auto file = std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Sounds" / name;
    const std::string bytes = LevelTests::ReadFileText(file);
    Samples samples((bytes.size() - std::min(bytes.size(), WAV_HEADER)) / 2);
    std::memcpy(samples.data(), bytes.data() + WAV_HEADER, samples.size() * 2);
    return samples;
}

// One voice of a mix: a clip started `at` frames in.
struct Start {
    const Samples* clip;
    size_t at;
};

constexpr size_t TICK = RATE / 10;  // the 0.1 s between two cells dropping into a hole
constexpr size_t BLOCK = 512;

// The voices mixed by the engine's mixer, in blocks as a device asks for them; a voice starts
// with the block its frame falls in, as one started between two device calls does.
Samples MixWithMixer(const std::vector<Start>& starts, size_t length) {
    VoiceMixer mixer(1, RATE);
    Samples out(length);
    for (size_t at = 0; at < length; at += BLOCK) {
        for (const Start& s : starts) {
            if (s.at >= at && s.at < at + BLOCK) mixer.Play(s.clip->data(), s.clip->size(), 1);
        }
        mixer.Mix(out.data() + at, std::min(BLOCK, length - at));
    }
    return out;
}

// The same voices summed and clamped to 16 bits, as a mixer without headroom does (started on
// the same blocks).
Samples MixPlainly(const std::vector<Start>& starts, size_t length) {
    std::vector<int32_t> sum(length, 0);
    for (const Start& s : starts) {
        const size_t begin = s.at / BLOCK * BLOCK;
        for (size_t i = 0; i < s.clip->size() && begin + i < length; ++i)
            sum[begin + i] += (*s.clip)[i];
    }
    Samples out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
    return out;
}

size_t ClippedSamples(const Samples& mix) {
    return static_cast<size_t>(
        std::count_if(mix.begin(), mix.end(), [](int16_t v) { return v >= 32767 || v <= -32767; }));
}

// The most snakes any shipped level has: as many may slide into their holes at once.
int MostSnakesInALevel() {
    int most = 0;
    for (const std::string& name : LevelTests::ShippedLevelNames()) {
        const auto level = Brisklane::ParseLevel(
            LevelTests::ReadFileText(LevelTests::ShippedLevelsFolder() / (name + ".json")),
            nullptr);
        if (level) most = std::max(most, static_cast<int>(level->snakes.size()));
    }
    return most;
}

class SoundMix : public ::testing::Test {
protected:
    std::map<std::string, Samples> clips;
    void SetUp() override {
        for (const char* name :
             {"SnakeMove.wav", "SnakeFlyToHole.wav", "SegmentSucked.wav", "GameWin.wav",
              "GameOver.wav", "FreezeTime.wav", "BreakWall.wav"}) {
            clips[name] = ReadClip(name);
            ASSERT_GT(clips[name].size(), 1000u) << name;
        }
    }
    // The worst the game can start together: the step that captures a snake (move, fly to
    // hole), every snake of the fullest level dropping a cell on the same 0.1 s ticks, the win
    // on the tick the last cell drops, the loss in the same frame, and both boosters that
    // sound at once.
    std::vector<Start> WorstOverlap() {
        std::vector<Start> starts{{&clips["SnakeMove.wav"], 0},
                                  {&clips["SnakeFlyToHole.wav"], 0},
                                  {&clips["FreezeTime.wav"], 0},
                                  {&clips["BreakWall.wav"], 0}};
        const int snakes = MostSnakesInALevel();
        for (int tick = 0; tick < 3; ++tick) {
            for (int s = 0; s < snakes; ++s)
                starts.push_back({&clips["SegmentSucked.wav"], TICK * tick});
        }
        starts.push_back({&clips["GameWin.wav"], TICK * 2});
        starts.push_back({&clips["GameOver.wav"], TICK * 2});
        return starts;
    }
};

TEST_F(SoundMix, TheWorstOverlapNeverClipsWhereAPlainSumDoes) {
    ASSERT_GE(MostSnakesInALevel(), 2);
    const size_t length = RATE * 2;
    const std::vector<Start> starts = WorstOverlap();
    EXPECT_GT(ClippedSamples(MixPlainly(starts, length)), 0u) << "the overlap is a real test";
    const Samples mixed = MixWithMixer(starts, length);
    EXPECT_EQ(ClippedSamples(mixed), 0u);
    const auto peak = std::max_element(
        mixed.begin(), mixed.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(std::abs(*peak), static_cast<int>(VoiceMixer::CEILING * 32767.0f) + 1);
    EXPECT_GT(std::abs(*peak), 16000) << "still loud";
}

TEST_F(SoundMix, ASoundAlonePassesUnchangedAndLoudnessReturnsAfterAPeak) {
    const Samples& move = clips["SnakeMove.wav"];
    const int movePeak = *std::max_element(
        move.begin(), move.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    ASSERT_LT(std::abs(movePeak), VoiceMixer::CEILING * 32767.0f) << "a clip under the ceiling";
    const Samples alone = MixWithMixer({{&move, 0}}, move.size());
    for (size_t i = 0; i < move.size(); ++i)
        ASSERT_NEAR(alone[i], move[i], 1) << "sample " << i;

    // The worst overlap, then the move sound alone a second after everything has ended.
    std::vector<Start> starts = WorstOverlap();
    size_t end = 0;
    for (const Start& s : starts)
        end = std::max(end, s.at + s.clip->size());
    const size_t begin = (end + RATE) / BLOCK * BLOCK;
    starts.push_back({&move, begin});
    const Samples mixed = MixWithMixer(starts, begin + move.size());
    for (size_t i = 0; i < move.size(); ++i)
        ASSERT_NEAR(mixed[begin + i], move[i], 2) << "sample " << i << " after the peak";
}

TEST(VoiceMixerTest, PausedWritesSilenceAndKeepsItsPlaceAndBusyVoicesDropNewOnes) {
    const Samples clip(1000, 1000);
    VoiceMixer mixer(2, RATE);
    for (int i = 0; i < VoiceMixer::MAX_VOICES; ++i)
        EXPECT_TRUE(mixer.Play(clip.data(), clip.size() / 2, 0.01f));
    EXPECT_FALSE(mixer.Play(clip.data(), clip.size() / 2, 0.01f)) << "no voice left";
    mixer.Stop(clip.data());
    EXPECT_EQ(mixer.playing(), 0);

    ASSERT_TRUE(mixer.Play(clip.data(), clip.size() / 2, 1.0f));
    Samples out(200, 7);
    mixer.SetPaused(true);
    mixer.Mix(out.data(), 100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 200);
    mixer.SetPaused(false);
    mixer.Mix(out.data(), 100);
    EXPECT_NEAR(out[0], 1000, 1) << "the voice starts where it was";
    mixer.Mix(out.data(), 100);
    mixer.Mix(out.data(), 100);
    mixer.Mix(out.data(), 100);
    mixer.Mix(out.data(), 100);
    EXPECT_EQ(mixer.playing(), 0) << "500 frames of stereo samples are over";
}

}  // namespace
