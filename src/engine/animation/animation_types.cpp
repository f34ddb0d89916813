#include "engine/animation/animator.h"
#include "engine/animation/timeline.h"
#include "engine/animation/virtual_camera.h"
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/transform.h"

namespace engine {

void CameraLens::Describe(TypeBuilder<CameraLens>& type) {
    type.Field("fieldOfView", &CameraLens::fieldOfView);
    type.Field("orthographicSize", &CameraLens::orthographicSize);
    type.Field("nearClipPlane", &CameraLens::nearClipPlane);
    type.Field("farClipPlane", &CameraLens::farClipPlane);
    type.Field("dutch", &CameraLens::dutch);
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& type) {
    type.Base<Component>();
    type.Field("priority", &VirtualCamera::priority);
    type.Field("follow", &VirtualCamera::follow);
    type.Field("lookAt", &VirtualCamera::lookAt);
    type.Field("lens", &VirtualCamera::lens);
    type.Field("binding", &VirtualCamera::binding);
    type.Field("followOffset", &VirtualCamera::followOffset);
    type.Field("damping", &VirtualCamera::damping);
    type.Field("yawDamping", &VirtualCamera::yawDamping);
    type.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
    type.Field("lookAtDamping", &VirtualCamera::lookAtDamping);
    type.Field("avoidObstacles", &VirtualCamera::avoidObstacles);
    type.Field("collideAgainst", &VirtualCamera::collideAgainst);
    type.Field("cameraRadius", &VirtualCamera::cameraRadius);
    type.Field("minimumDistanceFromTarget", &VirtualCamera::minimumDistanceFromTarget);
    type.Field("bodyClearance", &VirtualCamera::bodyClearance);
    type.Field("leastDistanceKept", &VirtualCamera::leastDistanceKept);
    type.Command("SnapToGoal", &VirtualCamera::SnapToGoal);
}

void CameraTargetGroup::Member::Describe(TypeBuilder<Member>& type) {
    type.Field("target", &Member::target);
    type.Field("weight", &Member::weight);
    type.Field("radius", &Member::radius);
}

void CameraTargetGroup::Describe(TypeBuilder<CameraTargetGroup>& type) {
    type.Base<Component>();
    type.Field("targets", &CameraTargetGroup::targets);
    type.Command("IsEmpty", &CameraTargetGroup::IsEmpty);
}

void CameraBlend::Describe(TypeBuilder<CameraBlend>& type) {
    type.Field("style", &CameraBlend::style);
    type.Field("time", &CameraBlend::time);
}

void CameraBrain::Describe(TypeBuilder<CameraBrain>& type) {
    type.Base<Component>();
    type.Field("defaultBlend", &CameraBrain::defaultBlend);
    type.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

void TransformKey::Describe(TypeBuilder<TransformKey>& type) {
    type.Field("time", &TransformKey::time);
    type.Field("position", &TransformKey::position);
    type.Field("rotation", &TransformKey::rotation);
}

void SignalKey::Describe(TypeBuilder<SignalKey>& type) {
    type.Field("time", &SignalKey::time);
    type.Field("signal", &SignalKey::signal);
}

void TimelineTrack::Describe(TypeBuilder<TimelineTrack>& type) {
    type.Field("name", &TimelineTrack::name);
    type.Field("keys", &TimelineTrack::keys);
    type.Field("signals", &TimelineTrack::signals);
    type.Field("interpolation", &TimelineTrack::interpolation);
    type.Field("local", &TimelineTrack::local);
}

void TimelineAsset::Describe(TypeBuilder<TimelineAsset>& type) {
    type.Base<Asset>();
    type.Field("tracks", &TimelineAsset::tracks);
    type.Field("duration", &TimelineAsset::duration);
}

void SignalReaction::Describe(TypeBuilder<SignalReaction>& type) {
    type.Field("signal", &SignalReaction::signal);
    type.Field("calls", &SignalReaction::calls);
}

void TimelineDirector::Describe(TypeBuilder<TimelineDirector>& type) {
    type.Base<Component>();
    type.Field("timeline", &TimelineDirector::timeline);
    type.Field("bindings", &TimelineDirector::bindings);
    type.Field("reactions", &TimelineDirector::reactions);
    type.Field("wrapMode", &TimelineDirector::wrapMode);
    type.Field("updateMode", &TimelineDirector::updateMode);
    type.Field("playOnEnable", &TimelineDirector::playOnEnable);
    type.Command("Play", &TimelineDirector::Play);
    type.Command("Pause", &TimelineDirector::Pause);
    type.Command("Resume", &TimelineDirector::Resume);
    type.Command("Stop", &TimelineDirector::Stop);
}

void AnimatorStateBehaviour::Describe(TypeBuilder<AnimatorStateBehaviour>&) {}

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& type) {
    type.Field("name", &AnimatorParameter::name);
    type.Field("kind", &AnimatorParameter::kind);
    type.Field("defaultFloat", &AnimatorParameter::defaultFloat);
    type.Field("defaultInt", &AnimatorParameter::defaultInt);
    type.Field("defaultBool", &AnimatorParameter::defaultBool);
}

void AnimatorCondition::Describe(TypeBuilder<AnimatorCondition>& type) {
    type.Field("parameter", &AnimatorCondition::parameter);
    type.Field("mode", &AnimatorCondition::mode);
    type.Field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& type) {
    type.Field("destination", &AnimatorTransition::destination);
    type.Field("conditions", &AnimatorTransition::conditions);
    type.Field("hasExitTime", &AnimatorTransition::hasExitTime);
    type.Field("exitTime", &AnimatorTransition::exitTime);
}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& type) {
    type.Field("name", &AnimatorState::name);
    type.Field("length", &AnimatorState::length);
    type.Field("speed", &AnimatorState::speed);
    type.Field("speedParameter", &AnimatorState::speedParameter);
    type.Field("loop", &AnimatorState::loop);
    type.Field("transitions", &AnimatorState::transitions);
    type.Field("behaviours", &AnimatorState::behaviours);
}

void AnimatorController::Describe(TypeBuilder<AnimatorController>& type) {
    type.Base<Asset>();
    type.Field("parameters", &AnimatorController::parameters);
    type.Field("states", &AnimatorController::states);
    type.Field("anyStateTransitions", &AnimatorController::anyStateTransitions);
    type.Field("defaultState", &AnimatorController::defaultState);
}

void Animator::Describe(TypeBuilder<Animator>& type) {
    type.Base<Component>();
    type.Field("controller", &Animator::controller);
    type.Field("speed", &Animator::speed);
}

void RegisterAnimationTypes() {
    TypeRegistry::Add<VirtualCamera, CameraTargetGroup, CameraBrain, TimelineAsset, TimelineDirector,
                      AnimatorStateBehaviour, AnimatorController, Animator>();
}

} // namespace engine
