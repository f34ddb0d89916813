#pragma once

#include "engine/scene/component.h"
#include "framework/events/inspector_event.h"

namespace engine {
class AudioSource;
}

namespace Velmoran::Audio {

/// Keeps an engine source placed in a scene at its authored volume times the game's effects volume, following the
/// settings window's changes. Mutes are not applied here.
class AudioSourceVolume : public engine::Component {
public:
    /// Reapplies the volume.
    void SFXChanged();
    /// Reapplies the volume and starts the source.
    void Play();

    /// Found on the same object when not set.
    engine::Ref<engine::AudioSource> source;
    /// Starts the source whenever this is enabled.
    bool playOnEnabled = false;
    /// The source's own volume when this was created.
    float defaultVolume = 1;

    static void Describe(engine::TypeBuilder<AudioSourceVolume>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

/// Hands the effects volume, or 0 while effects are muted, to its event whenever it is enabled.
class SetSoundVolume : public engine::Component {
public:
    Events::TypedEvent<float> Volume;

    static void Describe(engine::TypeBuilder<SetSoundVolume>& type);

private:
    void OnEnable() override;
};

} // namespace Velmoran::Audio
