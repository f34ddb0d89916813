#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "match/level_element.h"

#include <vector>

namespace engine {
class Collider;
}

namespace holdvane {

class GameManager;
enum class RelativeCameraPosition : std::int32_t;

/// A zone that narrows the chase camera's pitch and distance limits while the car or the camera is inside it, and
/// gives back the limits it found when both have left. The view from above is blocked meanwhile: a zone that finds
/// it films from behind and returns to it on leaving.
class CameraSettingsCollider : public NestedLevelElement {
public:
    /// Keeps the chase camera's values and puts the zone's limits in their place.
    void SaveSettings();
    /// Writes the kept values back.
    void RestoreToSavedSettings();
    bool IsSaved() const { return isSaved; }
    int CarCounter() const { return carCounter; }

    /// Kept with the element; the zone's height is its collider's.
    float heightMax = 0;
    float pitchAngleMin = 0; ///< degrees
    float pitchAngleMax = 0; ///< degrees
    float distanceMax = 0;   ///< m

    static void Describe(engine::TypeBuilder<CameraSettingsCollider>& type);

protected:
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnFrame() override;

private:
    /// Forgets the car colliders that went without leaving, and counts the cars that the rest belong to.
    void CountCars();
    void Subscribe(GameManager& match);
    void Reset();
    /// Saves half a second after an entry, when the camera is still inside and nothing was saved meanwhile.
    engine::Routine CheckEntrance();
    /// Restores half a second after the camera left, when neither car nor camera came back meanwhile.
    engine::Routine CheckExit();

    float pitchAngleTemp = 0, distanceTemp = 0;
    float pitchAngleTempMin = 0, pitchAngleTempMax = 0, distanceTempMin = 0, distanceTempMax = 0;
    bool isSaved = false;
    engine::Ref<engine::Collider> currentCarTrigger;
    engine::Ref<engine::Collider> currentCameraTrigger;
    int carCounter = 0;
    /// The colliders of cars inside the zone; a car of many colliders counts once.
    std::vector<engine::Ref<engine::Collider>> carColliders;
    RelativeCameraPosition cameraEntrancePosition{1};
    int vehicleLayer = -1;
    int cameraLayer = -1;
    engine::Ref<GameManager> subscribed;
};

} // namespace holdvane
