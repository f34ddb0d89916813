/*
 * Pushes and steers physics bodies from trigger and collision callbacks. The two bumpers share
 * BumperPush and differ in how they filter and weigh the result, while the lift zone and the
 * surface pusher turn a fixed vector with their own rotation if told to. The whirlpool keeps a
 * list of the bodies inside it, filled on enter and emptied on exit, and rewrites their velocity
 * and rotation while they stay. Apart from the whirlpool, these elements leave a body alone while
 * its car is immune. Layer indices are looked up on start and the callbacks compare against them,
 * so start has to come first.
 */
#include "level/hazards/force_elements.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/vector_records.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "level/hazards/hazard_parameters.h"
#include "match/gameplay_global_settings.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <cmath>
#include <limits>

namespace holdvane {

namespace {

// Unit direction on the ground plane. Vectors shorter than 1e-5 give zero rather than a division
// by nearly nothing, so callers must expect a zero result for points directly above one another.
engine::Vector3 Flat(engine::Vector3 vector) {
    vector.y = 0;
    const float length = engine::Length(vector);
    return length < 1e-5f ? engine::Vector3(0) : vector / length;
}

/// Cars shielded from outside forces.
bool Immune(const engine::Rigidbody& body) {
    // The component is looked for on the body's own object; a body without one, such as a loose
    // prop, counts as not immune.
    const auto car = body.GetComponent<CarVoxelCollision>();
    return car && car->immunity;
}

// The root is taken of the magnitude and the sign put back, since the root of a negative number
// would be NaN: -9 gives -3.
float SignedRoot(float value) {
    return std::copysign(std::sqrt(std::abs(value)), value);
}

} // namespace

engine::Vector3 BumperPush(const engine::Vector3& from, const engine::Vector3& to, float mass, float scale) {
    const engine::Vector3 d = Flat(to - from);
    return {SignedRoot(d.x * mass * scale), 0.1f, SignedRoot(d.z * mass * scale)};
}

// Bumper.

void CarCollisionForce::OnStart() {
    // The index is shared by all instances, so the lookup is skipped once one of them has found
    // the layer.
    if (coinMagnetLayer == -1)
        coinMagnetLayer = engine::Layers::Index("CoinMagnet");
}

void CarCollisionForce::OnTriggerEnter(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body || other.Object().Layer() == coinMagnetLayer || Immune(*body))
        return;
    const engine::Vector3 at = other.GetTransform().Position();
    // The stored push is the one before ForceMultiplier; the multiplier is applied just to the
    // impulse.
    force = BumperPush(GetTransform().Position(), at, body->Mass(), 100000);
    body->AddForceAtPosition(force * ForceMultiplier, at, engine::ForceMode::Impulse);
    // The template's knock, when it has one.
    if (const auto knock = GetComponent<engine::AudioSource>())
        knock->Play();
}

void CarCollisionForce::Describe(engine::TypeBuilder<CarCollisionForce>& type) {
    type.Base<engine::Component>();
    type.Field("ForceMultiplier", &CarCollisionForce::ForceMultiplier);
    type.Field("disabledCollider", &CarCollisionForce::disabledCollider);
}

// Cone bumper.

void CarCollisionDotForce::OnStart() {
    if (coinMagnetLayer == -1)
        coinMagnetLayer = engine::Layers::Index("CoinMagnet");
    if (vehicleLayer == -1)
        vehicleLayer = engine::Layers::Index("Vehicle");
}

// Runs on entry and again on each stay callback, so the impulse adds up while a car remains in the
// trigger. That goes with the smaller scale of 5000: mass 1000 straight along one axis gives about
// 2236 per call.
void CarCollisionDotForce::Push(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body || other.Object().Layer() != vehicleLayer || Immune(*body))
        return;
    const engine::Transform& self = GetTransform();
    const engine::Vector3 toBody = body->GetTransform().Position() - self.Position();
    const float length = engine::Length(toBody);
    // The absolute value makes the front and the back of the cone count alike. A body sitting on
    // the cone's own position has no direction and is treated as lying on the axis, with cosine 1.
    const float cosine = length > 1e-5f ? std::abs(engine::Dot(self.Forward(), toBody / length)) : 1.f;
    const float factor = distribution ? distribution->Evaluate(cosine) : 1.f;
    // A weight of zero or less means no push; a negative one would otherwise turn the push into a
    // pull.
    if (factor <= 0)
        return;
    const engine::Vector3 at = other.GetTransform().Position();
    force = BumperPush(self.Position(), at, body->Mass(), 5000);
    body->AddForceAtPosition(force * factor, at, engine::ForceMode::Impulse);
}

void CarCollisionDotForce::Describe(engine::TypeBuilder<CarCollisionDotForce>& type) {
    type.Base<engine::Component>();
    type.Field("distribution", &CarCollisionDotForce::distribution);
    type.Field("disabledCollider", &CarCollisionDotForce::disabledCollider);
}

// Whirlpool.

void CarCollisionReversedForce::OnStart() {
    // The base start finds the coin magnet layer that OnTriggerStay compares against.
    CarCollisionForce::OnStart();
    if (const auto sphere = GetComponent<engine::SphereCollider>())
        sphere->SetRadius(radius);
}

void CarCollisionReversedForce::OnTriggerEnter(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body)
        return;
    engine::Transform* transform = &body->GetTransform();
    // A body with several colliders enters once per collider but is listed once, which keeps the
    // per-step check in OnTriggerStay to one entry.
    for (const Affected& each : affectedCars)
        if (each.transform.Get() == transform)
            return;
    affectedCars.push_back({transform, body});
}

void CarCollisionReversedForce::OnTriggerExit(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body)
        return;
    // Entries whose transform no longer exists are swept out along with the leaving body.
    std::erase_if(affectedCars, [&](const Affected& each) {
        return !each.transform || each.transform.Get() == &body->GetTransform();
    });
}

void CarCollisionReversedForce::OnTriggerStay(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body || other.Object().Layer() == coinMagnetLayer)
        return;
    // A body of several colliders is steered once per step, not once per collider.
    for (Affected& each : affectedCars)
        if (each.transform.Get() == &body->GetTransform() && each.body) {
            if (each.steppedAt == engine::Time::FixedNow())
                return;
            each.steppedAt = engine::Time::FixedNow();
            ApplyForce(*each.transform, *each.body);
            return;
        }
}

// Turns the velocity toward the centre by a fraction t, keeping its magnitude, then turns the
// car's nose by the same fraction.
void CarCollisionReversedForce::ApplyForce(engine::Transform& car, engine::Rigidbody& body) {
    const engine::Vector3 velocity = body.Velocity();
    const float speed = engine::Length(velocity);
    // At speed 40, a step of 0.02 and the default fields, t is 40 * 0.02 / 200 * 3 = 0.012, so
    // about one percent of the angle is closed per step. A resting body has t = 0.
    const float t = speed * engine::Time::FixedDelta() / rotationSlowDown * angularForce;
    const engine::Vector3 self = GetTransform().Position();
    engine::Vector3 lifted = car.Position();
    lifted.y = self.y;
    const engine::Vector3 c = Flat(self - lifted);
    const engine::Vector3 heading = speed > 1e-5f ? velocity / speed : engine::Vector3(0);
    veloDir = engine::Slerp(heading, c, t);
    // The pull acts along the turned heading, not straight at the centre. With the defaults it
    // adds 1/30, about 0.033, to the speed per step, and it stops at 60 so that the whirlpool does
    // not accelerate fast bodies further.
    const engine::Vector3 inward = speed < 60 ? veloDir * attractForce / radius : engine::Vector3(0);
    body.SetVelocity(veloDir * speed + inward);
    // At the very centre there is no direction to look in, so the rotation is left as it is.
    if (c != engine::Vector3(0))
        car.SetRotation(engine::Slerp(car.Rotation(), engine::LookRotation(c), t));
}

void CarCollisionReversedForce::Describe(engine::TypeBuilder<CarCollisionReversedForce>& type) {
    type.Base<CarCollisionForce>();
    type.Field("angularForce", &CarCollisionReversedForce::angularForce);
    type.Field("radius", &CarCollisionReversedForce::radius);
    type.Field("rotationSlowDown", &CarCollisionReversedForce::rotationSlowDown);
    type.Field("attractForce", &CarCollisionReversedForce::attractForce);
}

// Lift zone.

void VehicleForceTrigger::OnStart() {
    Obstacle::OnStart();
    carLayer = engine::Layers::Index("FakeCarCollider");
    const auto settings = Velmoran::Core::Config
                              ? Velmoran::Core::Config->GetConfigNode<GameplayGlobalSettingsConfigNode>(
                                    GameplayGlobalSettingsConfigNode::ConfigKey)
                              : nullptr;
    if (settings)
        force *= settings->ForceMultiplier;
}

void VehicleForceTrigger::OnTriggerStay(engine::Collider& other) {
    if (other.Object().Layer() != carLayer)
        return;
    body = other.AttachedRigidbody();
    if (!body || Immune(*body))
        return;
    // The impulse is scaled by mass, so light and heavy cars gain the same speed, `force` per
    // call. It is applied at the centre of mass so that the lift does not spin the car.
    const engine::Vector3 push = TransformRelative ? GetTransform().Rotation() * force : force;
    body->AddForceAtPosition(push * body->Mass(), body->WorldCenterOfMass(), engine::ForceMode::Impulse);
}

void VehicleForceTrigger::ElementParametersLoaded() {
    Obstacle::ElementParametersLoaded();
    // Without a "force" parameter the template's values stand, and "relative" is not read either.
    if (!Parameters() || !Parameters()->contains(HazardParameters::Key("force")))
        return;
    HazardParameters read(*this);
    read.Vector("force", force);
    read.Flag("relative", TransformRelative);
    if (Object().Name() == "VehicleForceTrigger_Up") {
        // An upward lift drifts a little sideways, so that a car never balances on it.
        const float tiny = 8 * std::numeric_limits<float>::min();
        // The limit is so small that in practice it catches zero alone: (0, 12, 0) becomes (0.05,
        // 12, 0.05), while a level's own sideways value is kept.
        if (std::abs(force.x) <= tiny)
            force.x = 0.05f;
        if (std::abs(force.z) <= tiny)
            force.z = 0.05f;
    }
}

void VehicleForceTrigger::ElementParametersSaving() {
    Obstacle::ElementParametersSaving();
    HazardParameters write(*this);
    write.Put("force", Velmoran::Float3(force));
    write.Put("relative", TransformRelative);
}

void VehicleForceTrigger::Describe(engine::TypeBuilder<VehicleForceTrigger>& type) {
    type.Base<Obstacle>();
    type.Field("force", &VehicleForceTrigger::force);
    type.Field("TransformRelative", &VehicleForceTrigger::TransformRelative);
}

// Surface pusher.

engine::Vector3 WheelAffector::ConstantTerm() const {
    return TransformRelative ? GetTransform().Rotation() * ConstantForce : ConstantForce;
}

// The position is ignored because this surface moves uniformly; an override can make the velocity
// depend on it, as a turning surface would need.
engine::Vector3 WheelAffector::GetVelocityAtPosition(const engine::Vector3& /*position*/) {
    return ConstantTerm();
}

void WheelAffector::Shove(const engine::Collision& collision) {
    // A surface with no constant force skips the shove, which also avoids waking work for each
    // contact.
    if (engine::SquaredLength(ConstantForce) < 1e-10f)
        return;
    body = collision.rigidbody;
    if (!body || Immune(*body))
        return;
    // VelocityChange ignores mass, so dividing by it here makes heavy bodies move less: a force of
    // 5000 changes a 1000 kg body by 5. Wheels get the undivided vector from
    // GetVelocityAtPosition.
    body->AddForceAtPosition(ConstantTerm() / body->Mass(), collision.point, engine::ForceMode::VelocityChange);
}

void WheelAffector::Describe(engine::TypeBuilder<WheelAffector>& type) {
    type.Base<engine::Component>();
    type.Field("ConstantForce", &WheelAffector::ConstantForce);
    type.Field("TransformRelative", &WheelAffector::TransformRelative);
}

} // namespace holdvane
