/*
 * Turns the entries behind a sound key into playback on one engine source at a time. Create
 * selects the entries, acquires the source, applies the settings and loads the clip; Play then
 * starts at once or parks the request until the clip arrives. The supervisor watches each start
 * and leads to SoundStoppedPlaying, which loads the next entry or ends the playback. Managed
 * sources borrow from the service's pools and give back at the end, while unmanaged ones keep
 * their engine source until Destroy. The service's registry, callbacks and routines may hold the
 * last reference, so methods that release them first pin the object.
 */
#include "presentation/audio/core_audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/extension_methods.h"
#include "framework/util/file_utility.h"
#include "presentation/audio/asset_bundle_sound_loader.h"
#include "presentation/audio/audio_pools.h"
#include "presentation/audio/audio_properties.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/supervisor.h"

#include <algorithm>
#include <limits>

namespace Velmoran::Audio {

namespace {

// Comparing against the smallest float above zero is in effect a test for zero: 0 and this one
// value count as silent or flat, and anything larger does not.
constexpr float smallestPositive = std::numeric_limits<float>::denorm_min();
constexpr std::string_view noServiceError =
    "There's no Audio Service available. 'CoreAudioSource' may only be used with Audio Service.";

// The result becomes part of a property name, such as AudioMutedFadeTypeProperty_Music_Volume, so
// a changed spelling would select a different property.
std::string_view TypeName(SoundType type) {
    switch (type) {
    case SoundType::Music: return "Music";
    case SoundType::Voice: return "Voice";
    default: return "Sfx";
    }
}

} // namespace

std::shared_ptr<CoreAudioSource> CoreAudioSource::Create(std::vector<Configuration::SoundData> entries, bool managed,
                                                         std::string key, engine::Ref<engine::SceneObject> object,
                                                         std::shared_ptr<engine::AudioMixerGroup> group,
                                                         bool overwriteGroup, ClipLoadedCallback clipLoaded) {
    // Construction has two steps because SetDefaultValuesForSound calls shared_from_this, which
    // throws until a shared pointer owns the object. The private constructor also rules out
    // make_shared.
    std::shared_ptr<CoreAudioSource> source(new CoreAudioSource());
    // Set before Construct, because SelectEntries builds the name of the stored turn from this
    // key.
    source->key = std::move(key);
    source->Construct(std::move(entries), managed, std::move(object), std::move(group), overwriteGroup,
                      std::move(clipLoaded));
    return source;
}

CoreAudioSource::~CoreAudioSource() = default;

void CoreAudioSource::Construct(std::vector<Configuration::SoundData> entries, bool managed,
                                engine::Ref<engine::SceneObject> object, std::shared_ptr<engine::AudioMixerGroup> group,
                                bool overwriteGroup, ClipLoadedCallback clipLoaded) {
    // Sounds may play while the framework starts, but not once it is going down.
    if ((!Core::IsInitialized() && !Core::IsInitializing()) || Core::IsDeinitializing())
        return;
    const auto service = std::dynamic_pointer_cast<AudioService>(Core::GetService<IAudioService>());
    if (!service) {
        Log::Error(noServiceError);
        return;
    }
    if (service->IsInitialized())
        Bind(*service);
    // The handler lives in the service's own event, so a strong pointer captured here would form a
    // cycle that keeps the service alive.
    service->InitializationSucceeded.Add(this, [this, weak = std::weak_ptr(service)] {
        if (const auto bound = weak.lock())
            Bind(*bound);
    });
    service->Deinitialized.Add(this, [this] {
        // Ends pending now are never reported, and the routines that held this source are gone with the service.
        // A dropped callback may hold the last reference to this source, which therefore lives to the end here.
        const auto keep = weak_from_this().lock();
        // With no service bound, Destroy neither unsubscribes nor unregisters, so the event being
        // raised is not changed from inside its own handler.
        Unbind();
        playCallback = {};
        pendingCallback = {};
        fade = {};
        loading = {};
        Destroy();
    });

    isManagedByAudioService = managed;
    if (entries.empty())
        return;
    // The first entry decides the order for the whole list; the modes of the other entries are not
    // read.
    sequenceOfPlay = entries.front().sequenceOfPlay;
    SelectEntries(std::move(entries));
    // The current entry leaves the queue, so clipsToPlay holds just what is still to come: of
    // three entries two remain, and SoundStoppedPlaying ends the playback once none is left.
    soundData = clipsToPlay.front();
    clipsToPlay.erase(clipsToPlay.begin());
    referenceObject = std::move(object);
    overwriteAudioMixerGroup = overwriteGroup;
    audioMixerGroup = std::move(group);

    AcquireEngineSource();
    if (!audioSource) {
        Log::ErrorFormat("Audio Source is empty. The Sound with a key: '{0}' won't be played.", key);
        return;
    }
    // Settings go before the clip: SetClip reads the pitch to choose the start position, and a
    // bundle lookup uses the key that the entry brings.
    SetDefaultValuesForSound(soundData);
    LoadClip(soundData, std::move(clipLoaded));
}

void CoreAudioSource::Bind(AudioService& service) {
    audioService = &service;
}

void CoreAudioSource::Unbind() {
    audioService = nullptr;
}

// Logs when no service is bound. Paths that can do without a service read audioService directly
// instead and stay quiet.
AudioService* CoreAudioSource::Service() const {
    AudioService* service = audioService.Get();
    if (!service)
        Log::Error(noServiceError);
    return service;
}

SoundType CoreAudioSource::Type() const {
    return soundData.type;
}

// Fills clipsToPlay according to the sequence mode. The entries must not be empty, which Construct
// has checked, because two of the modes index into them and Construct then takes the front of the
// result.
void CoreAudioSource::SelectEntries(std::vector<Configuration::SoundData> entries) {
    switch (sequenceOfPlay) {
    case SequenceOfPlay::PlayOneRandomSound: {
        const int index = engine::Random::Shared().Range(0, static_cast<int>(entries.size()));
        clipsToPlay = {entries[static_cast<std::size_t>(index)]};
        break;
    }
    case SequenceOfPlay::PlayAllSoundsRandomlyOneByOne:
        Shuffle(std::span<Configuration::SoundData>(entries));
        clipsToPlay = std::move(entries);
        break;
    case SequenceOfPlay::PlayOneSound: {
        // The turn is stored per key, so that it goes on where it was after a restart.
        const auto turn = AudioProperties::GetPersistentIntProperty(key + "_PlayOneSound", 0);
        std::int32_t index = turn->Value();
        // The stored turn may equal the count, and wraps when it is read. With three entries, a
        // turn of 2 plays the third and stores 3; the next request finds 3 out of range, plays the
        // first and stores 1. The same check covers a list that has become shorter since the turn
        // was stored.
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
            index = 0;
            turn->SetValue(0);
        }
        clipsToPlay = {entries[static_cast<std::size_t>(index)]};
        turn->SetValue(index + 1);
        break;
    }
    case SequenceOfPlay::PlayAllSoundsOneByOne:
    default: clipsToPlay = std::move(entries); break;
    }
}

// Leaves audioSource null on failure, which callers check. A managed source borrows either a bare
// engine source or, when it has a reference object, a whole emitter object. An unmanaged one adds
// its engine source to the reference object, or to an object of its own named after the key.
void CoreAudioSource::AcquireEngineSource() {
    if (isManagedByAudioService) {
        AudioService* service = Service();
        if (!service)
            return;
        // In a sequence every entry borrows anew, so the earlier loan goes back first and a
        // request holds one pooled source at most.
        ReturnEngineSource();
        if (!referenceObject) {
            audioSource = service->SourcePool().Get();
        } else {
            sourceObject = service->EmitterPool().Get();
            audioSource = sourceObject ? sourceObject->GetComponent<engine::AudioSource>() : nullptr;
        }
        return;
    }
    if (referenceObject)
        sourceObject = referenceObject;
    if (!sourceObject)
        sourceObject = engine::SceneObject::Create(key);
    // A later entry of an unmanaged sequence reuses the same engine source. The old clip is
    // dropped because a missing clip is how Play and SoundStoppedPlaying recognise that they must
    // wait.
    if (audioSource) {
        audioSource->clip.reset();
        return;
    }
    audioSource = sourceObject->GetOrAddComponent<engine::AudioSource>();
}

// Reached from managed paths only. Calling it again is harmless, since it returns when nothing is
// held. Without a service the references are simply dropped.
void CoreAudioSource::ReturnEngineSource() {
    if (!audioSource && !sourceObject)
        return;
    AudioService* service = audioService.Get();
    // Clip and output group are cleared before the release, so the next borrower does not start
    // out with this sound's.
    if (audioSource) {
        audioSource->Stop();
        audioSource->clip.reset();
        audioSource->outputAudioMixerGroup.reset();
    }
    if (service) {
        // Goes by the same test that picked the pool in AcquireEngineSource; the two must change
        // together.
        if (!referenceObject) {
            if (audioSource)
                service->SourcePool().Release(audioSource);
        } else if (sourceObject) {
            service->EmitterPool().Release(sourceObject);
        }
    }
    if (referenceObject)
        sourceObject = nullptr;
    audioSource = nullptr;
}

// Applies one entry to the engine source just acquired, and runs again for each entry of a
// sequence. It needs a non-null audioSource and registers this sound with the service if it is not
// yet registered.
void CoreAudioSource::SetDefaultValuesForSound(const Configuration::SoundData& entry) {
    key = entry.key;
    tag = entry.tag;
    // A tag selects its properties by name, so the tag "ui" reads AudioTagProperty_ui_Mute.
    // Without a tag the source gets private neutral ones, not muted and with factors of 1, which
    // leave the product in UpdateVolume unchanged.
    if (!tag.empty()) {
        tagMuted = AudioProperties::GetPersistentBoolProperty("AudioTagProperty_" + tag + "_Mute", false);
        tagVolume = AudioProperties::GetPersistentFloatProperty("AudioTagProperty_" + tag + "_Volume", 1);
        tagMuteFadeVolume =
            AudioProperties::GetTemporaryFloatProperty("AudioMutedFadeTagProperty_" + tag + "_Volume", 1);
    } else {
        tagMuted = std::make_shared<SmartProperty<bool>>(false);
        tagVolume = std::make_shared<SmartProperty<float>>(1.f);
        tagMuteFadeVolume = std::make_shared<SmartProperty<float>>(1.f);
    }
    typeMuteFadeVolume = AudioProperties::GetTemporaryFloatProperty(
        fmt::format("AudioMutedFadeTypeProperty_{}_Volume", TypeName(entry.type)), 1);

    const Configuration::SoundPlaybackData& playback = entry.soundPlaybackData;
    engine::AudioSource& source = *audioSource;
    source.loop = playback.loop;
    source.pitch = playback.defaultPitch;
    volume = std::clamp(playback.defaultVolume, 0.f, 1.f);
    UpdateVolume();

    // These are written for every entry because a returned engine source is cleared of its clip
    // and output group only, and still carries the other settings of the sound before.
    source.playOnEnable = false;
    source.priority = playback.priority;
    source.stereoPan = playback.stereoPan;
    source.spatialBlend = playback.spatialBlend;
    source.ignoreListenerPause = false;
    source.Stop();
    SetGlobalAudioMixerGroup();
    if (playback.spatialBlend > smallestPositive) {
        source.dopplerLevel = playback.dopplerLevel;
        source.spread = static_cast<float>(playback.spread);
        source.rolloffMode = playback.roloffMode;
        source.minDistance = static_cast<float>(playback.minDistance);
        source.maxDistance = static_cast<float>(playback.maxDistance);
    }
    // The borrowed emitter follows the reference object by being its child at the local origin. An
    // unmanaged source sits on the reference object itself, so it has nothing to attach.
    if (isManagedByAudioService && referenceObject && sourceObject) {
        sourceObject->GetTransform().SetParent(referenceObject->GetTransform(), engine::Keep::LocalPose);
        sourceObject->GetTransform().SetLocalPosition({0, 0, 0});
    }
    // The flag prevents a second registration. SoundStoppedPlaying clears it between entries, so
    // that the next entry, possibly of another type, registers afresh.
    if (AudioService* service = Service(); service && !registered) {
        service->AddAudioSource(shared_from_this());
        registered = true;
    }
    UpdateVolume();
}

// Resources and bundle clips load within the call, so for the first entry the callback runs before
// Create has returned and its caller knows the source only through the argument. Streaming clips
// return at once and report from the routine. A failed load does not run the callback.
void CoreAudioSource::LoadClip(const Configuration::SoundData& entry, ClipLoadedCallback loaded) {
    const std::string& path = entry.pathToAudioFile;
    std::shared_ptr<engine::AudioClip> clip;
    if (entry.soundSource == SoundSource::Resources) {
        clip = engine::Resources::Load<engine::AudioClip>(path);
    } else if (entry.soundSource == SoundSource::StreamingAssets) {
        // Without an engine host no routine can run, so control falls through to the missing-clip
        // failure below.
        if (Core::EngineHost) {
            loading = Core::EngineHost->StartRoutine(LoadFromStreamingAssets(path, std::move(loaded)));
            return;
        }
    } else if (entry.soundSource == SoundSource::AssetBundle) {
        const AudioService* service = audioService.Get();
        const AssetBundleSoundLoader* loader = service ? service->LoadedBundleSounds() : nullptr;
        if (!loader || loader->IsEmpty()) {
            Log::ErrorFormat("You're trying to load a sound from the AssetBundle, but it appears that you forgot to "
                             "load the Asset Bundle first. Requested asset: '{0}'.",
                             path);
            FailLoad();
            return;
        }
        // Bundle clips are found by the sound's key; the path serves only for messages here.
        clip = loader->Find(key);
        if (!clip)
            Log::WarningFormat("You're trying to load a sound with a key: '{0}' from the AssetBundle, but it appears "
                               "that there is no sound with a given key.",
                               key);
    }
    if (!clip) {
        Log::WarningFormat("There is no sound with a key: '{0}' and a source: '{1}' at a path: '{2}'.", key,
                           entry.soundSource, path);
        FailLoad();
        return;
    }
    SetClip(std::move(clip));
    if (loaded)
        loaded(*this);
}

void CoreAudioSource::FailLoad() {
    // Leaving the registry may drop the last reference to this source.
    const auto keep = weak_from_this().lock();
    loadFailed = true;
    // A managed source without a clip can never play: it gives its pooled source and its registry place back at
    // once, and a request waiting for it ends, so that nobody waits for ever.
    if (!isManagedByAudioService)
        return;
    if (AudioService* service = audioService.Get(); service && registered)
        service->RemoveAudioSource(*this);
    registered = false;
    ReturnEngineSource();
    // EndPlayback reports through playCallback, so the parked callback moves there first. The
    // registry place and the pooled source are already given back, and EndPlayback finds nothing
    // more to return.
    if (waitingForClip) {
        waitingForClip = false;
        playCallback = std::move(pendingCallback);
        EndPlayback();
    }
}

void CoreAudioSource::SetClip(std::shared_ptr<engine::AudioClip> clip) {
    // A clip can arrive after the engine source is gone; it is then dropped.
    if (!audioSource)
        return;
    audioSource->clip = clip;
    // A negative pitch plays backwards and so has to begin at the last sample: a clip of 44100
    // samples starts at 44099.
    if (clip && audioSource->pitch < 0)
        audioSource->SetTimeSamples(clip->SampleCount() - 1);
}

// The file name is taken by value because the routine outlives the LoadClip call; a reference to
// the entry's path could dangle after the first suspension.
engine::Routine CoreAudioSource::LoadFromStreamingAssets(std::string fileName, ClipLoadedCallback loaded) {
    if (Application::StreamingAssetsPath.empty())
        Application::CacheRuntimeValues();
    const std::filesystem::path path = std::filesystem::path(Application::StreamingAssetsPath) / fileName;
    // The clip thus arrives in a later frame than the request, which gives the caller time to
    // subscribe to ClipLoaded or to call Play.
    co_await engine::NextFrame();
    std::shared_ptr<engine::AudioClip> clip;
    try {
        clip = engine::AudioClip::Load(path);
    } catch (const std::exception& error) {
        Log::Error(error.what());
        FailLoad();
        co_return;
    }
    SetClip(clip);
    if (loaded)
        loaded(*this);
    ClipLoaded.Raise();
    // A Play that came before the clip starts now, with the callback and start time it left
    // behind.
    if (waitingForClip) {
        waitingForClip = false;
        StartPlaying(std::move(pendingCallback), pendingStartTime);
    }
}

void CoreAudioSource::Play(Callback finished, float startTime) {
    // A sound without its clip reports its end at once, so that whoever waits for it is not kept waiting.
    if (loadFailed) {
        Log::ErrorFormat("Error while trying to start playing sound with a key: '{0}'.", key);
        playCallback = std::move(finished);
        EndPlayback();
        return;
    }
    // The request is parked, not refused: the streaming routine starts it when the clip arrives,
    // and for a managed source FailLoad ends it when the clip does not.
    if (audioSource && !audioSource->clip && !loadFailed) {
        waitingForClip = true;
        pendingCallback = std::move(finished);
        pendingStartTime = startTime;
        return;
    }
    StartPlaying(std::move(finished), startTime);
}

void CoreAudioSource::StartPlaying(Callback finished, float startTime) {
    if (!audioSource || !audioSource->clip) {
        Log::ErrorFormat("Error while trying to start playing sound with a key: '{0}'.", key);
        return;
    }
    // A paused or already playing sound goes on with its earlier callback and position; the
    // arguments of this call are not used.
    if (isPaused) {
        Resume();
        return;
    }
    if (audioSource->IsPlaying())
        return;
    playCallback = std::move(finished);
    // Zero leaves the position alone, which keeps the end position that SetClip chose for a
    // negative pitch.
    if (startTime > 0)
        SetTime(startTime);
    const AudioService* service = audioService.Get();
    // A muted effect would only be heard from some later point, so it ends at once and reports as usual. Music and
    // voice play on silently, to be heard from the right place when unmuted.
    if (Type() == SoundType::Sfx && service && (service->IsMuted() || service->IsMuted(SoundType::Sfx))) {
        SoundStoppedPlaying();
        return;
    }
    if (!audioSource->Enabled())
        audioSource->SetEnabled(true);
    audioSource->Play();
    // Each watch remembers the number of its start. Play, Stop and Play again within one frame
    // give starts 1 and 2: watch 1 then counts as ended, but its report is dropped because the
    // number no longer matches. Both lambdas hold a shared pointer, so the source lives as long as
    // it is watched.
    const std::uint64_t generation = ++playGeneration;
    Supervisor::Instance().Observe([self = shared_from_this(), generation] { return self->HasEnded(generation); },
                                   [self = shared_from_this(), generation] {
                                       if (self->playGeneration == generation)
                                           self->SoundStoppedPlaying();
                                   });
}

// A watch that is out of date, or whose engine source is gone, counts as ended so that it is not
// kept. The pause flag is checked besides the engine's state because a paused sound must not pass
// for a finished one.
bool CoreAudioSource::HasEnded(std::uint64_t generation) const {
    if (generation != playGeneration || !audioSource)
        return true;
    if (audioSource->IsPlaying() || isPaused)
        return false;
    // A pause of the whole application holds sounds; it does not end them.
    return !AudioService::ApplicationPaused() && AudioService::ApplicationFocused();
}

void CoreAudioSource::SoundStoppedPlaying() {
    // Leaving the registry may drop the last reference to this source.
    const auto keep = weak_from_this().lock();
    if (!audioSource) {
        EndPlayback();
        return;
    }
    // Goes on with the next entry: leave the registry, acquire an engine source, apply the
    // settings, then load. The end is reported only when the queue is empty or no engine source
    // can be had.
    if (!clipsToPlay.empty()) {
        soundData = clipsToPlay.front();
        clipsToPlay.erase(clipsToPlay.begin());
        if (AudioService* service = audioService.Get(); service && registered)
            service->RemoveAudioSource(*this);
        registered = false;
        AcquireEngineSource();
        if (!audioSource) {
            EndPlayback();
            return;
        }
        SetDefaultValuesForSound(soundData);
        // The request's callback waits for the end of the whole sequence.
        Callback finished = std::move(playCallback);
        // Set before loading, so that whichever path finishes the load finds the request: the
        // streaming routine starts it, and FailLoad ends it for a managed source.
        waitingForClip = true;
        pendingCallback = std::move(finished);
        pendingStartTime = 0;
        // The creator's clip callback belongs to the first entry, so later ones pass an empty one.
        LoadClip(soundData, [](ICoreAudioSource&) {});
        // Only a clip that loaded within the call starts here. A streaming one is still missing
        // and stays parked.
        if (waitingForClip && audioSource && audioSource->clip) {
            waitingForClip = false;
            StartPlaying(std::move(pendingCallback), 0);
        }
        return;
    }
    EndPlayback();
}

void CoreAudioSource::EndPlayback() {
    // The callback, or leaving the registry, may drop the last reference to this source.
    const auto keep = weak_from_this().lock();
    // Makes any watch of this playback out of date, so the end cannot be reported a second time.
    ++playGeneration;
    SoundPlaybackStopped.Raise();
    // The member is emptied before the call, so the callback runs once, and one that starts this
    // sound again can store a new callback without losing it.
    if (Callback finished = std::exchange(playCallback, {}))
        finished();
    // An unmanaged source keeps its engine source and its registration, ready for another Play.
    if (!isManagedByAudioService)
        return;
    if (AudioService* service = audioService.Get(); service && registered)
        service->RemoveAudioSource(*this);
    registered = false;
    ReturnEngineSource();
}

// Fades of this one sound, on unscaled time.

void CoreAudioSource::FadeIn(float fadeTime, Callback finished) {
    engine::Routine routine = FadeInRoutine(fadeTime, std::move(finished));
    // Stored before the routine starts, so that the reset at the routine's end is not overwritten
    // by a finished one, and Destroy can stop it midway.
    fade = routine;
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(routine);
}

engine::Routine CoreAudioSource::FadeInRoutine(float fadeTime, Callback finished) {
    // The current volume is the target, and it drops to zero before Play so that the start is not
    // heard at full level. With a target of 0.8, 2 seconds and frames of 0.1 seconds, each step
    // adds 0.04, about 20 frames in all. A fade time of zero or less reaches the target in one
    // step.
    const float target = volume;
    volume = 0;
    UpdateVolume();
    Play(std::move(finished), 0);
    while (volume < target) {
        const float step = fadeTime > 0 ? target * engine::Time::UnscaledDelta() / fadeTime : target;
        volume = std::clamp(volume + step, 0.f, 1.f);
        UpdateVolume();
        co_await engine::NextFrame();
    }
    volume = std::clamp(target, 0.f, 1.f);
    UpdateVolume();
    fade = {};
}

void CoreAudioSource::FadeOut(float fadeTime) {
    // A running fade is stopped first, or both routines would change the volume in every frame.
    if (fade && Core::EngineHost)
        Core::EngineHost->StopRoutine(fade);
    // Kept, so that a source destroyed before the fade ends can stop it.
    fade = FadeOutRoutine(fadeTime);
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(fade);
}

engine::Routine CoreAudioSource::FadeOutRoutine(float fadeTime) {
    // Steps are a share of the starting volume, so the fade takes the same time from any level:
    // 0.5 over 1 second in frames of 0.1 seconds loses 0.05 per frame, about 10 frames.
    const float start = volume;
    while (volume > smallestPositive) {
        const float step = fadeTime > 0 ? start * engine::Time::UnscaledDelta() / fadeTime : start;
        volume = std::clamp(volume - step, 0.f, 1.f);
        UpdateVolume();
        co_await engine::NextFrame();
    }
    // The volume is put back without waiting for another frame before Stop, so the sound does not
    // run on at its old level.
    volume = std::clamp(start, 0.f, 1.f);
    UpdateVolume();
    fade = {};
    // The last thing done here: a managed source may be released as it stops.
    Stop();
}

void CoreAudioSource::Pause() {
    if (audioSource && audioSource->IsPlaying() && !isPaused) {
        isPaused = true;
        audioSource->Pause();
    }
}

void CoreAudioSource::Resume() {
    if (audioSource && isPaused) {
        audioSource->UnPause();
        isPaused = false;
    }
}

void CoreAudioSource::Stop() {
    // HasEnded treats a paused sound as still going, so without this reset a sound stopped during
    // a pause would never report its end.
    isPaused = false;
    if (audioSource)
        audioSource->Stop();
}

void CoreAudioSource::SetAudioMixerGroup(std::shared_ptr<engine::AudioMixerGroup> group) {
    audioMixerGroup = std::move(group);
    // The flag makes the choice last: each later entry of a sequence calls
    // SetGlobalAudioMixerGroup, which then uses this group, even an empty one, in place of the
    // service's.
    overwriteAudioMixerGroup = true;
    SetOutputAudioMixerGroupInternal(audioMixerGroup);
}

void CoreAudioSource::ResetAudioMixerGroup() {
    overwriteAudioMixerGroup = false;
    audioMixerGroup.reset();
    const AudioService* service = audioService.Get();
    SetOutputAudioMixerGroupInternal(service ? service->GlobalAudioMixerGroup() : nullptr);
}

void CoreAudioSource::SetGlobalAudioMixerGroup() {
    if (overwriteAudioMixerGroup) {
        SetOutputAudioMixerGroupInternal(audioMixerGroup);
        return;
    }
    const AudioService* service = audioService.Get();
    SetOutputAudioMixerGroupInternal(service ? service->GlobalAudioMixerGroup() : nullptr);
}

void CoreAudioSource::SetOutputAudioMixerGroupInternal(const std::shared_ptr<engine::AudioMixerGroup>& group) {
    if (audioSource)
        audioSource->outputAudioMixerGroup = group;
}

// Writes the engine gain and leaves this sound's own volume untouched, so unmuting brings the
// earlier level back. Without a service or an engine source nothing changes.
void CoreAudioSource::UpdateVolume() {
    const AudioService* service = audioService.Get();
    if (!service || !audioSource)
        return;
    const SoundType type = Type();
    // A temporary mute silences outright only once its own volume has reached zero; until then it
    // works as a factor below, so that it can fade.
    const bool silent = service->IsMasterMuted() || service->IsMuted(type) || (tagMuted && tagMuted->Value()) ||
                        (service->IsTemporaryMuted() && service->TemporaryMuteVolume() <= smallestPositive);
    const auto factor = [](const std::shared_ptr<SmartProperty<float>>& property) {
        return property ? property->Value() : 1.f;
    };
    // Any mute wins over the product. Otherwise all factors multiply: an own volume of 0.8, a type
    // volume of 0.5 and a master volume of 0.5, with the rest at 1, give 0.2.
    audioSource->volume = silent ? 0.f
                                 : volume * service->GetVolume(type) * service->MasterVolume() * factor(tagVolume) *
                                       factor(tagMuteFadeVolume) * factor(typeMuteFadeVolume) *
                                       service->MuteFadeVolume() * service->TemporaryMuteVolume();
}

void CoreAudioSource::Destroy() {
    // Leaving the registry may drop the last reference to this source.
    const auto keep = weak_from_this().lock();
    // A managed source gives its engine source back through EndPlayback or FailLoad, so there is
    // nothing to destroy here.
    if (isManagedByAudioService)
        return;
    ++playGeneration;
    // A fade still running would step a source that no longer exists.
    if (fade && Core::EngineHost)
        Core::EngineHost->StopRoutine(fade);
    fade = {};
    if (AudioService* service = audioService.Get()) {
        // The handlers subscribed in Construct capture a raw this pointer and must not outlive the
        // object.
        service->InitializationSucceeded.RemoveAll(this);
        service->Deinitialized.RemoveAll(this);
        if (registered)
            service->RemoveAudioSource(*this);
    }
    registered = false;
    // An object created here is destroyed whole. On a reference object only the added component
    // goes, because the object itself came from the caller.
    if (sourceObject && sourceObject != referenceObject.Get())
        engine::Destroy(sourceObject);
    else if (audioSource)
        engine::Destroy(engine::Ref<engine::Component>(audioSource));
    audioSource = nullptr;
    sourceObject = nullptr;
}

// Pass-throughs to the engine source.

bool CoreAudioSource::IsPlaying() const {
    // Also false while a request waits for its clip, so it does not tell a finished sound from one
    // about to start.
    return audioSource && audioSource->IsPlaying();
}

void CoreAudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.f, 1.f);
    UpdateVolume();
}

float CoreAudioSource::Time() const {
    return audioSource ? audioSource->Time() : 0.f;
}

void CoreAudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, so a time of zero or more is refused. The end itself is
    // refused too: a 3 second clip takes 2.9 but not 3.
    const float length = audioSource && audioSource->clip ? audioSource->clip->Length() : 0.f;
    if (seconds < length && audioSource) {
        audioSource->SetTime(seconds);
        return;
    }
    Log::WarningFormat("Playback position you are trying to set ({0}) is greater than the Audio Clip's length ({1}).",
                       seconds, length);
}

float CoreAudioSource::SpatialBlend() const {
    return audioSource ? audioSource->spatialBlend : 0.f;
}
void CoreAudioSource::SetSpatialBlend(float blend) {
    if (audioSource)
        audioSource->spatialBlend = std::clamp(blend, 0.f, 1.f);
}
// The mix places every source in the world by its spatial blend alone; there is no separate spatializer.
bool CoreAudioSource::Spatialize() const {
    return audioSource && audioSource->spatialBlend > 0;
}
// Required by the interface, but without effect: Spatialize follows from the spatial blend, so
// SetSpatialBlend is the way to change it.
void CoreAudioSource::SetSpatialize(bool) {}
float CoreAudioSource::Pitch() const {
    return audioSource ? audioSource->pitch : 0.f;
}
void CoreAudioSource::SetPitch(float pitch) {
    // Changes the rate only; unlike SetClip it does not move the position when the pitch turns
    // negative.
    if (audioSource)
        audioSource->pitch = pitch;
}
bool CoreAudioSource::Loop() const {
    return audioSource && audioSource->loop;
}
void CoreAudioSource::SetLoop(bool loop) {
    if (audioSource)
        audioSource->loop = loop;
}
bool CoreAudioSource::Mute() const {
    return audioSource && audioSource->mute;
}
void CoreAudioSource::SetMute(bool mute) {
    if (audioSource)
        audioSource->mute = mute;
}
bool CoreAudioSource::IgnoreListenerPause() const {
    return audioSource && audioSource->ignoreListenerPause;
}
void CoreAudioSource::SetIgnoreListenerPause(bool ignore) {
    if (audioSource)
        audioSource->ignoreListenerPause = ignore;
}
std::shared_ptr<engine::AudioClip> CoreAudioSource::Clip() const {
    return audioSource ? audioSource->clip : nullptr;
}
std::int64_t CoreAudioSource::TimeSamples() const {
    return audioSource ? audioSource->TimeSamples() : 0;
}
void CoreAudioSource::SetTimeSamples(std::int64_t frames) {
    if (audioSource)
        audioSource->SetTimeSamples(frames);
}
bool CoreAudioSource::GetSpectrumData(std::span<float> samples, int channel, engine::FftWindow window) const {
    // The buffer is zeroed so that a caller who ignores the result reads silence, not values left
    // from an earlier call.
    if (!audioSource) {
        std::fill(samples.begin(), samples.end(), 0.f);
        return false;
    }
    return audioSource->GetSpectrumData(samples, channel, window);
}

} // namespace Velmoran::Audio
