#pragma once

#include "engine/audio/audio_source.h"
#include "engine/engine.h"

#include <vector>

namespace engine {

/// The mix: logical voices, the real ones that they share, the listener and the output.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    /// After the late callbacks, so that listener and sources have moved for the frame.
    void PrepareDraw() override;

    void Started(AudioSource& source);
    void Forget(AudioSource& source);
    void Listening(AudioListener& listener, bool enabled);
    /// Stops what a source plays on its real voice, keeping its place for later.
    void ReleaseVoice(AudioSource& source);

    int SampleRate() const;
    int VoiceLimit() const { return voiceLimit; }
    void SetVoiceLimit(int voices);
    void Output(std::span<float> out, int channel) const;

    float listenerVolume = 1;
    bool listenerPaused = false;

    struct Backend;

private:
    void Advance(AudioSource& source, float seconds);
    void Measure(AudioSource& source, const Transform* listener, float seconds);
    void ChooseVoices();
    void Apply(AudioSource& source);
    void Mix(float seconds);

    std::unique_ptr<Backend> backend;
    std::vector<Ref<AudioSource>> sources;
    std::vector<Ref<AudioListener>> listeners;
    int voiceLimit = 32;
    Vector3 lastListenerPosition;
    Vector3 listenerVelocity;
    bool hasListenerPosition = false;
};

} // namespace engine
