#pragma once

#include "framework/events/inspector_event.h"

#include <functional>
#include <string>

namespace Velmoran::Audio {

/// A sound that screens play by role rather than by key.
class IPredefinedSound {
public:
    virtual ~IPredefinedSound() = default;
    /// Logs an error when no key is configured.
    virtual void Play() = 0;
    /// Hands the key to the service as it is, which reports a missing one.
    virtual void Play(std::function<void()> finished) = 0;
};

class IPredefinedSounds {
public:
    virtual ~IPredefinedSounds() = default;
    virtual IPredefinedSound& ButtonClick() = 0;
};

struct PredefinedSound : IPredefinedSound {
    std::string key;

    void Play() override;
    void Play(std::function<void()> finished) override;

    static void Describe(engine::TypeBuilder<PredefinedSound>& type);
};

struct PredefinedSounds : IPredefinedSounds {
    PredefinedSound buttonClick;

    IPredefinedSound& ButtonClick() override { return buttonClick; }

    static void Describe(engine::TypeBuilder<PredefinedSounds>& type);
};

/// The sound key that a button's `AudioCommands.Play` plays.
class SoundParameter : public Events::EventParameterComponent {
public:
    std::string soundKey;
    static void Describe(engine::TypeBuilder<SoundParameter>& type);
};

/// What buttons bind to play sounds.
class AudioCommands {
public:
    static void Play(engine::Ref<SoundParameter> parameter);
    static void PlayPredefinedButtonSound();
    static void Describe(engine::TypeBuilder<AudioCommands>& type);
};

} // namespace Velmoran::Audio
