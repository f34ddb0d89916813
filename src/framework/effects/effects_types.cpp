/*
 * Makes the effect types known to the engine's reflection: Describe overloads give the enumerators
 * their names, and one function adds the component and data classes to the type registry. The
 * classes carry their own Describe methods, so only the enums are described here.
 * RegisterEffectsTypes has to run before anything looks these classes up in the registry.
 */
#include "engine/reflect/type_builder.h"
#include "framework/effects/effect.h"
#include "framework/effects/effectors.h"
#include "framework/effects/transformations_controller.h"
#include "framework/framework_types.h"

namespace Velmoran::Effects {

// The overload takes a builder for its enum, so argument-dependent lookup finds it in the enum's
// namespace. A new enumerator needs its own entry here to get a name.
void Describe(engine::TypeBuilder<ControlMode>& type) {
    type.Value("Independent", ControlMode::Independent)
        .Value("Transition", ControlMode::Transition)
        .Value("TransitionShow", ControlMode::TransitionShow)
        .Value("TransitionHide", ControlMode::TransitionHide);
}

void Describe(engine::TypeBuilder<EffectState>& type) {
    type.Value("Idle", EffectState::Idle).Value("Forward", EffectState::Forward).Value("Reverse", EffectState::Reverse);
}

namespace Internal {

// Effector::Process runs its forward step for Play alone; any other value that reaches it takes
// the reversed step.
void Describe(engine::TypeBuilder<BehaviourType>& type) {
    type.Value("Play", BehaviourType::Play)
        .Value("PlayReverse", BehaviourType::PlayReverse)
        .Value("Wait", BehaviourType::Wait)
        .Value("Loop", BehaviourType::Loop);
}

void Describe(engine::TypeBuilder<SlideDirection>& type) {
    type.Value("Top", SlideDirection::Top)
        .Value("TopRight", SlideDirection::TopRight)
        .Value("Right", SlideDirection::Right)
        .Value("BottomRight", SlideDirection::BottomRight)
        .Value("Bottom", SlideDirection::Bottom)
        .Value("BottomLeft", SlideDirection::BottomLeft)
        .Value("Left", SlideDirection::Left)
        .Value("TopLeft", SlideDirection::TopLeft)
        .Value("Custom", SlideDirection::Custom);
}

} // namespace Internal

} // namespace Velmoran::Effects

namespace Velmoran {

// Abstract bases such as Effector and TransformEffector are listed as well, because the concrete
// effectors name them in their Describe methods. Among the effectors each base stands before the
// types derived from it; keep that order when adding one.
void RegisterEffectsTypes() {
    using namespace Effects;
    using namespace Effects::Internal;
    engine::TypeRegistry::Add<TransformationsController, EffectorData, AlphaEffectorData, UIEffectDissolveEffectorData,
                              UIEffectShinyEffectorData, UIEffectTransitionEffectorData, PlayParticleEffectorData,
                              PlaySoundEffectorData, RotateEffectorData, ScaleEffectorData, ShakeEffectorData,
                              SlideEffectorData, Effector, RendererEffector, AlphaEffector, UIImageFactorEffector,
                              UIEffectDissolveEffector, UIEffectShinyEffector, UIEffectTransitionEffector,
                              PlayParticleEffector, PlaySoundEffector, TransformEffector, RotateEffector, ScaleEffector,
                              ShakeEffector, SlideEffector, BehaviourData, EffectData, EffectDataContainer, Effect>();
}

} // namespace Velmoran
