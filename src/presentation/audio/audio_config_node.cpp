/*
 * Describes the audio configuration's types to the engine's reflection and merges extra entries
 * into the audio node. Each `Describe` pairs a name with a member, and some also give the name
 * that the type or field had before. The names are plain strings, so renaming a C++ member does
 * not change them. An extension reports which node type it extends, and its merge appends its
 * sounds and groups to that node's lists.
 */
#include "presentation/audio/audio_config_node.h"

#include "engine/reflect/type_builder.h"

namespace Velmoran::Audio::Configuration {

// Covers each member of the struct, the bypass flags and the reverb mix included, although the
// mixer does not act on those. A new member needs a line of its own here to be part of the
// description.
void SoundPlaybackData::Describe(engine::TypeBuilder<SoundPlaybackData>& type) {
    type.FormerName("Velmoran.Audio.Configuration.AudioAdditionalData");
    type.Field("bypassEffects", &SoundPlaybackData::bypassEffects);
    type.Field("bypassListenerEffects", &SoundPlaybackData::bypassListenerEffects);
    type.Field("bypassReverbZones", &SoundPlaybackData::bypassReverbZones);
    type.Field("defaultPitch", &SoundPlaybackData::defaultPitch);
    type.Field("defaultVolume", &SoundPlaybackData::defaultVolume);
    type.Field("dopplerLevel", &SoundPlaybackData::dopplerLevel);
    type.Field("loop", &SoundPlaybackData::loop);
    type.Field("maxDistance", &SoundPlaybackData::maxDistance);
    type.Field("minDistance", &SoundPlaybackData::minDistance);
    type.Field("priority", &SoundPlaybackData::priority);
    type.Field("reverbZoneMix", &SoundPlaybackData::reverbZoneMix);
    // The registered name is spelled just like the member. Changing the string changes the name by
    // which the description knows the field, which renaming the member alone does not.
    type.Field("roloffMode", &SoundPlaybackData::roloffMode);
    type.Field("spatialBlend", &SoundPlaybackData::spatialBlend);
    type.Field("spread", &SoundPlaybackData::spread);
    type.Field("stereoPan", &SoundPlaybackData::stereoPan);
}

void SoundData::Describe(engine::TypeBuilder<SoundData>& type) {
    type.FormerName("Velmoran.Audio.Configuration.AudioData");
    type.Field("key", &SoundData::key);
    type.Field("pathToAudioFile", &SoundData::pathToAudioFile);
    type.Field("sequenceOfPlay", &SoundData::sequenceOfPlay);
    // The field is registered under its present name, with the earlier one given beside it.
    type.Field("soundPlaybackData", &SoundData::soundPlaybackData).Formerly("additionalData");
    type.Field("soundSource", &SoundData::soundSource);
    type.Field("tag", &SoundData::tag);
    type.Field("type", &SoundData::type);
}

void SoundGroupSoundsKeys::Describe(engine::TypeBuilder<SoundGroupSoundsKeys>& type) {
    type.FormerName("Velmoran.Audio.Configuration.AudioGroupKeys");
    type.Field("keys", &SoundGroupSoundsKeys::keys).Formerly("audioKeys");
}

void SoundGroupData::Describe(engine::TypeBuilder<SoundGroupData>& type) {
    type.FormerName("Velmoran.Audio.Configuration.AudioGroupKeysData");
    type.Field("groupKey", &SoundGroupData::groupKey);
    type.Field("overridePlaybackDataForSounds", &SoundGroupData::overridePlaybackDataForSounds);
    type.Field("sequenceOfPlay", &SoundGroupData::sequenceOfPlay);
    type.Field("soundPlaybackData", &SoundGroupData::soundPlaybackData);
    type.Field("soundsKeys", &SoundGroupData::soundsKeys);
}

void SoundTypeVolume::Describe(engine::TypeBuilder<SoundTypeVolume>& type) {
    type.FormerName("Velmoran.Audio.Configuration.AudioTypesVolume");
    type.Field("type", &SoundTypeVolume::type);
    type.Field("volume", &SoundTypeVolume::volume);
}

// The node's key and default file name are constants of the class and not fields, so they are not
// registered.
void AudioConfigNode::Describe(engine::TypeBuilder<AudioConfigNode>& type) {
    using Node = AudioConfigNode;
    // Names the base class, so that the description ties this type to `ConfigNode`.
    type.Base<Config::ConfigNode>();
    type.Field("audio3DPoolSize", &Node::audio3DPoolSize);
    type.Field("audioSourcePoolSize", &Node::audioSourcePoolSize);
    type.Field("defaultMasterVolume", &Node::defaultMasterVolume);
    type.Field("defaultSoundsTypesVolumes", &Node::defaultSoundsTypesVolumes).Formerly("defaultAudioTypesVolumes");
    type.Field("disableDataServiceWarning", &Node::disableDataServiceWarning);
    type.Field("maximumFadeStepInFrames", &Node::maximumFadeStepInFrames);
    type.Field("masterVolumeConfigurationKey", &Node::masterVolumeConfigurationKey);
    type.Field("musicVolumeConfigurationKey", &Node::musicVolumeConfigurationKey);
    type.Field("predefinedSounds", &Node::predefinedSounds);
    type.Field("sfxVolumeConfigurationKey", &Node::sfxVolumeConfigurationKey);
    type.Field("soundGroupsData", &Node::soundGroupsData).Formerly("audioGroupKeysData");
    type.Field("soundsData", &Node::soundsData).Formerly("audioData");
    type.Field("voiceVolumeConfigurationKey", &Node::voiceVolumeConfigurationKey);
}

// Must name the same type that `MergeTo` casts to, since a node of another type is passed over
// there.
const engine::TypeInfo& AudioConfigNodeExtension::ExtendedType() const {
    return engine::TypeOf<AudioConfigNode>();
}

// A node that is not an `AudioConfigNode` is left unchanged, without a message. The inner call
// passes the derived type and so picks the other overload; passing `node` itself would call this
// method again without end.
void AudioConfigNodeExtension::MergeTo(Config::ConfigNode& node) const {
    if (auto* audio = Extended<AudioConfigNode>(node))
        MergeTo(*audio);
}

// The node's own entries stay in front: three sounds merged with two give five, the extension's at
// indexes 3 and 4. The order matters for a shared key, whose first entry decides the sequence of
// play. Entries are copied, so the extension keeps its lists, and merging it twice appends them
// twice. Volumes, pool sizes and the other settings are not touched.
void AudioConfigNodeExtension::MergeTo(AudioConfigNode& node) const {
    node.soundsData.insert(node.soundsData.end(), soundsData.begin(), soundsData.end());
    node.soundGroupsData.insert(node.soundGroupsData.end(), soundGroupsData.begin(), soundGroupsData.end());
}

void AudioConfigNodeExtension::Describe(engine::TypeBuilder<AudioConfigNodeExtension>& type) {
    type.Field("soundGroupsData", &AudioConfigNodeExtension::soundGroupsData).Formerly("audioGroupKeysData");
    type.Field("soundsData", &AudioConfigNodeExtension::soundsData).Formerly("audioData");
}

} // namespace Velmoran::Audio::Configuration
