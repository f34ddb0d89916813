#include "multiplayer/multiplayer_car_controller_voxel.h"

#include "combat/bots/ai_builder.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/powerups/start_power_ups.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_of.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "framework/core/core.h"
#include "garage/cars/car_sequence.h"
#include "hud/frame/player_status_panel.h"
#include "hud/minimap/minimap.h"
#include "hud/widgets/match_banners.h"
#include "level/hazards/gravity_handler.h"
#include "level/reset/car_reset_platform.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/network_transform_sync.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_reset_modifications.h"
#include "presentation/cameras/camera_controller.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/particle_effect.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/live/features.h"
#include "tutorial/tutorial_v2_steps.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/stunts/stunt_check.h"
#include "vehicle/vehicle.h"
#include "voxel/objects/collapse/collapse_detection.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

MultiplayerCarControllerVoxel::MultiplayerCarControllerVoxel()
    : playerProperties(std::make_unique<PlayerGameplayProperties>()) {}

MultiplayerCarControllerVoxel::~MultiplayerCarControllerVoxel() = default;

int MultiplayerCarControllerVoxel::ClampCarSequenceIndex(int index) {
    return index >= 0 && index <= 3 ? index : 0;
}

void MultiplayerCarControllerVoxel::SetCarSequence(std::shared_ptr<CarSequence> sequence) {
    carSequence = std::move(sequence);
    if (carSequence)
        carSequence->Reset();
}

bool MultiplayerCarControllerVoxel::IsCurrentCar() const {
    if (!entity)
        return false;
    const auto current = entity->GetCurrentCar();
    return current && current->myID == myID;
}

bool MultiplayerCarControllerVoxel::AwaitsCarRecord() const {
    return networkCar && networkCar->IsSpawned() && !carRecordTaken;
}

bool MultiplayerCarControllerVoxel::IsFinished() const {
    return entity && entity->isFinished();
}

void MultiplayerCarControllerVoxel::SetCameraMode(CarCameras::CameraMode mode) {
    if (!IsLocalPlayersCar)
        return;
    CameraSettingsManager& settings = CameraSettingsManager::Instance();
    if (const engine::Ref<CarCameras>& camera = settings.CarCamera())
        camera->cameraMode = mode;
    settings.SetCameraPosition(RelativeCameraPosition::Back);
}

void MultiplayerCarControllerVoxel::DebugStates() const {
    const auto truth = [](bool value) { return value ? "True" : "False"; };
    const engine::Ref<NetworkPlayer> owner = Player();
    const auto kind = static_cast<AIType>(owner ? owner->AIType.Get() : 0);
    engine::LogError("AI {}", truth(AI));
    engine::LogError("AIType {}", engine::EnumName(kind));
    engine::LogError("IsLocalPlayersCar {}", truth(IsLocalPlayersCar));
    engine::LogError("IsLocalPlayersCurrentCar {}", truth(IsLocalPlayersCurrentCar()));
    engine::LogError("IsLocalCar {}", truth(IsLocalCar()));
    engine::LogError("IsCurrentCar {}", truth(IsCurrentCar()));
    engine::LogError("IsPlaying {}", truth(IsPlaying()));
    engine::LogError("IsFinished {}", truth(IsFinished()));
}

namespace {

/// A killing blow counts for damage dealt this recently, s of game time.
constexpr float killingBlowWindow = 8;
/// Steps of 0.1 s that a reset waits for an aborted collapse of the body to let go of it.
constexpr int collapseAbortRounds = 50;
constexpr float partlyHealed = 0.3f; ///< the share of health that a reset in the healing lesson mends up to
constexpr std::string_view fadeWindowName = "GameplayFade";

void Collect(int viewID, std::string_view type, float amount) {
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(viewID, engine::Vector3(0), type, amount, true, false);
}

} // namespace

void MultiplayerCarControllerVoxel::OnCreate() {
    std::erase_if(allCars, [](const auto& car) { return !car; });
    allCars.emplace_back(this);
    networkCar = GetComponentInParent<NetworkCar>(engine::Inactive::Include);
    if (networkCar)
        networkCar->MultiplayerCarControllerVoxel = engine::Ref<MultiplayerCarControllerVoxel>(this);
    // The car's values are read only once the car is set up.
    Object().GetOrAddComponent<GameplayValueCache>().EarlyInit(*this);
    if (const auto body = GetComponent<engine::Rigidbody>()) {
        defaultDrag = body->Drag();
        defaultAngularDrag = body->AngularDrag();
    }
}

void MultiplayerCarControllerVoxel::OnStart() {
    StartRoutine(Initialize());
}

engine::Routine MultiplayerCarControllerVoxel::Initialize() {
    initState = 2;
    while (!GameManager::Instance())
        co_await engine::NextFrame();
    initState = 4;
    if (!MultiplayerInitVoxel::ValidateConnectionState())
        co_return;
    if (networkCar && networkCar->IsSpawned()) {
        initState = 5;
        while (!networkCar->FullyInitialized()) {
            if (!networkCar || networkCar->Destroyed()) {
                initState = -999;
                co_return;
            }
            co_await engine::NextFrame();
        }
        if (!TakeNetworkIdentity())
            co_return;
    }
    initState = 9;
    if (myID == -2)
        if (const auto collision = GetComponent<CarVoxelCollision>())
            myID = collision->viewID;
    if (entityID == -1)
        entityID = myID;
    // Car sequences name cars by their type; a template that names none goes by its object's name.
    if (vehicleType.empty())
        vehicleType = Object().Name();
    initState = 14;
    isAlive = true;
    // A car waits in the air until the match switches it on, so that it never falls through an arena whose
    // colliders are still being built.
    const engine::Ref<engine::Rigidbody> body = GetComponent<engine::Rigidbody>();
    if (body && !GameManager::Instance()->IsLevelLoaded())
        body->SetUseGravity(false);
    // Until the network settles who simulates it, every car counts as this peer's own, so each takes its gravity
    // record now: the value cache binds to it, and a reset can realign the car before it ever meets a gravity zone.
    initState = 16;
    if (const auto collision = GetComponent<CarVoxelCollision>())
        GravityHandler::RegisterCar(*collision);
    Object().GetOrAddComponent<GameplayValueCache>().Init(*this);
    initState = 18;
    Object().GetOrAddComponent<PlayerResetModifications>().Initialize(*this);
    // The power-ups of the pre-match slots come to the local player's car at green.
    if (IsLocalPlayersCar)
        Object().GetOrAddComponent<StartPowerUps>().carControllerVoxel = *this;
    // Online, an owner's cars register one after the other, in the same order on every peer.
    if (networkCar && networkCar->IsSpawned() && networkCar->GetSession()->Mode() == engine::SessionMode::Shared) {
        initState = 19;
        for (;;) {
            const engine::Ref<NetworkPlayer> owner = Player();
            if (!networkCar || !owner)
                co_return;
            if (owner->CanRegister(*networkCar))
                break;
            co_await engine::NextFrame();
        }
    }
    initState = 20;
    // Taken before the registration, which may already switch the car on and so mark it on the map. A participant
    // keeps its colour once dealt, so its participant record made by the registration gets the same one.
    PlayerColor = MultiplayerColor::GetColor(entityID);
    MultiplayerInitVoxel::RegisterCar(*this);
    initState = 106;
    TakeLivesFromRules();
    initState = 109;
    SetupSound();
    initState = 118;
    EnableSkidmarks();
    initState = 119;
    // Only the cars simulated here may have their steps leave the main thread.
    if (const engine::Ref<Drivetrain> drivetrain = GetComponent<Drivetrain>())
        drivetrain->StepAs(!IsLocalCar()       ? CarDriver::Remote
                           : IsLocalPlayersCar ? CarDriver::LocalPlayer
                                               : CarDriver::LocalBot);
    initState = 121;
    OnCarInitialized();
    initState = 122;
    // A car that joins a match already under way is switched on at once.
    const engine::Ref<GameManager> match = GameManager::Instance();
    if (match && match->IsLevelLoaded() && !isActive)
        ActivateCar();
}

void MultiplayerCarControllerVoxel::TakeLivesFromRules() {
    const auto rules = GameRulesManager::Instance();
    if (!entity || !rules || !rules->CurrentRules)
        return;
    entity->SetLivesLeft(rules->CurrentRules->LivesLimit);
    // A limit of -1 stands for lives without end.
    entity->SetUnlimitedLives(entity->livesLeft() == -1);
    // Counts only for a car that joins a match already being played.
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(myID, engine::Vector3(0), "Lives", static_cast<float>(entity->livesLeft()), false,
                                false);
}

bool MultiplayerCarControllerVoxel::TakeNetworkIdentity() {
    const engine::Ref<NetworkPlayer> owner = Player();
    if (!owner)
        return false;
    myID = static_cast<int>(networkCar->NetworkObject()->Id());
    ownerID = owner->PlayerId();
    entityID = owner->EntityID;
    AI = owner->AI;
    IsLocalPlayersCar = !AI && owner == NetworkPlayer::Local && IsLocalCar();
    const int slot = networkCar->CarSequenceIndex();
    carGameplaySetup = owner->Setups()[static_cast<std::size_t>(ClampCarSequenceIndex(slot))];
    if (const auto& sequence = owner->Sequence()) {
        SetCarSequence(std::make_shared<CarSequence>(*sequence));
        if (slot < static_cast<int>(sequence->Cars.size()) && !sequence->Cars[static_cast<std::size_t>(slot)].empty())
            vehicleType = sequence->Cars[static_cast<std::size_t>(slot)];
    }
    if (const auto collision = GetComponent<CarVoxelCollision>()) {
        collision->viewID = myID;
        // The stages and modifiers of the record now in count for another player's car as well, and so in the
        // health it is registered with.
        collision->ApplyStatModifiers();
        collision->RegisterHealth();
        collision->FitWornWheels();
    }
    carRecordTaken = true;
    return true;
}

void MultiplayerCarControllerVoxel::SetupSound() {
    const engine::Ref<SoundController> sound = GetComponentInChildren<SoundController>(engine::Inactive::Include);
    if (!sound)
        return;
    // Only strong devices play the other cars' engines; every car is silent until it is activated.
    if (IsLocalPlayersCar) {
        sound->car = engine::Ref<MultiplayerCarControllerVoxel>(this);
        sound->IsPlayer = true;
        sound->SetEnabled(false);
    } else if (DeviceInfo::IsStrong) {
        sound->car = engine::Ref<MultiplayerCarControllerVoxel>(this);
        sound->SetEnabled(false);
    } else {
        engine::Destroy(engine::Ref<engine::Component>(sound.Get()));
    }
}

void MultiplayerCarControllerVoxel::EnableSkidmarks() {
    const QualityClassParameters& quality = DevicePerformanceSettings::activeQualitySettings;
    if (!(IsLocalPlayersCar ? quality.PlayerSkidmarks : quality.NonPlayerSkidmarks))
        return;
    if (const engine::Ref<Drivetrain> drivetrain = GetComponent<Drivetrain>())
        drivetrain->EnableSkidmarks();
}

engine::Ref<Vehicle> MultiplayerCarControllerVoxel::Vehicle() const {
    return GetComponentInParent<holdvane::Vehicle>();
}

void MultiplayerCarControllerVoxel::OnDestroy() {
    PowerUpSync::ClearActivePowerUpsOnCarDestroy(myID);
    MultiplayerInitVoxel::UnregisterCar(*this);
    // A restart hands the view ids out again from the start: a car that kept its damage state past its end would
    // give it to the next car of its id, wrecked as it was.
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->UnregisterMultiplayerCar(myID);
    std::erase_if(allCars, [this](const auto& car) { return !car || car.Get() == this; });
}

void MultiplayerCarControllerVoxel::OnCarInitialized() {
    carInitialized = true;
    // A bot's car that this device simulates is driven by the program from here on.
    if (AI && IsLocalCar()) {
        AIBuilder& builder = Object().GetOrAddComponent<AIBuilder>();
        if (!builder.Controller())
            builder.BuildAI(builder.requestedType);
    }
    CarInitialized.Raise(*this);
    if (activateWhenInitialized) {
        activateWhenInitialized = false;
        ActivateCar();
    }
}

void MultiplayerCarControllerVoxel::SetActive(bool val) {
    if (networkCar)
        networkCar->SetActive(val);
    else
        Object().SetActive(val);
}

void MultiplayerCarControllerVoxel::ActivateCar() {
    if (!carInitialized) {
        activateWhenInitialized = true;
        return;
    }
    isActive = true;
    if (const auto body = GetComponent<engine::Rigidbody>()) {
        // Another peer simulates a remote copy, which only follows its poses: left to gravity it falls away between
        // them, or for good while the car rests and none are sent.
        body->SetKinematic(!IsLocalCar());
        body->SetUseGravity(true);
        body->SetDetectCollisions(true);
    }
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(
            MultiplayerInitVoxel::DelayedRebuild(engine::Ref<MultiplayerCarControllerVoxel>(this)));
    if (const auto collision = GetComponent<CarVoxelCollision>()) {
        collision->ResetAllWheels();
        collision->SetActive(true);
    }
    if (const auto drivetrain = GetComponent<Drivetrain>()) {
        drivetrain->AddCarControllerToWheels();
        drivetrain->SetAllWheelsActive(true);
        drivetrain->SetEnabled(true);
    }
    SetDrivingParts(true);
    if (const auto sound = GetComponentInChildren<SoundController>(engine::Inactive::Include))
        sound->Reenable();
    if (networkCar)
        networkCar->SetEnabled(true);
    if (const auto follower = networkCar ? networkCar->SyncFollower() : engine::Ref<NetworkTransformSync>()) {
        follower->Offset = engine::Vector3(0);
        follower->ForceActive();
    }
    if (!SetAliveAfterReset)
        isAlive = true;
    CreateMarker();
}

void MultiplayerCarControllerVoxel::CreateMarker() {
    if (GetComponent<MinimapMarker>())
        return;
    MinimapMarker& marker = Object().AddComponent<MinimapMarker>([this](MinimapMarker& m) {
        m.ID = static_cast<int>(myID);
        m.createOnStart = false;
    });
    if (IsLocalPlayersCar) {
        if (const auto made = marker.CreateLocalCarMarker(&GetTransform(), MinimapObjectType::Car, PlayerColor))
            made->ActivateOutline();
    } else {
        marker.Create(&GetTransform(), MinimapObjectType::Car, PlayerColor);
    }
}

void MultiplayerCarControllerVoxel::DeactivateCar(bool gameOver) {
    isActive = false;
    if (const auto marker = GetComponent<MinimapMarker>())
        engine::Destroy(engine::Ref<engine::Component>(marker.Get()));
    const auto collision = GetComponent<CarVoxelCollision>();
    // A wreck throws its wheels off; at the end of the match the cars stop where they are, wheels on.
    if (collision && (!gameOver || !IsLocalCar()))
        collision->PopAllWheels();
    if (!IsLocalCar())
        return;
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->SetEnabled(false);
    if (const auto follower = networkCar ? networkCar->SyncFollower() : engine::Ref<NetworkTransformSync>())
        follower->SetCheapMode();
    DisablePlayerControl();
    // It neither breaks what it touches nor steadies itself any more, and its engine dies away.
    if (collision)
        collision->SetActive(false);
    SetDrivingParts(false);
    if (const auto sound = GetComponentInChildren<SoundController>(engine::Inactive::Include))
        sound->DisableAfterDelay(2);
}

void MultiplayerCarControllerVoxel::SetDrivingParts(bool enabled) {
    if (const auto dynamics = GetComponent<CarDynamics>())
        dynamics->SetEnabled(enabled);
    if (const auto stunts = GetComponent<StuntCheck>())
        stunts->SetEnabled(enabled);
    if (const auto align = GetComponent<AlignHelper>())
        align->SetEnabled(enabled);
    if (IsLocalPlayersCar)
        if (const auto touch = GetComponent<TouchScreenCarController>())
            touch->SetEnabled(enabled);
}

void MultiplayerCarControllerVoxel::EnablePlayerControl(bool forceAI) {
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->blockWheels = false;
    playerControlEnabled = true;
    if ((AI && IsLocalCar()) || forceAI)
        if (const auto builder = GetComponent<AIBuilder>())
            builder->SetActive(true);
}

void MultiplayerCarControllerVoxel::DisablePlayerControl() {
    playerControlEnabled = false;
    if (const auto builder = GetComponent<AIBuilder>())
        builder->SetActive(false);
}

PlayerResetModifications* MultiplayerCarControllerVoxel::GetModifications() const {
    return GetComponent<PlayerResetModifications>().Get();
}

void MultiplayerCarControllerVoxel::ResetSkidmarks() {
    // A mark laid after the reset starts afresh instead of joining the last one across the level.
    if (const auto axles = GetComponent<Axles>())
        axles->ResetSkidmarks();
}

void MultiplayerCarControllerVoxel::SetDrag(bool alive) {
    if (const auto body = GetComponent<engine::Rigidbody>()) {
        body->SetDrag(alive ? defaultDrag : 1.f);
        body->SetAngularDrag(alive ? defaultAngularDrag : 1.f);
    }
}

void MultiplayerCarControllerVoxel::SetIsAlive(bool alive) {
    if (alive == isAlive)
        return;
    SetDrag(alive);
    isAlive = alive;
    if (alive)
        return;
    if (IsResetting || !IsCurrentCar()) {
        // Carried out when the reset ends.
        KillAfterReset = true;
        return;
    }
    CarryOutDeath();
}

void MultiplayerCarControllerVoxel::CarryOutDeath() {
    if (lastDamageDealer >= 0 && engine::Time::Now() < lastDamageTime + killingBlowWindow) {
        const auto dealer = MultiplayerInitVoxel::GetCar(lastDamageDealer);
        if (dealer && dealer->IsLocalCar()) {
            Collect(lastDamageDealer, "KillingBlow", 1);
            lastDamageDealer = -1;
            lastDamageTime = -killingBlowWindow;
        }
    }
    DeactivateCar(false);
    if (!MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(GetTransform().Position(), 200))
        PlayOnDeathParticle();
    if (!IsLocalCar())
        return;
    // A wreck says where it happened, so that a car missing from play afterwards can be told from a fault.
    const engine::Vector3 at = GetTransform().Position();
    engine::LogInfo("The car {} of participant {} is wrecked at ({:.1f}, {:.1f}, {:.1f})", myID, entityID, at.x, at.y,
                    at.z);
    Collect(myID, "Deaths", 1);
    if (!entity || entity->isFinished() || !entity->TrySetNextCar()) {
        // Only a death in play puts a participant out: a car lost while the level restarts or loads comes back.
        const auto match = GameManager::Instance();
        if (entity && !entity->isFinished() && match && match->State() != GameState::Playing) {
            RespawnOnDeath(3);
            return;
        }
        // The participant is out, unless the player takes the offered extra life.
        if (entity)
            entity->SetFinished(true);
        if (entity && IsLocalPlayersCar && GameplayMonitor::Exists() && GameplayMonitor::Instance()->OfferExtraLife()) {
            DisablePlayerControl();
            return;
        }
        // Every peer's referee hears of it through the owner's networked player; a car without one tells this
        // device's referee alone.
        const engine::Ref<NetworkPlayer> owner = Player();
        if (entity && owner && owner->IsSpawned())
            owner->RpcPlayerFinished(entity->EntityID);
        else if (entity && GameplayMonitor::Exists())
            GameplayMonitor::Instance()->OnPlayerEliminated(entity->EntityID);
        DisablePlayerControl();
        return;
    }
    if (const auto next = entity->GetCurrentCar())
        next->RespawnOnDeath(3);
}

engine::Routine MultiplayerCarControllerVoxel::StartOnMatchHost(engine::Routine routine, engine::Component& owner) {
    if (const auto container = VoxelLevelElement::container; container && container->Object().ActiveInHierarchy())
        return container->StartRoutine(std::move(routine));
    if (const auto match = GameManager::Instance(); match && match->Object().ActiveInHierarchy())
        return match->StartRoutine(std::move(routine));
    return owner.StartRoutine(std::move(routine));
}

void MultiplayerCarControllerVoxel::RespawnOnDeath(float time) {
    if (RespawnPending())
        return;
    // The next car of a sequence waits for its respawn inactive, so the wait runs on the level's host.
    respawnOnDeath = StartOnMatchHost(Respawn(time), *this);
}

engine::Routine MultiplayerCarControllerVoxel::Respawn(float time) {
    const engine::Ref<MultiplayerCarControllerVoxel> self(this);
    DisablePlayerControl();
    if (IsLocalPlayersCar && WreckedInfo::Instance()) {
        const auto minimal = Velmoran::Core::IsInitialized() ? Features::MinimalUI() : nullptr;
        if (!(minimal && minimal->Enabled()))
            WreckedInfo::Instance()->Show();
    }
    co_await engine::Seconds(time);
    if (!self)
        co_return;
    respawnOnDeath = {};
    ResetToSpawnPoint(true, true, true, {}, {}, true, true);
}

void MultiplayerCarControllerVoxel::BonusLifeGranted() {
    if (entity) {
        entity->SetFinished(false);
        entity->SetLivesLeft(entity->livesLeft() + 1);
    }
    Collect(myID, "Lives", 1);
    RespawnOnDeath(1);
}

void MultiplayerCarControllerVoxel::PlayOnDeathParticle() {
    if (!deathParticleEnabled)
        return;
    const engine::Transform& at = GetTransform();
    ParticleEffect::Play("OnDeath", at.Position(), engine::Quaternion{});
}

void MultiplayerCarControllerVoxel::PlaySpawnParticle() {
    const engine::Transform& at = GetTransform();
    ParticleEffect::Play("CarSpawn", at.Position(), at.Rotation());
}

void MultiplayerCarControllerVoxel::ResetToSpawnPoint(bool healToFull, bool /*skipTimer*/, bool carMaterialAnim,
                                                      engine::Ref<engine::Transform> resetPoint,
                                                      MomentumFunction momentumOnExit, bool usePlatform,
                                                      bool enableControl) {
    if (ResetRunning())
        return;
    const auto match = GameManager::Instance();
    if (match && static_cast<int>(match->State()) > static_cast<int>(GameState::Playing))
        return;
    resetCoroutineInstance = StartOnMatchHost(ResetSequence(healToFull, carMaterialAnim, std::move(resetPoint),
                                                            std::move(momentumOnExit), usePlatform, enableControl),
                                              *this);
}

engine::Routine MultiplayerCarControllerVoxel::ResetSequence(bool healToFull, bool carMaterialAnim,
                                                             engine::Ref<engine::Transform> resetPoint,
                                                             MomentumFunction momentumOnExit, bool usePlatform,
                                                             bool enableControl) {
    IsResetting = true;
    const engine::Ref<MultiplayerCarControllerVoxel> self(this);
    // The player's own car is not moved under a running cut-scene: it waits for the scene to end.
    while (IsLocalPlayersCar && TimelineDirectorController::CutsceneActiveMixed()) {
        co_await engine::NextFrame();
        if (!self)
            co_return;
    }
    DisablePlayerControl();

    // The screen fades out while the car is moved; a fade that cannot show is passed over.
    Velmoran::UI::Window* fade = nullptr;
    if (IsLocalPlayersCar)
        if (auto* ui = Velmoran::UI::UIService::Current())
            fade = ui->GetWindow(fadeWindowName);
    if (fade) {
        if (!fade->IsVisible() && !fade->IsShowing())
            fade->Show();
        for (int frame = 0; frame < 120 && fade->IsShowing(); ++frame) {
            co_await engine::NextFrame();
            if (!self)
                co_return;
        }
        if (const auto camera = MultiplayerInitVoxel::GameplayCameraController)
            camera->DisableCameraController();
    }

    PowerUpSync::ClearActivePowerUpsOnCarReset(myID);
    ResetSkidmarks();
    spawnPoint = resetPoint ? resetPoint : MultiplayerInitVoxel::FindUnusedSpawnPoint(*this);
    // Where on the point the car goes: beside a car that stands on it, off a pit broken into it.
    const engine::Vector3 spot = spawnPoint ? MultiplayerInitVoxel::ResetSpot(*spawnPoint, *this) : engine::Vector3(0);
    PlayerResetModifications* modifications = GetModifications();
    if (modifications)
        modifications->ResetStart(momentumOnExit);
    if (usePlatform && spawnPoint)
        if (const auto platforms = ResetPlatformManager::Instance())
            if (const auto platform = platforms->GetPlatformByOwnerID(myID)) {
                // The plate is as large as the car's wheels span it; a car without wheels measured gets its box.
                const auto collision = GetComponent<CarVoxelCollision>();
                engine::Vector3 size =
                    modifications ? modifications->colliderBounds.extents * 2.f : engine::Vector3(2, 1, 4);
                if (collision && collision->platformSize.x > 0 && collision->platformSize.z > 0)
                    size = collision->platformSize;
                platform->SetForReset(spot, spawnPoint->Rotation(), size);
                // The body fades in with the plate: it wears the plate's see-through material until the plate
                // hides and takes it off again.
                if (collision && collision->carBody) {
                    if (carMaterialAnim && platform->carMaterialInstance)
                        collision->carBody->SetMaterial(platform->carMaterialInstance);
                    platform->carBody = collision->carBody;
                }
            }
    CarReset.Raise(*this);
    co_await engine::Seconds(0.05f);
    if (!self)
        co_return;

    if (!resetPoint)
        Collect(myID, "CarResets", 1);
    // Without any spawn point the car is reset where it stands.
    engine::Transform& body = GetTransform();
    const engine::Vector3 origin = spawnPoint ? spot : body.Position();
    const engine::Quaternion rotation = spawnPoint ? spawnPoint->Rotation() : body.Rotation();
    // Lifted by the body's own height on the car and by what the fitted wheels changed, so that the wheels, not
    // the body, come down on the ground.
    float lift = 0.2f;
    if (const auto collision = GetComponent<CarVoxelCollision>())
        lift += collision->initBodyHeight + collision->bodyHeightDiff;
    body.SetPosition(origin + rotation * engine::Vector3(0, lift, 0));
    body.SetRotation(rotation);
    // A realignment under way would turn the car away from the pose it has just been given.
    if (const auto stunts = GetComponent<StuntCheck>()) {
        stunts->CancelRealignGravity();
        if (const auto collision = GetComponent<CarVoxelCollision>())
            GravityHandler::ResetAlignmentOnCar(*collision);
    }
    if (networkCar)
        networkCar->MoveCar(body.Position(), body.Rotation());

    if (healToFull) {
        // A collapse still running on the body would clear voxels that the healing has just put back.
        std::shared_ptr<CollapseRunSlot> run;
        if (const auto collision = GetComponent<CarVoxelCollision>(); collision && collision->carBody)
            if (const auto manager = collision->carBody->GetVolumeManager())
                run = manager->Run();
        if (run) {
            if (const auto running = run->Get())
                running->AbortOperation = true;
            for (int round = 0; round < collapseAbortRounds && run->Get(); ++round) {
                co_await engine::Seconds(0.1f);
                if (!self)
                    co_return;
            }
        }
        if (CarDamageManager::Exists()) {
            const auto damage = CarDamageManager::Instance();
            // The healing lesson hands the car back only partly mended, so that the player has a reason to heal.
            const bool partly = TutorialV2StepHealing::IsActive();
            for (int round = 0; round < 200; ++round) {
                CarDamageState* state = damage->GetCarByViewID(myID);
                if (!state || (partly ? state->GetPercentageHealth() >= partlyHealed : !state->IsDamaged()))
                    break;
                damage->HealCar(myID, partly ? 500 : 10000, true, false);
                co_await engine::Seconds(0.15f);
                if (!self)
                    co_return;
            }
        }
    }
    co_await engine::Seconds(0.1f);
    if (!self)
        co_return;

    if (IsLocalPlayersCar) {
        if (const auto camera = MultiplayerInitVoxel::GameplayCameraController) {
            if (const auto vehicle = GetComponent<holdvane::Vehicle>())
                camera->SetCarAsTarget(*vehicle);
            camera->EnableCameraController();
        }
        VoxelCollector::CallGC();
        if (auto* ui = Velmoran::UI::UIService::Current())
            if (auto* window = ui->GetWindow(fadeWindowName))
                window->Hide();
    }
    if (modifications)
        modifications->ResetEnd();
    resetCoroutineInstance = {};
    IsResetting = false;
    if (enableControl)
        EnablePlayerControl(false);
    CarResetDone.Raise(*this);
    if (KillAfterReset) {
        KillAfterReset = false;
        // The car died while it was reset: its death is carried out now.
        isAlive = false;
        SetDrag(false);
        SetAliveAfterReset = false;
        SetActiveAfterReset = false;
        if (IsCurrentCar())
            CarryOutDeath();
        co_return;
    }
    if (healToFull || SetAliveAfterReset) {
        SetAliveAfterReset = false;
        SetIsAlive(true);
    }
    if (SetActiveAfterReset) {
        SetActiveAfterReset = false;
        ActivateCar();
    }
}

std::int32_t MultiplayerCarControllerVoxel::WheelTier() const {
    return carGameplaySetup.WheelTier;
}

void MultiplayerCarControllerVoxel::Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type) {
    type.Base<engine::Component>();
    type.Field("myID", &MultiplayerCarControllerVoxel::myID);
    type.Field("isLocalPlayerCar", &MultiplayerCarControllerVoxel::IsLocalPlayersCar);
    type.Field("vehicleType", &MultiplayerCarControllerVoxel::vehicleType);
    type.Field("AI", &MultiplayerCarControllerVoxel::AI);
    type.Field("PlayerColor", &MultiplayerCarControllerVoxel::PlayerColor);
    type.Field("spawnPointBind", &MultiplayerCarControllerVoxel::spawnPointBind);
    type.Field("totalHP", &MultiplayerCarControllerVoxel::totalHP);
    type.Field("deathParticleEnabled", &MultiplayerCarControllerVoxel::deathParticleEnabled);
    type.Command("IsCarInitialized", &MultiplayerCarControllerVoxel::IsCarInitialized);
    type.Command("WheelTier", &MultiplayerCarControllerVoxel::WheelTier);
    type.Command("IsAlive", &MultiplayerCarControllerVoxel::IsAlive);
    type.Command("SetIsAlive", &MultiplayerCarControllerVoxel::SetIsAlive);
    type.Command("IsResetting", &MultiplayerCarControllerVoxel::Resetting);
    type.Command("RespawnPending", &MultiplayerCarControllerVoxel::RespawnPending);
    type.Command("DebugStates", &MultiplayerCarControllerVoxel::DebugStates);
}

} // namespace holdvane
