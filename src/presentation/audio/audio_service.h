#pragma once

#include "engine/core/routine.h"
#include "framework/core/core_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/semaphore.h"
#include "framework/util/smart_property.h"
#include "presentation/audio/audio_config_node.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Audio {

class AssetBundleSoundLoader;
class AudioEmitterObjectPool;
class AudioSourceObjectPool;
class CoreAudioSource;

/// The game's audio service: resolves keys to sound entries, hands each request to a `CoreAudioSource`, and keeps
/// every live source in a registry by sound type so that volume, mute and output changes reach them all at once.
///
/// A source is heard at: own volume x type volume x master volume x tag volume x tag fade x type fade x master fade
/// x temporary-mute fade, and not at all while the master, its type or its tag is muted, or a temporary mute has
/// faded out. Volumes and mutes are stored in the player's data; the fades run one step a frame on unscaled time.
class AudioService : public IAudioService, public AsyncCoreService {
public:
    AudioService();
    ~AudioService() override;

    using IAudioService::GetAudioSource;
    Source GetAudioSource(std::string_view key, bool managed, Object object, MixerGroup group, bool overwrite,
                          std::function<void(ICoreAudioSource&)> clipLoaded) override;
    void DeleteCoreAudioSource(Source& source) override;
    IPredefinedSounds* PredefinedSounds() override { return predefinedSounds; }

    void SetMute(bool muted, float fadeTime = 0) override;
    void SetMute(bool muted, SoundType type, float fadeTime = 0) override;
    void SetMute(bool muted, std::string_view tag, float fadeTime = 0) override;
    void SetTemporaryMute(bool mute, float fadeTime = 0) override;
    bool IsMuted() const override;
    bool IsMuted(SoundType type) const override;
    bool IsMuted(std::string_view tag) const override;
    void SetVolume(float volume) override;
    void SetVolume(float volume, SoundType type) override;
    void SetVolume(float volume, std::string_view tag) override;
    float GetVolume() const override;
    float GetVolume(SoundType type) const override;
    float GetVolume(std::string_view tag) const override;

    std::optional<std::vector<std::string>> LoadAssetBundleSounds(std::shared_ptr<engine::Bundle> bundle) override;
    void LoadAssetBundleSoundsAsync(std::shared_ptr<engine::Bundle> bundle,
                                    std::function<void(std::optional<std::vector<std::string>>)> done) override;
    void UnloadAssetBundleSounds(std::span<const std::string> keys) override;

    void SetGlobalAudioMixerGroup(MixerGroup group) override;
    void ResetOutputAudioMixerGroup() override;
    const MixerGroup& GlobalAudioMixerGroup() const { return audioMixerGroup; }

    /// The entries that a key stands for: a group's members (with the group's settings written into them), else
    /// every entry of that key; none, with an error, for a key that names neither.
    static std::optional<std::vector<Configuration::SoundData>> GetSoundData(std::string_view key);
    /// The node read at start; null while the service is stopped.
    static const std::shared_ptr<Configuration::AudioConfigNode>& ConfigNode() { return audioConfigNode; }
    static bool ApplicationPaused() { return applicationPaused; }
    static bool ApplicationFocused() { return applicationFocused; }

    // The registry, which the sources keep themselves: they join when their settings are applied and leave when
    // their playback ends.
    void AddAudioSource(const std::shared_ptr<CoreAudioSource>& source);
    void RemoveAudioSource(const CoreAudioSource& source);
    /// The live sources of one type, in the order they joined.
    std::span<const std::shared_ptr<CoreAudioSource>> Sources(SoundType type) const;

    /// Made, and filled with the configured number of idle elements, on first use.
    AudioSourceObjectPool& SourcePool();
    AudioEmitterObjectPool& EmitterPool();
    AssetBundleSoundLoader& BundleLoader();
    /// Null before the first bundle operation.
    const AssetBundleSoundLoader* LoadedBundleSounds() const { return assetBundleSoundLoader.get(); }

    // What the sources' gain is made of.
    float MasterVolume() const;
    void SetMasterVolume(float volume) { SetVolume(volume); }
    float SfxVolume() const { return GetVolume(SoundType::Sfx); }
    void SetSfxVolume(float volume) { SetVolume(volume, SoundType::Sfx); }
    float MusicVolume() const { return GetVolume(SoundType::Music); }
    void SetMusicVolume(float volume) { SetVolume(volume, SoundType::Music); }
    float VoiceVolume() const { return GetVolume(SoundType::Voice); }
    void SetVoiceVolume(float volume) { SetVolume(volume, SoundType::Voice); }
    float MuteFadeVolume() const { return muteFadeVolume; }
    /// Clamped to 0..1; recomputes every source.
    void SetMuteFadeVolume(float volume);
    float TemporaryMuteVolume() const { return temporaryMuteVolume; }
    bool IsTemporaryMuted() const { return temporaryMuteSemaphore.IsLocked(); }
    bool IsMasterMuted() const;

    /// Every source of every type, in the order Sfx, Music, Voice.
    void UpdateMasterVolume();
    void UpdateVolume(SoundType type);
    /// Sets the own volume of every source with that tag, then recomputes it.
    void UpdateVolume(std::string_view tag, float newVolume);

    static void Describe(engine::TypeBuilder<AudioService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;
    Source PlayInternal(std::string_view key, float startTime, MixerGroup group, Object object, Callback finished,
                        bool overwriteMixer) override;
    Source FadeInInternal(std::string_view key, float fadeTime, MixerGroup group, Object object, bool overwriteMixer,
                          Callback finished) override;

private:
    using FloatProperty = std::shared_ptr<SmartProperty<float>>;
    using BoolProperty = std::shared_ptr<SmartProperty<bool>>;

    static std::size_t Index(SoundType type);
    const FloatProperty& VolumeProperty(SoundType type) const;
    const BoolProperty& MuteProperty(SoundType type) const;
    void OnMasterMuteChanged(bool muted);
    void OnTypeMuteChanged(SoundType type, bool muted);
    void OnTemporaryMuteLocked() { shouldTemporaryMuteFadeOut = true; }
    void OnTemporaryMuteUnlocked() { shouldTemporaryMuteFadeIn = true; }
    /// The length of one fade step: the unscaled frame time, capped so that a hitch does not jump a fade ahead.
    float FadeStep() const;
    void StopHostRoutine(engine::Routine& routine);
    void StartHostRoutine(engine::Routine& slot, engine::Routine routine);

    engine::Routine MasterFadeOut(float fadeTime);
    engine::Routine MasterFadeIn(float fadeTime);
    engine::Routine TypeFadeOut(float fadeTime, std::string factorKey, SoundType type);
    engine::Routine TypeFadeIn(float fadeTime, std::string factorKey, SoundType type);
    engine::Routine TagFadeOut(float fadeTime, std::string factorKey, std::string tag, BoolProperty mute);
    engine::Routine TagFadeIn(float fadeTime, std::string factorKey, std::string tag, BoolProperty mute);
    engine::Routine TemporaryFadeOut(float fadeTime);
    engine::Routine TemporaryFadeIn(float fadeTime);

    static inline bool applicationPaused = false;
    static inline bool applicationFocused = true;
    static inline std::shared_ptr<Configuration::AudioConfigNode> audioConfigNode;

    Semaphore temporaryMuteSemaphore;
    std::unique_ptr<AssetBundleSoundLoader> assetBundleSoundLoader;
    MixerGroup audioMixerGroup;
    std::unique_ptr<AudioSourceObjectPool> internalAudioSourceObjectPool;
    std::unique_ptr<AudioEmitterObjectPool> internalAudioEmitterObjectPool;
    FloatProperty masterVolumeSmartProperty;
    /// Sfx, Music, Voice.
    std::array<FloatProperty, 3> typeVolumeSmartProperties;
    BoolProperty masterMuteSmartProperty;
    std::array<BoolProperty, 3> typeMuteSmartProperties;
    engine::Routine muteFade;
    float muteFadeVolume = 1;
    engine::Routine temporaryMuteIEnumerator;
    float temporaryMuteVolume = 1;
    bool shouldTemporaryMuteFadeOut = false;
    bool shouldTemporaryMuteFadeIn = false;
    /// Sfx, Music, Voice; empty lists while the service is stopped.
    std::array<std::vector<std::shared_ptr<CoreAudioSource>>, 3> soundTypesAs;
    Audio::PredefinedSounds* predefinedSounds = nullptr;
};

} // namespace Velmoran::Audio
