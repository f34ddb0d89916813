#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class MeshCollider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran {
class TimingUpdate;
}

namespace holdvane {

class CarSettingsState;
class RotationByVelocity;
class WheelData;

/// The root of a display car: the car that stands on the garage platform, which the world map and the loot crate
/// borrow too. It shows the car whole once it is owned, glides the garage camera back when it is shown, and offers
/// skid smoke and a kinematic body to those who drive it around.
class GarageVehicle : public engine::Component {
public:
    /// Where a freshly loaded or parked car waits, below its parent.
    static constexpr engine::Vector3 defaultVehicleWorldPosition{0, 4, 0};
    /// Degrees: how a car stands on the platform, facing the camera.
    static constexpr engine::Vector3 defaultWorldEulers{0, 180, 0};

    /// Onto the garage manager's platform, unscaled and facing the camera; nothing without a garage.
    void SetOnPlatform();
    /// Whole, or as its collected chunks while the store still sells it; `fullCar` forces the whole car.
    void RefreshVisual(bool fullCar);
    /// The car just bought, shown as its divided model whose missing chunks fly in; a model without its chunk
    /// controller simply shows the whole car.
    void AnimatedRefreshVisual();
    /// The end of the chunks' flight: the whole car's own material, a short pulse of its size, and the divided model
    /// gone unless the refresh is held.
    void AnimatedRefreshVisualFinish();
    /// While set, a whole-car refresh leaves the car as it is.
    void DisableInstanceAutoClear() { disableInstanceClear = true; }
    /// Clears that, and shows the car whole unless the store still sells it.
    void EnableInstanceAutoClear();
    /// Makes this the garage's shown car and glides the garage camera back to its start.
    void Show();
    /// Stops the show glide, and nothing else.
    void Hide();
    /// The tier of the wheel item the car stands on now; -1 while it stands on none of the player's.
    int ShownWheelsTier() const;
    /// Smoke behind every wheel and a kinematic collision body, for a car that drives outside the garage.
    void EnableSkidSmoke(bool enable);

    /// The car id.
    std::string vehicleType;
    /// In wheel order.
    std::vector<engine::Ref<engine::Transform>> wheels;
    /// The anchor in use, moved out for bigger wheels; one of the two below.
    engine::Ref<engine::Transform> cameraAnchor;
    engine::Ref<engine::Transform> wheelCameraAnchor;
    engine::Ref<engine::Transform> carCameraAnchor;
    /// A particle template copied behind each wheel; optional.
    engine::Ref<engine::SceneObject> skidSmoke;
    /// Tilts the body by its motion; off in the garage, switched on where the car is shown driving.
    engine::Ref<RotationByVelocity> veloRotation;
    /// Taken off the camera's start position when this car is shown.
    engine::Vector3 garageCameraOffset{0};
    engine::Vector3 wheelsShownSize{1};
    engine::Vector3 wheelsHiddenSize{0};

    /// The car id of a car that a loot crate handed over for good.
    static inline engine::Event<const std::string&> LootCrateVehicleObtained;

    static void Describe(engine::TypeBuilder<GarageVehicle>& type);

private:
    friend class GarageVehiclesList;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    engine::Routine FirstFrame();
    engine::Routine ShowRoutine(float animSpeed);
    engine::Routine Pulse();
    /// Hangs the divided model on the body's position marker, in its place.
    void AttachDivided(engine::SceneObject& chunks);
    /// The body see-through while the divided model shows over it, its own look again after.
    void GhostBody(bool ghost);
    /// False while the body's volume is still to be made.
    bool ApplyBodyMaterial();
    engine::Routine ApplyBodyMaterialLater();
    void OffsetCameraAnchor();
    void OnWheelsChanged();
    void OnWheelHubsChanged();
    void OnViewChanged(int view);
    /// Starts a swap to the previewed wheels unless one runs; the running one catches up when it ends.
    void RequestWheels(float duration);
    engine::Routine SwapWheels(float duration);
    void SwapHubs();
    void OnItemPurchased(const std::string& itemID);
    bool IsSoldAndNotBought() const;
    engine::Ref<engine::MeshRenderer> Body();
    /// Whether the garage camera shows the car now.
    bool OnScreen();
    Velmoran::TimingUpdate* Host();

    engine::Vector3 anchorStartPos{0};
    engine::Vector3 wheelAnchorStartPos{0};
    engine::Vector3 carAnchorStartPos{0};
    engine::Vector3 carViewOffset{0};
    engine::Vector3 wheelViewOffset{0};
    float wheelRadius = 1; ///< 3 times the previewed wheel's radius, in m
    engine::Vector3 startCamPos{0};
    engine::Vector3 camDestination{0};
    std::string itemStoreID;
    engine::Ref<CarSettingsState> myState;
    bool disableInstanceClear = false;
    bool bodyGhosted = false;
    engine::Routine ghostRoutine;
    bool purchaseSubscribed = false;

    engine::Ref<engine::Transform> marker;
    engine::Ref<engine::MeshRenderer> body;
    bool bodySearched = false;
    engine::Ref<Velmoran::TimingUpdate> host;
    engine::Routine showRoutine;
    engine::Routine pulseRoutine;

    // The wheel meshes come in two sets that take turns: the new wheels grow in the hidden set while the visible
    // set shrinks, and the roles swap when the change is done.
    std::string currentWheelsID;
    bool swapping = false;
    bool secondaryVisible = false;
    std::vector<engine::Ref<engine::MeshRenderer>> primaryMeshes;
    std::vector<engine::Ref<engine::MeshRenderer>> secondaryMeshes;
    std::vector<engine::Vector3> wheelsTargetPosition;
    float bodyHeightDiff = 0; ///< m
    std::shared_ptr<WheelData> currentWheelData;
    std::shared_ptr<WheelData> newWheelData;
    engine::Routine currentSwap;
    engine::Routine previousSwap;
    /// Per row (the primary and the secondary wheel meshes) one hub per wheel, made on the first hub swap.
    std::array<std::vector<engine::Ref<engine::MeshRenderer>>, 2> hubs;

    std::vector<engine::Ref<engine::ParticleSystem>> smokes;
    engine::Ref<engine::Rigidbody> addedBody;
    engine::Ref<engine::MeshCollider> addedCollider;

    /// The garage camera rig's transform, shared by every display car.
    static inline engine::Ref<engine::Transform> garageCamera;
};

} // namespace holdvane
