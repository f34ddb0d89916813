#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/reflect/type_of.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"
#include "framework/effects/effector_data.h"
#include "framework/effects/effectors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran {
class ComponentWatcher;
}

namespace Velmoran::Effects {

class Effector;

/// How an effect is driven: by scripts, or by the effect group of its UI element on show, on hide or on both.
enum class ControlMode : std::int32_t { Independent = 0, Transition = 1, TransitionShow = 2, TransitionHide = 3 };
enum class EffectState : std::int32_t { Idle = 0, Forward = 1, Reverse = 2 };
void Describe(engine::TypeBuilder<ControlMode>& type);
void Describe(engine::TypeBuilder<EffectState>& type);

namespace Internal {

enum class BehaviourType : std::int32_t { Play = 0, PlayReverse = 1, Wait = 2, Loop = 3 };
void Describe(engine::TypeBuilder<BehaviourType>& type);

/// One segment of an effect's timeline, spanning part of its 0..1 progress.
struct BehaviourData {
    BehaviourType behaviour = BehaviourType::Play;
    float lifetimeStart = 0;
    float lifetimeEnd = 1;
    bool editorPriority = false; ///< authoring aid only
    /// For a `Loop` segment, the passes of a whole play; 0 loops without end.
    int loopCount = 0;

    static void Describe(engine::TypeBuilder<BehaviourData>& type);
};

/// The run-time state of one segment.
class EffectBehaviour {
public:
    explicit EffectBehaviour(BehaviourData data) : Data(data) {}

    /// Takes the segment's own progress at effect progress `p`: 0 before its span, 1 after it.
    void Resolve(float p);
    bool ShouldProcess() const { return lastProgress != Progress; }
    /// Keeps `LoopCount`, so a play stopped part-way carries its passes into the next.
    void Reset();

    BehaviourData Data;
    float Progress = 0;
    int LoopCount = 0;

private:
    float lastProgress = -1;
};

/// The authored description of one effect.
struct EffectData {
    /// t² on [0, 1].
    engine::Curve mainEffectCurve{{{0, 0, 0, 0}, {1, 1, 2, 2}}};
    /// True: advances by the unscaled frame time.
    bool ignoreTimeScale = true;
    float durationTime = 1; ///< seconds
    bool reverseDurationTimeEqual = true;
    float reverseDurationTime = 1; ///< seconds
    std::vector<EffectorData> effectorData;
    std::vector<BehaviourData> behaviour;

    /// A working copy of the curve, the time-scale choice, the segments and the effector records; the durations
    /// keep their defaults.
    EffectData MemberwiseClone() const;

    static void Describe(engine::TypeBuilder<EffectData>& type);
};

/// Effect data that several effects share: a preset, authored as an asset.
struct EffectDataContainer : engine::Asset {
    std::shared_ptr<EffectData> data;

    static void Describe(engine::TypeBuilder<EffectDataContainer>& type);
};

} // namespace Internal

/// Animates its object over time from its data: adds one effector per effector record and tells each, on every
/// step, the progress of the active timeline segment. An `Independent` effect is played by scripts; a transition
/// effect is driven by its UI element's effect group through `SetProgress`, and refuses the play commands with a
/// warning. The per-frame routine runs on the engine host service; without one the effect stands still.
class Effect : public engine::Component {
public:
    void Play();
    void PlayReverse();
    /// Stops and resets; the object keeps its last look.
    void Stop();
    /// Stops but keeps the routine, so that a later play continues where it stood.
    void Pause();
    void Restart();
    /// The current pass of a `Loop` segment becomes the last.
    void StopLoop();
    void CancelLoop() { StopLoop(); }
    /// Puts every segment at its end at once; no event.
    void Skip();
    /// Puts every segment and effector at its start.
    void ResetEffect();
    /// Applies the timeline at effect progress `t`; of the segments that change, only the first visited is applied.
    void SetProgress(float t);
    void Initialize();

    template <class T>
    engine::Ref<T> GetEffector() {
        Initialize();
        for (const engine::Ref<Effector>& effector : effectors)
            if (effector && &effector->GetType() == &engine::TypeOf<T>())
                return engine::Ref<T>(static_cast<T*>(effector.Get()));
        return {};
    }

    static engine::Ref<Effect> GetEffectWithTag(const engine::SceneObject& object, std::string_view tag);

    float DurationTime() const;
    void SetDurationTime(float seconds);
    float ReverseDurationTime() const;
    bool IsPlaying() const { return isPlaying; }
    EffectState State() const { return state; }
    float Progress() const { return progress; }
    const Internal::EffectData& Data() const;
    Internal::EffectData& Data();
    engine::SceneObject& ExecutingObject() const;
    const std::vector<engine::Ref<Effector>>& Effectors() const { return effectors; }
    const std::vector<Internal::EffectBehaviour>& Behaviours() const { return behaviours; }

    engine::Event<> PlayFinished;
    engine::Event<> PlayReverseFinished;

    std::shared_ptr<Internal::EffectDataContainer> container;
    Internal::EffectData data;
    ControlMode controlMode = ControlMode::Independent;
    /// None: the effect's own object.
    engine::Ref<engine::SceneObject> targetObject;
    float durationTime = 1;
    bool reverseDurationTimeEqual = true;
    float reverseDurationTime = 1;
    bool playAutomatically = false;
    /// True: the three duration fields above win over the data's.
    bool overrideDataTime = true;
    std::string effectTag;

    static void Describe(engine::TypeBuilder<Effect>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    bool RefuseIfTransition() const;
    void InternalPlay(EffectState target);
    void StartProcessRoutine();
    void StopProcessRoutine();
    void CreateEffectors();
    void CreateBehaviours();
    void Apply(const Internal::EffectBehaviour& segment);
    void ResetState();
    float DeltaTime() const;
    float DirectedProgress() const { return state == EffectState::Forward ? progress : 1 - progress; }
    engine::Routine ProcessRoutine();

    bool wasPaused = false;
    bool triggerLoop = true;
    bool isPlaying = false;
    EffectState state = EffectState::Idle;
    float progress = 0;
    bool effectorsCreated = false;
    std::vector<engine::Ref<Effector>> effectors;
    std::vector<Internal::EffectBehaviour> behaviours;
    engine::Routine processRoutine;
    bool isInitialized = false;
};

/// Drives the transition effects of one UI element and its descendants that no nested UI element hides: forward on
/// show, backward on hide. The routine runs on the root component.
class EffectGroup {
public:
    explicit EffectGroup(engine::Ref<engine::Component> rootBehaviour) : rootBehaviour(rootBehaviour) {}
    EffectGroup(const EffectGroup&) = delete;
    EffectGroup& operator=(const EffectGroup&) = delete;
    ~EffectGroup();

    void PlayShowTransition(std::function<void()> success, std::function<void()> fail);
    void PlayHideTransition(std::function<void()> success, std::function<void()> fail);
    void PlayImmediateShowTransition();
    void PlayImmediateHideTransition();
    /// Ends the running transition where it stands; its success callback still runs.
    void StopTransition();
    void ResetStatus();

    EffectState Mode() const { return currentTransitionMode; }
    float Progress() const { return progress; }
    const std::vector<engine::Ref<Effect>>& Effects() const { return effects; }

    float ShowTransitionTime = 0; ///< seconds
    float HideTransitionTime = 0; ///< seconds

private:
    /// No frame advances the transition by more than this, so a long frame never skips it.
    static constexpr float maxStep = 0.1f;

    void StartTransition(EffectState target, std::function<void()> success, std::function<void()> fail);
    bool Drives(const Effect& effect) const;
    void RecacheEffects();
    void FinalizeEffect(bool setProgress);
    void WarnMissingRoot() const;
    /// Runs on the root component, and ends at once when the group is gone.
    static engine::Routine TransitionRoutine(EffectGroup* group, std::shared_ptr<bool> alive);
    bool StepTransition(bool first);

    float progress = 0;
    EffectState currentTransitionMode = EffectState::Idle;
    std::function<void()> successCallback;
    std::function<void()> failCallback;
    std::vector<engine::Ref<Effect>> effects;
    engine::Routine transitionEnumerator;
    engine::Ref<engine::Component> rootBehaviour;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Velmoran::Effects
