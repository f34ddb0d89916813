#pragma once

#include "engine/core/event.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmoran::Audio {
class ICoreAudioSource;
namespace Configuration {
class AudioConfigNode;
}
} // namespace Velmoran::Audio

namespace engine {
template <class T>
class TypeBuilder;
}

namespace QORVX {

/// The sounds of the competitive screens. Those with an audio key are played through the audio service; the rest
/// are handed to whoever listens to `SoundManager::soundRequested`.
enum class SoundEffect : std::int32_t {
    OpponentDrawing = 0,
    OpponentDrawn = 1,
    OpponentDrawingCanceled = 2,
    CashShowsUp = 3,
    CashBlend = 4,
    HardCashBlend = 5,
    AvatarsClash = 6,
    Countdown3 = 7,
    Countdown2 = 8,
    Countdown1 = 9,
    PlayerWin = 10,
    PlayerLose = 11,
    PlayerDraw = 12,
    MessageSent = 13,
    MessageReceived = 14,
    RematchMessageSent = 15,
    RematchMessageReceived = 16,
    Spin = 17,
    CollectReward = 18,
    Button = 19,
    BoardMoving = 20,
};

void Describe(engine::TypeBuilder<SoundEffect>& type);

/// Plays the competitive screens' sounds by effect. Every button of those screens calls `ButtonSound` first.
class SoundManager {
public:
    using Source = std::shared_ptr<Velmoran::Audio::ICoreAudioSource>;

    /// The audio service's button click when it has one configured; otherwise the request goes to `soundRequested`.
    static void ButtonSound();
    /// Plays the effect's key when the audio configuration knows it. An effect without a key, or no audio service,
    /// goes to `soundRequested`; a key missing from the configuration plays nothing.
    static void Play(SoundEffect effect);
    /// Stops the effect's last play; nothing when it was never played.
    static void Stop(SoundEffect effect);
    static bool IsSoundInConfig(std::string_view key);
    /// None for the effects that are not played through the audio service.
    static std::optional<std::string> GetKeyForSoundEffect(SoundEffect effect);
    /// Raises `soundRequested`, or logs that nobody handled it.
    static void OnSoundRequested(SoundEffect effect);

    /// Forgets the configuration, the played sources and every listener.
    static void Reset();

    /// For the effects this class cannot play itself.
    static inline engine::Event<SoundEffect> soundRequested;

private:
    static const std::shared_ptr<Velmoran::Audio::Configuration::AudioConfigNode>& AudioConfig();

    static inline std::shared_ptr<Velmoran::Audio::Configuration::AudioConfigNode> audioConfig;
    static inline std::map<SoundEffect, Source> soundsPlayed;
};

} // namespace QORVX
