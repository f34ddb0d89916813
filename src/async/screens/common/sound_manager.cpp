/*
 * Maps sound effects to audio keys and plays them through the audio service, passing on to
 * soundRequested what it cannot play. Play resolves the key, checks it against the audio
 * configuration, and keeps the resulting source so that Stop and LastPlayed can find it. All state
 * is static and shared by every caller: the cached configuration, the newest source per effect and
 * the listeners. Reset drops all three.
 */
#include "async/screens/common/sound_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/audio/predefined_sounds.h"

#include <algorithm>
#include <array>
#include <utility>

namespace QORVX {

using Velmoran::Core;
using Velmoran::Audio::Configuration::AudioConfigNode;

namespace {

/// Indexed by the effect's value; an empty key means the effect is not played through the audio service.
constexpr std::array<std::string_view, 21> soundKeys{
    "qorvx_drawing_loop",
    "qorvx_drawing_end",
    "",
    "qorvx_drawing_cash_shows_up",
    "qorvx_drawing_cash_blend",
    "qorvx_hard_cash_blend",
    "qorvx_drawing_avatars_clash",
    "qorvx_countdown_3",
    "qorvx_countdown_2",
    "qorvx_countdown_1",
    "qorvx_player_win",
    "qorvx_player_lose",
    "qorvx_player_draw",
    "qorvx_message_sent",
    "qorvx_message_received",
    "qorvx_rematch_message_sent",
    "qorvx_rematch_message_received",
    "qorvx_spin",
    "qorvx_collect_reward",
    "",
    "",
};

} // namespace

void Describe(engine::TypeBuilder<SoundEffect>& type) {
    using S = SoundEffect;
    type.Name("QORVX.SoundEffect");
    type.Value("OpponentDrawing", S::OpponentDrawing)
        .Value("OpponentDrawn", S::OpponentDrawn)
        .Value("OpponentDrawingCanceled", S::OpponentDrawingCanceled)
        .Value("CashShowsUp", S::CashShowsUp)
        .Value("CashBlend", S::CashBlend)
        .Value("HardCashBlend", S::HardCashBlend)
        .Value("AvatarsClash", S::AvatarsClash)
        .Value("Countdown3", S::Countdown3)
        .Value("Countdown2", S::Countdown2)
        .Value("Countdown1", S::Countdown1)
        .Value("PlayerWin", S::PlayerWin)
        .Value("PlayerLose", S::PlayerLose)
        .Value("PlayerDraw", S::PlayerDraw)
        .Value("MessageSent", S::MessageSent)
        .Value("MessageReceived", S::MessageReceived)
        .Value("RematchMessageSent", S::RematchMessageSent)
        .Value("RematchMessageReceived", S::RematchMessageReceived)
        .Value("Spin", S::Spin)
        .Value("CollectReward", S::CollectReward)
        .Value("Button", S::Button)
        .Value("BoardMoving", S::BoardMoving);
}

std::optional<std::string> SoundManager::GetKeyForSoundEffect(SoundEffect effect) {
    // The value is the index into soundKeys, so the enum and the table must keep the same order:
    // Spin is 17 and gives "qorvx_spin". A negative value turns into a huge unsigned one, so the
    // single upper check covers both ends.
    const auto index = static_cast<std::size_t>(effect);
    if (index >= soundKeys.size() || soundKeys[index].empty())
        return std::nullopt;
    return std::string(soundKeys[index]);
}

const std::shared_ptr<AudioConfigNode>& SoundManager::AudioConfig() {
    // The node is fetched on first use and kept until Reset. A null result is not final: the next
    // call tries again, so a sound asked for before the configuration exists does no lasting harm.
    if (!audioConfig && Core::Config)
        audioConfig = Core::Config->GetConfigNode<AudioConfigNode>(AudioConfigNode::ConfigKey);
    return audioConfig;
}

bool SoundManager::IsSoundInConfig(std::string_view key) {
    const auto& config = AudioConfig();
    if (!config)
        return false;
    return std::any_of(config->soundsData.begin(), config->soundsData.end(),
                       [&](const auto& sound) { return sound.key == key; });
}

void SoundManager::ButtonSound() {
    if (Core::Audio) {
        // A missing service, a different type of predefined sounds and an empty click key all end
        // at the fallback below.
        auto* predefined = dynamic_cast<Velmoran::Audio::PredefinedSounds*>(Core::Audio->PredefinedSounds());
        if (predefined && !predefined->buttonClick.key.empty()) {
            predefined->buttonClick.Play();
            return;
        }
    }
    OnSoundRequested(SoundEffect::Button);
}

void SoundManager::Play(SoundEffect effect) {
    const auto key = GetKeyForSoundEffect(effect);
    if (!Core::Audio || !key) {
        OnSoundRequested(effect);
        return;
    }
    // A key that the configuration lacks ends here in silence; unlike an effect without a key, it
    // is not offered to soundRequested.
    if (!IsSoundInConfig(*key))
        return;
    // One source is kept per effect, so a second play replaces the first and Stop reaches the
    // newest. When nothing was started the old entry is erased, or Stop would act on an earlier
    // play.
    if (auto source = Core::Audio->Play(*key))
        soundsPlayed[effect] = std::move(source);
    else
        soundsPlayed.erase(effect);
}

void SoundManager::Stop(SoundEffect effect) {
    if (!Core::Audio)
        return;
    // The entry stays in the map after stopping, so LastPlayed still returns the stopped source.
    const auto played = soundsPlayed.find(effect);
    if (played != soundsPlayed.end() && played->second)
        played->second->Stop();
}

SoundManager::Source SoundManager::LastPlayed(SoundEffect effect) {
    const auto played = soundsPlayed.find(effect);
    return played == soundsPlayed.end() ? nullptr : played->second;
}

void SoundManager::OnSoundRequested(SoundEffect effect) {
    if (!soundRequested.HasHandlers()) {
        engine::LogInfo("soundRequested not handled.");
        return;
    }
    soundRequested.Raise(effect);
}

void SoundManager::Reset() {
    // Listeners have to subscribe again after this, and the next lookup fetches the configuration
    // anew. The sources are released without a call to Stop.
    audioConfig.reset();
    soundsPlayed.clear();
    soundRequested.Clear();
}

} // namespace QORVX
