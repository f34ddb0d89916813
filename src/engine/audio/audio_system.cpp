/*
 * Mixes the playing sources to stereo in memory through OpenAL's loopback extension and, if
 * wanted, feeds the result to a sound device. Sources join the list by `Started`; each frame
 * `PrepareDraw` moves them on in time, measures their loudness, hands out the real voices, sets
 * direction, gain and pitch, and then mixes. A source with a voice reads its position back from
 * the library, one without is moved on by the clock. The device has a context of its own, and the
 * code that handles voices relies on the mixing context being current.
 */
#include "engine/audio/internal/audio_system.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <deque>

namespace engine {

namespace {

constexpr int mixRate = 48000;
constexpr int mostVoices = 64;
// About a third of a second at 48000 Hz, and as long as the longest spectrum that
// `Audio::GetSpectrumData` accepts.
constexpr int historyFrames = 16384;
// Three buffers of 4096 frames last about 0.28 s for a 44100 Hz clip at pitch 1, and half that at
// pitch 2. They are refilled once per game frame, so a longer frame lets the stream run dry.
constexpr int streamBufferFrames = 4096;
constexpr int streamBufferCount = 3;
// Four buffers of 1024 frames queue about 85 ms of sound. More would ride out longer game frames
// but delay what is heard.
constexpr int outputBufferFrames = 1024;
constexpr int outputBufferCount = 4;
constexpr float speedOfSound = 343; ///< m/s

/// Changes whenever a new sound context is made, so that clips know their buffers belong to an old one.
std::atomic<unsigned> contextGeneration{0};

ALenum FloatFormat(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
}

struct StreamFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

struct AudioClip::Buffers {
    unsigned generation = 0;
    ALuint forward = 0;
    ALuint reversed = 0;

    // The names mean something just in the context that made them. Once the generation has moved
    // on, the same numbers could belong to other buffers, so they are left alone.
    ~Buffers() {
        if (generation != contextGeneration.load())
            return;
        const ALuint names[] = {forward, reversed};
        for (ALuint name : names)
            if (name)
                alDeleteBuffers(1, &name);
    }
};

// Both are defined here because destroying the `unique_ptr` needs the complete `Buffers`, which
// the header merely declares.
AudioClip::AudioClip() = default;
AudioClip::~AudioClip() = default;

namespace {

/// The buffer of a decoded clip, forwards or backwards, made on first use in the current context.
ALuint BufferOf(const AudioClip& clip, bool reversed) {
    if (!clip.buffers || clip.buffers->generation != contextGeneration.load()) {
        if (clip.buffers && clip.buffers->generation != contextGeneration.load())
            clip.buffers->forward = clip.buffers->reversed = 0;
        clip.buffers = std::make_unique<AudioClip::Buffers>();
        clip.buffers->generation = contextGeneration.load();
    }
    ALuint& name = reversed ? clip.buffers->reversed : clip.buffers->forward;
    if (name)
        return name;
    std::vector<float> samples(clip.Samples().begin(), clip.Samples().end());
    if (reversed) {
        const int channels = clip.Channels();
        // Whole frames are swapped, not single floats, so left and right keep their sides: L0 R0
        // L1 R1 L2 R2 becomes L2 R2 L1 R1 L0 R0.
        for (std::size_t low = 0, high = samples.size() - static_cast<std::size_t>(channels); low < high;
             low += static_cast<std::size_t>(channels), high -= static_cast<std::size_t>(channels))
            for (int c = 0; c < channels; ++c)
                std::swap(samples[low + static_cast<std::size_t>(c)], samples[high + static_cast<std::size_t>(c)]);
    }
    if (samples.empty())
        samples.assign(static_cast<std::size_t>(clip.Channels()), 0.f);
    alGenBuffers(1, &name);
    alBufferData(name, FloatFormat(clip.Channels()), samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(float)), clip.Frequency());
    return name;
}

} // namespace

/// The sound library's side: the mixing context, its real voices, and the device that hears the mix.
struct AudioSystem::Backend {
    struct Voice {
        ALuint source = 0;
        // An empty owner marks the voice as free for `ChooseVoices`.
        Ref<AudioSource> owner;
        // Held so that the clip and its buffers outlive their playing, and compared with the
        // source's clip to notice that it was exchanged.
        std::shared_ptr<AudioClip> clip;
        bool reversed = false;
        bool held = false; ///< Paused in the library, for a pitch of 0 or a pause.
        // Streaming: the file, the buffers and the first frame of each queued one.
        std::unique_ptr<SNDFILE, StreamFileCloser> stream;
        std::vector<ALuint> streamBuffers;
        std::deque<std::int64_t> queuedStarts;
        std::int64_t nextDecode = 0;
        bool streamEnded = false;
    };

    EngineOptions::Sound mode = EngineOptions::Sound::None;
    ALCdevice* mixer = nullptr;
    ALCcontext* mixContext = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // The device that hears the mix, fed by one streaming source in a context of its own.
    ALCdevice* output = nullptr;
    ALCcontext* outputContext = nullptr;
    ALuint outputSource = 0;
    std::vector<ALuint> outputBuffers;

    std::vector<Voice> voices;
    std::vector<float> history = std::vector<float>(static_cast<std::size_t>(historyFrames) * 2, 0.f);
    std::size_t historyEnd = 0; ///< Frame index where the next frame goes.
    double pendingFrames = 0;

    bool Open(EngineOptions::Sound wanted) {
        if (wanted == EngineOptions::Sound::None)
            return false;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            LogWarning("The sound library cannot mix into memory: the game runs silent");
            return false;
        }
        const auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !renderSamples)
            return false;
        if (wanted == EngineOptions::Sound::Device && !OpenOutput()) {
            LogWarning("No sound device could be opened: the game runs silent");
            return false;
        }
        mixer = openLoopback(nullptr);
        // Pairs of name and value, closed by a single 0. The stereo float format has to agree with
        // `Render`, which reads two floats per frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     mixRate,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     ALC_MONO_SOURCES,
                                     mostVoices,
                                     ALC_STEREO_SOURCES,
                                     mostVoices,
                                     0};
        mixContext = mixer ? alcCreateContext(mixer, attributes) : nullptr;
        // `Close` also gives back the output device that may have been opened above, and it skips
        // whatever was never made.
        if (!mixContext) {
            LogWarning("The sound mix could not be set up: the game runs silent");
            Close();
            return false;
        }
        alcMakeContextCurrent(mixContext);
        ++contextGeneration;
        // Distances, panning and Doppler are worked out here, so the library only places and mixes.
        alDistanceModel(AL_NONE);
        alDopplerFactor(0);
        for (int i = 0; i < mostVoices; ++i) {
            ALuint source = 0;
            // Clears an older error, so that the check below speaks of this source alone. The
            // library may grant fewer sources than were asked for; the voices made until then are
            // used.
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR)
                break;
            alSourcef(source, AL_ROLLOFF_FACTOR, 0);
            voices.emplace_back().source = source;
        }
        // Set last, since a mode other than `None` is what tells `SampleRate` and `PrepareDraw`
        // that there is a mix.
        mode = wanted;
        return true;
    }

    bool OpenOutput() {
        output = alcOpenDevice(nullptr);
        if (!output)
            return false;
        outputContext = alcCreateContext(output, nullptr);
        if (!outputContext || !alcMakeContextCurrent(outputContext)) {
            Close();
            return false;
        }
        alGenSources(1, &outputSource);
        outputBuffers.resize(outputBufferCount);
        alGenBuffers(outputBufferCount, outputBuffers.data());
        alcMakeContextCurrent(nullptr);
        return true;
    }

    // Takes things down in reverse: what lives in a context goes while that context is current,
    // then the context, then its device. Pointers are cleared on the way, so it also serves a
    // setup that stopped halfway and may be called again.
    void Close() {
        if (mixContext) {
            alcMakeContextCurrent(mixContext);
            for (Voice& voice : voices) {
                alSourceStop(voice.source);
                // OpenAL refuses to delete a buffer that a source still holds, so the queue is
                // detached before the stream buffers go.
                alSourcei(voice.source, AL_BUFFER, 0);
                alDeleteSources(1, &voice.source);
                if (!voice.streamBuffers.empty())
                    alDeleteBuffers(static_cast<ALsizei>(voice.streamBuffers.size()), voice.streamBuffers.data());
            }
            voices.clear();
            // Clips can outlive the context; the new number keeps their `Buffers` from deleting
            // names that went with it.
            ++contextGeneration;
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(mixContext);
            mixContext = nullptr;
        }
        if (mixer)
            alcCloseDevice(mixer);
        mixer = nullptr;
        if (outputContext) {
            alcMakeContextCurrent(outputContext);
            alSourceStop(outputSource);
            alSourcei(outputSource, AL_BUFFER, 0);
            alDeleteSources(1, &outputSource);
            alDeleteBuffers(static_cast<ALsizei>(outputBuffers.size()), outputBuffers.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(outputContext);
            outputContext = nullptr;
        }
        if (output)
            alcCloseDevice(output);
        output = nullptr;
        mode = EngineOptions::Sound::None;
    }

    // Advances the mix by exactly this many frames. The voices move on in their clips only through
    // this call, so whatever is set on them between two calls takes effect together.
    void Render(std::size_t frames) {
        std::vector<float> block(frames * 2);
        renderSamples(mixer, block.data(), static_cast<ALCsizei>(frames));
        for (std::size_t f = 0; f < frames; ++f) {
            history[historyEnd * 2] = block[f * 2];
            history[historyEnd * 2 + 1] = block[f * 2 + 1];
            historyEnd = (historyEnd + 1) % historyFrames;
        }
        // Kept for the device alone; in another mode nothing would ever drain it.
        if (mode == EngineOptions::Sound::Device)
            pendingOutput.insert(pendingOutput.end(), block.begin(), block.end());
    }

    /// Feeds the device whatever buffers it has finished with.
    void FeedOutput() {
        alcMakeContextCurrent(outputContext);
        ALint processed = 0, queued = 0, state = 0;
        alGetSourcei(outputSource, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(outputSource, AL_BUFFERS_QUEUED, &queued);
        std::vector<ALuint> free;
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(outputSource, 1, &buffer);
            free.push_back(buffer);
        }
        // Nothing queued and nothing finished means that the device has not been fed yet, so all
        // its buffers are filled for the start.
        if (queued == 0 && free.empty())
            free = outputBuffers;
        alcMakeContextCurrent(mixContext);
        for (ALuint buffer : free) {
            const std::size_t frames = outputBufferFrames;
            // Renders just the shortfall: with 224 frames left over, 800 more make up the 1024.
            if (pendingOutput.size() < frames * 2)
                Render(frames - pendingOutput.size() / 2);
            alcMakeContextCurrent(outputContext);
            alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, pendingOutput.data(),
                         static_cast<ALsizei>(frames * 2 * sizeof(float)), mixRate);
            alSourceQueueBuffers(outputSource, 1, &buffer);
            pendingOutput.erase(pendingOutput.begin(), pendingOutput.begin() + static_cast<std::ptrdiff_t>(frames * 2));
            alcMakeContextCurrent(mixContext);
        }
        alcMakeContextCurrent(outputContext);
        alGetSourcei(outputSource, AL_SOURCE_STATE, &state);
        // True at the first feed, and again when the device played its whole queue before this
        // frame came, since a source that runs out of buffers stops.
        if (state != AL_PLAYING)
            alSourcePlay(outputSource);
        // The rest of the system makes its calls without choosing a context, so the mixing one
        // must be current again on return.
        alcMakeContextCurrent(mixContext);
    }

    std::vector<float> pendingOutput;

    // Streaming.

    bool OpenStream(Voice& voice, std::int64_t from) {
        SF_INFO info{};
        voice.stream.reset(sf_open(voice.clip->StreamFile().c_str(), SFM_READ, &info));
        if (!voice.stream) {
            LogError("The sound file {} could not be opened to stream: {}", voice.clip->StreamFile().string(),
                     sf_strerror(nullptr));
            return false;
        }
        // The buffers stay with the voice when its owner changes, so they are made once and used
        // again by later streams.
        if (voice.streamBuffers.empty()) {
            voice.streamBuffers.resize(streamBufferCount);
            alGenBuffers(streamBufferCount, voice.streamBuffers.data());
        }
        voice.queuedStarts.clear();
        voice.nextDecode = from;
        voice.streamEnded = false;
        // A start close to the end of a clip that does not loop may fill fewer than three buffers.
        for (ALuint buffer : voice.streamBuffers)
            if (!Decode(voice, buffer))
                break;
        return true;
    }

    /// Decodes the next stretch into `buffer` and queues it; false at the end of a clip that does not loop.
    bool Decode(Voice& voice, ALuint buffer) {
        const AudioClip& clip = *voice.clip;
        const bool loop = voice.owner && voice.owner->loop;
        // A loop is made here, by going on from frame 0, and the wrap falls between two buffers.
        // From frame 0, a clip of 1000000 frames fills 244 buffers, then one of 576 frames, and
        // the next begins at 0 again.
        if (voice.nextDecode >= clip.SampleCount()) {
            if (!loop) {
                voice.streamEnded = true;
                return false;
            }
            voice.nextDecode = 0;
        }
        std::vector<float> block(static_cast<std::size_t>(streamBufferFrames * clip.Channels()));
        // Seeks every time, because `nextDecode` may have wrapped since the last read.
        sf_seek(voice.stream.get(), voice.nextDecode, SEEK_SET);
        const sf_count_t read = sf_readf_float(voice.stream.get(), block.data(), streamBufferFrames);
        if (read <= 0) {
            voice.streamEnded = true;
            return false;
        }
        alBufferData(buffer, FloatFormat(clip.Channels()), block.data(),
                     static_cast<ALsizei>(read * clip.Channels() * static_cast<sf_count_t>(sizeof(float))),
                     clip.Frequency());
        alSourceQueueBuffers(voice.source, 1, &buffer);
        voice.queuedStarts.push_back(voice.nextDecode);
        voice.nextDecode += read;
        return true;
    }

    void Refill(Voice& voice) {
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice.source, 1, &buffer);
            // Taken off together with its buffer, so that the front still names the first frame of
            // the oldest buffer in the queue, on which `PositionOf` builds.
            if (!voice.queuedStarts.empty())
                voice.queuedStarts.pop_front();
            // After the last stretch the finished buffers are no longer queued again. The queue
            // empties, the source stops, and `Advance` takes that for the end of the clip.
            if (!voice.streamEnded)
                Decode(voice, buffer);
        }
    }

    /// Where a real voice is in its clip, in frames.
    double PositionOf(const Voice& voice) const {
        // The library counts from the start of the buffer or of the queue. A stream whose oldest
        // buffer began at frame 8192 is at 8292 for an offset of 100; a reversed clip of 1000
        // frames is at 989 for an offset of 10.
        ALint offset = 0;
        alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
        if (voice.clip->IsStreamed())
            return voice.queuedStarts.empty() ? static_cast<double>(voice.nextDecode)
                                              : static_cast<double>(voice.queuedStarts.front() + offset);
        return voice.reversed ? static_cast<double>(voice.clip->SampleCount() - 1 - offset) : offset;
    }
};

AudioSystem::AudioSystem() : backend(std::make_unique<Backend>()) {
    const EngineOptions::Sound wanted = Engine::Exists() ? Engine::Options().sound : EngineOptions::Sound::None;
    backend->Open(wanted);
    // Without a mix there are no voices, which makes the limit 0.
    voiceLimit = std::min(voiceLimit, static_cast<int>(backend->voices.size()));
}

AudioSystem::~AudioSystem() {
    backend->Close();
}

int AudioSystem::SampleRate() const {
    return backend->mode == EngineOptions::Sound::None ? 0 : mixRate;
}

void AudioSystem::SetVoiceLimit(int voices) {
    voiceLimit = Clamp(voices, 0, static_cast<int>(backend->voices.size()));
    // `ChooseVoices` looks for free voices below the limit only, so those at or above it are given
    // up now; their sources go on silently from the same place.
    for (const Ref<AudioSource>& source : sources)
        if (source && source->voice >= voiceLimit)
            ReleaseVoice(*source);
}

void AudioSystem::Output(std::span<float> out, int channel) const {
    const std::size_t count = std::min<std::size_t>(out.size(), historyFrames);
    const std::size_t skip = out.size() - count;
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip), 0.f);
    for (std::size_t i = 0; i < count; ++i) {
        // Counts back from the write position; adding `historyFrames` keeps the unsigned sum from
        // going below 0. With `historyEnd` at 2 and 4 frames wanted, it reads 16382, 16383, 0 and
        // 1.
        const std::size_t frame = (backend->historyEnd + historyFrames - count + i) % historyFrames;
        out[skip + i] = backend->history[frame * 2 + static_cast<std::size_t>(channel & 1)];
    }
}

void AudioSystem::Started(AudioSource& source) {
    // A source that was stopped and played again before the next `PrepareDraw` is still listed,
    // and a second entry would move it on twice a frame.
    if (std::find(sources.begin(), sources.end(), Ref<AudioSource>(source)) == sources.end())
        sources.emplace_back(source);
}

void AudioSystem::Forget(AudioSource& source) {
    ReleaseVoice(source);
    std::erase(sources, Ref<AudioSource>(source));
}

void AudioSystem::Listening(AudioListener& listener, bool enabled) {
    // Removed first, so a listener is never listed twice, and one enabled again goes behind the
    // others. The front one is the one that hears.
    std::erase(listeners, Ref<AudioListener>(listener));
    if (enabled)
        listeners.emplace_back(listener);
}

void AudioSystem::ReleaseVoice(AudioSource& source) {
    if (source.voice < 0)
        return;
    Backend::Voice& voice = backend->voices[static_cast<std::size_t>(source.voice)];
    // Read before the stop, after which the library no longer tells the place. For a source that
    // has ended, `position` stays as its caller left it.
    if (source.playing)
        source.position = backend->PositionOf(voice);
    alSourceStop(voice.source);
    // Detaches the clip's buffer or the whole stream queue, so that the voice is empty for its
    // next owner.
    alSourcei(voice.source, AL_BUFFER, 0);
    voice.owner = {};
    voice.clip.reset();
    voice.stream.reset();
    voice.queuedStarts.clear();
    source.voice = -1;
}

void AudioSystem::PrepareDraw() {
    // Unscaled, so slowing or stopping the game's time does not slow the sound.
    const float seconds = Time::UnscaledDelta();
    std::erase_if(sources, [](const Ref<AudioSource>& source) { return !source || !source->playing; });
    std::erase_if(listeners, [](const Ref<AudioListener>& listener) { return !listener; });
    const Transform* listener = listeners.empty() ? nullptr : &listeners.front()->GetTransform();
    listenerVelocity = {};
    if (listener) {
        const Vector3 position = listener->Position();
        // The first frame has no earlier position to compare with; the velocity stays 0 then
        // instead of giving a jump in pitch.
        if (hasListenerPosition && seconds > 0)
            listenerVelocity = (position - lastListenerPosition) / seconds;
        lastListenerPosition = position;
        hasListenerPosition = true;
    }
    for (const Ref<AudioSource>& source : sources) {
        Advance(*source, seconds);
        if (source->playing)
            Measure(*source, listener, seconds);
    }
    // Sources that ended in `Advance` may still hold a voice, so this second sweep lets it go,
    // unlike the first one.
    std::erase_if(sources, [this](const Ref<AudioSource>& source) {
        if (source->playing)
            return false;
        ReleaseVoice(*source);
        return true;
    });
    // Up to here the work is done without sound too, so clips still move on and end at the right
    // time on a silent machine.
    if (backend->mode == EngineOptions::Sound::None)
        return;
    ChooseVoices();
    for (const Ref<AudioSource>& source : sources)
        Apply(*source);
    Mix(seconds);
    // What the frame mixed counts from now on.
    for (const Ref<AudioSource>& source : sources)
        if (source->voice >= 0)
            source->position = backend->PositionOf(backend->voices[static_cast<std::size_t>(source->voice)]);
}

void AudioSystem::Advance(AudioSource& source, float seconds) {
    const AudioClip* clip = source.clip.get();
    if (!clip || clip->SampleCount() == 0) {
        source.playing = false;
        return;
    }
    const double frames = static_cast<double>(clip->SampleCount());
    const bool held = source.paused || (listenerPaused && !source.ignoreListenerPause);
    if (source.voice >= 0 && backend->voices[static_cast<std::size_t>(source.voice)].clip.get() != clip) {
        // Another clip while playing: it goes on from the same time in the new one.
        ReleaseVoice(source);
        // `ReleaseVoice` has just stored the place in the old clip, which a shorter one may not
        // have: from frame 5000, a clip of 3000 frames goes on at 2999.
        source.position = std::min(source.position, frames - 1);
    }
    if (source.voice >= 0) {
        Backend::Voice& voice = backend->voices[static_cast<std::size_t>(source.voice)];
        if (clip->IsStreamed())
            backend->Refill(voice);
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        // A stopped stream has ended only if its file was read to the end; otherwise the refill
        // came too late and it is started again below.
        const bool ended = state == AL_STOPPED && (!clip->IsStreamed() || voice.streamEnded);
        if (state == AL_STOPPED && !ended)
            alSourcePlay(voice.source); // A stream that ran dry before its refill.
        if (ended && !source.loop) {
            source.playing = false;
            source.position = 0;
            return;
        }
        source.position = backend->PositionOf(voice);
        return;
    }
    // Checked for silent sources only, as a voice that is held gets paused or taken away and so
    // keeps its place by itself.
    if (held)
        return;
    const float pitch =
        source.pitch * (source.outputAudioMixerGroup ? source.outputAudioMixerGroup->EffectivePitch() : 1);
    // Half a second at 44100 Hz and pitch -2 moves the place back by 44100 frames. Doppler, which
    // `Apply` adds for a heard voice, is not counted here.
    source.position += static_cast<double>(seconds) * clip->Frequency() * pitch;
    if (source.position >= frames || source.position < 0) {
        if (!source.loop) {
            source.playing = false;
            source.position = 0;
            return;
        }
        // `fmod` keeps the sign, hence the correction after it: in a clip of 1000 frames, 2300
        // becomes 300, and -300 stays -300 until 1000 is added to give 700.
        source.position = std::fmod(source.position, frames);
        if (source.position < 0)
            source.position += frames;
    }
}

void AudioSystem::Measure(AudioSource& source, const Transform* listener, float seconds) {
    const Vector3 position = source.GetTransform().Position();
    if (source.hasLastPosition && seconds > 0)
        source.velocity = (position - source.lastPosition) / seconds;
    source.lastPosition = position;
    source.hasLastPosition = true;

    const float blend = Clamp01(source.spatialBlend);
    float attenuation = 1;
    if (listener && blend > 0) {
        const float distance = Distance(position, listener->Position());
        // The lower bound keeps the division below away from 0, and `far` is never less than
        // `near`, as `Clamp` needs.
        const float near = std::max(source.minDistance, 0.01f);
        const float far = std::max(source.maxDistance, near);
        // With a `minDistance` of 1, a distance of 4 gives 1/4, and from a `maxDistance` of 500 on
        // it stays 1/500. The linear form with 1 and 11 gives 0.5 at a distance of 6; with equal
        // distances it is a plain step.
        if (source.rolloffMode == AudioRolloffMode::Logarithmic)
            attenuation = near / Clamp(distance, near, far);
        else
            attenuation = far > near ? 1 - Clamp01((distance - near) / (far - near)) : (distance <= near ? 1.f : 0.f);
    }
    const float group = source.outputAudioMixerGroup ? source.outputAudioMixerGroup->EffectiveGain() : 1;
    const bool held = source.paused || (listenerPaused && !source.ignoreListenerPause);
    // 0 makes `ChooseVoices` take the voice away: a muted source then runs on by the clock, a held
    // one stands still. The blend mixes the attenuation with 1, so 0.25 at a blend of 0.5 counts
    // as 0.625. Group gain can lift the result above 1.
    source.audibility = source.mute || held
                            ? 0
                            : Clamp01(source.volume) * LerpUnclamped(1, attenuation, blend) * group * listenerVolume;
}

void AudioSystem::ChooseVoices() {
    std::vector<AudioSource*> ranked;
    ranked.reserve(sources.size());
    for (const Ref<AudioSource>& source : sources)
        ranked.push_back(source.Get());
    // A lower number comes first, and loudness decides between equals. The stable order leaves
    // full ties as they are listed, so equal sources do not trade voices from frame to frame.
    std::stable_sort(ranked.begin(), ranked.end(), [](const AudioSource* a, const AudioSource* b) {
        if (a->priority != b->priority)
            return a->priority < b->priority;
        return a->audibility > b->audibility;
    });
    // Silent sources need no voice; the rest take them in order.
    std::size_t heard = 0;
    while (heard < ranked.size() && heard < static_cast<std::size_t>(voiceLimit) && ranked[heard]->audibility > 0)
        ++heard;
    // Done before any voice is given out, so that those freed here can be taken in the loop below.
    for (std::size_t i = heard; i < ranked.size(); ++i)
        ReleaseVoice(*ranked[i]);
    for (std::size_t i = 0; i < heard; ++i) {
        AudioSource& source = *ranked[i];
        if (source.voice >= 0)
            continue;
        for (std::size_t v = 0; v < static_cast<std::size_t>(voiceLimit); ++v) {
            Backend::Voice& voice = backend->voices[v];
            if (voice.owner)
                continue;
            voice.owner = source;
            voice.clip = source.clip;
            voice.held = false;
            // Looks at the source's own pitch alone; where a group's pitch turns the sign, `Apply`
            // changes the buffer before anything is mixed.
            voice.reversed = source.pitch < 0 && !source.clip->IsStreamed();
            source.voice = static_cast<int>(v);
            alSourcei(voice.source, AL_BUFFER, 0);
            if (source.clip->IsStreamed()) {
                // Looping in the library would repeat the queued buffers and never report them as
                // finished, so `Decode` does the looping of a stream.
                alSourcei(voice.source, AL_LOOPING, AL_FALSE);
                if (!backend->OpenStream(voice, static_cast<std::int64_t>(source.position))) {
                    // Cleared before `ReleaseVoice`, which then does not ask the failed stream for
                    // a position. The next `PrepareDraw` drops the source from the list.
                    source.playing = false;
                    ReleaseVoice(source);
                    break;
                }
            } else {
                alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(BufferOf(*source.clip, voice.reversed)));
                alSourcei(voice.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
                const auto frames = source.clip->SampleCount();
                // The inverse of what `PositionOf` computes: in a reversed clip of 1000 frames,
                // frame 250 lies at offset 749.
                const auto at = Clamp(static_cast<std::int64_t>(source.position), std::int64_t{0}, frames - 1);
                alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(voice.reversed ? frames - 1 - at : at));
            }
            alSourcePlay(voice.source);
            break;
        }
    }
}

void AudioSystem::Apply(AudioSource& source) {
    if (source.voice < 0)
        return;
    Backend::Voice& voice = backend->voices[static_cast<std::size_t>(source.voice)];
    const AudioClip& clip = *voice.clip;
    const Transform* listener = listeners.empty() ? nullptr : &listeners.front()->GetTransform();
    const float blend = Clamp01(source.spatialBlend);

    // The direction that the sound comes from, in the listener's space: flat by the pan, placed by the world.
    const float panAngle = Clamp(source.stereoPan, -1, 1) * pi / 2;
    // A pan of 0 points straight ahead, 1 fully to the right, and 0.5 to 45 degrees, which is
    // (0.71, 0, 0.71).
    const Vector3 flat(std::sin(panAngle), 0, std::cos(panAngle));
    Vector3 placed = flat;
    float doppler = 1;
    if (listener && blend > 0) {
        const Vector3 offset = source.GetTransform().Position() - listener->Position();
        // Turned into the listener's axes, because the library's own listener is left at its
        // default pose. A source practically on top of the listener has no direction and keeps the
        // flat one.
        const Vector3 local = Inverse(listener->Rotation()) * offset;
        if (SquaredLength(local) > 1e-6f)
            placed = Normalized(local);
        const Vector3 towardListener = Normalized(-offset);
        const float level = std::max(source.dopplerLevel, 0.f);
        // Held to nine tenths of the speed of sound, the divisor below cannot fall under 34.3, so
        // the ratio stays positive and finite.
        const float limit = speedOfSound * 0.9f;
        const float sourceToward = Clamp(Dot(source.velocity, towardListener) * level, -limit, limit);
        const float listenerToward = Clamp(-Dot(listenerVelocity, towardListener) * level, -limit, limit);
        // Both speeds count as positive when they close the gap. A source that approaches a still
        // listener at 34.3 m/s gives 343 / 308.7, about 1.11.
        doppler = (speedOfSound + listenerToward) / (speedOfSound - sourceToward);
    }
    const Vector3 direction = Normalized(LerpUnclamped(flat, placed, blend));
    // The blend can cancel out, as with a source straight behind, no pan and a blend of 0.5; the
    // sound then comes from ahead.
    const Vector3 heard = SquaredLength(direction) > 0 ? direction : Axis::forward;
    // The library's space is right-handed with -z ahead.
    alSource3f(voice.source, AL_POSITION, heard.x, heard.y, -heard.z);
    alSourcef(voice.source, AL_GAIN, std::min(source.audibility, 1.f));

    const float groupPitch = source.outputAudioMixerGroup ? source.outputAudioMixerGroup->EffectivePitch() : 1;
    const float pitch = source.pitch * groupPitch * LerpUnclamped(1, doppler, blend);
    // The library takes no pitch of 0, so a voice that should stand still is paused instead.
    const bool held = source.paused || (listenerPaused && !source.ignoreListenerPause) || std::abs(pitch) < 1e-4f;
    // The library cannot play backwards, so a change of sign means the other buffer. Streams have
    // no reversed one and go on forwards.
    if (!clip.IsStreamed() && (pitch < 0) != voice.reversed && !held) {
        // The direction changed: the same place in the clip, on the other buffer.
        const double at = backend->PositionOf(voice);
        voice.reversed = pitch < 0;
        // A source that plays refuses a new buffer, so it stops first; the place was read above,
        // while the library still knew it.
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(BufferOf(clip, voice.reversed)));
        const auto frames = clip.SampleCount();
        const auto frame = Clamp(static_cast<std::int64_t>(at), std::int64_t{0}, frames - 1);
        alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(voice.reversed ? frames - 1 - frame : frame));
        alSourcePlay(voice.source);
    }
    // The sign lives in the choice of buffer; the library gets a size above 0.
    alSourcef(voice.source, AL_PITCH, std::max(std::abs(pitch), 1e-4f));
    // Passed on only when it changes, because playing a source that already plays starts it over.
    if (held != voice.held) {
        voice.held = held;
        if (held)
            alSourcePause(voice.source);
        else
            alSourcePlay(voice.source);
    }
}

void AudioSystem::Mix(float seconds) {
    // The device sets the pace here: as much is mixed as it has used up, whatever the length of
    // the frame.
    if (backend->mode == EngineOptions::Sound::Device) {
        backend->FeedOutput();
        return;
    }
    // Carries the part of a frame that is left over, so that the mix keeps step with time. At 144
    // frames per second each asks for 333.33 samples per channel: 333 are rendered, and the thirds
    // add one more about every third time.
    backend->pendingFrames += static_cast<double>(seconds) * mixRate;
    const auto frames = static_cast<std::size_t>(backend->pendingFrames);
    backend->pendingFrames -= static_cast<double>(frames);
    if (frames > 0)
        backend->Render(frames);
}

} // namespace engine
