#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/layers.h"
#include "match/level_element.h"
#include "match/waypoints/parking_point.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class Image;
} // namespace engine

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class Checkpoint;
class Waypoint;

/// A level element that checks an end condition every frame and raises `FinishGame` once per level load when it
/// holds. What the level does then is bound in its template (`onFinishGame`).
class GameFinishMonitor : public LevelElement {
public:
    virtual bool CanEndGame() = 0;
    virtual void EndGame() { OnFinishGame(); }
    void OnFinishGame();
    bool FinishTriggered() const { return finishTriggered; }

    engine::Event<> FinishGame;
    /// Run after `FinishGame`: how the level ends.
    std::vector<engine::CommandBinding> onFinishGame;

    static void Describe(engine::TypeBuilder<GameFinishMonitor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    /// The end check, which a kind may run inside its own step.
    void CheckEnd();

private:
    void Rearm() { finishTriggered = false; }
    bool finishTriggered = false;
};

/// Ends the level when the player's vehicle drives into its zone once every waypoint is visited, and brakes it.
class EnterZoneFinish : public GameFinishMonitor {
public:
    bool CanEndGame() override { return wasVisited; }
    void EndGame() override;
    bool WasVisited() const { return wasVisited; }

    engine::Ref<engine::SceneObject> zoneVisuals;

    static void Describe(engine::TypeBuilder<EnterZoneFinish>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void HandleLevelLoaded();
    void HandleGameFinished();
    void HandleWaypointVisited(Waypoint& waypoint, bool result);
    void ShowZone(bool shown);

    engine::Ref<engine::SceneObject> zoneVisualsInstance;
    engine::Vector3 visualsSize{0};
    engine::Vector3 visualAnchorOffset{0};
    bool wasVisited = false;
    int vehicleLayer = -1;
};

/// Ends the level when the vehicle stands still in its zone, every waypoint visited, parked precisely enough on
/// the placements tagged "TruckPlacement" (and "TrailerPlacement" for a trailer).
class PreciseParkingFinish : public GameFinishMonitor, public IParkingPoint {
public:
    bool CanEndGame() override { return inFinishZoneStopped && parkingPrecision >= requiredPrecision; }
    void EndGame() override;
    float RequiredPrecision() const override { return requiredPrecision; }
    float ParkingPrecision() const override { return parkingPrecision; }
    bool IsInFinishZone() const override { return isInFinishZone; }
    void ResetObjectState() override;

    void InitSettings();
    void CarInEndZone() { isCarInEndZone = true; }
    void CarOutOfEndZone() { isCarInEndZone = false; }
    void TrailerInEndZone() { ++trailersInEndZone; }
    void TrailerOutOfEndZone() { --trailersInEndZone; }
    int TrailersInEndZone() const { return trailersInEndZone; }
    /// The distances and angles of the vehicle and of its trailer to their placements, measured flat.
    void CalculateDistances();
    float CalculatePrecisionMultiplayer();
    /// 0.7, a little less on the first levels of a group.
    static float RequiredPrecisionFor(int levelIndex);

    float maxRewardedDistance = 5;
    bool includeAngleInCalculation = true;
    float maxApproachAngle = 30; ///< degrees
    bool requireAllPartsInEndZone = true;
    bool forceVisible = false;
    std::string hudWindow = "ParkingIndicatorHud";
    /// The last measure: the vehicle's and its trailers' distances (m) and angles (degrees) to their placements,
    /// their sums and the shares that they score.
    std::array<float, 2> distances{};
    float distance = 0;
    float distanceMultiplier = 0;
    std::array<float, 2> angles{};
    float alignment = 0;
    float angleMultiplier = 0;

    static void Describe(engine::TypeBuilder<PreciseParkingFinish>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    /// The player's own vehicle entering the zone; trailers report through their own end-zone events.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    bool InEndZone() const;
    void OnVehicleLoaded();
    /// Listens to the end zone of every trailer there is.
    void HookTrailers();
    void FindPlacements();
    void ShowWindow(bool shown);
    bool IsPlayerVehicle(const engine::Collider& other) const;

    bool isCarInEndZone = false;
    int trailersInEndZone = 0;
    float parkingPrecision = 0;
    float requiredPrecision = 0.7f;
    bool inFinishZoneStopped = false;
    bool isInFinishZone = false;
    engine::Ref<engine::Transform> truckPlacement;
    std::vector<engine::Ref<engine::Transform>> trailerPlacement;
};

/// The HUD's parking bar: the required and current precision of the parking point the player is at.
class ParkingIndicator : public engine::Component {
public:
    void Init();
    void InitCheckpoints();
    void HandleParkingStarted(Checkpoint& checkpoint);
    void HandleWaypointVisited(Waypoint& waypoint);
    void HandleLevelLoaded();
    void HandleGameFinished();
    void SetState(bool state);
    IParkingPoint* CurrentParkingPoint() const { return currentParkingPoint; }

    std::string requiredPrecisionPropertyName = "requiredParkingPrecision";
    std::string precisionPropertyName = "parkingPrecision";
    engine::Ref<engine::Image> precisionBar;
    engine::Color colorStart{1, 0.4f, 0.2f, 1};
    engine::Color colorFinish{0.3f, 1, 0.4f, 1};
    std::string windowName = "ParkingIndicatorHud";
    engine::Ref<PreciseParkingFinish> preciseParkingFinish;

    static void Describe(engine::TypeBuilder<ParkingIndicator>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void WriteRequired();

    std::shared_ptr<Velmoran::SmartProperty<float>> requiredPrecision;
    std::shared_ptr<Velmoran::SmartProperty<float>> precision;
    IParkingPoint* currentParkingPoint = nullptr;
    engine::Ref<engine::Component> currentParkingComponent;
    std::vector<engine::Ref<Checkpoint>> checkpoints;
    bool lastState = false;
    float velocity = 0;
};

/// Shows an information popup when something of its layers drives into it; once per level unless told otherwise.
class InfoPopupTrigger : public LevelElement {
public:
    void ResetObjectState() override { triggerred = false; }
    bool Triggered() const { return triggerred; }

    std::string headerKey;
    std::string infoMessageKey;
    engine::LayerMask triggerLayer;
    bool triggerOnce = true;
    bool autoHide = true;
    bool showOnLeftHandTraffic = true;
    bool showOnRightHandTraffic = true;
    std::string infoPopupKey = "InfoPopup";

    static void Describe(engine::TypeBuilder<InfoPopupTrigger>& type);

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    bool triggerred = false;
    std::shared_ptr<Velmoran::SmartProperty<bool>> invertCamera;
};

} // namespace holdvane
