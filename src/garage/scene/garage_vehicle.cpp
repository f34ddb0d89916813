#include "garage/scene/garage_vehicle.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/widgets/garage_model_position.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "store/store_service_interface.h"

#include <cmath>
#include <numbers>

namespace holdvane {

using engine::Ref;
using engine::Vector3;
using Velmoran::Core;

namespace {

const VehicleInfo* FindInfo(const std::string& vehicleType) {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    return cars ? cars->Find(vehicleType) : nullptr;
}

/// Destroys a smoke effect once its last particles have faded.
engine::Routine DestroyLater(Ref<engine::SceneObject> effect) {
    const float end = Velmoran::TimingUpdate::Now() + 3;
    while (Velmoran::TimingUpdate::Now() < end)
        co_yield 0.f;
    if (effect)
        engine::Destroy(effect);
}

} // namespace

void GarageVehicle::OnCreate() {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (manager && manager->garageCamera)
        garageCamera = manager->garageCamera->GetTransform();
    engine::Transform& transform = GetTransform();
    transform.SetLocalPosition(defaultVehicleWorldPosition);
    const Vector3 up = engine::Axis::up;
    carViewOffset = up - transform.Forward();
    wheelViewOffset = 2.f * up - 2.f * transform.Forward() - transform.Right();
    // TODO(garage/cars): the second set of wheel meshes for the wheel swap, once the car state carries its wheels.
    Host();
}

Velmoran::TimingUpdate* GarageVehicle::Host() {
    if (host)
        return host.Get();
    host = GetComponentInParent<Velmoran::TimingUpdate>(engine::Inactive::Include);
    if (!host) {
        // On the parent, so that the car's animations go on while the car itself is parked inactive.
        const Ref<engine::Transform> parent = GetTransform().Parent();
        engine::SceneObject& owner = parent ? parent->Object() : Object();
        host = owner.AddComponent<Velmoran::TimingUpdate>();
    }
    return host.Get();
}

void GarageVehicle::OnStart() {
    if (Velmoran::TimingUpdate* scheduler = Host())
        scheduler->RunCoroutineOnInstance(FirstFrame());
}

engine::Routine GarageVehicle::FirstFrame() {
    carCameraAnchor = cameraAnchor;
    if (cameraAnchor)
        anchorStartPos = cameraAnchor->LocalPosition();
    if (wheelCameraAnchor)
        wheelAnchorStartPos = wheelCameraAnchor->LocalPosition();
    if (carCameraAnchor)
        carAnchorStartPos = carCameraAnchor->LocalPosition();
    if (!LevelLoader::IsGameplayState()) {
        while (!GarageManager::Instance() || !GarageManager::Instance()->garageCamera)
            co_yield 0.f;
        garageCamera = GarageManager::Instance()->garageCamera->GetTransform();
    }
    myState = CarSettingsHandler::GetState(vehicleType);
    if (!myState) {
        Object().SetActive(false);
        co_return;
    }
    Body();
    // TODO(progression/items): currentWheelsID = WheelsHandler.DefaultWheelsItem's unique id.
    if (const VehicleInfo* info = FindInfo(vehicleType))
        itemStoreID = info->vehicleStoreItemKey;
    if (IsSoldAndNotBought() && Core::Store) {
        Core::Store->ItemPurchaseSuccess.Add(this, &GarageVehicle::OnItemPurchased);
        purchaseSubscribed = true;
    }
    // TODO(garage/cars): subscribe to myState's WheelsChanged and WheelHubsChanged, run the wheel request with
    // duration 0 and the hub swap, and follow CarUpgradeUI.ViewChanged, once the car state carries its wheels.
    // TODO(vehicle): add a disabled RotationByVelocity to the first child, for the world map and the loot crate.
}

bool GarageVehicle::IsSoldAndNotBought() const {
    return !itemStoreID.empty() && Core::Store && Core::Store->IsItemDefined(itemStoreID) &&
           !Core::Store->IsItemPurchased(itemStoreID);
}

Ref<engine::MeshRenderer> GarageVehicle::Body() {
    if (bodySearched)
        return body;
    bodySearched = true;
    if (const Ref<GarageModelPosition> position =
            GetComponentInChildren<GarageModelPosition>(engine::Inactive::Include)) {
        marker = position->GetTransform();
        body = position->GetComponentInParent<engine::MeshRenderer>(engine::Inactive::Include);
    }
    return body;
}

void GarageVehicle::SetOnPlatform() {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager)
        return;
    engine::Transform& transform = GetTransform();
    transform.SetParent({});
    transform.SetLocalScale(Vector3(1));
    transform.SetParent(manager->carPlatform, engine::Keep::WorldPose);
    transform.SetLocalPosition(Vector3(0, 0.4f, 0));
    transform.SetRotation(engine::FromEuler(Vector3(0, 180, 0)));
    RefreshVisual(false);
}

void GarageVehicle::RefreshVisual(bool fullCar) {
    if (const VehicleInfo* info = FindInfo(vehicleType))
        itemStoreID = info->vehicleStoreItemKey;
    if (!fullCar && IsSoldAndNotBought()) {
        // TODO(garage/cars): hang the divided car of LootHandler.CarChunkHandler's entry (GetInstance(false)) on the
        // marker and let its controller activate the chunks already obtained; the body keeps its template material.
        return;
    }
    if (disableInstanceClear)
        return;
    // TODO(garage/cars): every material slot of the body becomes VoxelModelDividerData.Instance's
    // defaultGarageMaterial, and the entry's divided car is destroyed (ClearInstance).
}

void GarageVehicle::EnableInstanceAutoClear() {
    disableInstanceClear = false;
    if (IsSoldAndNotBought())
        return;
    RefreshVisual(false);
    LootCrateVehicleObtained.Raise(vehicleType);
}

void GarageVehicle::OnItemPurchased(const std::string& itemID) {
    if (itemID != itemStoreID)
        return;
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    purchaseSubscribed = false;
    if (LevelLoader::IsGameplayState())
        return;
    // TODO(garage/cars): AnimatedRefreshVisual when the body is on screen (Body()->IsVisible()) and the garage window
    // is visible, once the divided car exists; until then the whole car shows at once either way.
    RefreshVisual(true);
}

void GarageVehicle::Show() {
    showRoutine.Stop();
    OffsetCameraAnchor();
    if (Velmoran::TimingUpdate* scheduler = Host())
        showRoutine = scheduler->RunCoroutineOnInstance(ShowRoutine(0.75f));
}

void GarageVehicle::Hide() {
    showRoutine.Stop();
}

void GarageVehicle::OffsetCameraAnchor() {
    // TODO(progression/items): wheelRadius = 3 x the model radius of the wheels that GarageManager.CurrentCar
    // previews (RandomizedItemDataBase.GetItem(previewWheels, false, "_player")).
    if (!cameraAnchor)
        return;
    // TODO(garage/screens): the wheel offset in the upgrade screen's wheel and hub views.
    const bool carView = true;
    cameraAnchor->SetLocalPosition(anchorStartPos + (wheelRadius - 1) * (carView ? carViewOffset : wheelViewOffset));
}

engine::Routine GarageVehicle::ShowRoutine(float animSpeed) {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager || !manager->garageCamera)
        co_return;
    if (!CarSettingsHandler::CurrentGarageVehicle())
        if (const Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
            if (CarSettingsState* selected = CarSettingsHandler::CurrentCar())
                CarSettingsHandler::SetCurrentGarageVehicle(list->LoadVehicle(selected->ID()));
    const Ref<GarageVehicle> previous = CarSettingsHandler::CurrentGarageVehicle();
    CarSettingsHandler::SetCurrentGarageVehicle(*this);
    if (previous && previous.Get() != this)
        previous->Object().SetActive(false);
    Object().SetActive(true);
    engine::Transform& camera = manager->garageCamera->GetTransform();
    startCamPos = camera.Position();
    camDestination = GarageManager::GarageCameraStartPosition() - garageCameraOffset;
    float progress = 0;
    while (progress < 1) {
        // Eases in and out by the sine of the progress; the step is a fixed share of the physics step, so the glide
        // takes as many frames whatever the frame time.
        progress += (1 - 0.5f * progress) *
                    (3 * engine::Time::FixedDelta() * std::sin(std::numbers::pi_v<float> * progress) + 0.001f) /
                    animSpeed;
        camera.SetPosition(startCamPos + (camDestination - startCamPos) * std::clamp(progress, 0.f, 1.f));
        co_yield 0.f;
    }
    co_yield 0.f;
}

void GarageVehicle::EnableSkidSmoke(bool enable) {
    if (enable) {
        smokes.clear();
        if (skidSmoke)
            for (const Ref<engine::Transform>& wheel : wheels) {
                if (!wheel)
                    continue;
                engine::SceneObject& copy = engine::Instantiate(*skidSmoke);
                copy.GetTransform().SetParent(wheel, engine::Keep::LocalPose);
                copy.GetTransform().SetLocalPosition(Vector3(0));
                if (const Ref<engine::ParticleSystem> smoke = copy.GetComponent<engine::ParticleSystem>()) {
                    smoke->rateOverDistance = 0;
                    smokes.push_back(smoke);
                }
            }
    }
    for (const Ref<engine::ParticleSystem>& smoke : smokes) {
        if (!smoke)
            continue;
        smoke->rateOverDistance = enable ? 2.f : 0.f;
        if (!enable)
            if (Velmoran::TimingUpdate* scheduler = Host())
                scheduler->RunCoroutineOnInstance(DestroyLater(smoke->Object()));
    }
    if (!enable)
        smokes.clear();
    if (enable && !addedBody) {
        if (const Ref<engine::MeshRenderer> shown = Body(); shown && shown->GetMesh()) {
            engine::MeshCollider& collider = shown->Object().AddComponent<engine::MeshCollider>();
            collider.SetConvex(true);
            collider.SetMesh(*shown->GetMesh());
            addedCollider = collider;
            engine::Rigidbody& rigidbody = Object().GetOrAddComponent<engine::Rigidbody>();
            rigidbody.SetKinematic(true);
            addedBody = rigidbody;
        }
    }
    if (addedCollider)
        addedCollider->SetEnabled(enable);
}

void GarageVehicle::OnDestroy() {
    if (purchaseSubscribed && Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    showRoutine.Stop();
}

void GarageVehicle::Describe(engine::TypeBuilder<GarageVehicle>& type) {
    type.Base<engine::Component>();
    type.Field("vehicleType", &GarageVehicle::vehicleType);
    type.Field("wheels", &GarageVehicle::wheels);
    type.Field("cameraAnchor", &GarageVehicle::cameraAnchor);
    type.Field("wheelCameraAnchor", &GarageVehicle::wheelCameraAnchor);
    type.Field("skidSmoke", &GarageVehicle::skidSmoke);
    type.Field("garageCameraOffset", &GarageVehicle::garageCameraOffset);
    type.Field("wheelsShownSize", &GarageVehicle::wheelsShownSize);
    type.Field("wheelsHiddenSize", &GarageVehicle::wheelsHiddenSize);
}

} // namespace holdvane
