#pragma once

#include "engine/core/event.h"
#include "match/waypoints/parking_point.h"
#include "match/waypoints/waypoint.h"

#include <array>
#include <string>
#include <vector>

namespace holdvane {

/// A waypoint where the driver must stop on a marked place and hold still for `checkpointTime` seconds: while the
/// car moves a floating label says "STOP!", once it stands precisely enough the label counts down, and at zero it
/// says "GO!" and the checkpoint reports itself visited. The parking indicator of the HUD follows it.
class Checkpoint : public Waypoint, public IParkingPoint {
public:
    float RequiredPrecision() const override { return requiredPrecision; }
    float ParkingPrecision() const override { return parkingPrecision; }
    void SetParkingPrecision(float value) { parkingPrecision = value; }
    bool IsInFinishZone() const override { return isInFinishZone; }
    void SetIsInFinishZone(bool value) { isInFinishZone = value; }
    bool IsInFinishZoneStopped() const { return isInFinishZoneStopped; }
    void SetIsInFinishZoneStopped(bool value) { isInFinishZoneStopped = value; }

    /// The car arrived.
    void VisitWaypoint() override;
    void SetActive(float visibility) override;
    void SetupVisual() override;
    void ResetObjectState() override;

    /// The precision of the match's vehicle at this checkpoint.
    float CalculatePrecisionMultiplayer();
    void CalculateParkingPrecision() { parkingPrecision = CalculatePrecisionMultiplayer(); }
    /// Horizontal distance of the car to `truck`, and the trailers' mean distance to theirs in `trailers`, one
    /// marker per trailer in trailer order; 0 for a term without its car or marker.
    std::array<float, 2> CalculateDistances(const engine::Ref<engine::Transform>& truck,
                                            const std::vector<engine::Ref<engine::Transform>>& trailers) const;
    /// Against this checkpoint's own markers.
    std::array<float, 2> CalculateDistances() const { return CalculateDistances(truckPlacement, trailerPlacement); }
    /// The same terms for the headings, in degrees.
    std::array<float, 2> CalculateAngles(const engine::Ref<engine::Transform>& truck,
                                         const std::vector<engine::Ref<engine::Transform>>& trailers) const;
    std::array<float, 2> CalculateAngles() const { return CalculateAngles(truckPlacement, trailerPlacement); }
    engine::Ref<engine::Transform> GetTruckPlacement() const { return truckPlacement; }
    const std::vector<engine::Ref<engine::Transform>>& GetTrailerPlacement() const { return trailerPlacement; }
    void CalculateEndZone();
    bool EndZone() const { return isInFinishZoneStopped && parkingPrecision >= requiredPrecision; }
    void InitTextObject();
    float TimeLeft() const { return checkpointTimeLeft; }
    /// What the floating label shows; empty without one.
    std::string TimerText() const;

    float checkpointTime = 10; ///< s
    engine::Ref<engine::SceneObject> timerObj;
    engine::Vector3 textOffset{0};
    float requiredPrecision = 0.7f;
    bool includeAngleInCalculation = false;
    std::string goText = "GO!";
    std::string stopText = "STOP!";
    float maxRewardedDistance = 20;
    float maxApproachAngle = 20; ///< degrees
    engine::Ref<engine::Transform> truckPlacement;
    std::vector<engine::Ref<engine::Transform>> trailerPlacement;
    engine::Ref<engine::SceneObject> vehiclePlacement;
    /// The speed below which the vehicle counts as standing, m/s.
    static constexpr float StandingSpeed = 0.22f;

    engine::Event<Checkpoint&> ParkingStarted;
    engine::Event<Checkpoint&> ShowBusIndicator;
    engine::Event<Checkpoint&> HideBusIndicator;
    /// Raise the events above with this checkpoint.
    void OnParkingStarted() { ParkingStarted.Raise(*this); }
    void OnShowBusIndicator() { ShowBusIndicator.Raise(*this); }
    void OnHideBusIndicator() { HideBusIndicator.Raise(*this); }

    static void Describe(engine::TypeBuilder<Checkpoint>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    void HandleVehicleLoaded();
    void SetTimerText(const std::string& text);
    float VehicleSpeed() const;

    engine::Ref<engine::SceneObject> timerObjectInstance;
    engine::Ref<Velmoran::UI::Label> timer;
    bool IsBusIndicator = false;
    float checkpointTimeLeft = 0;
    float checkpointTimeStart = 0;
    int collidersCount = 0;
    std::array<float, 2> distances{};
    std::array<float, 2> angles{};
    /// The terms' sums and the shares of the last measure.
    float distance = 0;
    float distanceMultiplier = 0;
    float alignment = 0;
    float angleMultiplier = 0;
    float parkingPrecision = 0;
    bool isInFinishZone = false;
    bool isInFinishZoneStopped = false;
    bool waitingForLevel = false;
};

} // namespace holdvane
