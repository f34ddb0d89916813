#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class Light;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class StateChangeEvent;
class FlareBrightnessAnimation;

/// A car's one head light and one brake light, each sitting at the mean of its lamps: the voxels of the body that
/// carry a "HeadLight" or "BrakeLight" attachment. A lamp goes dark with its voxel, and a light goes out with its last
/// lamp. The car's collision component adds this where the device's quality allows lights.
class CarLights : public engine::Component {
public:
    /// Lights on or off, as the car is switched on or off.
    void SetActive(bool value);
    /// 0 to 1 of the brake light's template intensity; the light is off at 0.01 of it or less.
    void SetBreakLightIntensity(float value);
    /// Night or day strength and reach of the head light.
    void RefreshHeadlights();

    engine::Ref<engine::Light> HeadLight;
    engine::Ref<engine::Light> BrakeLight;
    std::string headLightPrefab = "Prefabs/CarComponents/HeadLightComp";
    std::string brakeLightPrefab = "Prefabs/CarComponents/BrakeLightComp";
    bool Active = true;
    float BreakLightIntensity = 0;
    float startIntensity = 1; ///< the brake light template's intensity
    bool brakeInitialized = false;
    /// m behind the brake lamps' mean where the brake light glows, so that it lights the ground behind the car.
    static constexpr float brakeLightOffset = 0.3f;

    static void Describe(engine::TypeBuilder<CarLights>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    /// Frames to wait for the body's lamps before the car goes without lights.
    static constexpr int lampSearchFrames = 600;

    /// Follows the body's lamps not followed yet; whether it follows any.
    bool TrackLamps();
    engine::Routine WaitForLamps();
    void SetLights();
    void SetHeadlights(bool);
    void SetBrakelights(bool);
    /// The sum of the car-local positions of the lit lamps.
    engine::Vector3 LitSum(const std::vector<engine::Ref<StateChangeEvent>>& lamps) const;
    engine::Ref<engine::Light> MakeLight(const std::string& path, bool backwards);

    engine::Ref<CarVoxelCollision> car;
    std::vector<engine::Ref<StateChangeEvent>> headlightTrackers, brakelightTrackers;
    /// The body's pulsing flares, on while the lights are.
    std::vector<engine::Ref<FlareBrightnessAnimation>> lightAnimations;
};

} // namespace holdvane
