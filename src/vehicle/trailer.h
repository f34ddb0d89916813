#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class Collider;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A trailer towed to a parking zone at the end of a level: it reports entering and leaving the zone, and keeps
/// judging whether it came in at an acceptable angle while it stands there.
class Trailer : public engine::Component {
public:
    /// Restarts the judging of the approach angle.
    void CheckIfInParkingZone();
    bool CorrectApproachAngle() const { return correctApproachAngle; }
    int CollidersInEndZone() const { return collidersInEndZone; }

    /// The zone, and the trailer's number.
    engine::Event<engine::Ref<engine::Transform>, int> EndGameTriggerEntered;
    engine::Event<engine::Ref<engine::Transform>, int> EndGameTriggerExited;

    std::string placementTag = "TrailerPlacement";
    std::string carPlacementTag = "TruckPlacement";
    /// The trailer's number among a truck's trailers.
    int index = 0;

    static void Describe(engine::TypeBuilder<Trailer>& type);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Routine CheckAngle();
    void JudgeAngle();

    engine::Ref<engine::Transform> carParkingZoneTransform;
    engine::Routine check;
    int collidersInEndZone = 0;
    bool correctApproachAngle = false;
};

} // namespace holdvane
