/*
 * Plays decoded WAV clips through OpenAL on a growing pool of reusable sources. The constructor
 * sets context_ only once both the device and the context work, and the public methods test it
 * first, so a failed start turns them into no-ops. LoadClip hands out an opaque Clip that owns one
 * buffer, PlayOneShot attaches that buffer to a source from FreeSource, and FreeClip detaches it
 * from the pool before deleting it.
 */
#include "engine/platform/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/WavFile.h"

namespace Engine {
namespace {

// Anything but one channel counts as stereo and anything but 8 bits as 16, so the result fits only
// mono or stereo sound of those two sample sizes.
ALenum FormatOf(const WavSound& sound) {
    if (sound.channels == 1) return sound.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return sound.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

struct Clip {
    ALuint buffer = 0;
};

}  // namespace

WebAudioBackend::WebAudioBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Info("Sound is off: the browser has no audio device");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        Log::Info("Sound is off: the browser's audio cannot start");
        // The context may be null here, but the device is open by now and has to be closed either
        // way.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    device_ = device;
    context_ = context;
    sources_.resize(INITIAL_SOURCES);
    alGenSources(INITIAL_SOURCES, sources_.data());
}

WebAudioBackend::~WebAudioBackend() {
    if (!context_) return;
    // Deleting sources needs the current context, so they go first; the context is then released
    // before it is destroyed, and the device closes last.
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void* WebAudioBackend::LoadClip(const std::string& filePath, std::string* error) {
    if (!context_) return nullptr;
    std::ifstream in(filePath, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    WavSound sound;
    std::string problem;
    // Only a file that did not open stops here; one that opened but is empty goes on to ParseWav.
    if (!in.good() && file.empty()) {
        problem = "cannot be read";
    } else if (ParseWav(file, &sound, &problem)) {
        auto* clip = new Clip;
        alGenBuffers(1, &clip->buffer);
        // OpenAL copies the samples, so the decoded sound may go out of scope on return.
        alBufferData(clip->buffer, FormatOf(sound), sound.samples.data(),
                     static_cast<ALsizei>(sound.samples.size()), sound.sampleRate);
        return clip;
    }
    const std::string message = filePath + ": cannot decode the sound: " + problem;
    if (error) {
        *error = message;
    } else {
        Log::Warning(message);
    }
    return nullptr;
}

void WebAudioBackend::FreeClip(void* deviceData) {
    if (!context_ || !deviceData) return;
    auto* clip = static_cast<Clip*>(deviceData);
    // A buffer must not be deleted while a source still holds it.
    for (ALuint source : sources_) {
        ALint buffer = 0;
        alGetSourcei(source, AL_BUFFER, &buffer);
        if (static_cast<ALuint>(buffer) != clip->buffer) continue;
        // OpenAL refuses to change the buffer of a playing or paused source, hence the stop before
        // the detach.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    alDeleteBuffers(1, &clip->buffer);
    delete clip;
}

unsigned WebAudioBackend::FreeSource() {
    for (ALuint source : sources_) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Paused counts as busy, otherwise a new sound could take over one that SetPaused is
        // holding.
        if (state != AL_PLAYING && state != AL_PAUSED) return source;
    }
    if (sources_.size() >= MAX_SOURCES) return 0;
    const size_t first = sources_.size();
    // The pool doubles from 16 to 32 to 64. Existing ids keep their places, the new ones fill the
    // tail, and the first of those is returned.
    sources_.resize(std::min(first * 2, static_cast<size_t>(MAX_SOURCES)));
    alGenSources(static_cast<ALsizei>(sources_.size() - first), sources_.data() + first);
    return sources_[first];
}

void WebAudioBackend::PlayOneShot(void* deviceData, float volume) {
    if (!context_ || !deviceData) return;
    const ALuint source = FreeSource();
    if (source == 0) return;  // every source busy: drop this one rather than cut another
    alSourcei(source, AL_BUFFER, static_cast<ALint>(static_cast<Clip*>(deviceData)->buffer));
    // A source keeps its gain between uses, so it is set for each sound.
    alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(source);
}

void WebAudioBackend::SetPaused(bool paused) {
    if (!context_) return;
    for (ALuint source : sources_) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(source);
        // Sources that finished are stopped, not paused; playing those too would start old sounds
        // again from the beginning.
        if (!paused && state == AL_PAUSED) alSourcePlay(source);
    }
}

}  // namespace Engine
