/*
 * Eases the global time scale towards target on each frame of a running, unpaused match, and with
 * affectMusic derives the music's pitch from the result. SetActive(false) ends the easing and
 * restores normal speed.
 */
#include "presentation/cameras/time_scale_update.h"

#include "app/states/gameplay_state.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "match/game_manager.h"
#include "presentation/audio/core_audio_source.h"

#include <algorithm>

namespace holdvane {

namespace {
constexpr const char* mixerPath = "Audio/Mixer/Master";
}

float TimeScaleUpdate::PitchFor(float timeScale) {
    // A scale of 0.4 gives 0.7; scales above 1 keep the normal pitch of 1.
    return 0.5f + 0.5f * std::clamp(timeScale, 0.f, 1.f);
}

void TimeScaleUpdate::SetMusicPitch(float pitch) {
    if (const auto& music = GameplayState::MusicSource())
        music->SetPitch(pitch);
    if (const auto mixer = engine::Resources::Load<engine::AudioMixerGroup>(mixerPath))
        mixer->Mixer().SetFloat("Pitch", pitch);
}

void TimeScaleUpdate::OnFrame() {
    const auto match = GameManager::Instance();
    if (!match || match->State() != GameState::Playing || match->IsPaused())
        return;
    // Starting from 1 with target 0.2 and speed 0.05, the scale goes to 0.96, then 0.922. Clamping
    // speed prevents a step beyond the target.
    const float scale = engine::Time::Scale() + (target - engine::Time::Scale()) * std::clamp(speed, 0.f, 1.f);
    engine::Time::SetScale(scale);
    if (affectMusic)
        SetMusicPitch(PitchFor(scale));
}

void TimeScaleUpdate::SetActive(bool on) {
    // Disabled before the reset, so no later OnFrame pulls the scale away from 1 again.
    SetEnabled(on);
    if (on)
        return;
    engine::Time::SetScale(1);
    if (affectMusic)
        SetMusicPitch(1);
}

void TimeScaleUpdate::OnDestroy() {
    SetMusicPitch(1);
}

void TimeScaleUpdate::Describe(engine::TypeBuilder<TimeScaleUpdate>& type) {
    type.Base<engine::Component>();
    type.Field("target", &TimeScaleUpdate::target);
    type.Field("speed", &TimeScaleUpdate::speed);
    type.Field("affectMusic", &TimeScaleUpdate::affectMusic);
    type.Command("SetActive", &TimeScaleUpdate::SetActive);
    type.Command("SetTarget", &TimeScaleUpdate::SetTarget);
    type.Command("SetSpeed", &TimeScaleUpdate::SetSpeed);
}

} // namespace holdvane
