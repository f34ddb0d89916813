#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"

#include <memory>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class AudioSource;
} // namespace engine

namespace holdvane {

/// The countdown that opens a match: the lights turn red one by one with a beep, then all go green, and at green the
/// cars take their controls, the match is Playing and its clock runs. One lives in the match scene; its static
/// events and flags are the match's common start signal, which bots, cameras, buttons and panels follow.
///
/// The sequence begins when the match is ready (`MultiplayerInitVoxel::MultiplayerGameReady`). One step lasts
/// `timeSpan` x 0.3 online and x 0.425 offline; light k turns red at 2k steps and green comes at 2N + 2 steps, all in
/// scaled game time, so a pause holds the lights. With the ordinary span of 1 and three lights: green after 2.4 s
/// online, 3.4 s offline.
class StartLights : public engine::Component {
public:
    /// The lights came up: the cars take their own abilities now.
    static inline engine::Event<> Appeared;
    /// Before each light, not only the first.
    static inline engine::Event<> BeforeFirstLight;
    /// The first light came on.
    static inline engine::Event<> OnFirstLight;
    /// The lights went green: the match is on.
    static inline engine::Event<> OnGreenLights;
    /// The lights were switched off and the flags cleared.
    static inline engine::Event<> Reset;

    /// A light step has begun in this sequence.
    static inline bool onBeforeFirstLight = false;
    /// The first red light has been shown. Cleared only at start-up: after a run's first match it stays true, so a
    /// reader that tests it before subscribing to `OnFirstLight` acts at once.
    static inline bool onFirstLight = false;
    static inline bool onGreenLights = false;

    /// Null outside a match.
    static engine::Ref<StartLights> Instance() { return instance; }
    static bool Exists() { return static_cast<bool>(instance); }

    /// When false the lights are not shown; the sequence still runs.
    static bool LightsVisible() { return lightsVisible; }
    static void SetLightsVisible(bool visible) { lightsVisible = visible; }

    /// Fixes the span, in seconds, from which every wait is derived; a scene created later keeps it, tutorial or not.
    static void SetLightsSequenceSpeed(float timeSpan);
    /// Back to the ordinary span of 1 s, no longer fixed.
    static void ResetLightsSequenceSpeed();
    static float TimeSpan() { return timeSpan; }

    /// Clears the flags (but `onFirstLight`), stops the sequence, switches every light off and raises `Reset`.
    void ResetGreenLight();
    /// Starts a fresh sequence, beginning with a full reset.
    void Init();
    /// Stops a running sequence.
    void Instance_RestartLevel();

    /// Raises `Appeared`.
    static void Appear() { Appeared.Raise(); }

    /// The sequence is running.
    bool IsRunning() const { return sequence && sequence.IsRunning(); }

    static void Describe(engine::TypeBuilder<StartLights>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    engine::Routine StartRaceTimer();
    void PlayClip(std::size_t index);

    engine::Ref<engine::SceneObject> lightsParent;
    std::vector<engine::Ref<engine::Image>> lights;
    std::shared_ptr<engine::Sprite> redLight;
    std::shared_ptr<engine::Sprite> greenLight;
    /// Brings the light panel in and takes it out.
    engine::Ref<Velmoran::Effects::Effect> effect;
    /// Element 0 is the beep of each red light, element 1 the green sound.
    std::vector<std::shared_ptr<engine::AudioClip>> audios;
    engine::Vector3 startpos{};

    engine::Ref<engine::AudioSource> audioSource;
    engine::Routine sequence;

    static constexpr float DefaultTimeSpan = 1.f;
    static inline float timeSpan = 0.66f;
    /// The span was fixed from outside; creation leaves it alone.
    static inline bool timeModified = false;
    static inline bool lightsVisible = true;
    static inline engine::Ref<StartLights> instance;
};

} // namespace holdvane
