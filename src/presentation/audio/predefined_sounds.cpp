/*
 * Turns a button's sound key or a configured role into a call to the audio service, which is
 * looked up anew for each play, so that nothing plays while there is none.
 */
#include "presentation/audio/predefined_sounds.h"

#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Audio {

// An empty key ends here; any other goes on to the overload below with an empty callback.
void PredefinedSound::Play() {
    if (key.empty()) {
        Log::Error("PredefinedSound you're trying to play is undefined in the Audio Config Node.");
        return;
    }
    Play({});
}

// Without a service the callback is dropped uncalled, so a caller must not depend on it to go on.
void PredefinedSound::Play(std::function<void()> finished) {
    if (const auto service = Core::GetService<IAudioService>())
        service->Play(key, std::move(finished));
}

void PredefinedSound::Describe(engine::TypeBuilder<PredefinedSound>& type) {
    type.Field("key", &PredefinedSound::key);
}

void PredefinedSounds::Describe(engine::TypeBuilder<PredefinedSounds>& type) {
    type.Field("buttonClick", &PredefinedSounds::buttonClick);
}

void SoundParameter::Describe(engine::TypeBuilder<SoundParameter>& type) {
    type.Base<Events::EventParameterComponent>();
    type.FormerName("Velmoran.Audio.AudioParam");
    type.Field("soundKey", &SoundParameter::soundKey).Formerly("audioKey");
}

void AudioCommands::Play(engine::Ref<SoundParameter> parameter) {
    if (!parameter)
        return;
    if (const auto service = Core::GetService<IAudioService>())
        service->Play(parameter->soundKey);
}

void AudioCommands::PlayPredefinedButtonSound() {
    // Ends in the overload without a callback, so a button sound with no key is logged.
    if (const auto service = Core::GetService<IAudioService>())
        if (IPredefinedSounds* sounds = service->PredefinedSounds())
            sounds->ButtonClick().Play();
}

void AudioCommands::Describe(engine::TypeBuilder<AudioCommands>& type) {
    type.Command("Play", &AudioCommands::Play);
    type.Command("PlayPredefinedButtonSound", &AudioCommands::PlayPredefinedButtonSound);
}

} // namespace Velmoran::Audio
