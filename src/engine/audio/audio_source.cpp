/*
 * Keeps the playing state and clip position of a source, and passes the calls of sources,
 * listeners and the whole mix on to `AudioSystem`. A source does not sound by itself: `Play` marks
 * it as playing and reports it, and the system gives it a voice later if it ranks high enough.
 * While it holds a voice, the library knows the true position, so the code that moves a source
 * lets the voice go first and writes `position` afterwards.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

#include <vector>

namespace engine {

void AudioSource::Play() {
    if (!clip)
        return;
    if (paused) {
        UnPause();
        return;
    }
    if (!playing) {
        playing = true;
        // A clip played backwards starts at its end unless a place was set.
        if (pitch < 0 && position == 0)
            position = static_cast<double>(clip->SampleCount() - 1);
        Engine::System<AudioSystem>().Started(*this);
        return;
    }
    // Playing already: from the start again.
    Engine::System<AudioSystem>().ReleaseVoice(*this);
    // This has to follow `ReleaseVoice`, which stores the voice's current place in `position`
    // while the source is playing.
    position = pitch < 0 ? static_cast<double>(clip->SampleCount() - 1) : 0;
}

void AudioSource::Pause() {
    if (playing)
        paused = true;
}

void AudioSource::UnPause() {
    paused = false;
}

void AudioSource::Stop() {
    // The voice is let go here because the system drops sources that are not playing from its list
    // at the next frame without looking at their voices.
    if (playing)
        Engine::System<AudioSystem>().ReleaseVoice(*this);
    playing = paused = false;
    position = 0;
}

float AudioSource::Time() const {
    return clip && clip->Frequency() > 0 ? static_cast<float>(position / clip->Frequency()) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (!clip)
        return;
    if (!(seconds >= 0) || seconds > clip->Length()) {
        LogWarning("{}: a time of {} s lies outside its clip of {} s", Object().Path(), seconds, clip->Length());
        return;
    }
    SetTimeSamples(static_cast<std::int64_t>(static_cast<double>(seconds) * clip->Frequency()));
}

std::int64_t AudioSource::TimeSamples() const {
    return static_cast<std::int64_t>(position);
}

void AudioSource::SetTimeSamples(std::int64_t frames) {
    if (!clip)
        return;
    // The `max` lets frame 0 through for an empty clip.
    if (frames < 0 || frames >= std::max<std::int64_t>(clip->SampleCount(), 1)) {
        LogWarning("{}: sample {} lies outside its clip of {}", Object().Path(), frames, clip->SampleCount());
        return;
    }
    // A real voice is let go and taken again at the new place.
    if (voice >= 0)
        Engine::System<AudioSystem>().ReleaseVoice(*this);
    position = static_cast<double>(frames);
}

bool AudioSource::GetSpectrumData(std::span<float> out, int channel, FftWindow window) const {
    const std::size_t n = out.size();
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 96 & 95 is 64
    // and is refused.
    if (!clip || n < 64 || n > 16384 || (n & (n - 1)) != 0) {
        std::fill(out.begin(), out.end(), 0.f);
        return false;
    }
    const int channels = clip->Channels();
    std::vector<float> frames(n * static_cast<std::size_t>(channels));
    // The stretch ends where the clip plays now. Near the start it cannot reach back far enough
    // and begins at frame 0 instead: at frame 1000 with 1024 values it covers frames 0 to 1023.
    clip->GetData(frames, std::max<std::int64_t>(TimeSamples() - static_cast<std::int64_t>(n), 0));
    std::vector<float> samples(n);
    // Picks one channel out of the interleaved frames; the remainder makes channel 1 of a mono
    // clip its single channel.
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel % channels)];
    ComputeSpectrum(samples, out, window);
    return true;
}

void AudioSource::OnEnable() {
    if (playOnEnable)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

float AudioListener::Volume() {
    return Engine::System<AudioSystem>().listenerVolume;
}

void AudioListener::SetVolume(float volume) {
    Engine::System<AudioSystem>().listenerVolume = Clamp01(volume);
}

bool AudioListener::Pause() {
    return Engine::System<AudioSystem>().listenerPaused;
}

void AudioListener::SetPause(bool paused) {
    Engine::System<AudioSystem>().listenerPaused = paused;
}

void AudioListener::OnEnable() {
    Engine::System<AudioSystem>().Listening(*this, true);
}

void AudioListener::OnDisable() {
    Engine::System<AudioSystem>().Listening(*this, false);
}

int Audio::OutputSampleRate() {
    return Engine::System<AudioSystem>().SampleRate();
}

int Audio::RealVoiceLimit() {
    return Engine::System<AudioSystem>().VoiceLimit();
}

void Audio::SetRealVoiceLimit(int voices) {
    Engine::System<AudioSystem>().SetVoiceLimit(voices);
}

void Audio::GetOutputData(std::span<float> out, int channel) {
    Engine::System<AudioSystem>().Output(out, channel);
}

bool Audio::GetSpectrumData(std::span<float> out, int channel, FftWindow window) {
    const std::size_t n = out.size();
    if (n < 64 || n > 16384 || (n & (n - 1)) != 0) {
        LogError("A spectrum of {} values was asked for; it takes a power of two from 64 to 16384", n);
        std::fill(out.begin(), out.end(), 0.f);
        return false;
    }
    std::vector<float> samples(n);
    // `Output` fills the front with silence when asked for more than it holds, but 16384 values
    // are just what its history keeps.
    GetOutputData(samples, channel);
    ComputeSpectrum(samples, out, window);
    return true;
}

} // namespace engine
