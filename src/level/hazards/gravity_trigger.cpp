/*
 * Cars reach a zone through its trigger volume or through a scripted Apply, and both ways pick out
 * a local car and hand it to GravityHandler with a member callback. The entry callback starts the
 * distance check and the pull trail on the handler's host and subscribes to the car's reset; the
 * exit callback drops that subscription. In between, the force and orientation queries work from
 * the Force member, which each force query rewrites, so an orientation read reflects the last
 * force worked out. GravityTowardsTrigger replaces the queries and the reference point, while
 * entry and exit stay with the base class.
 */
#include "level/hazards/gravity_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/animation_curve_data.h"
#include "foundation/util/vector_records.h"
#include "level/hazards/gravity_handler.h"
#include "level/hazards/hazard_parameters.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <cmath>

namespace holdvane {

namespace {

/// Lengths of 1e-5 or less normalise to zero.
engine::Vector3 Normalised(const engine::Vector3& vector) {
    const float length = engine::Length(vector);
    // Dividing by a length near zero would give huge or undefined components. Zero instead means
    // that a car exactly on the point of attraction gets no pull.
    return length > 1e-5f ? vector / length : engine::Vector3(0);
}

// A missing curve counts as 1, so that multiplying by the result leaves the force as it is.
float Evaluate(const std::optional<engine::Curve>& curve, float at) {
    return curve ? curve->Evaluate(at) : 1.f;
}

// Shortens the force without turning it: (0, -30, 0) with a limit of 20 becomes (0, -20, 0). A
// limit of 0 or less switches the test off.
engine::Vector3 Clamped(const engine::Vector3& force, float limit) {
    return limit > 0 && engine::Length(force) > limit ? Normalised(force) * limit : force;
}

bool Playing() {
    const auto match = GameManager::Instance();
    // No match at all counts as not playing, so LocalCar treats that time as loading too.
    return match && match->State() == GameState::Playing;
}

} // namespace

void GravityTrigger::OnCreate() {
    LevelElement::OnCreate();
    // The layer index is shared by the zones and looked up once; -1 means that it has not been
    // looked up yet.
    if (carLayer == -1)
        carLayer = engine::Layers::Index("FakeCarCollider");
}

void GravityTrigger::OnEnable() {
    LevelElement::OnEnable();
    // Gives Force a value before the first GetForce, since GetRotation reads it without working it
    // out.
    SetForce();
    qRotation = engine::FromEuler(rotation);
    GravityHandler::EnableProcessor();
}

void GravityTrigger::OnDisable() {
    GravityHandler::ExitAllControllers(this);
    // No car holds a disabled zone any more, so its pull trail routine, which runs while the zone is active, ends
    // too rather than following the last car for ever.
    active = false;
    // The processor stays up while a car is registered, so disabling one zone does not stop the
    // gravity of the others.
    GravityHandler::DisableProcessor();
    LevelElement::OnDisable();
}

void GravityTrigger::SetForce() {
    // ForceDirection is in the zone's space when TransformRelative is set, and otherwise already a
    // world direction.
    Force = TransformRelative ? GetTransform().Rotation() * ForceDirection : ForceDirection;
}

float GravityTrigger::GetForceDistanceModifier(CarVoxelCollision& car) {
    float at = 0;
    if (distance != 0) {
        // The base plane is the zone's own horizontal plane through its origin.
        const engine::Vector3 local = GetTransform().InverseTransformPoint(car.GetTransform().Position());
        // With a distance of 10, a car 4 above the plane reads the curve at 0.4, one below the
        // plane at 0 and one above 10 at 1. A negative distance measures downward instead: -4 over
        // -10 is 0.4 again.
        at = std::clamp(local.y / distance, 0.f, 1.f);
    }
    return Evaluate(distanceFalloff, at);
}

engine::Vector3 GravityTrigger::GetForce(CarVoxelCollision& car) {
    // Worked out anew on each query, so that a zone that turns carries its force along.
    SetForce();
    // The falloff comes before the limit: a force of 30 at half strength gives 15, which a limit
    // of 20 leaves alone. Limiting first would give 10.
    return Clamped(Force * GetForceDistanceModifier(car), ClampVelocity);
}

engine::Vector3 GravityTrigger::GetRotation(CarVoxelCollision& /*car*/) {
    // Uses the direction of Force alone, so neither falloff nor limit matters here. A zero Force
    // gives a zero vector.
    return qRotation * Normalised(Force);
}

engine::Vector3 GravityTrigger::Point() const {
    return GetTransform().Position();
}

// Cars coming and going.

engine::Ref<CarVoxelCollision> GravityTrigger::LocalCar(engine::SceneObject& object) {
    if (object.Layer() != carLayer)
        return {};
    // A script passes a scene object, not a collider, so the car is sought up the hierarchy rather
    // than through a rigidbody. No later recheck is started on this path.
    const engine::Ref<CarVoxelCollision> collision = object.GetComponentInParent<CarVoxelCollision>();
    const auto car = collision ? collision->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
    return car && car->IsLocalCar() ? collision : nullptr;
}

engine::Ref<CarVoxelCollision> GravityTrigger::LocalCar(engine::Collider& collider) {
    if (collider.Object().Layer() != carLayer)
        return {};
    // A collider without a rigidbody, or on a body that is no car, ends up with a null car and
    // falls through to the loading case below.
    const engine::Ref<engine::Rigidbody> body = collider.AttachedRigidbody();
    const engine::Ref<CarVoxelCollision> collision = body ? body->GetComponent<CarVoxelCollision>() : nullptr;
    const auto car = collision ? collision->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
    if (car && car->IsLocalCar()) {
        carVoxelColl = collision;
        return collision;
    }
    // While the match loads, cars are not yet marked local: look again shortly.
    if (!Playing())
        if (engine::Component* host = GravityHandler::Host())
            host->StartRoutine(RecheckCar(&collider));
    return {};
}

engine::Routine GravityTrigger::RecheckCar(engine::Ref<engine::Collider> collider) {
    // The collider and the zone can both go away during the wait, hence the tests after it.
    // OnTriggerEnter repeats the whole check, so before play starts this comes round every 0.2
    // seconds until the car is local.
    co_await engine::Seconds(0.2f);
    if (collider && IsActiveAndEnabled())
        OnTriggerEnter(*collider);
}

void GravityTrigger::OnTriggerEnter(engine::Collider& other) {
    if (const auto car = LocalCar(other))
        GravityHandler::HandleCarEnter(*car, *this, &GravityTrigger::OnCarEnter);
}

void GravityTrigger::OnTriggerExit(engine::Collider& other) {
    // Under the other exit conditions a car may leave the volume and still be held.
    if (exitCondition != GravityExitCondition::Trigger || other.Object().Layer() != carLayer)
        return;
    // The car is looked up here rather than with LocalCar, which could start a recheck and so
    // enter a car that is just leaving.
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    const auto collision = body ? body->GetComponent<CarVoxelCollision>() : nullptr;
    const auto car = collision ? collision->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
    if (car && car->IsLocalCar())
        GravityHandler::HandleCarExit(*collision, *this, &GravityTrigger::OnCarExit);
}

void GravityTrigger::Apply(engine::SceneObject& object) {
    if (const auto car = LocalCar(object)) {
        carVoxelColl = car;
        GravityHandler::HandleCarEnter(*car, *this, &GravityTrigger::OnCarEnter);
    }
}

void GravityTrigger::Clear(engine::SceneObject& object) {
    if (const auto car = LocalCar(object))
        GravityHandler::HandleCarExit(*car, *this, &GravityTrigger::OnCarExit);
}

void GravityTrigger::OnCarEnter(CarVoxelCollision& car) {
    engine::Component* host = GravityHandler::Host();
    if (!host)
        return;
    // The routine gets copies of the point, comparison and distance as they are at entry; a zone
    // that moves or is changed later does not affect a check already running.
    if (exitCondition == GravityExitCondition::Distance)
        host->StartRoutine(ExitOnDistance(&car, Point(), compareType, exitDistance));
    if (DisableOnCarReset)
        if (const auto controller = car.GetComponent<MultiplayerCarControllerVoxel>()) {
            // Removing first keeps a single subscription when the same car enters again before it
            // has left.
            controller->CarReset.Remove(this, &GravityTrigger::CarWasReset);
            controller->CarReset.Add(this, &GravityTrigger::CarWasReset);
        }
    host->StartRoutine(UpdatePullTrail(&car, Point()));
}

void GravityTrigger::OnCarExit(CarVoxelCollision& car) {
    // Done whatever DisableOnCarReset says now, so a subscription made before the flag changed is
    // dropped too.
    if (const auto controller = car.GetComponent<MultiplayerCarControllerVoxel>())
        controller->CarReset.Remove(this, &GravityTrigger::CarWasReset);
}

void GravityTrigger::CarWasReset(MultiplayerCarControllerVoxel& car) {
    if (const auto collision = car.GetComponent<CarVoxelCollision>())
        GravityHandler::HandleCarExit(*collision, *this, &GravityTrigger::OnCarExit);
}

engine::Routine GravityTrigger::ExitOnDistance(engine::Ref<CarVoxelCollision> car, engine::Vector3 point,
                                               Velmoran::CompareOperatorType compare, float value) {
    const Velmoran::CompareOperators::Comparer test = Velmoran::CompareOperators::FromType(compare);
    while (car) {
        // The distance is the left operand and the limit the right one. The test runs once per
        // frame, starting with the frame of entry, so a car that already meets it leaves at once.
        if (test(engine::Distance(point, car->GetTransform().Position()), value)) {
            GravityHandler::HandleCarExit(*car, *this, &GravityTrigger::OnCarExit);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine GravityTrigger::UpdatePullTrail(engine::Ref<CarVoxelCollision> car, engine::Vector3 point) {
    if (!pullTrail)
        co_return;
    pullTrail->SetActive(true);
    // `active` must be set by the time this is first tested, or the trail is hidden again straight
    // away. The trail object is tested each frame because it may be destroyed between frames.
    while (car && active && pullTrail) {
        engine::Transform& trail = pullTrail->GetTransform();
        const engine::Vector3 from = car->GetTransform().Position();
        trail.SetPosition(from);
        // With the car on the point there is no direction to look in, so the last one is kept.
        if (engine::Distance(from, point) > 1e-5f)
            trail.LookAt(point);
        // A car 40 units from the point gives a length of 2, hence a scale of about (0.67, 1, 2).
        const float length = engine::Distance(point, from) / 20.f;
        trail.SetLocalScale({length / 3.f, 1.f, length});
        co_await engine::NextFrame();
    }
    if (pullTrail)
        pullTrail->SetActive(false);
}

// Parameters.

void GravityTrigger::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    // "exitCondition" decides for the whole set: without it the zone keeps the settings it was
    // built with.
    if (!Parameters() || !Parameters()->contains(HazardParameters::Key("exitCondition")))
        return;
    // Reading ends at the first parameter that fails, so the order of these calls decides which
    // settings are still taken.
    HazardParameters read(*this);
    read.Enum("exitCondition", exitCondition);
    read.Vector("rotation", rotation);
    read.Vector("ForceDirection", ForceDirection);
    read.Flag("TransformRelative", TransformRelative);
    read.Number("exitDistance", exitDistance);
    read.Enum("compareType", compareType);
    read.Number("distance", distance);
    read.Curve("distanceFalloff", distanceFalloff);
    read.Number("ClampVelocity", ClampVelocity);
    read.Flag("DisableOnCarReset", DisableOnCarReset);
    read.TriggerSize();
    // OnEnable may have converted the old angles, so the quaternion is derived again from those
    // just read.
    qRotation = engine::FromEuler(rotation);
}

void GravityTrigger::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    // Each key that loading requires has to be written here, or a saved zone would stop reading at
    // the gap.
    HazardParameters write(*this);
    write.Put("exitCondition", static_cast<int>(exitCondition));
    write.Put("rotation", rotation);
    write.Put("ForceDirection", ForceDirection);
    write.Put("TransformRelative", TransformRelative);
    write.Put("exitDistance", exitDistance);
    write.Put("compareType", compareType);
    write.Put("distance", distance);
    write.PutCurve("distanceFalloff", distanceFalloff);
    write.Put("ClampVelocity", ClampVelocity);
    write.Put("DisableOnCarReset", DisableOnCarReset);
    write.PutTriggerSize();
}

void GravityTrigger::Describe(engine::TypeBuilder<GravityTrigger>& type) {
    // Force, qRotation and `active` are not registered, being worked out at run time.
    type.Base<LevelElement>();
    type.Field("exitCondition", &GravityTrigger::exitCondition);
    type.Field("rotation", &GravityTrigger::rotation);
    type.Field("ForceDirection", &GravityTrigger::ForceDirection);
    type.Field("TransformRelative", &GravityTrigger::TransformRelative);
    type.Field("exitDistance", &GravityTrigger::exitDistance);
    type.Field("compareType", &GravityTrigger::compareType);
    type.Field("distance", &GravityTrigger::distance);
    type.Field("distanceFalloff", &GravityTrigger::distanceFalloff);
    type.Field("ClampVelocity", &GravityTrigger::ClampVelocity);
    type.Field("DisableOnCarReset", &GravityTrigger::DisableOnCarReset);
    type.Field("pullTrail", &GravityTrigger::pullTrail);
    type.Command("IsHoldingCar", &GravityTrigger::IsHoldingCar);
}

// Toward a point.

engine::Vector3 GravityTowardsTrigger::Point() const {
    // Overriding this also moves the distance exit and the pull trail of the base class to the
    // point of attraction.
    return GetTransform().TransformPoint(position);
}

float GravityTowardsTrigger::GetForceDistanceModifier(CarVoxelCollision& car) {
    const float at =
        distance == 0 ? 0.f : std::clamp(engine::Distance(Point(), car.GetTransform().Position()) / distance, 0.f, 1.f);
    // Measured in all directions from the point, not as height: with a distance of 50, a car 20
    // away reads the curve at 0.4.
    return Evaluate(distanceFalloff, at);
}

engine::Vector3 GravityTowardsTrigger::GetForce(CarVoxelCollision& car) {
    const engine::Vector3 point = Point();
    // Example: a car 30 from the point heads for it at 40, with a strength of 10 and no falloff or
    // direction curve. The pull is 10, the heading 1 and the excess speed (40 - 30) / 40 = 0.25.
    // If the speed curve gives 0.5 there, braking is 20 and the result is 10 away from the point.
    direction = point - car.GetTransform().Position();
    const auto body = car.GetComponent<engine::Rigidbody>();
    velocity = body ? body->Velocity() : engine::Vector3(0);
    Force = Clamped(Normalised(direction) * forceStrength * GetForceDistanceModifier(car), ClampVelocity);
    // Maps the cosine from -1..1 to 0..1. A car at rest has a zero direction and so reads the
    // curve at 0.5, like one moving sideways.
    dot = (engine::Dot(Normalised(Force), Normalised(velocity)) + 1) * 0.5f;
    Force *= Evaluate(directionDistribution, dot);
    const float speedNow = engine::Length(velocity);
    // Above 0 when the car would cover more than its distance to the point in one second. The
    // floor of 0.001 avoids dividing by zero for a car at rest.
    speed = std::max(speedNow - engine::Length(direction), 0.f) / std::max(speedNow, 0.001f);
    // A missing curve means no braking here, not 1 as in Evaluate, which would oppose the full
    // velocity.
    velocityCounter = -velocity * (speedDistribution ? speedDistribution->Evaluate(speed) : 0.f);
    return Force + velocityCounter;
}

engine::Vector3 GravityTowardsTrigger::GetRotation(CarVoxelCollision& /*car*/) {
    // The zone's own downward direction, turned by qRotation; it depends neither on the car nor on
    // the point.
    return qRotation * -GetTransform().Up();
}

void GravityTowardsTrigger::ElementParametersLoaded() {
    GravityTrigger::ElementParametersLoaded();
    // Tested apart from the base parameters, so a level that has just those still loads them.
    if (!Parameters() || !Parameters()->contains(HazardParameters::Key("_position")))
        return;
    HazardParameters read(*this);
    read.Vector("_position", position);
    read.Curve("_directionDistribution", directionDistribution);
    read.Curve("_speedDistribution", speedDistribution);
    read.Number("_forceStrength", forceStrength);
}

void GravityTowardsTrigger::ElementParametersSaving() {
    GravityTrigger::ElementParametersSaving();
    HazardParameters write(*this);
    write.Put("_position", position);
    write.PutCurve("_directionDistribution", directionDistribution);
    write.PutCurve("_speedDistribution", speedDistribution);
    write.Put("_forceStrength", forceStrength);
}

void GravityTowardsTrigger::Describe(engine::TypeBuilder<GravityTowardsTrigger>& type) {
    type.Base<GravityTrigger>();
    // These names lack the leading underscore of the parameter keys, so the two sets are not
    // interchangeable.
    type.Field("position", &GravityTowardsTrigger::position);
    type.Field("directionDistribution", &GravityTowardsTrigger::directionDistribution);
    type.Field("speedDistribution", &GravityTowardsTrigger::speedDistribution);
    type.Field("forceStrength", &GravityTowardsTrigger::forceStrength);
}

} // namespace holdvane
