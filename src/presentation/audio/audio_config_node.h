#pragma once

#include "engine/audio/audio_source.h"
#include "framework/config/config_node.h"
#include "presentation/audio/predefined_sounds.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::Audio {

/// Which volume and mute a sound follows.
enum class SoundType : std::int32_t { Sfx = 0, Music = 1, Voice = 2 };
/// The older name of the same three kinds.
using AudioType = SoundType;

/// How the entries behind one key are picked for a request.
enum class SequenceOfPlay : std::int32_t {
    PlayOneRandomSound = 0,
    PlayAllSoundsRandomlyOneByOne = 1,
    /// One entry a request, in turn; the turn is stored per key, so it goes on after a restart.
    PlayOneSound = 2,
    PlayAllSoundsOneByOne = 3,
};

/// Where a clip comes from.
struct SoundSource {
    static constexpr std::string_view Resources = "Resources";
    /// A file below the content folder's "StreamingAssets", read while the game runs.
    static constexpr std::string_view StreamingAssets = "StreamingAssets";
    /// A bundle that the game has handed to the service first.
    static constexpr std::string_view AssetBundle = "AssetBundle";

    static std::vector<std::string> GetAllSources() {
        return {std::string(Resources), std::string(StreamingAssets), std::string(AssetBundle)};
    }
};

} // namespace Velmoran::Audio

namespace Velmoran::Audio::Configuration {

/// The settings handed to the engine source that plays an entry.
struct SoundPlaybackData {
    // The mixer has no effect chains or reverb zones, so the three bypass flags and the reverb mix are kept for the
    // configuration's sake and act on nothing.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    /// Negative plays the clip backwards from its end.
    float defaultPitch = 1;
    /// The source's own volume, 0 to 1.
    float defaultVolume = 1;
    float dopplerLevel = 1;
    bool loop = false;
    int maxDistance = 500; ///< m
    int minDistance = 0;   ///< m
    int priority = 128;    ///< 0 is the most important
    float reverbZoneMix = 1;
    engine::AudioRolloffMode roloffMode = engine::AudioRolloffMode::Logarithmic;
    /// 0 is flat, 1 placed in the world; the distance settings act only above 0.
    float spatialBlend = 0;
    int spread = 0; ///< degrees
    float stereoPan = 0;

    static void Describe(engine::TypeBuilder<SoundPlaybackData>& type);
};

/// One sound entry. Several may share a key; a request for it then picks among them by the first one's sequence.
struct SoundData {
    std::string key;
    /// A resource path, a file name below the streaming folder, or a path inside a bundle.
    std::string pathToAudioFile;
    SequenceOfPlay sequenceOfPlay = SequenceOfPlay::PlayOneSound;
    SoundPlaybackData soundPlaybackData;
    /// One of the `SoundSource` names; any other gives no clip.
    std::string soundSource{Audio::SoundSource::Resources};
    /// Sounds of one tag share a volume and a mute.
    std::string tag;
    SoundType type = SoundType::Sfx;

    static void Describe(engine::TypeBuilder<SoundData>& type);
};

struct SoundGroupSoundsKeys {
    /// Member keys in the order they play.
    std::vector<std::string> keys;
    static void Describe(engine::TypeBuilder<SoundGroupSoundsKeys>& type);
};

/// A key that stands for several entries. Playing it writes its settings into those entries, where they stay.
struct SoundGroupData {
    std::string groupKey;
    bool overridePlaybackDataForSounds = false;
    SequenceOfPlay sequenceOfPlay = SequenceOfPlay::PlayOneRandomSound;
    SoundPlaybackData soundPlaybackData;
    SoundGroupSoundsKeys soundsKeys;

    static void Describe(engine::TypeBuilder<SoundGroupData>& type);
};

struct SoundTypeVolume {
    SoundType type = SoundType::Sfx;
    float volume = 1;
    static void Describe(engine::TypeBuilder<SoundTypeVolume>& type);
};

/// Every sound the game can play, with the defaults of the stored volumes: the configuration node "audio". Keys
/// are compared exactly, letter case included.
class AudioConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "audio";
    static constexpr std::string_view DefaultNodeFileName = "Audio Config Node";

    std::string Key() const override { return std::string(ConfigKey); }
    bool SupportsCache() const override { return false; }

    int audio3DPoolSize = 5;     ///< emitters made ahead for sounds bound to an object
    int audioSourcePoolSize = 5; ///< sources made ahead for sounds bound to none
    float defaultMasterVolume = 1;
    /// Must name each of the three types, or the service does not start.
    std::vector<SoundTypeVolume> defaultSoundsTypesVolumes{
        {SoundType::Sfx, 1}, {SoundType::Music, 1}, {SoundType::Voice, 1}};
    bool disableDataServiceWarning = false;
    /// The longest step of a fade, in frames at the target frame rate, so that a hitch does not jump it ahead.
    int maximumFadeStepInFrames = 3;
    std::string masterVolumeConfigurationKey = "masterVolume";
    std::string musicVolumeConfigurationKey = "musicVolume";
    PredefinedSounds predefinedSounds;
    std::string sfxVolumeConfigurationKey = "sfxVolume";
    std::vector<SoundGroupData> soundGroupsData;
    std::vector<SoundData> soundsData;
    std::string voiceVolumeConfigurationKey = "voiceVolume";

    static void Describe(engine::TypeBuilder<AudioConfigNode>& type);
};

/// More entries and groups for the node, from another part of the configuration.
struct AudioConfigNodeExtension : Config::ConfigNodeExtension {
    std::vector<SoundGroupData> soundGroupsData;
    std::vector<SoundData> soundsData;

    const engine::TypeInfo& ExtendedType() const override;
    void MergeTo(Config::ConfigNode& node) const override;
    /// Appends its lists to the node's; keys present in both stay twice.
    void MergeTo(AudioConfigNode& node) const;

    static void Describe(engine::TypeBuilder<AudioConfigNodeExtension>& type);
};

} // namespace Velmoran::Audio::Configuration
