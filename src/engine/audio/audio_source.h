#pragma once

#include "engine/audio/audio.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {

class AudioClip;
class AudioMixerGroup;

enum class AudioRolloffMode {
    Logarithmic, ///< Full volume within `minDistance`, then `minDistance / distance`, which holds from `maxDistance`
                 ///< on.
    Linear,      ///< Full volume within `minDistance`, falling in a straight line to silence at `maxDistance`.
    Custom,      ///< Treated as linear.
};

/// Plays a clip from its object. While it plays it is a voice of the mix: a real one, heard, when it is among the
/// `Audio::RealVoiceLimit()` most important and loudest, else a silent one that goes on keeping its place in time.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1; ///< 0 to 1
    /// Negative plays backwards; 0 holds the sound where it is.
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnEnable = false;
    /// 0 is flat and panned by `stereoPan`; 1 is placed in the world, rolled off and Doppler-shifted.
    float spatialBlend = 0;
    /// 0 is the most important, 256 the least; equals are chosen by loudness.
    int priority = 128;
    float stereoPan = 0; ///< -1 left to 1 right
    float dopplerLevel = 1;
    float spread = 0; ///< degrees
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1;   ///< m
    float maxDistance = 500; ///< m
    bool ignoreListenerPause = false;

    /// From the start, or from where `SetTime` put it; a paused source goes on where it was.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    /// Playing and not paused, whether it is heard or not.
    bool IsPlaying() const { return playing && !paused; }
    bool IsPaused() const { return paused; }
    /// Heard right now: it plays on a real voice.
    bool IsAudible() const { return voice >= 0; }

    float Time() const;
    /// Seconds into the clip; a value outside it is refused with a warning.
    void SetTime(float seconds);
    std::int64_t TimeSamples() const;
    void SetTimeSamples(std::int64_t frames);

    /// The spectrum of its clip around where it plays, as `Audio::GetSpectrumData` gives the mix's.
    bool GetSpectrumData(std::span<float> out, int channel, FftWindow window) const;

    /// The gain that the mix gives it now, all factors together; its loudness when voices are chosen.
    float Audibility() const { return audibility; }

    static void Describe(TypeBuilder<AudioSource>& type);

private:
    friend class AudioSystem;

    void OnEnable() override;
    void OnDisable() override;

    bool playing = false;
    bool paused = false;
    double position = 0; ///< Frames into the clip.
    int voice = -1;      ///< Index of its real voice, if it has one.
    float audibility = 0;
    Vector3 lastPosition;
    Vector3 velocity;
    bool hasLastPosition = false;
};

/// Where the mix is heard from: the first enabled listener, usually on the camera.
class AudioListener : public Component {
public:
    /// Of the whole mix, 0 to 1.
    static float Volume();
    static void SetVolume(float volume);
    /// Holds every source but those that ignore the listener's pause.
    static bool Pause();
    static void SetPause(bool paused);

    static void Describe(TypeBuilder<AudioListener>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
