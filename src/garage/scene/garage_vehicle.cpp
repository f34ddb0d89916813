/*
 * Runs one garage car: stands it on the platform, swaps its wheels and hubs to the previewed ones,
 * shows its body whole or in chunks, and glides the camera to it. Changes arrive as events from
 * the car's settings, the upgrade screen and the store, to which the first-frame routine
 * subscribes. Work that lasts several frames runs as coroutines on a scheduler found above the car
 * or added to its parent. A wheel's mesh has a copy beside it, and each swap grows the hidden one
 * of the two while the other shrinks.
 */
#include "garage/scene/garage_vehicle.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/garage_model_position.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "garage/widgets/wheel_data.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "menus/widgets/auto.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "store/store_service_interface.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "voxel/storage/volume.h"

#include <cmath>
#include <numbers>

namespace holdvane {

using engine::Ref;
using engine::Vector3;
using Velmoran::Core;

namespace {

/// The garage screen; a car bought while it shows gathers its chunks before the player's eyes.
constexpr std::string_view GarageWindowKey = "PlayGarage";
/// What the whole body of a car in chunks wears, so that the chunks collected stand out from what is missing.
constexpr std::string_view DividedBodyMaterial = "Materials/Garage/DividedCarGhost";

// Null both without a car configuration and for a type it does not hold, so callers need one
// check.
const VehicleInfo* FindInfo(const std::string& vehicleType) {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    return cars ? cars->Find(vehicleType) : nullptr;
}

/// Destroys a smoke effect once its last particles have faded.
engine::Routine DestroyLater(Ref<engine::SceneObject> effect) {
    // Three seconds by the scheduler's clock. The effect may be gone before then, together with
    // its wheel for instance, hence the check after the wait.
    const float end = Velmoran::TimingUpdate::Now() + 3;
    while (Velmoran::TimingUpdate::Now() < end)
        co_yield 0.f;
    if (effect)
        engine::Destroy(effect);
}

/// The wheel kind of a wheel item of the player; null when there is none.
std::shared_ptr<WheelData> PlayerWheelData(const std::string& itemID) {
    // An empty id, an id without an item and an item that is no wheel all end in null, so callers
    // test the result once.
    if (itemID.empty())
        return nullptr;
    const std::shared_ptr<RandomizedItemData> item =
        RandomizedItemDataBase::GetItem(itemID, false, std::string(RandomizedItemDataBase::PlayerContainer));
    return item ? std::dynamic_pointer_cast<WheelData>(item->GetItemData()) : nullptr;
}

} // namespace

void GarageVehicle::OnCreate() {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (manager && manager->garageCamera)
        garageCamera = manager->garageCamera->GetTransform();
    engine::Transform& transform = GetTransform();
    transform.SetLocalPosition(defaultVehicleWorldPosition);
    const Vector3 up = engine::Axis::up;
    // Both view offsets are taken from the way the car faces at this moment; a later turn of the
    // platform does not change them.
    carViewOffset = up - transform.Forward();
    wheelViewOffset = 2.f * up - 2.f * transform.Forward() - transform.Right();
    for (const Ref<engine::Transform>& wheel : wheels) {
        const Ref<engine::MeshRenderer> primary =
            wheel ? wheel->GetComponentInChildren<engine::MeshRenderer>(engine::Inactive::Include) : nullptr;
        // Both lists get one entry per wheel, an empty one where a wheel has no mesh, so that an
        // index means the same wheel in `wheels` and in both mesh lists.
        primaryMeshes.push_back(primary);
        if (!primary) {
            secondaryMeshes.push_back({});
            continue;
        }
        engine::Transform& mesh = primary->GetTransform();
        // The angle about x is cleared before the copy is made, so that both meshes of a wheel
        // have the same pose.
        Vector3 angles = mesh.EulerAngles();
        angles.x = 0;
        mesh.SetEulerAngles(angles);
        // The copy hangs under the same parent and so moves with the wheel. Its zero scale keeps
        // it unseen until the first swap grows it.
        engine::SceneObject& copy = engine::Instantiate(
            primary->Object(), {.parent = mesh.Parent(), .position = mesh.Position(), .rotation = mesh.Rotation()});
        copy.GetTransform().SetLocalScale(Vector3(0));
        secondaryMeshes.push_back(copy.GetComponent<engine::MeshRenderer>());
    }
    // Called for its effect: the scheduler is found or added before any coroutine needs it.
    Host();
}

Velmoran::TimingUpdate* GarageVehicle::Host() {
    if (host)
        return host.Get();
    host = GetComponentInParent<Velmoran::TimingUpdate>(engine::Inactive::Include);
    if (!host) {
        // On the parent, so that the car's animations go on while the car itself is parked inactive.
        const Ref<engine::Transform> parent = GetTransform().Parent();
        // A car without a parent carries the scheduler itself.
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
    // The anchor's start is recorded because `OffsetCameraAnchor` counts from it and not from the
    // anchor's present position; repeated offsets therefore do not add up.
    if (cameraAnchor)
        anchorStartPos = cameraAnchor->LocalPosition();
    if (wheelCameraAnchor)
        wheelAnchorStartPos = wheelCameraAnchor->LocalPosition();
    if (carCameraAnchor)
        carAnchorStartPos = carCameraAnchor->LocalPosition();
    // Outside gameplay the routine waits here until the manager has its camera, and everything
    // below, the subscriptions included, waits with it. During gameplay it goes straight on.
    if (!LevelLoader::IsGameplayState()) {
        while (!GarageManager::Instance() || !GarageManager::Instance()->garageCamera)
            co_yield 0.f;
        garageCamera = GarageManager::Instance()->garageCamera->GetTransform();
    }
    myState = CarSettingsHandler::GetState(vehicleType);
    // A vehicle type without settings switches the car off and subscribes to nothing. `myState`
    // then stays null, which the other methods check for.
    if (!myState) {
        Object().SetActive(false);
        co_return;
    }
    Body();
    // The car is taken to wear the default wheels, so the request below starts a swap only if the
    // preview names another set.
    currentWheelsID = WheelsHandler::DefaultWheelsItem();
    if (const VehicleInfo* info = FindInfo(vehicleType))
        itemStoreID = info->vehicleStoreItemKey;
    // Only a car still to be bought listens to the store. The flag tells `OnDestroy` whether there
    // is a handler left to remove.
    if (IsSoldAndNotBought() && Core::Store) {
        Core::Store->ItemPurchaseSuccess.Add(this, &GarageVehicle::OnItemPurchased);
        purchaseSubscribed = true;
    }
    myState->WheelsChanged.Add(this, &GarageVehicle::OnWheelsChanged);
    myState->WheelHubsChanged.Add(this, &GarageVehicle::OnWheelHubsChanged);
    // With a duration of 0 the swap skips its animation loop and goes directly to the end pose.
    RequestWheels(0);
    SwapHubs();
    CarUpgradeUI::ViewChanged.Add(this, [this](CarUpgradeUI::View view) { OnViewChanged(static_cast<int>(view)); });
    if (!veloRotation && GetTransform().ChildCount() > 0) {
        veloRotation = GetTransform().Child(0).Object().AddComponent<RotationByVelocity>();
        veloRotation->SetEnabled(false);
    }
}

// True only if the store knows the car's key and has no purchase of it. With no key, no store or
// an undefined key the car is treated as owned and shows whole.
bool GarageVehicle::IsSoldAndNotBought() const {
    return !itemStoreID.empty() && Core::Store && Core::Store->IsItemDefined(itemStoreID) &&
           !Core::Store->IsItemPurchased(itemStoreID);
}

// Searches once and remembers a failure too, so a model hung under the car after the first call is
// not found. The two results are independent: a voxel body leaves `marker` set and `body` empty,
// and callers that need only the marker ignore the returned value.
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

bool GarageVehicle::OnScreen() {
    if (const Ref<engine::MeshRenderer> shown = Body())
        return shown->IsVisible();
    // A voxel body has no renderer of its own to ask: the car is on screen while it stands active in the garage
    // camera's view.
    if (!marker || !Object().ActiveInHierarchy())
        return false;
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager || !manager->garageCamera)
        return false;
    const Ref<engine::Camera> camera = manager->garageCamera->GetComponentInChildren<engine::Camera>();
    // A box around the marker stands in for the bounds a renderer would have supplied.
    return camera && camera->Sees(engine::Bounds(marker->Position(), Vector3(4)));
}

void GarageVehicle::SetOnPlatform() {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager)
        return;
    // Without a parent a local scale of 1 is the world scale too, so the car is detached first,
    // scaled, and then hung on the platform in its world pose.
    engine::Transform& transform = GetTransform();
    transform.SetParent({});
    transform.SetLocalScale(Vector3(1));
    transform.SetParent(manager->carPlatform, engine::Keep::WorldPose);
    transform.SetLocalPosition(Vector3(0, 0.4f, 0));
    // A world rotation, not a local one: the car faces the same way however far the platform has
    // turned.
    transform.SetRotation(engine::FromEuler(defaultWorldEulers));
    RefreshVisual(false);
}

// Chooses between two looks. A car still to be bought wears the ghost material, with its collected
// chunks hung on the marker; any other gets its normal materials and loses the chunks. `fullCar`
// skips the question to the store, which is how a car just bought is shown whole.
void GarageVehicle::RefreshVisual(bool fullCar) {
    // The store key is fetched again because the question below reads it, and the first-frame
    // routine may not have set it when the car is placed.
    if (const VehicleInfo* info = FindInfo(vehicleType))
        itemStoreID = info->vehicleStoreItemKey;
    const std::shared_ptr<VoxelModelDividerData> divided = VoxelModelDividerData::Instance();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = divided ? divided->GetCar(vehicleType) : nullptr;
    if (!fullCar && IsSoldAndNotBought()) {
        // Until the first chunk is collected there is nothing to hang, and the template's own body shows.
        const Ref<engine::SceneObject> chunks = entry ? entry->GetInstance(false) : Ref<engine::SceneObject>{};
        Body();
        if (!chunks || !marker)
            return;
        AttachDivided(*chunks);
        if (const Ref<VoxelModelDividerController> controller = chunks->GetComponent<VoxelModelDividerController>())
            controller->ActivateObjects(true);
        GhostBody(true);
        return;
    }
    // While this flag is set the present look stays, until `EnableInstanceAutoClear` drops the
    // flag and refreshes again.
    if (disableInstanceClear)
        return;
    GhostBody(false);
    // Each slot gets the same material: a renderer with three slots gets a list of three, and one
    // that reports none still gets a list of one.
    if (const Ref<engine::MeshRenderer> shown = Body(); shown && divided && divided->defaultGarageMaterial)
        shown->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(
            std::max<std::size_t>(1, shown->SharedMaterials().size()), divided->defaultGarageMaterial));
    if (entry)
        entry->ClearInstance();
}

void GarageVehicle::AttachDivided(engine::SceneObject& chunks) {
    // The local pose is reset after the change of parent, so the chunks sit exactly on the marker
    // whatever pose they had before.
    engine::Transform& pose = chunks.GetTransform();
    pose.SetParent(marker, engine::Keep::LocalPose);
    pose.SetLocalPosition(Vector3(0));
    pose.SetLocalRotation(engine::Quaternion());
    pose.SetLocalScale(Vector3(1));
    chunks.SetActive(true);
}

// Plays the gathering of a car just bought. The chunks are hung on the marker, the body turns to
// ghost, and the controller scatters the pieces before it collects them.
// `AnimatedRefreshVisualFinish` is the closing step, which brings the whole body back.
void GarageVehicle::AnimatedRefreshVisual() {
    const std::shared_ptr<VoxelModelDividerData> divided = VoxelModelDividerData::Instance();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = divided ? divided->GetCar(vehicleType) : nullptr;
    if (!entry)
        return;
    const Ref<engine::SceneObject> chunks = entry->GetInstance(true);
    Body();
    if (!chunks || !marker)
        return;
    AttachDivided(*chunks);
    const Ref<VoxelModelDividerController> controller = chunks->GetComponent<VoxelModelDividerController>();
    // Without a controller nothing can fly, so the look is set at once.
    if (!controller) {
        RefreshVisual(false);
        return;
    }
    GhostBody(true);
    controller->Disperse(true);
    controller->Collect(true);
    controller->garageVehicleInstance = *this;
    // With no chunk missing nothing flies, and no flight would end the gathering: the car shows whole at once.
    if (controller->FlightsRunning() == 0)
        AnimatedRefreshVisualFinish();
}

void GarageVehicle::GhostBody(bool ghost) {
    // The wanted state is stored first, because each attempt to apply it reads it from here.
    // Stopping the earlier retry leaves at most one pending for this car.
    bodyGhosted = ghost;
    ghostRoutine.Stop();
    if (!ApplyBodyMaterial())
        if (Velmoran::TimingUpdate* scheduler = Host())
            ghostRoutine = scheduler->RunCoroutineOnInstance(ApplyBodyMaterialLater());
}

// Tells whether the matter is settled, not whether a material was set. Without a marker or its
// parent there is nothing to wait for. Without a volume only a ghost has to be tried again, since
// a body that is not ghosted has nothing to apply.
bool GarageVehicle::ApplyBodyMaterial() {
    Body();
    if (!marker || !marker->Parent())
        return true;
    const Ref<Volume> volume = marker->Parent()->Object().GetComponent<Volume>();
    if (!volume)
        return !bodyGhosted;
    // Loaded at the first use and then shared by all cars.
    static const std::shared_ptr<engine::Material> ghost =
        engine::Resources::Load<engine::Material>(std::string(DividedBodyMaterial));
    volume->SetMaterial(bodyGhosted ? ghost : nullptr);
    return true;
}

// Tries once a frame, at most 30 times, which is half a second at 60 frames a second, and then
// gives up.
engine::Routine GarageVehicle::ApplyBodyMaterialLater() {
    // The body's volume is made when its object starts, which may come a frame after the car was placed.
    for (int frame = 0; frame < 30; ++frame) {
        co_yield 0.f;
        if (ApplyBodyMaterial())
            co_return;
    }
}

// Closes the gathering in two parts. The whole body gets its normal material and a pulse in either
// case; the ghost and the chunks go only if clearing is not held back. The renderer is searched
// for below the marker's parent, because the one from `Body` is empty for a voxel body.
void GarageVehicle::AnimatedRefreshVisualFinish() {
    Body();
    if (marker && marker->Parent()) {
        const std::shared_ptr<VoxelModelDividerData> divided = VoxelModelDividerData::Instance();
        if (const Ref<engine::MeshRenderer> whole =
                marker->Parent()->Object().GetComponentInChildren<engine::MeshRenderer>(engine::Inactive::Include)) {
            if (divided && divided->defaultGarageMaterial)
                whole->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(
                    std::max<std::size_t>(1, whole->SharedMaterials().size()), divided->defaultGarageMaterial));
            pulseRoutine.Stop();
            if (Velmoran::TimingUpdate* scheduler = Host())
                pulseRoutine = scheduler->RunCoroutineOnInstance(Pulse());
        }
    }
    if (disableInstanceClear)
        return;
    GhostBody(false);
    const std::shared_ptr<VoxelModelDividerData> divided = VoxelModelDividerData::Instance();
    if (const auto entry = divided ? divided->GetCar(vehicleType) : nullptr)
        entry->ClearInstance();
}

engine::Routine GarageVehicle::Pulse() {
    engine::Transform& car = GetTransform();
    const Vector3 size = car.LocalScale();
    const Vector3 grown = size * 1.2f;
    const auto ease = AutoEase::FromType(EaseType::ElasticOut);
    // Each loop stretches its own length to the easing's 0 to 1: here 0.375 s gives 0.375 * 4 / 3
    // = 0.5, and in the second loop 0.25 s gives 0.5. The first grows the car to 1.2 times its
    // size, the second brings it back.
    for (float t = 0; t < 0.75f; t += engine::Time::Delta()) {
        car.SetLocalScale(size + (grown - size) * ease(t * 4 / 3));
        co_yield 0.f;
    }
    for (float t = 0; t < 0.5f; t += engine::Time::Delta()) {
        car.SetLocalScale(grown + (size - grown) * ease(t * 2));
        co_yield 0.f;
    }
    // The last frame seldom falls on the very end of the easing, so the exact size is set here.
    car.SetLocalScale(size);
}

// Lifts the hold on clearing. A car still to be bought keeps its chunks and announces nothing; any
// other is refreshed first and announced afterwards, so listeners find it already whole.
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
    // The car reacts to its own purchase once. With the flag cleared as well, `OnDestroy` has no
    // handler left to remove.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    purchaseSubscribed = false;
    if (LevelLoader::IsGameplayState())
        return;
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    const Velmoran::UI::Window* garage = ui ? ui->GetWindow(GarageWindowKey) : nullptr;
    if (OnScreen() && garage && garage->IsVisible())
        AnimatedRefreshVisual();
    else
        RefreshVisual(true);
}

void GarageVehicle::Show() {
    // This car's earlier glide is stopped first, so that two of its routines do not pull the
    // camera at the same time.
    showRoutine.Stop();
    OffsetCameraAnchor();
    if (Velmoran::TimingUpdate* scheduler = Host())
        showRoutine = scheduler->RunCoroutineOnInstance(ShowRoutine(0.75f));
}

void GarageVehicle::Hide() {
    showRoutine.Stop();
}

// Moves the anchor away from its start in proportion to the wheels of the garage's current car. A
// model radius of 0.5 gives 1.5 and adds half the view's offset; a radius of a third adds nothing.
// When the wheel data is not found, the last radius stays in use.
void GarageVehicle::OffsetCameraAnchor() {
    if (CarSettingsState* shown = GarageManager::CurrentCar())
        if (const std::shared_ptr<WheelData> data = PlayerWheelData(shown->GetPreviewWheelsID()))
            if (data->modelData)
                wheelRadius = 3 * data->modelData->radius;
    if (!cameraAnchor)
        return;
    const bool carView = CarUpgradeUI::CurrentView() == CarUpgradeUI::View::CarView;
    cameraAnchor->SetLocalPosition(anchorStartPos + (wheelRadius - 1) * (carView ? carViewOffset : wheelViewOffset));
}

void GarageVehicle::OnWheelsChanged() {
    OffsetCameraAnchor();
    showRoutine.Stop();
    // The glide divides its steps by this number, so 0.2 brings the camera there in fewer frames
    // than the 0.75 of `Show`.
    if (Velmoran::TimingUpdate* scheduler = Host())
        showRoutine = scheduler->RunCoroutineOnInstance(ShowRoutine(0.2f));
    RequestWheels(0.75f);
}

void GarageVehicle::OnWheelHubsChanged() {
    SwapHubs();
}

void GarageVehicle::OnViewChanged(int view) {
    // Leaving the hub view puts the worn hubs back on the shown car.
    if (view == static_cast<int>(CarUpgradeUI::View::WheelHubsView) || !myState ||
        myState.Get() != GarageManager::CurrentCar() ||
        CarUpgradeUI::PreviousView() != CarUpgradeUI::View::WheelHubsView)
        return;
    // `SwapHubs` reads the preview, so the preview has to return to the worn hubs before the call.
    myState->SetPreviewWheelHubs(myState->GetWheelHubsID());
    SwapHubs();
}

// A request during a running swap is dropped, not queued. Nothing is lost by it, because the swap
// compares the preview with its own wheels when it ends and starts another if they differ.
void GarageVehicle::RequestWheels(float duration) {
    if ((currentSwap && !currentSwap.IsFinished()) || (previousSwap && !previousSwap.IsFinished()))
        return;
    previousSwap = currentSwap;
    if (myState && myState->GetPreviewWheelsID() != currentWheelsID)
        if (Velmoran::TimingUpdate* scheduler = Host())
            currentSwap = scheduler->RunCoroutineOnInstance(SwapWheels(duration));
}

engine::Routine GarageVehicle::SwapWheels(float duration) {
    if (swapping)
        co_return;
    // Each exit below has to clear this flag, or every later swap would leave at the check above.
    swapping = true;
    while (previousSwap && !previousSwap.IsFinished())
        co_yield 0.f;
    previousSwap = {};
    const std::string previewed = myState ? myState->GetPreviewWheelsID() : std::string();
    // The old wheels are fetched before `currentWheelsID` takes the new id, since their radius is
    // needed for the change of height.
    currentWheelData = PlayerWheelData(currentWheelsID);
    newWheelData = PlayerWheelData(previewed);
    if (!newWheelData) {
        Velmoran::Log::Error("Wheels not swapped");
        swapping = false;
        currentSwap = {};
        co_return;
    }
    const float currentRadius = currentWheelData && currentWheelData->modelData ? currentWheelData->modelData->radius
                                                                                : newWheelData->modelData->radius;
    const float newRadius = newWheelData->modelData ? newWheelData->modelData->radius : currentRadius;
    // The hidden set takes the new mesh and grows, while the visible one shrinks with the old
    // mesh. `secondaryVisible` flips at the end, so the next swap uses the sets the other way
    // round.
    std::vector<Ref<engine::MeshRenderer>>& growing = secondaryVisible ? primaryMeshes : secondaryMeshes;
    std::vector<Ref<engine::MeshRenderer>>& shrinking = secondaryVisible ? secondaryMeshes : primaryMeshes;
    for (const Ref<engine::MeshRenderer>& mesh : growing)
        if (mesh)
            mesh->SetMesh(newWheelData->GetMesh());
    // Going from a radius of 0.3 to 0.4 raises the body's target by 0.2 and lowers each wheel's
    // target by 0.1, both in local space.
    bodyHeightDiff = 2 * (newRadius - currentRadius);
    wheelsTargetPosition.clear();
    // All targets are computed before anything moves. An empty wheel still gets an entry, because
    // the loops below use one index for both lists.
    for (const Ref<engine::Transform>& wheel : wheels) {
        const Vector3 at = wheel ? wheel->LocalPosition() : Vector3(0);
        wheelsTargetPosition.push_back({at.x, at.y - (newRadius - currentRadius), at.z});
    }
    // From here on the id names the new wheels, although they are still growing.
    currentWheelsID = previewed;
    const Ref<engine::MeshRenderer> shownBody = Body();
    const Vector3 bodyStart = shownBody ? shownBody->GetTransform().LocalPosition() : Vector3(0);
    const Vector3 bodyEnd = bodyStart + Vector3(0, bodyHeightDiff, 0);
    // The hubs' offset comes from the wheel model, so new wheels mean placing the hubs anew.
    SwapHubs();
    // Both easings take the elapsed seconds: the elastic settles in about a second whatever the duration. The body
    // eases from where it stood, the wheels from where the last step left them.
    const auto show = AutoEase::FromType(EaseType::ElasticOut);
    const auto hide = AutoEase::FromType(EaseType::BackIn);
    for (float t = 0; t < duration; t += engine::Time::Delta()) {
        const float grow = show(t);
        if (shownBody)
            shownBody->GetTransform().SetLocalPosition(bodyStart + (bodyEnd - bodyStart) * grow);
        for (std::size_t i = 0; i < wheels.size(); ++i)
            if (wheels[i])
                wheels[i]->SetLocalPosition(wheels[i]->LocalPosition() +
                                            (wheelsTargetPosition[i] - wheels[i]->LocalPosition()) * grow);
        for (const Ref<engine::MeshRenderer>& mesh : growing)
            if (mesh)
                mesh->GetTransform().SetLocalScale(wheelsHiddenSize + (wheelsShownSize - wheelsHiddenSize) * grow);
        // The old wheels are gone after a quarter of a second: 4 * t reaches 1 at t = 0.25, and
        // the minimum holds it there.
        const float fade = hide(std::min(4 * t, 1.f));
        for (const Ref<engine::MeshRenderer>& mesh : shrinking)
            if (mesh)
                mesh->GetTransform().SetLocalScale(wheelsShownSize + (wheelsHiddenSize - wheelsShownSize) * fade);
        co_yield 0.f;
    }
    // The loop stops wherever the elastic happens to be, and with a duration of 0 it does not run
    // at all, so the end pose is set outright.
    if (shownBody)
        shownBody->GetTransform().SetLocalPosition(bodyEnd);
    if (marker)
        marker->SetLocalPosition(bodyEnd);
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (wheels[i])
            wheels[i]->SetLocalPosition(wheelsTargetPosition[i]);
    for (const Ref<engine::MeshRenderer>& mesh : growing)
        if (mesh)
            mesh->GetTransform().SetLocalScale(wheelsShownSize);
    for (const Ref<engine::MeshRenderer>& mesh : shrinking)
        if (mesh)
            mesh->GetTransform().SetLocalScale(wheelsHiddenSize);
    // The visible set and the flag have to be settled before the comparison below: a follow-up
    // swap reads the first and would leave at once if the second were still set.
    secondaryVisible = !secondaryVisible;
    currentSwap = {};
    swapping = false;
    // The preview moved on while this swap ran: one more, to the latest.
    if (myState && currentWheelsID != myState->GetPreviewWheelsID())
        if (Velmoran::TimingUpdate* scheduler = Host())
            currentSwap = scheduler->RunCoroutineOnInstance(SwapWheels(1));
}

void GarageVehicle::SwapHubs() {
    if (!myState || myState->GetPreviewWheelHubsID().empty())
        return;
    const std::shared_ptr<RandomizedItemData> item = RandomizedItemDataBase::GetItem(
        myState->GetPreviewWheelHubsID(), false, std::string(RandomizedItemDataBase::PlayerContainer));
    // With no such item, or one that is not a hub, the hubs on the car stay as they are.
    const auto hub = item ? std::dynamic_pointer_cast<WheelHubData>(item->GetItemData()) : nullptr;
    if (!hub)
        return;
    float scale = 1;
    // Scale and offset for a wheel without model data.
    float offset = 1.11f;
    if (const std::shared_ptr<WheelData> wheel = PlayerWheelData(myState->GetPreviewWheelsID());
        wheel && wheel->modelData) {
        scale = wheel->modelData->hubScale;
        offset = wheel->modelData->hubOffset;
    }
    // The first call finds the rows empty and hangs the hubs; later calls reuse those renderers. A
    // row gets one entry per wheel, empty ones included, so a filled first row means that the
    // hanging is done.
    if (!hubs[0].empty()) {
        for (const auto& row : hubs)
            for (const Ref<engine::MeshRenderer>& renderer : row)
                if (renderer) {
                    renderer->Object().SetName(hub->GetID());
                    renderer->SetMesh(hub->GetMesh());
                    renderer->GetTransform().SetLocalPosition({-offset, 0, 0});
                }
        return;
    }
    for (std::size_t row = 0; row < hubs.size(); ++row)
        for (const Ref<engine::Transform>& wheel : wheels) {
            // Row 0 hangs under the primary wheel mesh, row 1 under its copy.
            if (!wheel || wheel->ChildCount() == 0 || wheel->Child(0).ChildCount() <= static_cast<int>(row)) {
                hubs[row].push_back({});
                continue;
            }
            engine::Transform& holder = wheel->Child(0).Child(static_cast<int>(row));
            hubs[row].push_back(HangHub(*hub, holder, offset, scale));
        }
}

engine::Routine GarageVehicle::ShowRoutine(float animSpeed) {
    const Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager || !manager->garageCamera)
        co_return;
    // With no car current, the selected one is loaded and made current first, so that it can be
    // switched off below if it is not this one.
    if (!CarSettingsHandler::CurrentGarageVehicle())
        if (const Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
            if (CarSettingsState* selected = CarSettingsHandler::CurrentCar())
                CarSettingsHandler::SetCurrentGarageVehicle(list->LoadVehicle(selected->ID()));
    // Read before this car takes its place, as the old car could not be switched off otherwise.
    const Ref<GarageVehicle> previous = CarSettingsHandler::CurrentGarageVehicle();
    CarSettingsHandler::SetCurrentGarageVehicle(*this);
    if (previous && previous.Get() != this)
        previous->Object().SetActive(false);
    // A sort of the car list parks every loaded car above the platform; the one shown stands on it again.
    if (manager->carPlatform && GetTransform().Parent() == manager->carPlatform)
        GetTransform().SetLocalPosition(Vector3(0, 0.4f, 0));
    Object().SetActive(true);
    engine::Transform& camera = manager->garageCamera->GetTransform();
    // The glide starts where the camera is now, so one that replaces another goes on without a
    // jump.
    startCamPos = camera.Position();
    camDestination = GarageManager::GarageCameraStartPosition() - garageCameraOffset;
    // The sine is 0 at the start and nearly 0 at the end, so the added 0.001 gets the progress
    // moving and carries it past 1. With an `animSpeed` of 0.75 and a physics step of 0.02 s, the
    // first step is about 0.0013 and the one at 0.5 is 0.061.
    float progress = 0;
    while (progress < 1) {
        // Eases in and out by the sine of the progress; the step is a fixed share of the physics step, so the glide
        // takes as many frames whatever the frame time.
        progress += (1 - 0.5f * progress) *
                    (3 * engine::Time::FixedDelta() * std::sin(std::numbers::pi_v<float> * progress) + 0.001f) /
                    animSpeed;
        // The last step may go beyond 1; the clamp stops the camera at its destination.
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
    // Serves both ways. Enabling sets the rate to 2. Disabling sets it to 0, so that driving on
    // adds no particles, and hands each effect to a routine that removes it later.
    for (const Ref<engine::ParticleSystem>& smoke : smokes) {
        if (!smoke)
            continue;
        smoke->rateOverDistance = enable ? 2.f : 0.f;
        if (!enable)
            if (Velmoran::TimingUpdate* scheduler = Host())
                scheduler->RunCoroutineOnInstance(DestroyLater(smoke->Object()));
    }
    // The list can be emptied at once, because each removal routine holds its own reference to the
    // effect.
    if (!enable)
        smokes.clear();
    // The collider and the rigidbody are added the first time and then kept; later calls only
    // switch the collider. If the body has no renderer or mesh yet, `addedBody` stays empty and
    // the next enabling tries again.
    if (enable && !addedBody) {
        if (const Ref<engine::MeshRenderer> shown = Body(); shown && shown->GetMesh()) {
            engine::MeshCollider& collider = shown->Object().AddComponent<engine::MeshCollider>();
            collider.SetConvex(true);
            collider.SetMesh(*shown->GetMesh());
            addedCollider = collider;
            engine::Rigidbody& rigidbody = Object().GetOrAddComponent<engine::Rigidbody>();
            // Kinematic, so that the physics does not move a car whose pose is set by code.
            rigidbody.SetKinematic(true);
            addedBody = rigidbody;
        }
    }
    if (addedCollider)
        addedCollider->SetEnabled(enable);
}

void GarageVehicle::OnDestroy() {
    // The settings can outlive the car, so handlers bound to it must go first. The state is null
    // if the first-frame routine found no settings or did not get that far.
    if (myState) {
        myState->WheelsChanged.RemoveAll(this);
        myState->WheelHubsChanged.RemoveAll(this);
    }
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    if (purchaseSubscribed && Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    // The scheduler may sit on the parent and live on after the car, so a routine on it does not
    // end by itself when the car goes.
    showRoutine.Stop();
    ghostRoutine.Stop();
}

// During a swap this is already the tier of the new wheels, whose id is taken over before the
// animation. It is -1 when the player has no such item.
int GarageVehicle::ShownWheelsTier() const {
    const std::shared_ptr<RandomizedItemData> item =
        RandomizedItemDataBase::GetItem(currentWheelsID, false, std::string(RandomizedItemDataBase::PlayerContainer));
    return item ? item->Tier : -1;
}

// Only what is set up from outside is listed; working state such as the worn wheels is built when
// the car is created and in its first frame.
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
