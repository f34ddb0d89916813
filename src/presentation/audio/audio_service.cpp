/*
 * Turns sound keys into playing sources and keeps the live ones in lists by type, so that volume,
 * mute and output changes can be pushed to them. A play request runs from the key through the
 * configuration node to `CoreAudioSource::Create`, and the source then plays or fades in. Setters
 * write a shared property or a fade factor and then have the affected sources recompute their
 * gain; master and type mutes do this through handlers subscribed in `OnInitialize`. Timed mutes
 * run as host routines that move a factor step by step, with a slot per fade so that a newer
 * request can stop the older one. The configuration node is static and exists only between a
 * successful start and the stop, so lookups and lazy pools check for it.
 */
#include "presentation/audio/audio_service.h"

#include "engine/core/time.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "presentation/audio/asset_bundle_sound_loader.h"
#include "presentation/audio/audio_pools.h"
#include "presentation/audio/audio_properties.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/audio/supervisor.h"

#include <algorithm>
#include <limits>

namespace Velmoran::Audio {

namespace {

// Threshold between a timed and an instant mute: a fade time of zero or below takes the instant
// path, which also keeps the fades from dividing by zero.
constexpr float smallestPositive = std::numeric_limits<float>::denorm_min();
// The order matches `Index`: Sfx 0, Music 1, Voice 2. The two name tables below and the per-type
// arrays of the service are read with the same index, so they must change together.
constexpr std::array<SoundType, 3> allTypes{SoundType::Sfx, SoundType::Music, SoundType::Voice};
constexpr std::array<std::string_view, 3> typeNames{"Sfx", "Music", "Voice"};
// These keys name values stored in the player's data; under a changed key a mute the player has
// saved would no longer be found, and the default of false would apply.
constexpr std::array<std::string_view, 3> typeMuteKeys{"AudioCoreSfxMute", "AudioCoreMusicMute", "AudioCoreVoiceMute"};
constexpr std::string_view masterMuteKey = "AudioCoreMute";

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

// The tag becomes part of the stored key, so tag "ui" gives "AudioTagProperty_ui_Volume". Tags
// that differ in any character have separate volumes.
std::string TagVolumeKey(std::string_view tag) {
    return fmt::format("AudioTagProperty_{}_Volume", tag);
}
std::string TagMuteKey(std::string_view tag) {
    return fmt::format("AudioTagProperty_{}_Mute", tag);
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the pools
// and the loader, and a `unique_ptr` needs the complete type to delete its object.
AudioService::AudioService() = default;
AudioService::~AudioService() = default;

std::size_t AudioService::Index(SoundType type) {
    // Any value but Music and Voice counts as Sfx.
    switch (type) {
    case SoundType::Music: return 1;
    case SoundType::Voice: return 2;
    default: return 0;
    }
}

const AudioService::FloatProperty& AudioService::VolumeProperty(SoundType type) const {
    return typeVolumeSmartProperties[Index(type)];
}

const AudioService::BoolProperty& AudioService::MuteProperty(SoundType type) const {
    return typeMuteSmartProperties[Index(type)];
}

// Binds the stored properties before subscribing to them, and reports through `done`. A missing
// default volume for a type ends the start with false before any handler is attached.
void AudioService::OnInitialize(std::function<void(bool)> done) {
    audioConfigNode =
        Core::Config
            ? Core::Config->GetConfigNode<Configuration::AudioConfigNode>(Configuration::AudioConfigNode::ConfigKey)
            : nullptr;
    if (!audioConfigNode)
        audioConfigNode = std::make_shared<Configuration::AudioConfigNode>();
    const Configuration::AudioConfigNode& node = *audioConfigNode;

    masterVolumeSmartProperty =
        AudioProperties::GetPersistentFloatProperty(node.masterVolumeConfigurationKey, node.defaultMasterVolume);
    const std::array<const std::string*, 3> volumeKeys{
        &node.sfxVolumeConfigurationKey, &node.musicVolumeConfigurationKey, &node.voiceVolumeConfigurationKey};
    // The configured volume is passed as a default for the stored property, so a volume the player
    // has already saved wins over it.
    for (const SoundType type : allTypes) {
        const auto found = std::find_if(node.defaultSoundsTypesVolumes.begin(), node.defaultSoundsTypesVolumes.end(),
                                        [type](const auto& entry) { return entry.type == type; });
        if (found == node.defaultSoundsTypesVolumes.end()) {
            Log::ErrorFormat("The Audio Config Node has no default volume for the sound type {0}.",
                             typeNames[Index(type)]);
            // Dropping the node puts the static lookups back into their stopped state, so
            // `GetSoundData` reports keys as missing instead of serving a half-started service.
            audioConfigNode.reset();
            done(false);
            return;
        }
        typeVolumeSmartProperties[Index(type)] =
            AudioProperties::GetPersistentFloatProperty(*volumeKeys[Index(type)], found->volume);
    }

    masterMuteSmartProperty = AudioProperties::GetPersistentBoolProperty(masterMuteKey, false);
    masterMuteSmartProperty->ValueChanged.Add(this, &AudioService::OnMasterMuteChanged);
    for (const SoundType type : allTypes) {
        auto& property = typeMuteSmartProperties[Index(type)];
        property = AudioProperties::GetPersistentBoolProperty(typeMuteKeys[Index(type)], false);
        // The handler needs the type as well as the value, hence a lambda; `this` is also the
        // owner under which `RemoveAll` later finds the subscription.
        property->ValueChanged.Add(this, [this, type](bool muted) { OnTypeMuteChanged(type, muted); });
    }

    for (auto& sources : soundTypesAs)
        sources.clear();
    // Points into the node without owning it, so it is valid only as long as `audioConfigNode`
    // holds that node; the stop clears both.
    predefinedSounds = &audioConfigNode->predefinedSounds;
    // These handlers only set flags. `SetTemporaryMute` reads them right after raising or
    // releasing the semaphore, to learn whether its own call changed the locked state.
    temporaryMuteSemaphore.Locked.Add(this, &AudioService::OnTemporaryMuteLocked);
    temporaryMuteSemaphore.Unlocked.Add(this, &AudioService::OnTemporaryMuteUnlocked);

    Log::Info("Core Audio service initialized.");
    done(true);

    if (Core::EngineHost) {
        // The flags are static, so the lambdas capture nothing; `this` serves only as the key for
        // removing the subscriptions at the stop.
        Core::EngineHost->ApplicationPause.Add(this, [](bool paused) { applicationPaused = paused; });
        Core::EngineHost->ApplicationFocus.Add(this, [](bool focused) { applicationFocused = focused; });
    }
}

// Stops the sources first, while the pools, the properties and the node they may still use exist,
// and takes those apart afterwards.
void AudioService::OnDeinitialize(std::function<void()> done) {
    for (auto& sources : soundTypesAs) {
        // A source that stops may leave the registry through `RemoveAudioSource`, which would
        // invalidate a walk over the live list. The copy also keeps the source alive during its
        // own `Stop`.
        const auto snapshot = sources;
        for (const auto& source : snapshot)
            source->Stop();
    }
    masterMuteSmartProperty->ValueChanged.RemoveAll(this);
    for (auto& property : typeMuteSmartProperties)
        property->ValueChanged.RemoveAll(this);
    SourcePool().Clear();
    internalAudioSourceObjectPool.reset();
    EmitterPool().Clear();
    internalAudioEmitterObjectPool.reset();
    temporaryMuteSemaphore.Locked.RemoveAll(this);
    temporaryMuteSemaphore.Unlocked.RemoveAll(this);
    Supervisor::Deinitialize();

    MutedAudioWithTag.Clear();
    MutedAudioType.Clear();
    MutedAllAudio.Clear();
    audioConfigNode.reset();
    for (auto& sources : soundTypesAs)
        sources.clear();
    predefinedSounds = nullptr;
    // A fade factor left at 0 would keep a type silent under the next services, whose mutes may be off.
    AudioProperties::ForgetTemporary();
    if (Core::EngineHost) {
        Core::EngineHost->ApplicationPause.RemoveAll(this);
        Core::EngineHost->ApplicationFocus.RemoveAll(this);
    }
    done();
}

// Groups are searched before single sounds, so a group hides a sound with the same key. The result
// holds copies of the node's entries. A group without members gives an empty list, not `nullopt`,
// so callers have to test for both.
std::optional<std::vector<Configuration::SoundData>> AudioService::GetSoundData(std::string_view key) {
    const auto missing = [key] {
        Log::ErrorFormat("There is no sound with a key: '{0}' in the Audio Config Node.", key);
        return std::nullopt;
    };
    if (!audioConfigNode)
        return missing();
    Configuration::AudioConfigNode& node = *audioConfigNode;
    const auto group = std::find_if(node.soundGroupsData.begin(), node.soundGroupsData.end(),
                                    [key](const auto& candidate) { return candidate.groupKey == key; });
    if (group != node.soundGroupsData.end()) {
        std::vector<Configuration::SoundData> members;
        for (const std::string& memberKey : group->soundsKeys.keys) {
            // Takes the first entry with the member's key, even if several share it; a request for
            // that key by itself returns them all. One unknown member voids the whole group.
            const auto entry = std::find_if(node.soundsData.begin(), node.soundsData.end(),
                                            [&](const auto& candidate) { return candidate.key == memberKey; });
            if (entry == node.soundsData.end()) {
                Log::ErrorFormat("There is no sound with a key: '{0}' in the Audio Config Node.", memberKey);
                return std::nullopt;
            }
            // The group's settings stay on the node's entry, so a later request for the member's own key plays
            // with them too.
            if (group->overridePlaybackDataForSounds)
                entry->soundPlaybackData = group->soundPlaybackData;
            // Written whether or not the group overrides the playback data; the condition above
            // covers only `soundPlaybackData`.
            entry->sequenceOfPlay = group->sequenceOfPlay;
            members.push_back(*entry);
        }
        return members;
    }
    std::vector<Configuration::SoundData> entries;
    for (const auto& entry : node.soundsData)
        if (entry.key == key)
            entries.push_back(entry);
    if (entries.empty())
        return missing();
    return entries;
}

// Returns null when the key gives no entries, after `GetSoundData` has logged an unknown one. The
// key is copied into a string because the view may not outlive the call.
IAudioService::Source AudioService::GetAudioSource(std::string_view key, bool managed, Object object, MixerGroup group,
                                                   bool overwrite, std::function<void(ICoreAudioSource&)> clipLoaded) {
    auto entries = GetSoundData(key);
    if (!entries || entries->empty())
        return nullptr;
    return CoreAudioSource::Create(std::move(*entries), managed, std::string(key), std::move(object), std::move(group),
                                   overwrite, std::move(clipLoaded));
}

// With an unknown key the result is null and `finished` is dropped without being called, so
// callers must not wait for it in that case.
IAudioService::Source AudioService::PlayInternal(std::string_view key, float startTime, MixerGroup group, Object object,
                                                 Callback finished, bool overwriteMixer) {
    Source source = GetAudioSource(key, true, std::move(object), std::move(group), overwriteMixer, {});
    if (source)
        source->Play(std::move(finished), startTime);
    return source;
}

IAudioService::Source AudioService::FadeInInternal(std::string_view key, float fadeTime, MixerGroup group,
                                                   Object object, bool overwriteMixer, Callback finished) {
    Source source = GetAudioSource(key, true, std::move(object), std::move(group), overwriteMixer, {});
    if (source)
        source->FadeIn(fadeTime, std::move(finished));
    return source;
}

// `Destroy` belongs to the concrete class, hence the cast, which also yields null for an empty
// handle. The caller's handle ends up empty either way; other holders keep their own references.
void AudioService::DeleteCoreAudioSource(Source& source) {
    if (auto* core = dynamic_cast<CoreAudioSource*>(source.get()))
        core->Destroy();
    source.reset();
}

// The list is chosen by the type the source has at this moment. A source should join once: added
// twice, it would be listed and updated twice until its removal drops both entries.
void AudioService::AddAudioSource(const std::shared_ptr<CoreAudioSource>& source) {
    soundTypesAs[Index(source->Type())].push_back(source);
}

void AudioService::RemoveAudioSource(const CoreAudioSource& source) {
    // A sequence may have moved the source to an entry of another type since it joined.
    for (auto& sources : soundTypesAs)
        std::erase_if(sources, [&](const auto& candidate) { return candidate.get() == &source; });
}

// The span looks straight into the registry and is invalid once a source of this type joins or
// leaves. Copy the list before calling anything that may start or stop a source.
std::span<const std::shared_ptr<CoreAudioSource>> AudioService::Sources(SoundType type) const {
    return soundTypesAs[Index(type)];
}

AudioSourceObjectPool& AudioService::SourcePool() {
    if (!internalAudioSourceObjectPool) {
        internalAudioSourceObjectPool = std::make_unique<AudioSourceObjectPool>();
        // A negative size is raised to 0 before the cast, since -1 as unsigned would ask for over
        // four billion elements. Without a node the pool starts empty.
        if (audioConfigNode)
            internalAudioSourceObjectPool->Populate(
                static_cast<unsigned>(std::max(0, audioConfigNode->audioSourcePoolSize)));
    }
    return *internalAudioSourceObjectPool;
}

// Works like `SourcePool`, but takes its size from the setting for 3D emitters.
AudioEmitterObjectPool& AudioService::EmitterPool() {
    if (!internalAudioEmitterObjectPool) {
        internalAudioEmitterObjectPool = std::make_unique<AudioEmitterObjectPool>();
        if (audioConfigNode)
            internalAudioEmitterObjectPool->Populate(
                static_cast<unsigned>(std::max(0, audioConfigNode->audio3DPoolSize)));
    }
    return *internalAudioEmitterObjectPool;
}

AssetBundleSoundLoader& AudioService::BundleLoader() {
    if (!assetBundleSoundLoader)
        assetBundleSoundLoader = std::make_unique<AssetBundleSoundLoader>();
    return *assetBundleSoundLoader;
}

std::optional<std::vector<std::string>> AudioService::LoadAssetBundleSounds(std::shared_ptr<engine::Bundle> bundle) {
    if (!bundle) {
        Log::Error("Unable to load sounds assets from a given AssetBundle.");
        return std::nullopt;
    }
    // No error is logged here, unlike for a null bundle: the service is simply not running and has
    // no sound list to load into.
    if (!audioConfigNode)
        return std::nullopt;
    return BundleLoader().Load(audioConfigNode->soundsData, *bundle);
}

void AudioService::LoadAssetBundleSoundsAsync(std::shared_ptr<engine::Bundle> bundle,
                                              std::function<void(std::optional<std::vector<std::string>>)> done) {
    if (!bundle) {
        Log::Error("Unable to load sounds assets a from given AssetBundle.");
        return;
    }
    if (!audioConfigNode) {
        if (done)
            done(std::nullopt);
        return;
    }
    BundleLoader().LoadAsync(audioConfigNode->soundsData, std::move(bundle), std::move(done));
}

void AudioService::UnloadAssetBundleSounds(std::span<const std::string> keys) {
    BundleLoader().Unload(keys);
}

void AudioService::SetGlobalAudioMixerGroup(MixerGroup group) {
    // Null is refused and the current group stays; clearing it is the job of
    // `ResetOutputAudioMixerGroup`.
    if (!group) {
        Log::Warning("The specified mixer group was not found.");
        return;
    }
    // Stored before the sources are told, because the call to them passes no group.
    audioMixerGroup = std::move(group);
    for (const auto& sources : soundTypesAs)
        for (const auto& source : std::vector(sources))
            source->SetGlobalAudioMixerGroup();
}

void AudioService::ResetOutputAudioMixerGroup() {
    audioMixerGroup.reset();
    for (const auto& sources : soundTypesAs)
        for (const auto& source : std::vector(sources))
            source->SetGlobalAudioMixerGroup();
}

// Volumes.

float AudioService::MasterVolume() const {
    return masterVolumeSmartProperty ? masterVolumeSmartProperty->Value() : 1.f;
}

// Out-of-range input is clamped before it is stored, so 1.5 is saved as 1. The volume properties
// have no change handler here, so the recomputation has to be called explicitly.
void AudioService::SetVolume(float volume) {
    if (!masterVolumeSmartProperty)
        return;
    masterVolumeSmartProperty->SetValue(Clamp01(volume));
    UpdateMasterVolume();
}

void AudioService::SetVolume(float volume, SoundType type) {
    if (!VolumeProperty(type))
        return;
    VolumeProperty(type)->SetValue(Clamp01(volume));
    UpdateVolume(type);
}

// The property is looked up by key on every call, so any tag can be used without being registered,
// and one with no stored volume counts as 1.
void AudioService::SetVolume(float volume, std::string_view tag) {
    const float clamped = Clamp01(volume);
    AudioProperties::GetPersistentFloatProperty(TagVolumeKey(tag), 1)->SetValue(clamped);
    UpdateVolume(tag, clamped);
}

float AudioService::GetVolume() const {
    return MasterVolume();
}

float AudioService::GetVolume(SoundType type) const {
    return VolumeProperty(type) ? VolumeProperty(type)->Value() : 1.f;
}

float AudioService::GetVolume(std::string_view tag) const {
    return AudioProperties::GetPersistentFloatProperty(TagVolumeKey(tag), 1)->Value();
}

// The master fades read this factor anew at each step, so a fade that is running carries on from
// the value set here.
void AudioService::SetMuteFadeVolume(float volume) {
    muteFadeVolume = Clamp01(volume);
    UpdateMasterVolume();
}

void AudioService::UpdateMasterVolume() {
    for (const SoundType type : allTypes)
        UpdateVolume(type);
}

void AudioService::UpdateVolume(SoundType type) {
    for (const auto& source : std::vector(soundTypesAs[Index(type)]))
        if (source)
            source->UpdateVolume();
}

// Matching sources are collected first and changed afterwards, so the registry is no longer being
// walked when `SetVolume` runs on them. Clamps again because it is public and can be called
// directly.
void AudioService::UpdateVolume(std::string_view tag, float newVolume) {
    const float clamped = Clamp01(newVolume);
    std::vector<std::shared_ptr<CoreAudioSource>> tagged;
    for (const auto& sources : soundTypesAs)
        for (const auto& source : sources)
            if (source->Tag() == tag)
                tagged.push_back(source);
    for (const auto& source : tagged)
        source->SetVolume(clamped);
}

// Mutes.

bool AudioService::IsMasterMuted() const {
    return masterMuteSmartProperty && masterMuteSmartProperty->Value();
}

// Covers the master and the temporary mute, not those of types or tags. During a timed master
// fade-out it stays false until the fade ends, whereas a temporary mute counts from the moment the
// semaphore locks.
bool AudioService::IsMuted() const {
    return IsMasterMuted() || temporaryMuteSemaphore.IsLocked();
}

bool AudioService::IsMuted(SoundType type) const {
    return MuteProperty(type) && MuteProperty(type)->Value();
}

bool AudioService::IsMuted(std::string_view tag) const {
    return AudioProperties::GetPersistentBoolProperty(TagMuteKey(tag), false)->Value();
}

// Runs for any holder that changes the shared property, not just for `SetMute`. The gains are
// recomputed before the event, so listeners find the sources already updated.
void AudioService::OnMasterMuteChanged(bool muted) {
    UpdateMasterVolume();
    MutedAllAudio.Raise(muted);
}

void AudioService::OnTypeMuteChanged(SoundType type, bool muted) {
    UpdateVolume(type);
    MutedAudioType.Raise(type, muted);
}

// The slot is emptied even when there was nothing to stop, so it does not keep a handle to a fade
// that has been given up.
void AudioService::StopHostRoutine(engine::Routine& routine) {
    if (Core::EngineHost && routine)
        Core::EngineHost->StopRoutine(routine);
    routine = {};
}

void AudioService::StartHostRoutine(engine::Routine& slot, engine::Routine routine) {
    // Remembered before it starts, since its first step runs inside the start and may already finish it.
    slot = routine;
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(routine);
}

// An older fade is stopped first; otherwise two routines would pull `muteFadeVolume` in opposite
// directions. With a fade time the routine sets the mute property itself: at the end when muting,
// at the beginning when unmuting.
void AudioService::SetMute(bool muted, float fadeTime) {
    StopHostRoutine(muteFade);
    if (fadeTime > smallestPositive) {
        StartHostRoutine(muteFade, muted ? MasterFadeOut(fadeTime) : MasterFadeIn(fadeTime));
        return;
    }
    if (masterMuteSmartProperty)
        masterMuteSmartProperty->SetValue(muted);
    muteFadeVolume = muted ? 0.f : 1.f;
    UpdateMasterVolume();
}

void AudioService::SetMute(bool muted, SoundType type, float fadeTime) {
    const std::string_view name = typeNames[Index(type)];
    StopHostRoutine(
        AudioProperties::GetTemporaryIEnumeratorProperty(fmt::format("AudioMutedTypeFadeEnumerator_{}", name)));
    const std::string factorKey = fmt::format("AudioMutedFadeTypeProperty_{}_Volume", name);
    if (fadeTime > smallestPositive) {
        engine::Routine& slot =
            AudioProperties::GetTemporaryIEnumeratorProperty(fmt::format("AudioMutedTypeFadeEnumerator_{}", name));
        StartHostRoutine(slot, muted ? TypeFadeOut(fadeTime, factorKey, type) : TypeFadeIn(fadeTime, factorKey, type));
        return;
    }
    // The factor goes first because a change of the mute property runs `OnTypeMuteChanged`, which
    // recomputes the sources at once and must find the new factor in place.
    AudioProperties::GetTemporaryFloatProperty(factorKey, 1)->SetValue(muted ? 0.f : 1.f);
    if (MuteProperty(type))
        MuteProperty(type)->SetValue(muted);
}

void AudioService::SetMute(bool muted, std::string_view tag, float fadeTime) {
    const BoolProperty mute = AudioProperties::GetPersistentBoolProperty(TagMuteKey(tag), false);
    const std::string factorKey = fmt::format("AudioMutedFadeTagProperty_{}_Volume", tag);
    if (fadeTime > smallestPositive) {
        engine::Routine& slot =
            AudioProperties::GetTemporaryIEnumeratorProperty(fmt::format("AudioMutedFadeTagEnumerator_{}", tag));
        StopHostRoutine(slot);
        // The tag is copied into a string because the routine lives on over later frames, when the
        // caller's view may be gone.
        StartHostRoutine(slot, muted ? TagFadeOut(fadeTime, factorKey, std::string(tag), mute)
                                     : TagFadeIn(fadeTime, factorKey, std::string(tag), mute));
        return;
    }
    mute->SetValue(muted);
    AudioProperties::GetTemporaryFloatProperty(factorKey, 1)->SetValue(muted ? 0.f : 1.f);
    // Tag mutes have no change handler in this service, so this path recomputes the sources and
    // raises the event itself.
    for (const auto& sources : soundTypesAs)
        for (const auto& source : std::vector(sources))
            if (source->Tag() == tag)
                source->UpdateVolume();
    MutedAudioWithTag.Raise(std::string(tag), muted);
}

// Temporary mutes nest. After two calls with true, one call with false changes nothing audible and
// the second brings the sound back. So the fade time that counts is that of the first mute and of
// the last release; those of nested calls are ignored.
void AudioService::SetTemporaryMute(bool mute, float fadeTime) {
    if (mute) {
        temporaryMuteSemaphore.Raise();
        // Only the mute that locked the semaphore goes on; nested ones only count.
        if (!std::exchange(shouldTemporaryMuteFadeOut, false))
            return;
        StopHostRoutine(temporaryMuteIEnumerator);
        if (fadeTime > smallestPositive) {
            StartHostRoutine(temporaryMuteIEnumerator, TemporaryFadeOut(fadeTime));
            return;
        }
        temporaryMuteVolume = 0;
        UpdateMasterVolume();
        return;
    }
    // A release without a matching mute is ignored, so it cannot upset the count for later mutes.
    if (!temporaryMuteSemaphore.IsLocked())
        return;
    temporaryMuteSemaphore.Release();
    if (!std::exchange(shouldTemporaryMuteFadeIn, false))
        return;
    // Stops a fade-out that is still running; the fade-in then starts from the level it had
    // reached.
    StopHostRoutine(temporaryMuteIEnumerator);
    if (fadeTime > smallestPositive) {
        StartHostRoutine(temporaryMuteIEnumerator, TemporaryFadeIn(fadeTime));
        return;
    }
    temporaryMuteVolume = 1;
    UpdateMasterVolume();
}

// Fades.

float AudioService::FadeStep() const {
    // A target rate below 1 means that none is set, so 60 is assumed. With 60 and 3 frames the cap
    // is 3 / 60 = 0.05 s: a hitch of 0.4 s moves a fade by 0.05 s only, and the fade lasts longer
    // in return. The casts matter, since 3 / 60 in integers is 0.
    const int rate = engine::Time::TargetFrameRate() < 1 ? 60 : engine::Time::TargetFrameRate();
    const int frames = audioConfigNode ? audioConfigNode->maximumFadeStepInFrames : 3;
    return std::min(engine::Time::UnscaledDelta(), static_cast<float>(frames) / static_cast<float>(rate));
}

engine::Routine AudioService::MasterFadeOut(float fadeTime) {
    const float start = muteFadeVolume;
    while (muteFadeVolume > smallestPositive) {
        // Scaled by the starting level, so the fade takes the full time from any level. From 0.5
        // over 2 s, a step of 0.05 s removes 0.5 * 0.05 / 2 = 0.0125, which reaches 0 after 40
        // steps.
        muteFadeVolume = Clamp01(muteFadeVolume - start * FadeStep() / fadeTime);
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    muteFadeVolume = 0;
    UpdateMasterVolume();
    // Emptied before the property changes: a listener may start a new fade in response, and
    // clearing the slot afterwards would lose the handle to it.
    muteFade = {};
    if (masterMuteSmartProperty)
        masterMuteSmartProperty->SetValue(true);
}

engine::Routine AudioService::MasterFadeIn(float fadeTime) {
    // Unmuted before the first step, because a set master mute silences the sources whatever the
    // factor is.
    if (masterMuteSmartProperty)
        masterMuteSmartProperty->SetValue(false);
    while (muteFadeVolume < 1) {
        // Not scaled by the start, unlike the fade-out: the speed is that of a full 0 to 1 rise,
        // so a fade-in of 2 s that begins at 0.5 is done after about 1 s.
        muteFadeVolume = Clamp01(muteFadeVolume + FadeStep() / fadeTime);
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    muteFadeVolume = 1;
    UpdateMasterVolume();
    muteFade = {};
}

engine::Routine AudioService::TypeFadeOut(float fadeTime, std::string factorKey, SoundType type) {
    const auto factor = AudioProperties::GetTemporaryFloatProperty(factorKey, 1);
    const float start = factor->Value();
    // Ends at 0.05 and then drops to 0, so a fade from 1 over 2 s finishes after about 1.9 s. A
    // factor already at or below 0.05 skips the loop and goes straight to the mute.
    while (factor->Value() > 0.05f) {
        factor->SetValue(Clamp01(factor->Value() - start * FadeStep() / fadeTime));
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    UpdateMasterVolume();
    factor->SetValue(0);
    // Setting the mute last keeps the sources audible while they fade; its change handler then
    // recomputes them with the factor at 0.
    if (MuteProperty(type))
        MuteProperty(type)->SetValue(true);
}

engine::Routine AudioService::TypeFadeIn(float fadeTime, std::string factorKey, SoundType type) {
    if (MuteProperty(type))
        MuteProperty(type)->SetValue(false);
    // The default of 0 applies only if the factor does not exist yet; otherwise the fade continues
    // from the stored value, such as the level of an interrupted fade-out.
    const auto factor = AudioProperties::GetTemporaryFloatProperty(factorKey, 0);
    while (factor->Value() < 1) {
        factor->SetValue(Clamp01(factor->Value() + FadeStep() / fadeTime));
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    factor->SetValue(1);
}

// The strings and the property are taken by value, so the routine owns what it needs across its
// waits and does not depend on the caller.
engine::Routine AudioService::TagFadeOut(float fadeTime, std::string factorKey, std::string tag, BoolProperty mute) {
    const auto factor = AudioProperties::GetTemporaryFloatProperty(factorKey, 1);
    const float start = factor->Value();
    while (factor->Value() > 0.05f) {
        factor->SetValue(Clamp01(factor->Value() - start * FadeStep() / fadeTime));
        // Passes the factor on as the tagged sources' own volume, where a type fade merely has the
        // sources recompute.
        UpdateVolume(tag, factor->Value());
        co_await engine::NextFrame();
    }
    factor->SetValue(0);
    UpdateVolume(tag, 0);
    mute->SetValue(true);
}

engine::Routine AudioService::TagFadeIn(float fadeTime, std::string factorKey, std::string tag, BoolProperty mute) {
    // Cleared before the first step, since a muted tag stays silent at any factor.
    mute->SetValue(false);
    const auto factor = AudioProperties::GetTemporaryFloatProperty(factorKey, 0);
    while (factor->Value() < 1) {
        factor->SetValue(Clamp01(factor->Value() + FadeStep() / fadeTime));
        UpdateVolume(tag, factor->Value());
        co_await engine::NextFrame();
    }
    factor->SetValue(1);
}

// Sets no mute property at the end: the semaphore already marks the mute, and nothing of it goes
// into the player's data.
engine::Routine AudioService::TemporaryFadeOut(float fadeTime) {
    const float start = temporaryMuteVolume;
    while (temporaryMuteVolume > smallestPositive) {
        temporaryMuteVolume = Clamp01(temporaryMuteVolume - start * FadeStep() / fadeTime);
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    temporaryMuteVolume = 0;
    UpdateMasterVolume();
}

engine::Routine AudioService::TemporaryFadeIn(float fadeTime) {
    while (temporaryMuteVolume < 1) {
        // Rises at full-range speed, as in `MasterFadeIn`. If the last release stops a fade-out at
        // 0.4, a fade-in of 3 s needs about 0.6 * 3 = 1.8 s.
        temporaryMuteVolume = Clamp01(temporaryMuteVolume + FadeStep() / fadeTime);
        UpdateMasterVolume();
        co_await engine::NextFrame();
    }
    temporaryMuteVolume = 1;
    UpdateMasterVolume();
}

void AudioService::Describe(engine::TypeBuilder<AudioService>& type) {
    type.Base<IAudioService, AsyncCoreService>();
    type.FormerName("Velmoran.Audio.CoreAudio");
    // The fades run as routines of this host, and `OnInitialize` takes the pause and focus events
    // from it.
    type.Attribute(RequiredServices{{"Velmoran.IEngineHostService"}});
    // The stored volumes and mutes are read from the player's data.
    type.Attribute(InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService", "Velmoran.IDataService"}});
}

} // namespace Velmoran::Audio
