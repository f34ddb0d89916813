// The wheel side of a car's collision component: fitting the wheel model, the loose copies thrown off when a wheel
// is lost, and the size of the car's reset platform.
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/wheel_data_config_node.h"
#include "garage/widgets/wheel_data.h"
#include "match/game_config.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/modifiable_property.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/items/wheels_handler.h"
#include "progression/loot/custom_random.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/skidmarks/skidmarks.h"
#include "vehicle/velocity_providers.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "vehicle/visuals/wheel_rotation.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// The id of the worn wheel's bought stages on the car's properties.
constexpr std::string_view BaseUpgradeModifier = "BaseUpgrade";

/// Where loose copies wait, out of everyone's way.
constexpr engine::Vector3 parking{10000, 10000, 10000};

// Hidden wheels are searched too, so a wheel switched off by PopAWheel still yields its mesh. The
// result may be null, and callers check it.
engine::Ref<engine::MeshRenderer> FirstMesh(engine::Component& wheel) {
    return wheel.GetComponentInChildren<engine::MeshRenderer>(engine::Inactive::Include);
}

/// Shows a wheel's loose copy as the wheel's own mesh shows.
void ShowAs(engine::MeshRenderer& copy, const engine::MeshRenderer& wheel) {
    copy.SetMesh(wheel.GetMesh());
    copy.SetSharedMaterials({wheel.SharedMaterials().begin(), wheel.SharedMaterials().end()});
}

} // namespace

// A wheel kind set by the level wins over the worn one. A level value that is empty or names an
// unknown kind falls through to the worn wheel, and if that is unknown as well the result is null,
// which leaves the wheels as they are.
std::shared_ptr<WheelData> CarVoxelCollision::MatchWheelData() const {
    WheelDataConfigNode& kinds = WheelsHandler::WheelConfig();
    if (std::string level; GameConfigDataManager::TryGetCustomParameterForCurrentLevel("LevelWheels", level) &&
                           !level.empty() && kinds.DoesWheelExist(level))
        return kinds.GetWheelData(level);
    const std::string worn = WornSetup().WheelID;
    return !worn.empty() && kinds.DoesWheelExist(worn) ? kinds.GetWheelData(worn) : nullptr;
}

void CarVoxelCollision::FitWornWheels() {
    const std::shared_ptr<WheelData> wheelData = wheels.empty() ? nullptr : MatchWheelData();
    // Fitting the same model twice must be avoided: the radius difference would be 0, but
    // SwapWheels would still lift the car by the body height plus 0.3. The hubs are refitted even
    // so, as they are worn separately from the wheels.
    if (!wheelData || !wheelData->modelData || wheelData->modelData == fittedWheelModel) {
        FitHubs();
        return;
    }
    SwapWheels(wheelData);
    // The loose copies thrown off when a wheel is lost were made from the wheels fitted before.
    for (std::size_t i = 0; i < poppedWheels.size() && i < wheelMeshTrans.size(); ++i) {
        const auto mesh = wheelMeshTrans[i] ? wheelMeshTrans[i]->GetComponent<engine::MeshRenderer>() : nullptr;
        const auto loose = poppedWheels[i] ? poppedWheels[i]->GetComponent<engine::MeshRenderer>() : nullptr;
        if (!mesh || !loose)
            continue;
        ShowAs(*loose, *mesh);
        // The collision shape follows the new mesh; without a mesh the old shape stays.
        if (const auto collider = poppedWheels[i]->GetComponent<engine::MeshCollider>(); collider && mesh->GetMesh())
            collider->SetMesh(*mesh->GetMesh());
    }
}

// The order matters. SwapWheels reads initBodyHeight and indexes wheelColliders by wheel, so the
// height, the wheel list and the collider map come first; the loose copies come after it, so that
// they show the wheels just fitted. Null `wheelData` keeps the car's own wheels.
void CarVoxelCollision::PrepareWheels(const std::shared_ptr<WheelData>& wheelData) {
    // The body's own height on the car; this component sits on the car's root, whose height is the world's.
    initBodyHeight = carBody ? carBody->GetTransform().LocalPosition().y : 0.f;
    wheels = GetComponentsInChildren<Wheel>(engine::Inactive::Include);
    MapWheelColliders();
    SwapWheels(wheelData);
    // This lift is along the world's vertical and comes on top of the one in SwapWheels, which is
    // skipped when no model is fitted.
    GetTransform().SetPosition(GetTransform().Position() + engine::Vector3(0, bodyHeightDiff + 0.2f, 0));
    // wheelsTrans, wheelMeshTrans and poppedWheels run parallel to `wheels`. A wheel without a
    // mesh keeps empty entries, so indices match and users must test each entry.
    wheelsTrans.assign(wheels.size(), {});
    wheelMeshTrans.assign(wheels.size(), {});
    // Has to come before the list is refilled, or copies from an earlier preparation would stay in
    // the scene with nothing pointing to them.
    DestroyLooseWheels();
    poppedWheels.assign(wheels.size(), {});
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const auto mesh = FirstMesh(*wheels[i]);
        if (!mesh)
            continue;
        wheelMeshTrans[i] = &mesh->GetTransform();
        wheelsTrans[i] = mesh->GetTransform().Parent();
        engine::SceneObject& loose = engine::SceneObject::Create("wheel" + std::to_string(i + 1));
        loose.AddComponent<engine::MeshRenderer>([&](engine::MeshRenderer& renderer) { ShowAs(renderer, *mesh); });
        if (mesh->GetMesh())
            loose.AddComponent<engine::MeshCollider>([&](engine::MeshCollider& collider) {
                // PopAWheel turns the body dynamic, and physics engines commonly accept a mesh
                // shape on a dynamic body only when it is convex.
                collider.SetConvex(true);
                collider.SetMesh(*mesh->GetMesh());
            });
        loose.AddComponent<engine::Rigidbody>([](engine::Rigidbody& body) {
            body.SetInterpolation(engine::RigidbodyInterpolation::Extrapolate);
            body.SetMass(10);
            body.SetDrag(0.5f);
            body.SetAngularDrag(0.5f);
            // Kinematic while parked, so that gravity does not pull the copy away; PopAWheel lifts
            // this and ResetWheel restores it.
            body.SetKinematic(true);
        });
        loose.SetLayer(engine::Layers::Index("WheelIgnore"));
        loose.GetTransform().SetPosition(parking);
        poppedWheels[i] = &loose;
    }
    // A car simulated elsewhere runs no wheel physics here: its wheels turn with the synchronised body.
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    if (!match || match->IsLocalCar())
        return;
    // Fetched or added, so preparing the same car again does not stack a second pair of
    // components.
    Object().GetOrAddComponent<GetGameplayValueCacheVelocity>();
    WheelRotation& rotation = Object().GetOrAddComponent<WheelRotation>();
    rotation.AssignCarBody(&GetTransform());
    std::vector<engine::Ref<engine::Transform>> wheelObjects;
    // What turns is the parent of the mesh's parent. Wheels lacking either are left out, so this
    // list can be shorter than `wheels` and its indices need not match.
    for (const auto& model : wheelsTrans)
        if (model && model->Parent())
            wheelObjects.push_back(model->Parent());
    rotation.AssignWheels(wheelObjects, false);
}

void CarVoxelCollision::OnDestroy() {
    DestroyLooseWheels();
}

void CarVoxelCollision::DestroyLooseWheels() {
    // They are made in whichever scene is active then, which is not always the car's: a car made while its match is
    // being left would otherwise leave them in the scene that outlives matches.
    for (const engine::Ref<engine::SceneObject>& loose : poppedWheels)
        if (loose)
            engine::Destroy(loose);
    // Emptying the list makes a second call harmless, as when a car is prepared and later
    // destroyed.
    poppedWheels.clear();
}

// Pairs each wheel with the nearest "WheelCollider" among the children of the first wheel's
// parent. Each wheel chooses on its own, and nothing marks a collider as taken.
void CarVoxelCollision::MapWheelColliders() {
    // Sized before the early returns, because SwapWheels indexes this list for every wheel without
    // a bounds check.
    wheelColliders.assign(wheels.size(), {});
    if (wheels.empty())
        return;
    const auto parent = wheels.front()->GetTransform().Parent();
    if (!parent)
        return;
    std::vector<engine::Ref<engine::Transform>> candidates;
    for (const auto& child : parent->Children())
        if (child && child->Object().Name() == "WheelCollider")
            candidates.push_back(child);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        float nearest = 999999;
        for (const auto& candidate : candidates) {
            const float distance = engine::Distance(candidate->Position(), wheels[i]->GetTransform().Position());
            // With equal distances the earlier child wins. A wheel with no candidates keeps an
            // empty entry.
            if (distance < nearest) {
                nearest = distance;
                wheelColliders[i] = candidate;
            }
        }
    }
}

void CarVoxelCollision::ApplyWheelUpgrades(const WheelData& wheelData) const {
    // Players' cars have bought wheel stages, another peer's as much as this one's: the stages come from the car's
    // record, so that every peer heals and lifts a car alike. Bots drive their wheels as they come.
    const auto car = GetComponent<MultiplayerCarControllerVoxel>();
    if (!car || car->AI)
        return;
    const CarGameplaySetup setup = WornSetup();
    // Each tier adds 0.04 to both base values before the bought stages are applied: tier 3 adds
    // 0.12.
    const float tierBonus = static_cast<float>(setup.WheelTier) * 0.04f;
    const float heal = CarSettingsState::GetUpgradeModifierValue(
        wheelData.healUpgrades, tierBonus + wheelData.healBaseValue, setup.HealUpgrade);
    const float jump = CarSettingsState::GetUpgradeModifierValue(
        wheelData.jumpUpgrades, tierBonus + wheelData.jumpBaseValue, setup.JumpUpgrade);
    PlayerGameplayProperties& properties = car->GetPlayerProperties();
    // A factor of 1 leaves the grip unchanged. Healing is a share on top of the normal amount, so
    // 0.25 becomes a factor of 1.25, while the jump value is simply added.
    properties.WheelGrip.ApplyModifier(BaseUpgradeModifier, PropertyModifierApproach::Multiplicative, 1);
    properties.AllHealingRecieved.ApplyModifier(BaseUpgradeModifier, PropertyModifierApproach::Multiplicative,
                                                heal + 1);
    properties.JumpStrength.ApplyModifier(BaseUpgradeModifier, PropertyModifierApproach::Additive, jump);
}

void CarVoxelCollision::FitHubs() {
    // The car may be prepared again, as when its record arrives: the new hubs replace those fitted before.
    for (const engine::Ref<engine::SceneObject>& fitted : fittedHubs)
        if (fitted)
            engine::DestroyImmediately(fitted);
    fittedHubs.clear();
    // The old hubs are gone by now, so an empty or unknown id leaves the car without any.
    const std::string id = WornSetup().WheelHubsID;
    if (id.empty())
        return;
    const std::shared_ptr<WheelHubResourceData> hub =
        WheelsHandler::WheelHubsContainer().GetFirstItemWithIDFromAnyContainer(id);
    if (!hub)
        return;
    // Without a fitted model the car is on its own wheels, and these defaults stand in for the
    // model's offset and scale.
    const float offset = fittedWheelModel ? fittedWheelModel->hubOffset : 1.11f;
    const float scale = fittedWheelModel ? fittedWheelModel->hubScale : 1.f;
    for (const auto& wheel : wheels) {
        // Under the tyre, the first child of the wheel's model, which the right-hand wheels carry turned about, so
        // that the hub stands on the outer face on either side.
        if (!wheel->model || wheel->model->GetTransform().ChildCount() == 0)
            continue;
        // Kept so that the next call can remove them.
        fittedHubs.emplace_back(HangHub(*hub, wheel->model->GetTransform().Child(0), offset, scale).Object());
    }
}

// Gives every wheel the model's look, size and physics values, then lifts the car to suit and
// refits the hubs. Without a model it only records the present sizes. Wheel radii are read as they
// stand, so a detached wheel, whose radius is 0, would count as growing from nothing.
void CarVoxelCollision::SwapWheels(const std::shared_ptr<WheelData>& wheelData) {
    const std::shared_ptr<WheelResourceData> model = wheelData ? wheelData->modelData : nullptr;
    if (!model) {
        for (const auto& wheel : wheels) {
            // PopAWheel sets radius and rimRadius to 0, so the wheel's real size has to be kept in
            // the init fields.
            wheel->initRadius = wheel->radius;
            wheel->initRimRadius = wheel->rimRadius;
        }
        fittedWheelModel = nullptr;
        FitHubs();
        return;
    }
    ApplyWheelUpgrades(*wheelData);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        Wheel& wheel = *wheels[i];
        if (const auto mesh = FirstMesh(wheel)) {
            if (model->GetMesh())
                mesh->SetMesh(model->GetMesh());
            if (const auto material = model->GetMaterial())
                mesh->SetSharedMaterial(material);
            // Only the rotation about x is cleared; y and z stay, and with them the way the
            // right-hand wheels are turned about.
            engine::Vector3 euler = mesh->GetTransform().LocalEulerAngles();
            euler.x = 0;
            mesh->GetTransform().SetLocalEulerAngles(euler);
        }
        // Must be read before wheel.radius is overwritten below. Going from 0.4 to 0.5 gives d =
        // 0.1: the centre drops by 0.1, the tyre's top stays level and its bottom sinks by 0.2,
        // hence twice d for the body. The last wheel's difference is the one that remains.
        const float d = model->radius - wheel.radius;
        bodyHeightDiff = 2 * d;
        wheel.GetTransform().SetLocalPosition(wheel.GetTransform().LocalPosition() - engine::Vector3(0, d, 0));
        if (wheelColliders[i]) {
            wheelColliders[i]->SetLocalPosition(wheelColliders[i]->LocalPosition() - engine::Vector3(0, d, 0));
            if (const auto box = wheelColliders[i]->GetComponent<engine::BoxCollider>()) {
                engine::Vector3 size = box->Size();
                // Only the box's width follows the tyre; its height and depth stay.
                size.x = model->width;
                box->SetSize(size);
            }
        }
        wheel.radius = wheel.initRadius = model->radius;
        wheel.rimRadius = wheel.initRimRadius = model->rimRadius;
        wheel.width = model->width;
        // Every wheel lays its marks in the scene's one mesh of marks, which takes the width of the tyres fitted.
        if (const auto marks = Skidmarks::Instance())
            marks->markWidth = model->width;
        wheel.mass = wheelData->mass;
        wheel.suspensionTravel = wheelData->suspensionTravel;
        wheel.InitRadius();
    }
    // Done after the loop because the wheels have moved. The centre of mass goes on the car's
    // middle axis, at the height of the last wheel.
    if (!wheels.empty())
        if (const auto dynamics = GetComponent<CarDynamics>())
            dynamics->SetCenterOfMass(engine::Vector3(0, wheels.back()->GetTransform().LocalPosition().y, 0));
    // Lifts along the car's own up axis, so a tilted car moves away from its own underside. A body
    // height of 0.5 and a bodyHeightDiff of 0.2 give a lift of 1.
    GetTransform().SetPosition(GetTransform().Position() +
                               GetTransform().Rotation() *
                                   engine::Vector3(0, initBodyHeight + bodyHeightDiff + 0.3f, 0));
    if (const auto drift = GetComponent<CarDriftHelper>()) {
        const auto car = GetComponent<MultiplayerCarControllerVoxel>();
        // Both branches of the choice give a temporary, a copy of the car's properties or a
        // default set, which lives only until this call ends.
        drift->SetWheelGrip(*wheelData, car ? car->GetPlayerProperties() : PlayerGameplayProperties());
    }
    // Set before FitHubs, which takes the hub offset and scale from it; FitWornWheels compares
    // against it later.
    fittedWheelModel = model;
    FitHubs();
}

// Takes the farthest wheel on each axis as a half extent, in the car's own space so that its
// heading does not matter. Wheels at 0.8 across and 1.4 along give 2.8 by 4.9, with a fixed height
// of 5. Without wheels both sides are 0.
void CarVoxelCollision::EstimatePlatformSize() {
    float x = 0, z = 0;
    for (const auto& wheel : wheels) {
        const engine::Vector3 local = GetTransform().InverseTransformPoint(wheel->GetTransform().Position());
        x = std::max(x, std::abs(local.x));
        z = std::max(z, std::abs(local.z));
    }
    platformSize = {3.5f * x, 5, 3.5f * z};
}

// False for an index out of range or an empty entry, so ResetWheel and SetWheelVisible use it as
// their bounds check as well.
bool CarVoxelCollision::WheelDetached(int index) const {
    return index >= 0 && index < WheelCount() && wheels[static_cast<std::size_t>(index)] &&
           wheels[static_cast<std::size_t>(index)]->isDetached;
}

// Takes off one wheel and throws its loose copy. An index of -1 picks at random and others are
// clamped into range, so with four wheels 7 means 3. Returns the wheel lost, or -1 when there are
// no wheels or the chosen one is already off; a random pick is not repeated.
int CarVoxelCollision::PopAWheel(int index) {
    const int count = WheelCount();
    if (count == 0)
        return -1;
    if (index == -1)
        index = static_cast<int>(CustomRandom::GameplayFloat() * static_cast<float>(count)) % count;
    else
        index = std::clamp(index, 0, count - 1);
    const auto i = static_cast<std::size_t>(index);
    Wheel& wheel = *wheels[i];
    if (wheel.isDetached)
        return -1;
    if (i < wheelColliders.size() && wheelColliders[i])
        wheelColliders[i]->Object().SetActive(IsAlive());
    wheel.onGroundDown = false;
    wheel.slipAngle = 0;
    wheel.radius = 0;
    wheel.rimRadius = 0;
    wheel.isDetached = true;
    wheel.HandleWheelSetActive(false);
    wheel.Object().SetActive(false);
    if (i < poppedWheels.size() && poppedWheels[i]) {
        engine::SceneObject& loose = *poppedWheels[i];
        if (i < wheelMeshTrans.size() && wheelMeshTrans[i]) {
            // Moved to the wheel's place before the body turns dynamic, or the copy would be flung
            // from the parking spot.
            loose.GetTransform().SetPosition(wheelMeshTrans[i]->Position());
            loose.GetTransform().SetRotation(wheelMeshTrans[i]->Rotation());
        }
        if (const auto body = loose.GetComponent<engine::Rigidbody>()) {
            body->SetKinematic(false);
            if (const auto car = GetComponent<engine::Rigidbody>())
                body->SetAngularVelocity(car->AngularVelocity());
            const float speed = engine::Length(body->Velocity());
            // The check avoids dividing by zero when the body is still. The impulse is then 200 *
            // (0.3 up - right), and on a mass of 10 that adds a speed of 6 upwards and 20 against
            // the copy's right axis.
            const engine::Vector3 direction = speed > 1e-5f ? body->Velocity() / speed : engine::Vector3(0);
            body->AddForce(200.f * (2.f * direction + 0.3f * engine::Vector3(0, 1, 0) - loose.GetTransform().Right()),
                           engine::ForceMode::Impulse);
        }
    }
    return index;
}

void CarVoxelCollision::ResetWheel(int index) {
    if (!WheelDetached(index))
        return;
    const auto i = static_cast<std::size_t>(index);
    wheels[i]->HandleWheelSetActive(true);
    // Switched on whatever PopAWheel chose, since that depended on the car being alive.
    if (i < wheelColliders.size() && wheelColliders[i])
        wheelColliders[i]->Object().SetActive(true);
    if (i < poppedWheels.size() && poppedWheels[i]) {
        poppedWheels[i]->GetTransform().SetPosition(parking);
        if (const auto body = poppedWheels[i]->GetComponent<engine::Rigidbody>())
            body->SetKinematic(true);
    }
}

// Wheels already off are passed over, because PopAWheel returns early for them. The health parts
// stay locked until ResetAllWheels releases them.
void CarVoxelCollision::PopAllWheels() {
    for (int i = 0; i < WheelCount(); ++i)
        PopAWheel(i);
    for (const auto& part : healthParts)
        if (part) {
            part->CheckValue(1);
            part->Lock(true);
        }
}

void CarVoxelCollision::ResetAllWheels() {
    for (int i = 0; i < WheelCount(); ++i)
        ResetWheel(i);
    for (const auto& part : healthParts)
        if (part)
            part->Lock(false);
}

// Touches only copies of detached wheels; those parked for wheels still on the car keep their
// state.
void CarVoxelCollision::SetWheelVisible(int index, bool visible) {
    if (!WheelDetached(index))
        return;
    const auto i = static_cast<std::size_t>(index);
    if (i < poppedWheels.size() && poppedWheels[i])
        poppedWheels[i]->SetActive(visible);
}

void CarVoxelCollision::SetAllWheelsVisible(bool visible) {
    for (int i = 0; i < WheelCount(); ++i)
        SetWheelVisible(i, visible);
}

// Destroys just the copies that were thrown. Their entries are emptied rather than erased, so the
// others keep matching their wheels; a wheel cleared this way throws no copy until PrepareWheels
// makes new ones.
void CarVoxelCollision::ClearWheels() {
    for (std::size_t i = 0; i < poppedWheels.size(); ++i)
        if (poppedWheels[i] && i < wheels.size() && wheels[i] && wheels[i]->isDetached) {
            engine::Destroy(poppedWheels[i]);
            poppedWheels[i] = {};
        }
}

engine::Routine CarVoxelCollision::DelayedDisableWheels() {
    // Walks the list afresh at each call, since copies may be destroyed while the routine waits
    // between frames.
    const auto showAll = [this](bool shown) {
        for (const engine::Ref<engine::SceneObject>& loose : poppedWheels)
            if (loose)
                loose->SetActive(shown);
    };
    // Waits four frames, parks all copies, then shows, hides and shows them again with frames in
    // between. Despite its name the routine ends with the copies active; what it finally turns off
    // is their collision detection.
    for (int i = 0; i < 4; ++i)
        co_await engine::NextFrame();
    for (const engine::Ref<engine::SceneObject>& loose : poppedWheels)
        if (loose)
            loose->GetTransform().SetPosition(parking);
    showAll(true);
    co_await engine::NextFrame();
    showAll(false);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    showAll(true);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    for (const engine::Ref<engine::SceneObject>& loose : poppedWheels)
        if (loose)
            if (const auto body = loose->GetComponent<engine::Rigidbody>())
                body->SetDetectCollisions(false);
}

} // namespace holdvane
