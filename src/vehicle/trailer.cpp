#include "vehicle/trailer.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

namespace {

/// Degrees between the trailer's heading and the zone's that still count as parked the right way round.
constexpr float maxApproachAngle = 100;
/// s between two judgements while the trailer stands in the zone.
constexpr float checkInterval = 1;

} // namespace

void Trailer::CheckIfInParkingZone() {
    check.Stop();
    check = StartRoutine(CheckAngle());
}

void Trailer::OnTriggerEnter(engine::Collider& other) {
    if (other.Object().Tag() != placementTag)
        return;
    if (++collidersInEndZone != 1)
        return;
    carParkingZoneTransform = other.GetTransform();
    CheckIfInParkingZone();
    JudgeAngle();
    EndGameTriggerEntered.Raise(carParkingZoneTransform, index);
}

void Trailer::OnTriggerExit(engine::Collider& other) {
    if (other.Object().Tag() != placementTag || collidersInEndZone <= 0)
        return;
    if (--collidersInEndZone != 0)
        return;
    check.Stop();
    EndGameTriggerExited.Raise(carParkingZoneTransform, index);
}

engine::Routine Trailer::CheckAngle() {
    co_await engine::Seconds(checkInterval);
    while (collidersInEndZone > 0) {
        co_await engine::Seconds(checkInterval);
        JudgeAngle();
    }
}

void Trailer::JudgeAngle() {
    if (!carParkingZoneTransform)
        return;
    const engine::Vector3 own = GetTransform().Forward();
    const engine::Vector3 zone = carParkingZoneTransform->Forward();
    // Axes too short to point anywhere count as right.
    correctApproachAngle =
        engine::Length(own) * engine::Length(zone) < 1e-15f || engine::Angle(own, zone) < maxApproachAngle;
}

void Trailer::Describe(engine::TypeBuilder<Trailer>& type) {
    type.Base<engine::Component>();
    type.Field("placementTag", &Trailer::placementTag);
    type.Field("carPlacementTag", &Trailer::carPlacementTag);
    type.Field("index", &Trailer::index);
    type.Command("CorrectApproachAngle", &Trailer::CorrectApproachAngle);
    type.Command("CheckIfInParkingZone", &Trailer::CheckIfInParkingZone);
}

} // namespace holdvane
