/*
 * Walks the chunks of a WAV file held in memory and copies out its format and raw sample bytes.
 * ParseWav returns at the first data chunk, so the format chunk has to come before it. ReadLittle
 * and IsTag do no bounds checks of their own; ParseWav checks the lengths before it calls them.
 */
#include "engine/platform/WavFile.h"

#include <cstddef>
#include <cstring>

namespace Engine {
namespace {

// Goes from the last byte down, so that the first ends up lowest: the bytes 44 AC give 0xAC44 =
// 44100.
uint32_t ReadLittle(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

bool IsTag(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

bool ParseWav(const std::vector<uint8_t>& file, WavSound* out, std::string* error) {
    auto fail = [error](const char* problem) {
        if (error) *error = problem;
        return false;
    };
    if (file.size() < 12 || !IsTag(file, 0, "RIFF") || !IsTag(file, 8, "WAVE"))
        return fail("not a RIFF WAVE file");
    bool haveFormat = false;
    // Chunks: a tag, a 32-bit size, the data padded to an even length.
    for (size_t at = 12; at + 8 <= file.size();) {
        const size_t size = ReadLittle(file, at + 4, 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > file.size() - body) return fail("a chunk runs past the end of the file");
        if (IsTag(file, at, "fmt ")) {
            if (size < 16) return fail("the format chunk is too short");
            if (ReadLittle(file, body, 2) != 1) return fail("the samples are not plain PCM");
            out->channels = static_cast<int>(ReadLittle(file, body + 2, 2));
            out->sampleRate = static_cast<int>(ReadLittle(file, body + 4, 4));
            out->bitsPerSample = static_cast<int>(ReadLittle(file, body + 14, 2));
            // The fields are stored before they are checked, so after a false return the format in
            // *out means nothing.
            if (out->channels < 1 || out->channels > 2) return fail("only mono or stereo plays");
            if (out->bitsPerSample != 8 && out->bitsPerSample != 16)
                return fail("only 8- or 16-bit samples play");
            if (out->sampleRate <= 0) return fail("the sample rate is zero");
            haveFormat = true;
        } else if (IsTag(file, at, "data")) {
            if (!haveFormat) return fail("the samples come before their format");
            out->samples.assign(file.begin() + static_cast<ptrdiff_t>(body),
                                file.begin() + static_cast<ptrdiff_t>(body + size));
            return true;
        }
        // A 5-byte chunk whose body starts at 20 is followed by the next chunk at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
    return fail("there are no samples (no data chunk)");
}

}  // namespace Engine
