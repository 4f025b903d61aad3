/*
 * Builds seven short sounds from fixed tone and noise recipes and writes each one as a WAV file. A
 * recipe renders its layers, mixes them into one buffer at chosen start times and gains, and
 * normalises last, so the gains set only the balance between layers while the final peak sets the
 * loudness. SynthesiseAll runs the recipes; WriteAll encodes and saves the results in the same
 * order and stops at the first failure. The recipes share no state, so one can be retuned without
 * changing the others.
 */
#include "tools/sfxgen/SoundEffects.h"

#include <cstdio>
#include <system_error>

namespace SfxGen {
namespace {

// Musical pitches used by the jingles.
constexpr float C4 = 261.63f;
constexpr float EB4 = 311.13f;
constexpr float G4 = 392.00f;
constexpr float C5 = 523.25f;
constexpr float E5 = 659.25f;
constexpr float G5 = 783.99f;
constexpr float C6 = 1046.50f;
constexpr float G6 = 1567.98f;
constexpr float C7 = 2093.00f;
constexpr float E7 = 2637.02f;

// Holds a steady pitch, since equal start and end frequencies switch the glide off. FreezeTime
// adjusts the returned tone where it needs movement.
Tone Note(float hz, float seconds, float decay, std::vector<float> harmonics) {
    return {.seconds = seconds,
            .startHz = hz,
            .endHz = hz,
            .harmonics = std::move(harmonics),
            .envelope = {0.008f, decay, 0.03f}};
}

// A soft wooden tick; it plays on every step, so it is short and quiet.
Samples SnakeMove() {
    const Tone body = {.seconds = 0.07f,
                       .startHz = 620.0f,
                       .endHz = 440.0f,
                       .harmonics = {1.0f, 0.25f, 0.08f},
                       .envelope = {0.003f, 45.0f, 0.01f}};
    // Equal cutoffs keep the filter still. A fall rate of 200 leaves about 14% of the level 0.01 s
    // after the attack, so only a tap is heard.
    const Noise click = {.seconds = 0.015f,
                         .startCutoffHz = 3000.0f,
                         .endCutoffHz = 3000.0f,
                         .envelope = {0.001f, 200.0f, 0.004f}};
    // The body outlasts the click (0.07 s against 0.015 s), so mixing the click in at 0 adds no
    // length.
    Samples out = Render(body);
    MixInto(out, Render(click), 0.0f, 0.15f);
    Normalise(out, 0.55f);
    return out;
}

// A falling glide with a whoosh of air: the snake heads down into its hole.
Samples SnakeFlyToHole() {
    // The vibrato moves the pitch by 1% either way on top of the glide.
    const Tone glide = {.seconds = 0.5f,
                        .startHz = 880.0f,
                        .endHz = 180.0f,
                        .harmonics = {1.0f, 0.35f, 0.12f},
                        .vibratoHz = 7.0f,
                        .vibratoDepth = 0.01f,
                        .envelope = {0.02f, 4.0f, 0.03f}};
    // Lasts as long as the glide, so the noise darkens while the pitch falls and both fade out
    // together.
    const Noise air = {.seconds = 0.5f,
                       .startCutoffHz = 2500.0f,
                       .endCutoffHz = 300.0f,
                       .seed = 11,
                       .envelope = {0.03f, 5.0f, 0.05f}};
    Samples out = Render(glide);
    MixInto(out, Render(air), 0.0f, 0.35f);
    Normalise(out, 0.7f);
    return out;
}

// A short rising bloop, one per body cell swallowed (every 0.1 s), so it fits in 0.09 s.
Samples SegmentSucked() {
    const Tone bloop = {.seconds = 0.09f,
                        .startHz = 260.0f,
                        .endHz = 620.0f,
                        .harmonics = {1.0f, 0.2f},
                        .envelope = {0.004f, 30.0f, 0.015f}};
    Samples out = Render(bloop);
    Normalise(out, 0.5f);
    return out;
}

// A bright major arpeggio ending on a ringing octave.
Samples GameWin() {
    const std::vector<float> bell = {1.0f, 0.4f, 0.15f, 0.05f};
    // Starts empty and grows with each mix. Notes begin 0.11 s apart but the first three last 0.35
    // s, so they ring into each other; C6 runs from 0.33 s to 1.08 s and sets the total length.
    Samples out;
    MixInto(out, Render(Note(C5, 0.35f, 7.0f, bell)), 0.0f, 0.8f);
    MixInto(out, Render(Note(E5, 0.35f, 7.0f, bell)), 0.11f, 0.8f);
    MixInto(out, Render(Note(G5, 0.35f, 7.0f, bell)), 0.22f, 0.8f);
    MixInto(out, Render(Note(C6, 0.75f, 3.5f, bell)), 0.33f, 1.0f);
    // A faint pure sine a fifth above C6. It ends at 0.96 s, inside the C6, so it colours the ring
    // without extending it.
    MixInto(out, Render(Note(G6, 0.6f, 5.0f, {1.0f})), 0.36f, 0.12f);
    Normalise(out, 0.8f);
    return out;
}

// Three falling minor notes, the last one sagging with a slow vibrato.
Samples GameOver() {
    const std::vector<float> warm = {1.0f, 0.3f, 0.2f, 0.05f};
    // Built by hand because Note cannot glide: the pitch sags from C4 to 250 Hz, a little under a
    // semitone.
    const Tone last = {.seconds = 0.7f,
                       .startHz = C4,
                       .endHz = 250.0f,
                       .harmonics = warm,
                       .vibratoHz = 5.0f,
                       .vibratoDepth = 0.012f,
                       .envelope = {0.008f, 3.0f, 0.03f}};
    Samples out;
    // G4, E flat and C4 spell a C minor chord downwards. Each note starts 0.05 s before the
    // previous one ends, so the fade-outs leave no gap.
    MixInto(out, Render(Note(G4, 0.3f, 6.0f, warm)), 0.0f, 0.8f);
    MixInto(out, Render(Note(EB4, 0.3f, 6.0f, warm)), 0.25f, 0.8f);
    MixInto(out, Render(last), 0.5f, 1.0f);
    Normalise(out, 0.75f);
    return out;
}

// A shimmering high chord with trembling partials and a breath of cold air.
Samples FreezeTime() {
    Samples out;
    const float pitches[] = {G6, C7, E7};
    // Chimes start at 0, 0.06 and 0.12 s; the last one ends at 0.72 s, which is also the length of
    // the frost noise below.
    for (int i = 0; i < 3; ++i) {
        Tone chime = Note(pitches[i], 0.6f, 5.0f, {1.0f, 0.1f});
        chime.tremoloHz = 14.0f;
        // With depth 0.5 the level swings between full and half, 14 times a second.
        chime.tremoloDepth = 0.5f;
        MixInto(out, Render(chime), 0.06f * static_cast<float>(i), 0.5f);
    }
    Tone rise = Note(C5, 0.3f, 6.0f, {1.0f, 0.2f});
    // Note set both ends to C5; replacing the end turns the steady note into a glide up a fifth.
    rise.endHz = G5;
    MixInto(out, Render(rise), 0.0f, 0.3f);
    const Noise frost = {.seconds = 0.72f,
                         .startCutoffHz = 8000.0f,
                         .endCutoffHz = 5000.0f,
                         .seed = 23,
                         .envelope = {0.05f, 4.0f, 0.05f}};
    MixInto(out, Render(frost), 0.0f, 0.08f);
    Normalise(out, 0.6f);
    return out;
}

// A low thump under a crack of darkening noise: stone giving way.
Samples BreakWall() {
    const Noise crack = {.seconds = 0.35f,
                         .startCutoffHz = 5000.0f,
                         .endCutoffHz = 400.0f,
                         .seed = 3,
                         .envelope = {0.002f, 9.0f, 0.03f}};
    // Its seed differs from the crack's; with a shared seed the same noise sequence would come
    // back 0.06 s later.
    const Noise rubble = {.seconds = 0.2f,
                          .startCutoffHz = 3000.0f,
                          .endCutoffHz = 600.0f,
                          .seed = 7,
                          .envelope = {0.002f, 14.0f, 0.03f}};
    const Tone thump = {.seconds = 0.25f,
                        .startHz = 150.0f,
                        .endHz = 55.0f,
                        .harmonics = {1.0f, 0.5f},
                        .envelope = {0.003f, 14.0f, 0.03f}};
    // The crack is the longest layer at 0.35 s; the thump ends at 0.25 s and the rubble at 0.26 s,
    // so neither extends the buffer.
    Samples out = Render(crack);
    MixInto(out, Render(thump), 0.0f, 0.9f);
    MixInto(out, Render(rubble), 0.06f, 0.5f);
    Normalise(out, 0.8f);
    return out;
}

// Replaces an existing file. `error` is set only on failure.
bool WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
               std::string& error) {
    FILE* out = std::fopen(file.c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. fclose stands before
    // `&& ok` so that the file is closed even after a short write.
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok) error = file.string() + ": cannot be written";
    return ok;
}

}  // namespace

// The list order is the order in which files are written. The names are asset names the game looks
// up, so renaming one here breaks that lookup.
std::vector<SoundEffect> SynthesiseAll() {
    return {{"SnakeMove.wav", SnakeMove()},         {"SnakeFlyToHole.wav", SnakeFlyToHole()},
            {"SegmentSucked.wav", SegmentSucked()}, {"GameWin.wav", GameWin()},
            {"GameOver.wav", GameOver()},           {"FreezeTime.wav", FreezeTime()},
            {"BreakWall.wav", BreakWall()}};
}

bool WriteAll(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories also returns false for a folder that already exists, so its result is
    // ignored and the error code and the folder itself are checked instead.
    if (ec || !std::filesystem::is_directory(folder)) {
        error = folder.string() + ": cannot create the folder" + (ec ? ": " + ec.message() : "");
        return false;
    }
    // All effects are rendered before the first file is opened. On a failure, files already
    // written stay in place.
    for (const SoundEffect& effect : SynthesiseAll()) {
        if (!WriteFile(folder / effect.fileName, EncodeWav(effect.samples), error)) return false;
    }
    return true;
}

}  // namespace SfxGen
