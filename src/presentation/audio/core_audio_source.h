#pragma once

#include "engine/audio/audio.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/util/smart_property.h"
#include "presentation/audio/audio_config_node.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class SceneObject;
} // namespace engine

namespace Velmoran::Audio {

class AudioService;

/// One sound request of the audio service, as its caller sees it: stop, pause, fade, move or retune it. Reads of an
/// engine setting give 0 or false, and writes do nothing, while it holds no engine source.
class ICoreAudioSource {
public:
    using Callback = std::function<void()>;

    virtual ~ICoreAudioSource() = default;

    virtual const std::string& Key() const = 0;
    /// Once, when the whole playback has ended, a sequence included.
    engine::Event<> SoundPlaybackStopped;
    /// After a clip read from the streaming folder has arrived.
    engine::Event<> ClipLoaded;

    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
    /// Its own volume, 0 to 1, one factor of what it is heard at.
    virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0;
    /// Seconds into the clip; a time past its end is refused with a warning.
    virtual float Time() const = 0;
    virtual void SetTime(float seconds) = 0;
    virtual float SpatialBlend() const = 0;
    virtual void SetSpatialBlend(float blend) = 0;
    virtual bool Spatialize() const = 0;
    virtual void SetSpatialize(bool spatialize) = 0;
    virtual float Pitch() const = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    /// The engine source's own mute, apart from the service's mutes.
    virtual bool Mute() const = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool IgnoreListenerPause() const = 0;
    virtual void SetIgnoreListenerPause(bool ignore) = 0;
    virtual const std::string& Tag() const = 0;
    /// Only the text: the tag's volume and mute that it follows stay those of its entry.
    virtual void SetTag(std::string tag) = 0;
    virtual engine::Ref<engine::SceneObject> SourceObject() const = 0;
    virtual std::shared_ptr<engine::AudioClip> Clip() const = 0;

    /// As soon as the clip is there; a paused one resumes, a playing one goes on.
    virtual void Play(Callback finished = {}, float startTime = 0) = 0;
    void Play(float startTime) { Play({}, startTime); }
    /// Plays it rising from silence to its volume.
    virtual void FadeIn(float fadeTime, Callback finished = {}) = 0;
    /// Lowers it to silence, stops it and puts its volume back, so that it plays as before when played again.
    virtual void FadeOut(float fadeTime) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    /// The end is noticed in the next frame; a sequence then goes on with its next entry.
    virtual void Stop() = 0;
    virtual void SetAudioMixerGroup(std::shared_ptr<engine::AudioMixerGroup> group) = 0;
    /// Back to the service's output group.
    virtual void ResetAudioMixerGroup() = 0;
    virtual std::int64_t TimeSamples() const = 0;
    virtual void SetTimeSamples(std::int64_t frames) = 0;
    virtual bool GetSpectrumData(std::span<float> samples, int channel, engine::FftWindow window) const = 0;
};

/// A sound request: it picks the entries behind a key, holds one engine source (from the service's pools when the
/// service manages it, else its own), applies the entry's settings, loads and plays the clip, and reports the end.
/// A managed source is spent once its playback has ended; an unmanaged one can be played again until `Destroy`.
/// The service's registry, the end watcher and running fades hold it too, so it is shared.
class CoreAudioSource : public ICoreAudioSource,
                        public engine::Tracked,
                        public std::enable_shared_from_this<CoreAudioSource> {
public:
    using ClipLoadedCallback = std::function<void(ICoreAudioSource&)>;

    /// Empty, and silent for ever, when the framework is not running or there is no audio service.
    static std::shared_ptr<CoreAudioSource> Create(std::vector<Configuration::SoundData> entries, bool managed,
                                                   std::string key = {}, engine::Ref<engine::SceneObject> object = {},
                                                   std::shared_ptr<engine::AudioMixerGroup> group = {},
                                                   bool overwriteGroup = false, ClipLoadedCallback clipLoaded = {});
    ~CoreAudioSource() override;

    const std::string& Key() const override { return key; }
    bool IsPlaying() const override;
    bool IsPaused() const override { return isPaused; }
    float Volume() const override { return volume; }
    void SetVolume(float value) override;
    float Time() const override;
    void SetTime(float seconds) override;
    float SpatialBlend() const override;
    void SetSpatialBlend(float blend) override;
    bool Spatialize() const override;
    void SetSpatialize(bool spatialize) override;
    float Pitch() const override;
    void SetPitch(float pitch) override;
    bool Loop() const override;
    void SetLoop(bool loop) override;
    bool Mute() const override;
    void SetMute(bool mute) override;
    bool IgnoreListenerPause() const override;
    void SetIgnoreListenerPause(bool ignore) override;
    const std::string& Tag() const override { return tag; }
    void SetTag(std::string value) override { tag = std::move(value); }
    engine::Ref<engine::SceneObject> SourceObject() const override { return sourceObject; }
    std::shared_ptr<engine::AudioClip> Clip() const override;

    void Play(Callback finished = {}, float startTime = 0) override;
    using ICoreAudioSource::Play;
    void FadeIn(float fadeTime, Callback finished = {}) override;
    void FadeOut(float fadeTime) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void SetAudioMixerGroup(std::shared_ptr<engine::AudioMixerGroup> group) override;
    void ResetAudioMixerGroup() override;
    std::int64_t TimeSamples() const override;
    void SetTimeSamples(std::int64_t frames) override;
    bool GetSpectrumData(std::span<float> samples, int channel, engine::FftWindow window) const override;

    /// Releases an unmanaged source: unregisters it and destroys what it made. A managed one ignores it.
    void Destroy();
    /// Routes the output to its own group, or else the service's.
    void SetGlobalAudioMixerGroup();
    /// Recomputes the gain from its own volume and every volume, mute and fade that it follows.
    void UpdateVolume();

    bool IsManaged() const { return isManagedByAudioService; }
    const Configuration::SoundData& Entry() const { return soundData; }
    SoundType Type() const;
    /// The engine source it holds; none before it has one and after a managed playback ended.
    engine::Ref<engine::AudioSource> EngineSource() const { return audioSource; }

private:
    CoreAudioSource() = default;

    void Construct(std::vector<Configuration::SoundData> entries, bool managed, engine::Ref<engine::SceneObject> object,
                   std::shared_ptr<engine::AudioMixerGroup> group, bool overwriteGroup, ClipLoadedCallback clipLoaded);
    void Bind(AudioService& service);
    void Unbind();
    AudioService* Service() const;
    void SelectEntries(std::vector<Configuration::SoundData> entries);
    void AcquireEngineSource();
    void ReturnEngineSource();
    void SetDefaultValuesForSound(const Configuration::SoundData& entry);
    void LoadClip(const Configuration::SoundData& entry, ClipLoadedCallback loaded);
    void SetClip(std::shared_ptr<engine::AudioClip> clip);
    void StartPlaying(Callback finished, float startTime);
    void SoundStoppedPlaying();
    /// Reports the end, and a managed source gives its engine source back: it is spent.
    void EndPlayback();
    bool HasEnded(std::uint64_t generation) const;
    void FailLoad();
    void SetOutputAudioMixerGroupInternal(const std::shared_ptr<engine::AudioMixerGroup>& group);
    engine::Routine LoadFromStreamingAssets(std::string fileName, ClipLoadedCallback loaded);
    engine::Routine FadeInRoutine(float fadeTime, Callback finished);
    engine::Routine FadeOutRoutine(float fadeTime);

    /// A copy of the entry, so that a patch of the configuration cannot pull it away while it plays.
    Configuration::SoundData soundData;
    engine::Ref<AudioService> audioService;
    std::vector<Configuration::SoundData> clipsToPlay;
    bool isManagedByAudioService = false;
    engine::Ref<engine::SceneObject> referenceObject;
    SequenceOfPlay sequenceOfPlay = SequenceOfPlay::PlayOneSound;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Routine fade;
    Callback playCallback;
    std::shared_ptr<SmartProperty<bool>> tagMuted;
    std::shared_ptr<SmartProperty<float>> tagVolume;
    std::shared_ptr<SmartProperty<float>> tagMuteFadeVolume;
    std::shared_ptr<SmartProperty<float>> typeMuteFadeVolume;
    float volume = 1;
    bool overwriteAudioMixerGroup = false;
    std::shared_ptr<engine::AudioMixerGroup> audioMixerGroup;
    std::string key;
    std::string tag;
    engine::Ref<engine::SceneObject> sourceObject;
    bool isPaused = false;
    /// Registered with the service under its entry's type.
    bool registered = false;
    /// The clip it waits for before it starts.
    bool waitingForClip = false;
    Callback pendingCallback;
    float pendingStartTime = 0;
    bool loadFailed = false;
    engine::Routine loading;
    /// Counts the starts, so that a watch of an earlier one cannot end a later one.
    std::uint64_t playGeneration = 0;
};

} // namespace Velmoran::Audio
