/*
 * Gives the engine's reflection layer its view of the audio classes. Each Describe names a base
 * type, then adds data members as fields and member functions as commands, each under a string
 * name; clips and mixer groups build on Asset, sources and listeners on Component.
 * RegisterAudioTypes hands the four classes to TypeRegistry together. The strings are separate
 * from the C++ identifiers, so renaming a member leaves its reflected name as it was.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void AudioClip::Describe(TypeBuilder<AudioClip>& type) {
    type.Base<Asset>();
    // Ties the three extensions to a loader. The cast turns the loaded clip's pointer into an
    // Asset pointer that shares the same ownership, so one callback signature can serve different
    // asset classes.
    type.Attribute(AssetFiles{{".wav", ".ogg", ".flac"}, [](const std::filesystem::path& file) {
                                  return std::static_pointer_cast<Asset>(AudioClip::Load(file));
                              }});
    type.Command("Length", &AudioClip::Length);
}

void AudioMixerGroup::Describe(TypeBuilder<AudioMixerGroup>& type) {
    type.Base<Asset>();
    type.Field("parent", &AudioMixerGroup::parent);
    type.Field("volume", &AudioMixerGroup::volume);
    type.Field("pitch", &AudioMixerGroup::pitch);
}

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
    type.Base<Component>();
    type.Field("clip", &AudioSource::clip);
    type.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    type.Field("volume", &AudioSource::volume);
    type.Field("pitch", &AudioSource::pitch);
    type.Field("loop", &AudioSource::loop);
    type.Field("mute", &AudioSource::mute);
    type.Field("playOnEnable", &AudioSource::playOnEnable);
    type.Field("spatialBlend", &AudioSource::spatialBlend);
    type.Field("priority", &AudioSource::priority);
    type.Field("stereoPan", &AudioSource::stereoPan);
    type.Field("dopplerLevel", &AudioSource::dopplerLevel);
    type.Field("spread", &AudioSource::spread);
    type.Field("rolloffMode", &AudioSource::rolloffMode);
    type.Field("minDistance", &AudioSource::minDistance);
    type.Field("maxDistance", &AudioSource::maxDistance);
    type.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    type.Command("Play", &AudioSource::Play);
    type.Command("Pause", &AudioSource::Pause);
    type.Command("UnPause", &AudioSource::UnPause);
    type.Command("Stop", &AudioSource::Stop);
    type.Command("IsPlaying", &AudioSource::IsPlaying);
}

void AudioListener::Describe(TypeBuilder<AudioListener>& type) {
    type.Base<Component>();
}

// A new audio class needs its own Describe and a place in this list.
void RegisterAudioTypes() {
    TypeRegistry::Add<AudioClip, AudioMixerGroup, AudioSource, AudioListener>();
}

} // namespace engine
