// The SDL2_mixer sound device: it opens on SDL's dummy driver and mixes overlapping one-shots;
// when no device can be opened, or SDL2_mixer cannot be loaded, it stays silent with one
// information line.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/SdlAudio.h"
#include "tests/core/TestSupport.h"

namespace {

// This process's scratch folder, removed at exit, so parallel runs never share a file.
const TestSupport::TempDir& Scratch() {
    static const TestSupport::TempDir dir;
    return dir;
}

// A mono 16-bit WAV of a quiet square wave, `seconds` long.
std::string WriteWav(const std::string& name, float seconds) {
    const std::string path = (Scratch() / name).string();
    const uint32_t rate = 22050;
    const auto samples = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the value's bytes in memory order, which matches WAV's little-endian
    // fields on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus 2 per sample. Two
    // seconds make 44100 samples, so 88236.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame and bits per sample; the three must agree for
    // 16-bit mono.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The sign flips every 50 samples, so one period is 100 samples, or 220.5 Hz at this rate.
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>((i / 50) % 2 ? 2000 : -2000));
    return path;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // An empty old_ is taken to mean that the variable was not set before, so it is removed
        // again.
        if (old_.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, old_.c_str(), 1);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::string old_;
};

// Collects log lines for as long as it lives. The listener captures `this`, so the object has to
// stay in place until the destructor removes it.
class LogCapture {
public:
    LogCapture() {
        Engine::Log::SetEcho(false);
        id_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view line) {
            // The text is copied because the view need not stay valid once the callback returns.
            lines_.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id_); }
    std::vector<std::pair<Engine::LogLevel, std::string>> lines_;

private:
    int id_;
};

TEST(SdlAudio, OpensOnTheDummyDriverAndMixesOverlappingOneShots) {
    // Declared before the backend so that the driver is chosen when the device opens, and restored
    // only after the backend is destroyed.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Engine::SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::string error;
    // Two seconds is long enough for the earlier voices to be still playing when the channels are
    // counted.
    void* clip = audio.LoadClip(WriteWav("audio-test.wav", 2.0f), &error);
    ASSERT_NE(clip, nullptr) << error;
    audio.PlayOneShot(clip, 1.0f);
    audio.PlayOneShot(clip, 0.5f);
    audio.PlayOneShot(clip, 0.25f);
    EXPECT_EQ(audio.playingChannels(), 3) << "each one-shot plays on its own voice";
    // Up to the last voice every one-shot plays; beyond it new ones are dropped.
    for (int i = 3; i < Engine::SdlAudioBackend::MAX_CHANNELS + 5; ++i)
        audio.PlayOneShot(clip, 0.1f);
    // With the three above, MAX_CHANNELS + 5 one-shots were requested, five more than there are
    // voices.
    EXPECT_EQ(audio.playingChannels(), Engine::SdlAudioBackend::MAX_CHANNELS);
    audio.SetPaused(true);
    audio.SetPaused(false);
    audio.FreeClip(clip);
    EXPECT_EQ(audio.playingChannels(), 0) << "freeing a clip stops the channels playing it";
}

TEST(SdlAudio, UnreadableClipIsReportedWithItsFileName) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Engine::SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    const std::string path = (Scratch() / "not-a-sound.wav").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadClip reads it.
    std::ofstream(path) << "this is not a wave file";
    std::string error;
    EXPECT_EQ(audio.LoadClip(path, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(SdlAudio, FailedOpenStaysSilentWithOneInformationLine) {
    struct Case {
        const char* cause;
        const char* driver;
        const char* library;
        const char* reported;  // part of the information line
    };
    // Each case breaks one thing and keeps the other usable, so the failure has a single cause.
    const Case cases[] = {
        {"no such audio driver", "no-such-driver", Engine::SdlAudioBackend::MIXER_LIBRARY,
         "Sound is off"},
        {"no SDL2_mixer library", "dummy", "libno-such-mixer.so.0",
         "Sound is off: SDL2_mixer cannot be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        // Must exist before the backend, which logs its line while it is being constructed.
        LogCapture log;
        Engine::SdlAudioBackend audio(c.library);
        EXPECT_FALSE(audio.isOpen());
        ASSERT_EQ(log.lines_.size(), 1u);
        EXPECT_EQ(log.lines_[0].first, Engine::LogLevel::Info);
        EXPECT_NE(log.lines_[0].second.find(c.reported), std::string::npos) << log.lines_[0].second;
        std::string error;
        // The WAV is well formed, so the null result comes from the closed device and not from the
        // file.
        EXPECT_EQ(audio.LoadClip(WriteWav("audio-silent.wav", 0.1f), &error), nullptr);
        audio.PlayOneShot(nullptr, 1.0f);
        audio.SetPaused(true);
        EXPECT_EQ(audio.playingChannels(), 0);
        EXPECT_EQ(log.lines_.size(), 1u) << "nothing else is reported while sound is off";
    }
}

}  // namespace
