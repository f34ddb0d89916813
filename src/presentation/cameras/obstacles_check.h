#pragma once

#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "presentation/cameras/car_cameras.h"

namespace holdvane {

class ObjectTransparencyController;

/// Keeps the chase camera in front of whatever stands between it and the car: a sphere cast from the car towards the
/// camera point pulls the camera in, and the player's distance comes back once the view is clear.
class ObstaclesCheck : public engine::Component {
public:
    /// This frame's allowed distance less the margin kept in front of an obstacle.
    float GetLimitedDistance() const;
    bool IsForcingDistance() const { return isForcingDistance; }
    /// While forcing: the camera's distances that come back when the view clears.
    CarCameras::Distances Underneath() const { return {preferedDistance, preferedMinDistance, preferedMaxDistance}; }
    /// While forcing: changes what comes back when the view clears; the pull keeps within the new largest distance
    /// meanwhile.
    void SetUnderneath(const CarCameras::Distances& values);

    engine::LayerMask collisionLayerMask = engine::LayerMask::All();
    /// The camera point, a child of the rig; its local z is the camera's offset along the view line.
    engine::Ref<engine::Transform> point;
    bool disableRenderers = true;
    float distanceDampeningSpeed = 10; ///< 1/s while an obstacle holds the camera in
    float maxLerpDistanceRatio = 0.3f;
    float maxLerpDistance = 0; ///< m kept in front of an obstacle
    float radius = 1;          ///< m, of the cast, which starts this high above the car
    float minDis = 6;          ///< m, nearest an obstacle can push the camera
    engine::Ref<CarCameras> carCamera;
    engine::Ref<ObjectTransparencyController> transparency;

    static void Describe(engine::TypeBuilder<ObstaclesCheck>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;
    void OnDistanceChanged(bool allowIncrease);
    void AddTransparency();

    bool isForcingDistance = false;
    float preferedMaxDistance = 0, preferedMinDistance = 0, preferedDistance = 0, preferedDistanceDampeningSpeed = 0;
    float bufferDistance = 0;
};

} // namespace holdvane
