/*
 * Keeps an engine source at its authored volume times the effects volume, and hands the effects
 * volume to an event. Creation captures the authored volume, which each later scaling starts from.
 * Enabling subscribes to the settings window and disabling unsubscribes, while the event component
 * reads the volume only as it is enabled.
 */
#include "presentation/audio/audio_source_volume.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "menus/settings/settings_window.h"
#include "presentation/audio/audio_config_node.h"

namespace Velmoran::Audio {

void AudioSourceVolume::OnCreate() {
    if (!source)
        source = GetComponent<engine::AudioSource>();
    if (source)
        defaultVolume = source->volume;
}

void AudioSourceVolume::OnEnable() {
    if (!source)
        return;
    holdvane::SettingsWindow::SFXChanged.Add(this, &AudioSourceVolume::SFXChanged);
    // Changes made while this was disabled were not received, so the volume is caught up here,
    // before playback can start.
    SFXChanged();
    if (playOnEnabled)
        source->Play();
}

void AudioSourceVolume::OnDisable() {
    if (source)
        holdvane::SettingsWindow::SFXChanged.Remove(this, &AudioSourceVolume::SFXChanged);
}

void AudioSourceVolume::SFXChanged() {
    if (!source)
        return;
    const float effects = Core::Audio ? Core::Audio->GetVolume(SoundType::Sfx) : 1.f;
    // Scales the captured volume, not the current one, so repeated calls do not compound: 0.8
    // authored at 0.5 effects gives 0.4 however often this runs.
    source->volume = defaultVolume * effects;
}

void AudioSourceVolume::Play() {
    if (!source)
        return;
    SFXChanged();
    source->Play();
}

void AudioSourceVolume::Describe(engine::TypeBuilder<AudioSourceVolume>& type) {
    type.Base<engine::Component>();
    type.Field("source", &AudioSourceVolume::source);
    type.Field("playOnEnabled", &AudioSourceVolume::playOnEnabled);
    type.Field("defaultVolume", &AudioSourceVolume::defaultVolume);
    type.Command("SFXChanged", &AudioSourceVolume::SFXChanged);
    type.Command("Play", &AudioSourceVolume::Play);
}

void SetSoundVolume::OnEnable() {
    if (Volume.actions.empty() || !Core::Audio)
        return;
    Volume.Initialize();
    Volume.Execute(Core::Audio->IsMuted(SoundType::Sfx) ? 0.f : Core::Audio->GetVolume(SoundType::Sfx));
}

void SetSoundVolume::Describe(engine::TypeBuilder<SetSoundVolume>& type) {
    type.Base<engine::Component>();
    type.Field("Volume", &SetSoundVolume::Volume);
}

} // namespace Velmoran::Audio
