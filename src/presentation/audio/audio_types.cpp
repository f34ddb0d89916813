/*
 * Registers the audio enums, configuration data, services and components with the engine's type
 * registry in one call. The using directives let the list name types of nested namespaces
 * unqualified. AudioSourceVolume and SetSoundVolume describe their own fields in a static Describe
 * that takes a type builder.
 */
#include "engine/reflect/type_builder.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/audio_source_volume.h"
#include "presentation/audio/dynamic_audio_listener_service.h"
#include "presentation/audio/predefined_sounds.h"
#include "presentation/audio/supervisor.h"
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterAudioTypes() {
    using namespace Velmoran;
    using namespace Velmoran::Audio;
    using namespace Velmoran::Audio::Configuration;
    engine::TypeRegistry::Add<SoundType, SequenceOfPlay, SoundPlaybackData, SoundData, SoundGroupSoundsKeys,
                              SoundGroupData, SoundTypeVolume, PredefinedSound, PredefinedSounds, AudioConfigNode,
                              AudioConfigNodeExtension, SoundParameter, AudioCommands, AudioService, Supervisor,
                              AudioSourceVolume, SetSoundVolume, DynamicAudioListener, DynamicAudioListenerService>();
}

} // namespace holdvane
