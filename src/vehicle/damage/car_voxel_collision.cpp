/*
 * Turns a car's physical contacts into destroyed voxels on the map, on props, on a rammed car and
 * on the car itself, and sets up the car's stats, health and parts. InitCar applies the stat
 * modifiers before it registers health, because the health multiplier is read from them. On a
 * contact, OnCollisionEnter filters, ApplyCollision works out target, size and push, and a
 * callback does the damage once the contact has been snapped to a voxel. Car damage then passes
 * through the ParseAndApply methods, where armour lowers sphere hits. `invulnerable` or a missing
 * body stops damage to the car, and `lastCollisionTime` spaces the hits that it deals.
 */
#include "vehicle/damage/car_voxel_collision.h"

#include "combat/powerups/power_up_sync.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_damage.h"
#include "presentation/audio/vibrations.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/performance/device_performance_settings.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/live/battle_loop_handler.h"
#include "services/remoteconfig/remote_parameters.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/drift/drift_points_manager.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/modifications/drivetrain_modificator.h"
#include "vehicle/vehicle.h"
#include "vehicle/visuals/car_lights.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "voxel/objects/general/general.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

// Gives the zero vector for a length of 1e-5 or less, so that nothing is divided by almost zero;
// IsWheelOnFlatGround tests for that result.
engine::Vector3 Normalised(const engine::Vector3& v) {
    const float length = engine::Length(v);
    return length <= 1e-5f ? engine::Vector3(0) : v / length;
}

bool OnLayer(const engine::Component& component, std::string_view name) {
    return component.Object().Layer() == engine::Layers::Index(name);
}

// Garage stages and league scaling both use this name. ApplyStatModifiers gives a car one or the
// other, never both.
constexpr std::string_view UpgradeModifier = "UpgradeValue";

} // namespace

void CarVoxelCollision::OnCreate() {
    collisionLayer = engine::Layers::Index("Vehicle");
    myRigid = GetComponent<engine::Rigidbody>();
    vehicle = GetComponent<Vehicle>();
    carController = GetComponent<MultiplayerCarControllerVoxel>();
}

void CarVoxelCollision::OnStart() {
    // The damage methods read the plain flag, which follows the lock through these two handlers.
    invulnerability.Locked.Add(this, [this] { invulnerable = true; });
    invulnerability.Unlocked.Add(this, [this] { invulnerable = false; });
    // A car that was already given its id through InitCar keeps it; any other starts with the id
    // in its own field.
    if (!initialised)
        InitCar(viewID);
}

void CarVoxelCollision::InitCar(int id) {
    initialised = true;
    viewID = id;
    // A curve set on the car wins over the rules' curve. If neither exists, RelativeDamageSize has
    // a shape of its own.
    if (damageDistribution.Keys().empty())
        if (const auto rules = GameRulesManager::Instance())
            damageDistribution = rules->damageDistributionCurve;
    if (!carBody)
        carBody = GetComponentInChildren<Volume>();
    // The stats come first: a player's health upgrades count in the health the car is registered with.
    ApplyStatModifiers();
    if (carBody)
        carBody->Data()->viewID = viewID;
    // A networked car's stages and modifiers are those of its owner's record, which comes with the car's identity:
    // its health is registered then, not from an empty record now.
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>(); !match || !match->AwaitsCarRecord())
        RegisterHealth();
    InitCarParts();
}

// Can be called again: a car that is already known keeps its state, and its voxels are not counted
// a second time.
void CarVoxelCollision::RegisterHealth() {
    // A car without a voxel body still breaks what it hits; it only has no health to lose.
    if (!carBody || !CarDamageManager::Exists())
        return;
    const auto manager = CarDamageManager::Instance();
    if (manager->GetCarByViewID(viewID))
        return;
    // A bot's car is a little weaker or stronger by the match's league tier.
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    // Tier 0 gives a bot 0.85, tier 3 gives 1 and tier 5 gives 1.1.
    const float health = match && match->AI
                             ? CarDamageManager::BotHealthMultiplier(MultiplayerInitVoxel::GetGameplayTier())
                             : GetPlayerProperties().CarHealth.GetModifiedValue();
    // A total of -1 means that none was given, and the body's voxels are counted instead. With
    // 1000 voxels, a health share of 0.6 and a multiplier of 0.85, the car gets about 510 health.
    const int voxels = match && match->totalHP != -1 ? match->totalHP : General::CountBricks(*carBody);
    // The body is attached only to a state that was really created; a refused registration returns
    // null.
    if (manager->RegisterMultiplayerCar(viewID, voxels, health))
        manager->SetCarBody(viewID, carBody->Data());
}

// A match car shares the properties of its controller. Any other car gets a default set on first
// use and keeps it, so modifiers applied through the returned reference last as long as the car.
PlayerGameplayProperties& CarVoxelCollision::GetPlayerProperties() const {
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>())
        return match->GetPlayerProperties();
    if (!ownProperties)
        ownProperties = std::make_shared<PlayerGameplayProperties>();
    return *ownProperties;
}

int CarVoxelCollision::GetDamageSizeModification() const {
    return static_cast<int>(GetPlayerProperties().Damage.GetModifiedValue());
}

engine::Vector3 CarVoxelCollision::GetPosition() const {
    return GetTransform().Position();
}

// Health, performance and nitro are scaled, while armour and damage are points that are added. A
// stage value of 0.3 becomes 17 points of armour (0.3 x 50 + 2) or 15 points of damage.
void CarVoxelCollision::ApplyUpgradeStages(PlayerGameplayProperties& properties, const VehicleInfo& info,
                                           const CarGameplaySetup& setup) {
    using State = CarSettingsState;
    constexpr auto Add = PropertyModifierApproach::Additive;
    constexpr auto Multiply = PropertyModifierApproach::Multiplicative;
    properties.CarHealth.ApplyModifier(UpgradeModifier, Multiply,
                                       State::GetUpgradeModifierValue(info.healthUpgrades, 1, setup.HealthUpgrade));
    properties.CarPerformance.ApplyModifier(
        UpgradeModifier, Multiply,
        State::GetUpgradeModifierValue(info.performanceUpgrades, 1, setup.PerformanceUpgrade));
    properties.Armor.ApplyModifier(
        UpgradeModifier, Add,
        State::GetUpgradeModifierValue(info.armorUpgrades, info.armorBaseValue, setup.ArmorUpgrade) * 50 + 2);
    properties.Damage.ApplyModifier(
        UpgradeModifier, Add,
        State::GetUpgradeModifierValue(info.damageUpgrades, info.damageBaseValue, setup.DamageUpgrade) * 50);
    properties.NitroPower.ApplyModifier(
        UpgradeModifier, Multiply,
        State::GetUpgradeModifierValue2(info.nitroUpgrades, info.nitroBaseValue, setup.NitroUpgrade));
}

// Stands in for garage stages on a bot's car. League 4 gives health and performance x 1.2, nitro x
// 1.4, 24 points of damage and 12 of armour; league 0 or below changes nothing.
void CarVoxelCollision::ApplyLeagueScaling(PlayerGameplayProperties& properties, int league) {
    if (league <= 0)
        return;
    constexpr auto Add = PropertyModifierApproach::Additive;
    constexpr auto Multiply = PropertyModifierApproach::Multiplicative;
    const auto l = static_cast<float>(league);
    properties.CarHealth.ApplyModifier(UpgradeModifier, Multiply, 1 + 0.05f * l);
    properties.CarPerformance.ApplyModifier(UpgradeModifier, Multiply, 1 + 0.05f * l);
    properties.Damage.ApplyModifier(UpgradeModifier, Add, 6 * l);
    properties.Armor.ApplyModifier(UpgradeModifier, Add, 3 * l);
    properties.NitroPower.ApplyModifier(UpgradeModifier, Multiply, 1 + 0.1f * l);
}

CarGameplaySetup CarVoxelCollision::WornSetup() const {
    const auto car = GetComponent<MultiplayerCarControllerVoxel>();
    if (!car)
        return {};
    // What the car's owner sent; a car that came with no record is this player's own, as bought and worn.
    const CarGameplaySetup& sent = car->GetCarSetup();
    // A record counts as sent when it names a car. Another player's car without a name still
    // returns what was sent, because the garage here says nothing about that player's purchases.
    if (!sent.CarName.empty() || !car->IsLocalPlayersCar)
        return sent;
    const CarSettingsState* state = CarSettingsHandler::GetState(car->vehicleType);
    return state ? state->GetCarGameplaySetup() : sent;
}

// A car takes one of three ways: a bot gets league scaling and its items, a car outside the
// catalogue gets items alone, and a catalogued car gets its bought stages and then its items.
// Without a match controller nothing is applied.
void CarVoxelCollision::ApplyStatModifiers() {
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    if (!match)
        return;
    PlayerGameplayProperties& properties = match->GetPlayerProperties();
    const CarGameplaySetup& sent = match->GetCarSetup();
    if (match->AI) {
        const BattleLoopHandler* battles = BattleLoopHandler::Instance();
        // League scaling needs both the battle handler and the remote switch; a bot's items are
        // applied either way.
        if (battles && RemoteParametersUtility::DifficultyRework())
            ApplyLeagueScaling(properties, battles->GetCurrentLeague());
        ModifiablePropertyUtility::ApplyAllMods(properties, sent);
        return;
    }
    // A car outside the garage's catalogue, as a level's own car, has no stages to buy.
    const auto& states = CarSettingsHandler::CarStates();
    const auto known = std::ranges::find_if(states, [&](const auto& car) { return car->ID() == match->vehicleType; });
    if (known == states.end()) {
        ModifiablePropertyUtility::ApplyAllMods(properties, sent);
        return;
    }
    // Taken from WornSetup rather than from `sent`, so that the local player's car has its stages
    // and items even when no record came with it.
    const CarGameplaySetup record = WornSetup();
    ApplyUpgradeStages(properties, (*known)->Info(), record);
    ModifiablePropertyUtility::ApplyAllMods(properties, record);
}

// The event is raised for all cars, so each one picks out its own id. A part may have been
// destroyed since the list was made, hence the test.
void CarVoxelCollision::OnCarHealthChange(int ownerID, float health) {
    if (ownerID != viewID)
        return;
    for (const auto& part : healthParts)
        if (part)
            part->CheckValue(health);
}

// A car whose health is not known, for want of a manager, a state or a maximum, counts as alive.
// Otherwise it is a wreck below 1 percent: of 600 voxels, 5 left (0.0083) is a wreck and 7 left
// (0.0117) is not.
bool CarVoxelCollision::IsAlive() const {
    if (!CarDamageManager::Exists())
        return true;
    const CarDamageState* state = CarDamageManager::Instance()->GetCarByViewID(viewID);
    return !state || state->carMaxHealth <= 0 || state->GetPercentageHealth() >= 0.01f;
}

// Asks the match first, then the multiplayer setup, and searches the scene by id last. If the
// match has a vehicle its answer is final, even when that vehicle lacks this component.
engine::Ref<CarVoxelCollision> CarVoxelCollision::LocalPlayersCar() {
    if (const auto match = GameManager::Instance(); match && match->Vehicle())
        return match->Vehicle()->GetComponent<CarVoxelCollision>();
    if (const auto local = MultiplayerInitVoxel::GetCurrentLocalCar())
        if (const auto collision = local->GetComponent<CarVoxelCollision>())
            return collision;
    if (!CarDamageManager::Exists())
        return {};
    const int local = CarDamageManager::Instance()->localCarViewID;
    for (const auto& car : engine::Scenes::FindComponents<CarVoxelCollision>())
        if (car->viewID == local)
            return car;
    return {};
}

void CarVoxelCollision::InitCarParts() {
    PrepareWheels(MatchWheelData());
    EstimatePlatformSize();
    // A body drawn with marching surfaces sits a voxel higher, on its wheels as the cube body does.
    if (const MeshTypeOverride look = Chunk::meshTypeOverride.load();
        carBody && (look == MeshTypeOverride::Marching || look == MeshTypeOverride::MarchingSmooth)) {
        // The lift is added to the present position, so InitCarParts has to run once per car; a
        // second run would raise the body by another voxel.
        engine::Transform& body = carBody->GetTransform();
        body.SetLocalPosition(body.LocalPosition() + engine::Vector3(0, carBody->Config().volumeWorldSize, 0));
    }
    InitCarMaterials();
    InitCarLights();
    // Every car owns a jump and a nitro.
    jump = GetComponent<BaseCarJump>();
    if (!jump)
        jump = &Object().AddComponent<BaseCarJump>();
    nitro = GetComponent<BaseCarNitro>();
    if (!nitro)
        nitro = &Object().AddComponent<BaseCarNitro>();
    // Inactive children are included, since a part that is switched off at the start must still
    // hear about health changes.
    healthParts = GetComponentsInChildren<SetActiveBasedOnCarHealth>(engine::Inactive::Include);
    for (const auto& part : healthParts)
        part->Init();
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.Add(this, &CarVoxelCollision::OnCarHealthChange);
    // Online each car's handling is worked out where it is simulated, and copies elsewhere follow it.
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    // True offline, for a car without a match controller, and for the local car online.
    const bool simulatedHere = !MultiplayerInitVoxel::UseMultiplayer() || !match || match->IsLocalCar();
    if (const auto modificator = GetComponent<DrivetrainModificator>(); modificator && simulatedHere) {
        // A bot's car drives a little weaker; a player's by its performance upgrades and items.
        const float performance = match ? match->GetPlayerProperties().CarPerformance.GetModifiedValue() : 1.f;
        // For a player this doubles the distance from 1: a performance of 1.1 gives 1.2, and 0.9
        // gives 0.8. A bot gets 0.85 whatever its performance is.
        modificator->UpgradeModification = match && match->AI ? 0.85f : 1 - 2 * (1 - performance);
        modificator->SetEnabled(true);
    }
    // Every match car scores its drifts.
    if (match)
        Object().GetOrAddComponent<DriftPointsManager>().Init(*match);
    // The body is drawn again once its parts have settled in.
    if (carBody)
        carBody->Rebuild(8);
}

// Where the quality settings switch lights off for this kind of car, `carLights` stays unset, and
// SetActive has to test it.
void CarVoxelCollision::InitCarLights() {
    const QualityClassParameters& quality = DevicePerformanceSettings::activeQualitySettings;
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    const bool player = match && match->IsLocalPlayersCar;
    if (player ? quality.LightsOnPlayer : quality.LightsOnBots)
        carLights = &Object().GetOrAddComponent<CarLights>();
}

// Disabling the component is what stops the car from breaking things, because OnCollisionEnter
// checks Enabled() itself.
void CarVoxelCollision::SetActive(bool value) {
    if (const auto drift = GetComponent<DriftPointsManager>())
        drift->SetEnabled(value);
    if (carLights)
        carLights->SetActive(value);
    SetEnabled(value);
}

// The size is the truncated root of the speed, up to the limit, plus a damage bonus that grows
// with it. At 20 m/s with a limit of 8 the step is 4 and the magnitude 0.5; 100 points of damage
// add 2.5, cut to 2, which makes 6. Under 1 m/s the step is 0 and the bonus vanishes with it, so
// the result is 0, a value that the collision callback relies on.
int CarVoxelCollision::ExplosionSize(float relativeSpeed) const {
    // At least 1, because the limit is divided by below.
    const int limit = std::max(maxExplosionSize, 1);
    const int step = std::clamp(static_cast<int>(std::sqrt(std::max(relativeSpeed, 0.f))), 0, limit);
    const float magnitude = static_cast<float>(step) / static_cast<float>(limit);
    return step + static_cast<int>(magnitude * 0.05f * GetPlayerProperties().Damage.GetModifiedValue());
}

// What a car does to itself in a crash. At 50 m/s the root is cut to 7, and 35 points of armour
// take off 3, which leaves 4. Even a standing or heavily armoured car loses a size of 2.
int CarVoxelCollision::SelfDamageSize(float speed) const {
    const int s = std::clamp(static_cast<int>(std::sqrt(std::max(speed, 0.f))), 2, 12);
    return std::max(2, s - static_cast<int>(GetPlayerProperties().Armor.GetModifiedValue() * 0.1f));
}

// Uses the dealer's velocity alone, not the speed between the cars, so a car that is rammed while
// driving does not add to its own damage. With the fallback curve, a dealer driving straight at
// this car at 25 m/s gives 5 x 0.15 x about 1 = 0.75, hence a base of 6; 60 damage against 10
// armour adds 6 x 0.0111 x 50 = 3.33, and the size is 9.
int CarVoxelCollision::RelativeDamageSize(const IPhysicalCarDamageDealer& dealer) const {
    const engine::Vector3 c = dealer.GetPosition() - GetPosition();
    const engine::Vector3 f = dealer.GetVelocity();
    float time = 0;
    const float lengths = engine::Length(c) * engine::Length(f);
    // If the dealer stands still or the positions coincide there is no angle, and `time` stays 0.
    if (lengths >= 1e-15f) {
        // Rounding can push the cosine just past 1, where acos has no result.
        const float cosine = std::clamp(engine::Dot(c, f) / lengths, -1.f, 1.f);
        // Maps 0 to 180 degrees onto 0 to 0.99 on the curve. Driving straight at this car is 180
        // degrees, since `c` points from this car to the dealer; driving straight away is 0.
        time = std::acos(cosine) * 180.f / std::numbers::pi_v<float> * 0.0055f;
    }
    // A scene without match rules still lets a ram do damage: by the shape that the match scene gives.
    static const engine::Curve fallback({{0, 0.2f, 0, 0}, {1, 1, 0, 0}});
    const engine::Curve& distribution = damageDistribution.Keys().empty() ? fallback : damageDistribution;
    const float raw = std::sqrt(engine::Length(f)) * 0.15f * distribution.Evaluate(time);
    // The base reaches at most 9; the bonus may still lift the final size above that.
    const int base = static_cast<int>(std::clamp(raw, 0.f, 1.f) * 9);
    const float armor = GetPlayerProperties().Armor.GetModifiedValue();
    // Negative when the armour is worth more than the dealer's damage. The size then shrinks, and
    // the last line keeps it from falling below 0.
    const float bonus = static_cast<float>(dealer.GetDamageSizeModification()) - armor;
    const float size = static_cast<float>(base) + static_cast<float>(base) * 0.0111f * bonus;
    return std::max(0, static_cast<int>(size));
}

// Called on the ramming car, with the car that it hit as `victim`. Unless the rammer is the local
// player's current car, the size comes back unchanged and nothing is shown or felt.
int CarVoxelCollision::RamFeedback(CarVoxelCollision& victim, const engine::Vector3& relativeVelocity, int size) {
    const auto own = GetComponent<MultiplayerCarControllerVoxel>();
    if (&victim == this || !own || !own->IsLocalPlayersCurrentCar())
        return size;
    const engine::Vector3 velocity = OwnVelocity();
    const auto victimCar = victim.GetComponent<MultiplayerCarControllerVoxel>();
    // True when the relative velocity points against the car's own within about 45 degrees.
    const bool headOn = engine::Dot(engine::Normalized(relativeVelocity), engine::Normalized(velocity)) < -0.7f;
    // The bar rises with the car's own damage stat: 50 points need a speed above 120.
    const bool fast = engine::Length(velocity) > static_cast<float>(GetDamageSizeModification()) * 1.2f + 60;
    // The victim must still be alive before this hit is applied, so ramming a wreck gives the
    // vibration alone.
    if (!headOn || size < 8 || !fast || !victimCar || !victimCar->IsAlive()) {
        Vibrations::Damage(size);
        return size;
    }
    TimelineDirectorController::PlayCutscene(victim.GetTransform());
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(viewID, victim.GetTransform().Position(), "MegaSlam", 1, true, false);
    // A mega slam has a size of at least 10, even if the ram itself came to 8 or 9.
    return std::max(size, 10);
}

// Breaks the voxels; `position` is in the body's voxel coordinates and armour has already been
// taken off. A size below 1, which armour can cause, does nothing.
void CarVoxelCollision::ApplyDamageToCar(int dealer, const engine::Vector3& position, int size,
                                         const engine::Vector3& forceDir) {
    if (size < 1 || invulnerable || !carBody)
        return;
    General::CollapseSphere(dealer, *carBody, position, size, true, true, VolumeDamageReport::Car, false, forceDir);
    // Raised without a collision record, so listeners must accept null here.
    if (GetComponentInParent<Vehicle>())
        VehicleCollision.Raise(nullptr);
    // Tells OnCollisionEnter that the hit has been announced, so that it does not raise the event
    // again for the same contact.
    onVehicleCollisionCalled = true;
}

// With `useRelativeForce` the size comes from the dealer's approach, as in a ram; without it, from
// this car's own speed, as in a crash. Both sizes already include this car's armour, so none is
// taken off here.
void CarVoxelCollision::ParseAndApplyDamageToCar(const engine::Collision& collision, bool useRelativeForce,
                                                 IPhysicalCarDamageDealer& dealer, const engine::Vector3& forceDir) {
    if (invulnerable || !carBody)
        return;
    int size = useRelativeForce ? RelativeDamageSize(dealer) : SelfDamageSize(engine::Length(OwnVelocity()));
    // Only a car can be the local player's: a ram by it may turn into a mega slam.
    if (auto* car = dynamic_cast<CarVoxelCollision*>(&dealer); car && car != this)
        size = car->RamFeedback(*this, collision.relativeVelocity, size);
    // The contact can lie beside the body or where voxels are already gone, so the hit is moved to
    // a brick that is still there.
    const engine::Vector3 at = General::FindClosestEnabledBrickFromWorldPosition(*carBody, collision.point, 4);
    NetworkDamage::DamageCar(*this, dealer.CallerID(), at, size, forceDir);
}

// For hits that arrive with a size of their own. Half of the armour value is taken off: a size of
// 10 against 12 armour leaves 4.
void CarVoxelCollision::ParseAndApplyDamageToCar(const engine::Vector3& worldPosition, int size, int dealer,
                                                 const engine::Vector3& forceDir) {
    if (invulnerable || !carBody)
        return;
    size -= static_cast<int>(GetPlayerProperties().Armor.GetModifiedValue() * 0.5f);
    const engine::Vector3 voxel = General::NormalizeWorldPositionToVolume(worldPosition, carBody.Get());
    if (General::IsDebugVector(voxel))
        return;
    const auto controller = GetComponentInParent<MultiplayerCarControllerVoxel>();
    // A networked car hands the hit to its NetworkCar instead of breaking voxels directly here;
    // doing both would apply it twice.
    if (controller && controller->networkCar)
        controller->networkCar->ApplyDamageToCar(voxel, size, dealer, forceDir);
    else
        ApplyDamageToCar(dealer, voxel, size, forceDir);
}

// Only the centre is converted to voxel coordinates; size and rotation are passed on as given.
// Armour does not weaken box damage.
void CarVoxelCollision::ParseAndApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                                                    const engine::Quaternion& rotation, int dealer) {
    if (invulnerable || !carBody)
        return;
    const engine::Vector3 center = General::NormalizeWorldPositionToVolume(position, carBody.Get());
    ApplyBoxDamageToCar(center, size, rotation, dealer, true);
}

// Breaks the voxels here first and hands the hit to the NetworkCar only with `broadcast`. Code
// that replays a hit received from elsewhere should pass false, or the hit would be passed on
// again.
void CarVoxelCollision::ApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                                            const engine::Quaternion& rotation, int dealer, bool broadcast) {
    if (invulnerable || !carBody)
        return;
    General::CollapseRotatedBox(dealer, *carBody, position, size, rotation, true, VolumeDamageReport::Car);
    CountBoxHit(position, size, rotation);
    if (!broadcast)
        return;
    if (const auto network = GetComponent<NetworkCar>())
        network->ApplyBoxDamageToCar(position, size, rotation, dealer);
}

// Does the bookkeeping of a box hit without touching voxels. `hitsTaken` rises here, while the
// sphere hits of ApplyDamageToCar leave it alone.
void CarVoxelCollision::CountBoxHit(const engine::Vector3& position, const engine::Vector3& size,
                                    const engine::Quaternion& rotation) {
    OnBoxHitTaken(position, size, rotation);
    ++hitsTaken;
    if (GetComponentInParent<Vehicle>())
        OnVehicleCollision(nullptr);
    onVehicleCollisionCalled = true;
}

void CarVoxelCollision::TestEMP() {
    if (const auto network = GetComponent<NetworkCar>())
        network->ApplyEMP(10, "Electricity");
}

// Does not write `invulnerable` itself; the handlers added in OnStart do so when the lock's events
// fire.
void CarVoxelCollision::SetInvulnerability(bool value) {
    if (value)
        invulnerability.Raise();
    else
        invulnerability.Release();
}

void CarVoxelCollision::GrantTestPowerUp() {
    if (!testPowerUp.empty())
        PowerUpSync::PowerUpApply(viewID, testPowerUp, true);
}

// Flat means within 5 degrees of level: on a slope of 3 degrees the wheel is merely rolling, on
// one of 10 degrees it is a hit. A wheel is recognised by the name of its collider's object, so
// renaming that object would make normal driving count as collisions.
bool CarVoxelCollision::IsWheelOnFlatGround(const engine::Collision& collision, const engine::Vector3& gravity) {
    if (!collision.thisCollider || collision.thisCollider->Object().Name() != "WheelCollider")
        return false;
    const engine::Vector3 normal = Normalised(collision.normal);
    const engine::Vector3 up = Normalised(-gravity);
    // Without a usable normal or gravity the contact counts as flat, so a wheel does no damage on
    // unclear data.
    if (normal == engine::Vector3(0) || up == engine::Vector3(0))
        return true;
    return engine::Dot(normal, up) > std::cos(5.f * std::numbers::pi_v<float> / 180.f);
}

// Takes the cached velocity where the car has one, then the rigidbody's, and zero when it has
// neither.
engine::Vector3 CarVoxelCollision::OwnVelocity() const {
    if (const auto values = GetComponent<GameplayValueCache>())
        return values->Velocity;
    if (const auto body = GetComponent<engine::Rigidbody>())
        return body->Velocity();
    return engine::Vector3(0);
}

engine::Vector3 CarVoxelCollision::Gravity() const {
    const auto values = GetComponent<GameplayValueCache>();
    // IsWheelOnFlatGround uses just the direction, so the strength of the fallback does not matter
    // there.
    return values ? values->Gravity : engine::Vector3(0, -20, 0);
}

void CarVoxelCollision::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider || !collision.thisCollider || !Enabled())
        return;
    // Only the car in play breaks things: not a spare of the sequence waiting at the spawn point, a car being put
    // back, a wreck, or the car of a participant who is out.
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>();
        match && (!match->IsPlaying() || match->IsFinished()))
        return;
    const engine::Collider& other = *collision.collider;
    // Loose bricks, joints and projectiles neither take damage through this path nor raise the
    // collision event.
    if (OnLayer(other, "Brick") || OnLayer(other, "Joints") || OnLayer(other, "Projectile"))
        return;
    if (!OnLayer(*collision.thisCollider, "Vehicle") && !OnLayer(*collision.thisCollider, "DamageProxy"))
        return;
    // Cleared right before ApplyCollision, so that afterwards the flag speaks for this contact and
    // not for an earlier one.
    onVehicleCollisionCalled = false;
    ApplyCollision(collision);
    // A wheel settling on flat ground is the car driving, not a hit.
    if (!onVehicleCollisionCalled && !IsWheelOnFlatGround(collision, Gravity()))
        VehicleCollision.Raise(&collision);
}

void CarVoxelCollision::ApplyCollision(const engine::Collision& collision) {
    // The clock is set at the end of the callback, not here. Contacts that arrive before the first
    // callback has finished still pass.
    if (engine::Time::PreciseUnscaledNow() - lastCollisionTime < collisionInterval)
        return;
    const engine::Collider& other = *collision.collider;
    engine::Ref<CarVoxelCollision> otherCar;
    engine::Ref<Volume> target;
    if (OnLayer(other, "Vehicle") || OnLayer(other, "DamageProxy")) {
        // The collider that was hit may sit on a child of the other car, so the car is found
        // through the rigidbody it belongs to. A part of this same car, or a body that is no car,
        // ends the collision.
        const auto body = other.AttachedRigidbody();
        otherCar = body ? body->GetComponent<CarVoxelCollision>() : engine::Ref<CarVoxelCollision>();
        if (!otherCar || otherCar.Get() == this)
            return;
        target = otherCar->carBody;
        // A car that rams another while going mostly level must not climb it: it keeps no upward speed.
        if (const auto own = GetComponent<engine::Rigidbody>()) {
            engine::Vector3 velocity = own->Velocity();
            // A vertical share under 0.6 means a path less than about 37 degrees from level. An
            // upward speed of 3 m/s then becomes -3, and a downward one stays as it is.
            if (std::abs(Normalised(velocity).y) < 0.6f) {
                velocity.y = -std::abs(velocity.y);
                own->SetVelocity(velocity);
            }
        }
    } else if (const auto chunk = other.GetComponent<Chunk>()) {
        // Anything that is neither a car nor a chunk leaves `target` empty, and the collision ends
        // below without damage.
        target = chunk->Parent();
    }
    const engine::Vector3 n = Normalised(collision.impulse);
    // The push runs against the impulse on the level and always upward, three times the unit
    // vector: an impulse direction of (0.6, -0.8, 0) gives (-1.8, 2.4, 0).
    const engine::Vector3 forceDir(-3 * n.x, 3 * std::abs(n.y), -3 * n.z);
    if (!target)
        return;

    // Everything the finishing callback needs travels with it: a second collision may begin before the snapped
    // position of the first comes back, and must not lend it its own kind or size.
    const int size = ExplosionSize(engine::Length(collision.relativeVelocity));
    const bool wheelOnFlat = IsWheelOnFlatGround(collision, Gravity());
    const engine::Vector3 contact = collision.point;
    // The contacts are only valid during the notice; the rest of the record is kept for the damage.
    engine::Collision hit = collision;
    hit.contacts = {};
    General::ScheduleApproximationAndCallAction(
        *target, contact,
        [self = engine::Ref<CarVoxelCollision>(this), target, otherCar, size, wheelOnFlat, forceDir,
         hit](engine::Vector3 p) {
            // The car or the volume may have been destroyed between the contact and this call.
            if (!self || !target)
                return;
            HitKind kind = HitKind::MapDamage;
            const VolumeConfig& config = target->Config();
            if (otherCar) {
                kind = HitKind::CarDamage;
                // The rammed car works out the size from this car's approach; the size in the
                // capture is for maps, dynamic volumes and props.
                otherCar->ParseAndApplyDamageToCar(hit, true, *self, forceDir);
            } else if (config.isMainMap || config.isMap) {
                // A touch slower than a step of size (under 1 m/s) breaks nothing: the sphere of a map has a radius
                // of at least 1, and every sphere broken under a car that stands still against the ground or a wall
                // gives it a new contact there, so that it would dig itself down through the map.
                if (wheelOnFlat || size == 0)
                    return;
                General::CollapseSphere(self->viewID, *target, p, size, false, false, VolumeDamageReport::Map, false,
                                        forceDir);
            } else if (config.isDynamic) {
                // A dynamic volume breaks even at size 0 or under a rolling wheel. Its kind keeps
                // it out of the network message below, yet the car is still damaged by the hit.
                kind = HitKind::None;
                General::CollapseSphere(self->viewID, *target, p, size, true, config.volumeWorldSize < 0.7f,
                                        VolumeDamageReport::Map, false, forceDir);
            } else {
                // A pooled prop, or a volume that is none of these: props break like the map's pieces.
                if (wheelOnFlat || size == 0)
                    return;
                kind = HitKind::PropDamage;
                General::CollapseSphere(self->viewID, *target, p, size, true, false, VolumeDamageReport::Map, false,
                                        forceDir);
            }
            // Car damage is left out because ParseAndApplyDamageToCar has already passed it to
            // NetworkDamage.
            if (kind == HitKind::MapDamage || kind == HitKind::PropDamage)
                NetworkDamage::Send(*target, p, size, kind == HitKind::PropDamage);
            // Hitting anything but a car also hurts this car, which is then its own dealer. A ram
            // skips this, so the rammer takes no crash damage from its own hit.
            if (kind != HitKind::CarDamage)
                self->ParseAndApplyDamageToCar(hit, false, *self, forceDir);
            // The early returns above skip this, so a rolling wheel or a faint touch does not
            // start the interval and cannot hide a real hit that follows.
            self->lastCollisionTime = engine::Time::PreciseUnscaledNow();
        });
}

void CarVoxelCollision::Describe(engine::TypeBuilder<CarVoxelCollision>& type) {
    type.Base<engine::Component>();
    type.Field("carBody", &CarVoxelCollision::carBody);
    type.Field("viewID", &CarVoxelCollision::viewID);
    type.Field("invulnerable", &CarVoxelCollision::invulnerable);
    type.Field("immunity", &CarVoxelCollision::immunity);
    type.Field("collisionInterval", &CarVoxelCollision::collisionInterval);
    type.Field("maxExplosionSize", &CarVoxelCollision::maxExplosionSize);
    type.Field("jumpStrength", &CarVoxelCollision::jumpStrength);
    type.Command("IsAlive", &CarVoxelCollision::IsAlive);
    type.Command("Speed", &CarVoxelCollision::Speed);
    // GrantTestPowerUp reads this name and does nothing while it is empty.
    type.Field("testPowerUp", &CarVoxelCollision::testPowerUp);
    type.Command("HitsTaken", &CarVoxelCollision::HitsTaken);
    type.Command("TestEMP", &CarVoxelCollision::TestEMP);
    type.Command("GrantTestPowerUp", &CarVoxelCollision::GrantTestPowerUp);
}

} // namespace holdvane
