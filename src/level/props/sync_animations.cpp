/*
 * Keeps objects with the same key in step by computing their animation in one routine for the
 * group. Each frame the routine locks the group's collector, works out a value for each controller
 * from the clock and its place in the list, then has the collector apply the frame; the ApplyFrame
 * methods copy a controller's value to a transform or particle system. The two material components
 * use no collector: each class keeps a list of claimed keys, and the component that claimed a key
 * runs the routine that writes to the material.
 */
#include "level/props/sync_animations.h"

#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "level/props/synced_animation_impl.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

using Velmoran::ProgressHandlers;
using Velmoran::ProgressHandlerType;

/// The creating member's settings, copied when a key's routine starts: the routine must not reach back to a member
/// that may be destroyed while the key lives on.
struct Sweep {
    float duration;
    ProgressHandlers::ProgressHandler shape;
    float (*ease)(float);
    engine::Vector3 from, to;
};

// Spreads the controllers evenly: four get 0, 0.25, 0.5 and 0.75, and none reaches 1. `count` is
// never zero here, as callers ask only from inside a loop over the controllers.
float Phase(std::size_t index, std::size_t count) {
    return static_cast<float>(index) / static_cast<float>(count);
}

// The shape turns the clock into progress, the ease bends it, and the result mixes the two ends
// without a clamp, so an ease beyond 1 would overshoot `to`. Between 0 and 2, an eased 0.25 gives
// 0.5.
engine::Vector3 Eased(const Sweep& sweep, std::size_t index, std::size_t count, float now) {
    const float p = sweep.shape(sweep.duration, Phase(index, count), now);
    return sweep.from + (sweep.to - sweep.from) * sweep.ease(p);
}

template <class Controller>
engine::Routine Bob(std::weak_ptr<SyncedAnimationControllerCollector<Controller>> weak, Sweep sweep) {
    // The weak pointer lets the group end its routine: the lock is held through the wait below and
    // dropped on resuming, so once nothing else owns the collector the next lock fails and the
    // loop ends.
    while (const auto collector = weak.lock()) {
        const float now = engine::Time::Now();
        const std::size_t count = collector->controllers.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto& controller = *collector->controllers[i];
            // Chosen at compile time: a controller with a `scale` member gets that, any other must
            // have `position`.
            if constexpr (requires { controller.scale; })
                controller.scale = Eased(sweep, i, count, now);
            else
                controller.position = Eased(sweep, i, count, now);
        }
        collector->ApplyAllFrames();
        co_await engine::NextFrame();
    }
}

// What a rotation routine needs, copied for the same reason as Sweep. There is no ease: the
// shape's progress scales the degrees directly.
struct Spin {
    float duration;
    ProgressHandlers::ProgressHandler shape;
    engine::Vector3 degrees;
};

engine::Routine Turn(std::weak_ptr<SyncedAnimationControllerCollector<SyncRotationAnimationController>> weak,
                     Spin spin) {
    while (const auto collector = weak.lock()) {
        // One reading of the clock serves the whole group, so its members differ by phase alone.
        const float now = engine::Time::Now();
        const std::size_t count = collector->controllers.size();
        for (std::size_t i = 0; i < count; ++i)
            collector->controllers[i]->rotation =
                UnclampedEulerLerp(spin.degrees, spin.shape(spin.duration, Phase(i, count), now));
        collector->ApplyAllFrames();
        co_await engine::NextFrame();
    }
}

engine::Routine
BobAndTurn(std::weak_ptr<SyncedAnimationControllerCollector<SyncPositionRotationAnimationController>> weak, Sweep sweep,
           Spin spin) {
    while (const auto collector = weak.lock()) {
        const float now = engine::Time::Now();
        const std::size_t count = collector->controllers.size();
        // Position and rotation are filled in one pass, so a single ApplyAllFrames shows both from
        // the same instant. Only the position is eased.
        for (std::size_t i = 0; i < count; ++i) {
            auto& controller = *collector->controllers[i];
            controller.position = Eased(sweep, i, count, now);
            controller.rotation = UnclampedEulerLerp(spin.degrees, spin.shape(spin.duration, Phase(i, count), now));
        }
        collector->ApplyAllFrames();
        co_await engine::NextFrame();
    }
}

template <class Kind>
void DescribeShared(engine::TypeBuilder<Kind>& type) {
    type.template Base<SyncedAnimationBase>();
    type.Field("animationKey", &Kind::animationKey);
    type.Field("duration", &Kind::duration);
    type.Field("offsetCount", &Kind::offsetCount);
}

/// The material named by a component, or its renderer's shared one.
std::shared_ptr<engine::Material> MaterialOf(const engine::Component& component,
                                             std::shared_ptr<engine::Material> given) {
    // A material set on the component wins. Otherwise it is the renderer's shared one, so changes
    // show on other objects that use it too; without a renderer the result is null and the callers
    // give up.
    if (given)
        return given;
    const auto renderer = component.GetComponent<engine::Renderer>();
    return renderer ? renderer->SharedMaterial() : nullptr;
}

/// Claims `key` in `running` for one component; false when another already animates it.
bool Claim(std::vector<std::string>& running, const std::string& key) {
    // This check keeps keys unique in the list, which is why Release can stop at the first match.
    if (std::ranges::find(running, key) != running.end())
        return false;
    running.push_back(key);
    return true;
}

void Release(std::vector<std::string>& running, const std::string& key) {
    if (const auto found = std::ranges::find(running, key); found != running.end())
        running.erase(found);
}

/// Keeps the sign: -0.25 stays -0.25, 1.5 becomes 0.5.
float Wrap(float value) {
    return std::fmod(value, 1.f);
}

} // namespace

engine::Quaternion UnclampedEulerLerp(const engine::Vector3& degrees, float t) {
    // With degrees (0, 360, 0), a `t` of 0.25 gives a quarter turn about y. The angles are scaled
    // before they become quaternions, since a slerp from 0 to 360 would see two equal poses and
    // not turn at all.
    return engine::AngleAxis(degrees.x * t, engine::Axis::right) * engine::AngleAxis(degrees.y * t, engine::Axis::up) *
           engine::AngleAxis(degrees.z * t, engine::Axis::forward);
}

void SyncedAnimationBase::Describe(engine::TypeBuilder<SyncedAnimationBase>& type) {
    type.Base<engine::Component>();
}

// Position.

engine::Routine SyncPositionAnimation::AnimationInstance(std::weak_ptr<Collector> collector) {
    // This is not itself a coroutine: the position and settings are read during the call, and only
    // copies go into Bob, which never touches this component.
    const engine::Vector3 from = GetTransform().LocalPosition();
    return Bob(std::move(collector), Sweep{duration, ProgressHandlers::FromType(animationType),
                                           AutoEase::FromType(ease), from, from + positionOffset});
}

void SyncPositionAnimation::ApplyFrame() {
    GetTransform().SetLocalPosition(myController->position);
}

void SyncPositionAnimation::Describe(engine::TypeBuilder<SyncPositionAnimation>& type) {
    DescribeShared(type);
    type.Field("positionOffset", &SyncPositionAnimation::positionOffset);
    type.Field("animationType", &SyncPositionAnimation::animationType);
    type.Field("ease", &SyncPositionAnimation::ease);
}

// Rotation.

engine::Routine SyncRotationAnimation::Rotation(std::weak_ptr<Collector> collector) {
    // No start pose is passed: the controller holds the whole local rotation, so ApplyFrame
    // replaces whatever the object had.
    return Turn(std::move(collector), Spin{duration, ProgressHandlers::FromType(animationType), rotation});
}

void SyncRotationAnimation::ApplyFrame() {
    GetTransform().SetLocalRotation(myController->rotation);
}

void SyncRotationAnimation::Describe(engine::TypeBuilder<SyncRotationAnimation>& type) {
    DescribeShared(type);
    type.Field("animationType", &SyncRotationAnimation::animationType);
    type.Field("rotation", &SyncRotationAnimation::rotation);
}

// Scale.

engine::Routine SyncScaleAnimation::AnimationInstance(std::weak_ptr<Collector> collector) {
    // The far end is `scaleOffset` as it stands: from a scale of 1, the default pulses to 1.25,
    // not to 2.25.
    return Bob(std::move(collector), Sweep{duration, ProgressHandlers::FromType(animationType),
                                           AutoEase::FromType(ease), GetTransform().LocalScale(), scaleOffset});
}

void SyncScaleAnimation::ApplyFrame() {
    GetTransform().SetLocalScale(myController->scale);
}

void SyncScaleAnimation::Describe(engine::TypeBuilder<SyncScaleAnimation>& type) {
    DescribeShared(type);
    type.Field("scaleOffset", &SyncScaleAnimation::scaleOffset);
    type.Field("animationType", &SyncScaleAnimation::animationType);
    type.Field("ease", &SyncScaleAnimation::ease);
}

// Position with rotation.

engine::Routine SyncPositionRotationAnimation::Rotation(std::weak_ptr<Collector> collector) {
    const engine::Vector3 from = GetTransform().LocalPosition();
    return BobAndTurn(std::move(collector),
                      Sweep{duration, ProgressHandlers::FromType(animationType), AutoEase::FromType(ease), from,
                            from + positionOffset},
                      Spin{duration, ProgressHandlers::FromType(rotationAnimationType), rotation});
}

void SyncPositionRotationAnimation::ApplyFrame() {
    GetTransform().SetLocalPosition(myController->position);
    GetTransform().SetLocalRotation(myController->rotation);
}

void SyncPositionRotationAnimation::Describe(engine::TypeBuilder<SyncPositionRotationAnimation>& type) {
    DescribeShared(type);
    type.Field("positionOffset", &SyncPositionRotationAnimation::positionOffset);
    type.Field("animationType", &SyncPositionRotationAnimation::animationType);
    type.Field("ease", &SyncPositionRotationAnimation::ease);
    type.Field("rotationAnimationType", &SyncPositionRotationAnimation::rotationAnimationType);
    type.Field("rotation", &SyncPositionRotationAnimation::rotation);
}

// Particle start rotation.

void SyncParticleRotationAnimation::Initialize() {
    // The base Initialize comes last, so a component without particles never reaches it.
    particle = GetComponent<engine::ParticleSystem>();
    if (!particle) {
        SetEnabled(false);
        return;
    }
    curve = particle->startRotation.min;
    SyncRotationAnimation::Initialize();
}

void SyncParticleRotationAnimation::ApplyFrame() {
    if (!particle)
        return;
    float y = engine::ToEuler(myController->rotation).y;
    // Brings the angle into 0 to 360: -90 becomes 270, which is then stored as 4.5.
    y = y - std::floor(y / 360.f) * 360.f;
    // The particles take the spin's angle over 60, not converted to radians.
    curve = y / 60.f;
    particle->startRotation = engine::RandomRange(curve);
}

void SyncParticleRotationAnimation::Describe(engine::TypeBuilder<SyncParticleRotationAnimation>& type) {
    type.Base<SyncRotationAnimation>();
}

// Material offsets.

std::vector<std::string>& SyncMaterialAnimation::Animations() {
    // One list for all components of this class, separate from the colour animation's, so the same
    // key can be scrolled and coloured at once.
    static std::vector<std::string> animations;
    return animations;
}

void SyncMaterialAnimation::OnEnable() {
    _material = MaterialOf(*this, _material);
    if (!_material)
        return;
    // The name is stored in the key itself, so OnDestroy later releases the same string that was
    // claimed here.
    if (animationKey.empty())
        animationKey = _material->Name();
    // `running` stops a second start when the component is enabled again. One that loses the claim
    // holds no routine, and so tries again when it is next enabled.
    if (running || !Claim(Animations(), animationKey))
        return;
    // Both pictures wrap around as they scroll rather than smearing their edges.
    for (const char* texture : {"_MainTex", "_DetailAlbedoMap"})
        if (const auto picture = _material->Properties().GetTexture(texture))
            picture->wrapMode = engine::WrapMode::Repeat;
    running = Velmoran::TimingUpdate::RunCoroutine(Scroll());
}

engine::Routine SyncMaterialAnimation::Scroll() {
    while (true) {
        const float dt = engine::Time::Delta();
        // Wrapping keeps the offsets below one texture, so float steps stay fine however long this
        // runs: 0.9 plus 0.1 s at speed 2 gives 1.1, stored as 0.1.
        primaryOffset = {Wrap(primaryOffset.x + dt * primaryXSpeed), Wrap(primaryOffset.y + dt * primaryYSpeed)};
        secondaryOffset = {Wrap(secondaryOffset.x + dt * secondaryXSpeed),
                           Wrap(secondaryOffset.y + dt * secondaryYSpeed)};
        _material->SetTextureOffset("_MainTex", primaryOffset);
        _material->SetTextureOffset("_DetailAlbedoMap", secondaryOffset);
        co_await engine::NextFrame();
    }
}

void SyncMaterialAnimation::OnDestroy() {
    // A component without a routine does not hold the key and must leave it claimed. Scroll uses
    // this object's members and never ends on its own, so it has to be killed here.
    if (!running)
        return;
    Release(Animations(), animationKey);
    Velmoran::TimingUpdate::KillCoroutine(running);
    running = {};
}

void SyncMaterialAnimation::Describe(engine::TypeBuilder<SyncMaterialAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("animationKey", &SyncMaterialAnimation::animationKey);
    type.Field("_material", &SyncMaterialAnimation::_material);
    type.Field("primaryXSpeed", &SyncMaterialAnimation::primaryXSpeed);
    type.Field("primaryYSpeed", &SyncMaterialAnimation::primaryYSpeed);
    type.Field("secondaryXSpeed", &SyncMaterialAnimation::secondaryXSpeed);
    type.Field("secondaryYSpeed", &SyncMaterialAnimation::secondaryYSpeed);
}

// Material colour.

std::vector<std::string>& SyncMaterialColorAnimation::Animations() {
    static std::vector<std::string> animations;
    return animations;
}

void SyncMaterialColorAnimation::OnEnable() {
    _material = MaterialOf(*this, _material);
    if (!_material)
        return;
    if (animationKey.empty())
        animationKey = _material->Name();
    if (running || !Claim(Animations(), animationKey))
        return;
    running = Velmoran::TimingUpdate::RunCoroutine(Pulse());
}

engine::Routine SyncMaterialColorAnimation::Pulse() {
    // Summed from zero rather than read from the clock, so the swing starts at `colorA` and a new
    // speed changes the pace without a jump. At speed 1, `colorB` is reached after about 1.57 s,
    // and from 3.14 s to 6.28 s the clamp turns the negative sine into 0.
    float time = 0;
    while (true) {
        time += engine::Time::Delta() * speed;
        const float s = engine::Clamp(std::sin(time), 0.f, 1.f);
        _material->SetColor(colorID, colorA + (colorB - colorA) * s);
        co_await engine::NextFrame();
    }
}

void SyncMaterialColorAnimation::OnDestroy() {
    // The same rule as for scrolling: only the component whose routine runs gives the key back,
    // and Pulse must not outlive the members it reads.
    if (!running)
        return;
    Release(Animations(), animationKey);
    Velmoran::TimingUpdate::KillCoroutine(running);
    running = {};
}

void SyncMaterialColorAnimation::Describe(engine::TypeBuilder<SyncMaterialColorAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("animationKey", &SyncMaterialColorAnimation::animationKey);
    type.Field("_material", &SyncMaterialColorAnimation::_material);
    type.Field("colorA", &SyncMaterialColorAnimation::colorA);
    type.Field("colorB", &SyncMaterialColorAnimation::colorB);
    type.Field("colorID", &SyncMaterialColorAnimation::colorID);
    type.Field("speed", &SyncMaterialColorAnimation::speed);
}

} // namespace holdvane
