/*
 * Switches the picture between the car's follow camera and the spectator rig, and keeps the follow
 * camera on the local player's car. A loaded level starts Activate, which waits for a target,
 * places the camera and starts RotationLoop; that loop then levels the view and watches for the
 * car finishing. ChangeTarget takes up a new car, online not before OnGameReady has opened the
 * gate. The static calls act on the one live instance. Switches under a fade share a single
 * pending action, and delayed switches share a single routine, so a newer request replaces the
 * older one.
 */
#include "presentation/cameras/virtual_camera_activator.h"

#include "data/service/data_service_interface.h"
#include "engine/animation/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "hud/start_lights.h"
#include "level/hazards/gravity_handler.h"
#include "match/game_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "presentation/audio/dynamic_audio_listener_service.h"
#include "presentation/cameras/camera_rotation_swipe.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/spectator_camera.h"
#include "progression/live/features.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"

#include <utility>

namespace holdvane {

using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// Switching.

void VirtualCameraActivator::SetCameraType(CameraType type, Ref<engine::Transform> target,
                                           Ref<engine::Transform> follow, bool fadeTransition,
                                           std::optional<bool> hudEnabled) {
    if (!instance)
        return;
    // The faded form hands the same call, with the fade turned off, to the fade window. The
    // arguments are captured by value because the switch runs frames later, and the instance is
    // looked up again at that time.
    if (fadeTransition) {
        ShowFade([type, target, follow, hudEnabled] { SetCameraType(type, target, follow, false, hudEnabled); });
        return;
    }
    VirtualCameraActivator& self = *instance;
    const auto spectator = self.spectatorCamera ? self.spectatorCamera : SpectatorCamera::Instance();
    const auto spectatorView = spectator ? spectator->spectatorCamera : Ref<engine::VirtualCamera>{};
    // The car view ignores the two points and the HUD choice: with a spectator rig present, the
    // HUD comes back whatever the caller passed. The new camera is forced on the brain before the
    // spectator's one is disabled.
    if (type == CameraType::Cabin) {
        if (self.brain && self.virtualCamera)
            self.brain->SetForcedCamera(self.virtualCamera);
        self.currentCamera = CameraType::Cabin;
        if (self.rotationSwipe)
            self.rotationSwipe->SetEnabled(true);
        if (spectator) {
            spectator->SetEnabled(false);
            spectator->EnableHud(true);
        }
        if (spectatorView)
            spectatorView->SetEnabled(false);
        if (self.virtualCamera)
            self.virtualCamera->SetEnabled(true);
        return;
    }
    if (self.brain && spectatorView)
        self.brain->SetForcedCamera(spectatorView);
    // A timeline is the spectator rig driven by the clip's points.
    self.currentCamera = CameraType::Spectator;
    if (self.rotationSwipe)
        self.rotationSwipe->SetEnabled(false);
    // The rig is enabled before it is activated. The spectator kind lets it choose its own
    // subject, while the timeline kind passes the clip's points. An empty HUD choice counts as
    // false, so the HUD is hidden unless the caller asks for it.
    if (spectator) {
        spectator->SetEnabled(true);
        if (type == CameraType::Spectator)
            spectator->Activate(true);
        else
            spectator->Activate(false, target, follow);
        spectator->EnableHud(hudEnabled.value_or(false));
    }
    if (spectatorView)
        spectatorView->SetEnabled(true);
    if (self.virtualCamera)
        self.virtualCamera->SetEnabled(false);
}

void VirtualCameraActivator::ScheduleSpectator(float delay) {
    // Stopping the earlier routine leaves one countdown at most, so a second report starts the
    // delay afresh instead of switching twice.
    delayedSwitch.Stop();
    delayedSwitch = StartRoutine(DelayedSpectator(delay));
}

engine::Routine VirtualCameraActivator::DelayedSpectator(float delay) {
    co_await engine::Seconds(delay);
    SetCameraType(CameraType::Spectator);
    if (spectatorCamera)
        spectatorCamera->ChangeTargetWithFade({}, {});
}

void VirtualCameraActivator::SetIsFinised(bool finished) {
    // RotationLoop calls this on every frame, so this test is what lets the delay run out: without
    // it each frame would restart the countdown.
    if (finished == IsFinised())
        return;
    playerAlive = !finished;
    // The new state is recorded above even when the camera does not react. Online,
    // OnPlayerEliminated makes the switch instead; before green there is no switch.
    if (MultiplayerInitVoxel::UseMultiplayer() || !StartLights::onGreenLights)
        return;
    delayedSwitch.Stop();
    if (!finished) {
        SetCameraType(CameraType::Cabin);
        return;
    }
    // The limit lies 0.2 s above the delay, so the spectator view arrives before time runs out.
    // With 10 s left the switch comes at 6.7 s; with 3.4 s left the car view stays to the end.
    if (const auto match = GameManager::Instance(); match && match->TimeLeft() > 3.5f)
        ScheduleSpectator(3.3f);
}

void VirtualCameraActivator::OnPlayerEliminated(int entityID) {
    const auto match = GameManager::Instance();
    // Other players' eliminations are ignored. As with the offline finish, the 2.8 s delay fits
    // inside the 3 s that must remain.
    if (entityID != MultiplayerInitVoxel::GetLocalPlayersEntityID() || !match || match->TimeLeft() <= 3.f)
        return;
    ScheduleSpectator(2.8f);
}

void VirtualCameraActivator::ShowFade(std::function<void()> action) {
    // There is one slot, so a switch asked for while another waits replaces it: of a spectator and
    // then a car request during one fade, the car request is carried out.
    pendingFadeAction = std::move(action);
    if (instance && instance->IsActiveAndEnabled()) {
        if (!fadeRunning)
            instance->StartRoutine(instance->Fade());
        return;
    }
    // Without an active instance no routine can run, so the switch happens at once and uncovered.
    // The slot is emptied before the call, so that an action which asks for another fade does not
    // have its request wiped.
    auto run = std::move(pendingFadeAction);
    pendingFadeAction = {};
    if (run)
        run();
}

engine::Routine VirtualCameraActivator::Fade() {
    fadeRunning = true;
    if (!fadeWindow)
        if (auto* ui = Velmoran::UI::UIService::Current())
            fadeWindow = ui->GetWindow(fadeWindowName);
    // With no window to cover the screen the switch still has to happen. The flag is lowered
    // first, so that an action asking for a new fade can start one.
    if (!fadeWindow) {
        auto run = std::move(pendingFadeAction);
        pendingFadeAction = {};
        fadeRunning = false;
        if (run)
            run();
        co_return;
    }
    // The switch happens while the screen is covered.
    fadeWindow->Shown.RemoveAll(this);
    fadeWindow->Shown.Add(this, [] {
        auto run = std::move(pendingFadeAction);
        pendingFadeAction = {};
        if (run)
            run();
    });
    // A window that is already up or on its way is not shown again.
    if (!fadeWindow->IsVisible() && !fadeWindow->IsShowing())
        fadeWindow->Show();
    while (fadeWindow->IsShowing())
        co_await engine::NextFrame();
    fadeWindow->Shown.RemoveAll(this);
    // A switch asked for once the cover was up, or while the window was still going from the last fade and so never
    // showed, happens now: left pending, it would wait for a fade that nothing starts.
    if (auto run = std::exchange(pendingFadeAction, {}))
        run();
    fadeWindow->Hide();
    fadeRunning = false;
}

void VirtualCameraActivator::HideFadeImmediately() {
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (auto* window = ui->GetWindow(fadeWindowName))
            window->HideWithoutTransition();
}

Ref<engine::VirtualCamera> VirtualCameraActivator::GetCamera() {
    return instance ? instance->virtualCamera : Ref<engine::VirtualCamera>{};
}

Quaternion VirtualCameraActivator::WorldRotation() {
    return instance && instance->worldRotation ? instance->worldRotation->Rotation() : Quaternion{};
}

bool VirtualCameraActivator::GetSlamCamProperty() {
    // skip
    const auto property = SlamCamProperty();
    // Without a data service or a stored property the slam camera counts as on, the same default
    // that the property is created with.
    return property ? property->Value() : true;
}

std::shared_ptr<Velmoran::SmartProperty<bool>> VirtualCameraActivator::SlamCamProperty() {
    if (!Velmoran::Core::Data)
        return nullptr;
    return Velmoran::Core::Data->GetProperty<bool>(slamCamKey, true, Velmoran::Core::Data->CloudOrDefaultContainer());
}

// Lifetime.

void VirtualCameraActivator::OnCreate() {
    instance = *this;
    // The flag is class-wide, and a fade cut off with its object does not reach the line that
    // lowers it. Left up, it would keep ShowFade from starting another fade.
    fadeRunning = false;
    minY = 0;
    holdvane::MultiplayerInitVoxel::GameplayCameraController = engine::Ref<ICameraController>(this);
    // Online the view waits for the other players, and tells the player so. Every start of a match, a restart
    // included, says when all are in.
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &VirtualCameraActivator::OnGameReady);
    gameReady = Networking::OfflineOrSingle();
    if (!gameReady && waitingForOtherPlayers)
        waitingForOtherPlayers->SetActive(true);
    // The levelling waits for the countdown's first light; the car view is made live again when the lights appear.
    StartLights::OnFirstLight.Add(this, [this] { lightsOn = true; });
    StartLights::Appeared.Add(this, &VirtualCameraActivator::CheckLiveCamera);
}

void VirtualCameraActivator::OnStart() {
    if (const auto match = GameManager::Instance()) {
        match->LevelLoaded.Add(this, &VirtualCameraActivator::OnLevelLoaded);
        // The player's car, whenever the match names a new one.
        match->VehicleLoaded.Add(this, [this] {
            if (const auto match = GameManager::Instance(); match && match->Vehicle())
                ChangeTarget(*match->Vehicle());
        });
    }
    if (const auto match = GameManager::Instance()) {
        match->GameFinished.Add(this, &VirtualCameraActivator::OnGameFinished);
        match->GameRestart.Add(this, &VirtualCameraActivator::OnGameFinished);
    }
    // Eliminations are listened to online; offline, RotationLoop reports the finish through
    // SetIsFinised.
    if (MultiplayerInitVoxel::UseMultiplayer())
        if (const auto monitor = GameplayMonitor::Instance())
            monitor->PlayerEliminated.Add(this, &VirtualCameraActivator::OnPlayerEliminated);
    rotationSwipe = CameraRotationSwipe::Instance();
    if (virtualCamera)
        virtualCamera->yawDamping = 1;
}

void VirtualCameraActivator::OnDestroy() {
    // Another controller may have registered itself since, so the entry is cleared just when it is
    // still this one. The same holds for the instance below.
    if (holdvane::MultiplayerInitVoxel::GameplayCameraController.Get() == this)
        holdvane::MultiplayerInitVoxel::GameplayCameraController = {};
    // A switch left in the class-wide slot would otherwise be carried out by the next controller's
    // fade.
    pendingFadeAction = {};
    StartLights::OnFirstLight.RemoveAll(this);
    StartLights::Appeared.RemoveAll(this);
    MultiplayerInitVoxel::MultiplayerGameReady.Remove(this, &VirtualCameraActivator::OnGameReady);
    if (const auto monitor = GameplayMonitor::Instance())
        monitor->PlayerEliminated.RemoveAll(this);
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this), match->VehicleLoaded.RemoveAll(this);
    if (fadeWindow)
        fadeWindow->Shown.RemoveAll(this);
    gameReady = false;
    localCar = {};
    localCarRb = {};
    if (brain)
        brain->ClearForcedCamera();
    if (instance.Get() == this)
        instance = {};
}

void VirtualCameraActivator::OnGameReady() {
    delayedSwitch.Stop();
    waitingForPlayers.Stop();
    // The gate must open before ChangeTarget is called below, which would otherwise go back to
    // waiting.
    gameReady = true;
    if (waitingForOtherPlayers)
        waitingForOtherPlayers->SetActive(false);
    // A switch to the spectator view that the wait asked for, still behind its fade, is no longer wanted.
    pendingFadeAction = {};
    // The player's car was named while the others were still loading; the view takes it up now, and leaves the
    // spectator view that the wait may have switched to.
    if (const auto match = GameManager::Instance(); match && match->Vehicle()) {
        if (currentCamera == CameraType::Spectator)
            SetCameraType(CameraType::Cabin);
        ChangeTarget(*match->Vehicle());
    }
}

engine::Routine VirtualCameraActivator::WaitForPlayers() {
    // Sixty frames of grace, about one second at 60 frames per second, so that a quick start does
    // not flash the spectator view. The gate is tested again afterwards because the others may
    // have arrived meanwhile.
    for (int frame = 0; frame < 60; ++frame)
        co_await engine::NextFrame();
    if (!gameReady)
        SetCameraType(CameraType::Spectator, {}, {}, true);
}

// Handles both the end and a restart of a match. The stopped fade cannot lower its own flag, so
// that is done here. Closing the gate makes the next online car wait for a new ready signal;
// offline ChangeTarget does not look at it.
void VirtualCameraActivator::OnGameFinished() {
    delayedSwitch.Stop();
    StopRoutine(std::string_view("Fade"));
    fadeRunning = false;
    gameReady = false;
    if (spectatorCamera)
        spectatorCamera->EnableHud(true);
    SpectatorCamera::ClearOverride();
}

void VirtualCameraActivator::OnLevelLoaded() {
    // A fresh level starts with the participant in play, without a reaction.
    playerAlive = true;
    StartRoutine(Activate());
}

engine::Routine VirtualCameraActivator::Activate() {
    delayedSwitch.Stop();
    toggleIndex = StoredCameraIndex();
    // The index is written back after clamping, so a stored 9 becomes 4 in the save as well.
    StoreCameraIndex(toggleIndex);
    // The target may come from the scene's carCameras or, while this waits, from ChangeTarget;
    // without either the routine stays here.
    while (!target) {
        if (carCameras)
            target = carCameras->target;
        co_await engine::NextFrame();
    }
    if (const auto listener = Velmoran::Core::GetModule<Velmoran::DynamicAudioListener>())
        if (GetTransform().ChildCount() > 0)
            listener->BindToObject(GetTransform().Child(0).Object());
    if (!rotationSwipe)
        rotationSwipe = CameraRotationSwipe::Instance();
    if (rotationSwipe) {
        rotationSwipe->SetEnabled(true);
        rotationSwipe->target = target;
        rotationSwipe->transposer = virtualCamera;
    }
    if (carCameras)
        carCameras->SetEnabled(false);
    // Taken out of the hierarchy so that the camera moves by its own follow rule and not with a
    // parent.
    if (virtualCamera)
        virtualCamera->GetTransform().SetParent({});
    if (worldRotation)
        worldRotation->SetParent({});
    co_await engine::NextFrame();

    // The offsets count from the carCameras position: a startZ of -5 and a startY of 2 would begin
    // 5 units behind it along the target's heading and 2 above.
    if (virtualCamera && carCameras && target)
        virtualCamera->GetTransform().SetPosition(carCameras->GetTransform().Position() + target->Forward() * startZ +
                                                  engine::Axis::up * startY);
    if (brain)
        brain->SetEnabled(true);
    co_await engine::NextFrame();

    // The references are tested again after each wait, since a car or camera can go in between.
    if (virtualCamera && target) {
        virtualCamera->follow = target;
        virtualCamera->lookAt = localCar ? Ref<engine::Transform>(localCar->GetTransform()) : target;
        virtualCamera->SetEnabled(true);
    }
    co_await engine::NextFrame();

    // Makes the WorldRotationFor call below take the car's own heading instead of one kept from
    // the last car. The result is set directly, so the view begins aligned rather than turning
    // into place.
    resetCamera = true;
    if (localCar) {
        const auto values = localCar->GetComponent<GameplayValueCache>();
        carDir = values ? values->Forward : localCar->GetTransform().Forward();
        if (rotationSwipe)
            rotationSwipe->SetCar(*localCar);
        if (worldRotation && localCar->GetComponent<CarVoxelCollision>())
            worldRotation->SetLocalRotation(WorldRotationFor(*localCar));
    }
    // Activate runs at each level load while the loop goes on; a second loop would apply the turn
    // twice per frame.
    if (!rotationRoutine.IsRunning())
        rotationRoutine = StartRoutine(RotationLoop());
    // Has to be read before ApplyPreset overwrites the offset.
    if (virtualCamera)
        defaultOffset = virtualCamera->followOffset;
    ApplyPreset(toggleIndex);
    Initialized.Raise();
}

engine::Routine VirtualCameraActivator::RotationLoop() {
    SetIsFinised(false);
    while (true) {
        // Until the first countdown light, and without a local car and entity, the world rotation
        // stays where Activate put it.
        if (lightsOn && localCar && MultiplayerInitVoxel::GetLocalEntity()) {
            CheckLiveCamera();
            if (const auto car = localCar->GetComponent<MultiplayerCarControllerVoxel>())
                SetIsFinised(car->IsFinished());
            AffectedByGravity =
                GravityHandler::IsCarAffectedByGravity(localCar->GetComponent<CarVoxelCollision>().Get());
            if (worldRotation) {
                const Quaternion goal = AffectedByGravity ? WorldRotationFor(*localCar) : Quaternion{};
                // lerpSpeed is the share of the remaining turn made per frame, not per second: at
                // 0.1 a turn of 90 degrees has 81 left after one frame and about 73 after two.
                // Outside gravity's effect the goal is the default rotation.
                worldRotation->SetLocalRotation(engine::Slerp(worldRotation->LocalRotation(), goal, lerpSpeed));
            }
        }
        co_await engine::NextFrame();
    }
}

Quaternion VirtualCameraActivator::WorldRotationFor(Vehicle& car) {
    const auto values = car.GetComponent<GameplayValueCache>();
    const Vector3 velocity = localCarRb ? localCarRb->Velocity() : Vector3{};
    // Above 15 the direction of travel counts, not where the nose points: a velocity of (12, 0,
    // 16) has length 20 and gives (0.6, 0, 0.8), even in a drift. This branch leaves resetCamera
    // raised, so the first slow call afterwards still takes the car's own heading.
    if (engine::Length(velocity) > 15) {
        carDir = engine::Normalized(velocity);
    } else if (!resetCamera && StartLights::onGreenLights) {
        // Slow cars keep the heading they had once the race is on, so that turning on the spot does not swing the
        // world; before green, and after a new target, the car's own heading counts.
    } else {
        resetCamera = false;
        carDir = values ? values->Forward : car.GetTransform().Forward();
    }
    // A car in a gravity zone keeps its own floor under the view.
    const bool ownGravity = values && engine::SquaredLength(values->Gravity) > 1e-6f;
    // Up is the opposite of the car's gravity: a pull of (0, 9.8, 0) towards the ceiling gives (0,
    // -1, 0). The length test before it keeps a zero vector from being normalised.
    return engine::LookRotation(carDir, ownGravity ? -engine::Normalized(values->Gravity) : engine::Axis::up);
}

void VirtualCameraActivator::CheckLiveCamera() {
    // The brain is touched just when another camera is live, so this can run every frame. A
    // timeline is recorded as Spectator and therefore keeps its picture.
    if (currentCamera == CameraType::Cabin && brain && virtualCamera && brain->ActiveVirtualCamera() != virtualCamera)
        brain->SetForcedCamera(virtualCamera);
}

// Following a car.

void VirtualCameraActivator::ChangeTarget(Vehicle& newCar) {
    if (!virtualCamera)
        return;
    if (MultiplayerInitVoxel::UseMultiplayer() && !gameReady) {
        // Further cars named during the wait do not restart its sixty frames. The car itself is
        // not stored here; OnGameReady asks the match for it.
        if (!waitingForPlayers.IsRunning())
            waitingForPlayers = StartRoutine(WaitForPlayers());
        return;
    }
    // A car with a multiplayer controller must be the local player's current one; a car without
    // that component is accepted as it is.
    if (const auto car = newCar.GetComponent<MultiplayerCarControllerVoxel>(); car && !car->IsLocalPlayersCurrentCar())
        return;
    localCar = newCar;
    // The body may sit on a parent of the vehicle object.
    localCarRb = newCar.GetComponentInParent<engine::Rigidbody>();
    if (const auto sensor = newCar.FindSensor(RelativeCameraPosition::Center)) {
        target = sensor->GetTransform();
        // The target turns on its own, towards where the car goes, so it must not ride on the car's rotation.
        target->SetParent({});
    } else {
        engine::LogError("Didn't find sensor: center.");
        target = newCar.GetTransform();
    }
    if (rotationSwipe) {
        rotationSwipe->SetCar(newCar);
        rotationSwipe->target = target;
    }
    virtualCamera->follow = target;
    virtualCamera->lookAt = newCar.GetTransform();
    carDir = newCar.GetTransform().Forward();
    // The old heading belongs to another car, so the next slow reading starts from the new one's,
    // and the camera jumps there instead of swinging across the level.
    resetCamera = true;
    SetInPositionImmediately();
}

void VirtualCameraActivator::EnableCameraController() {
    if (brain)
        brain->SetEnabled(true);
}

void VirtualCameraActivator::DisableCameraController() {
    if (brain)
        brain->SetEnabled(false);
}

void VirtualCameraActivator::SetInPositionImmediately() {
    // Zero damping lets the yaw catch up at once. A second call within the 0.1 s finds it already
    // zero and starts no second restore, so the first one still ends the jump.
    if (virtualCamera && !engine::Approximately(virtualCamera->yawDamping, 0)) {
        virtualCamera->yawDamping = 0;
        StartRoutine(RestoreYawDamping());
    }
    if (brain) {
        brain->SetEnabled(false);
        brain->SetEnabled(true);
    }
}

engine::Routine VirtualCameraActivator::RestoreYawDamping() {
    co_await engine::Seconds(0.1f);
    // Goes back to the same fixed 1 that OnStart sets, not to a remembered value.
    if (virtualCamera)
        virtualCamera->yawDamping = 1;
}

// View presets.

int VirtualCameraActivator::PresetBound(std::size_t presets) {
    // The bound is the last index, not a count: a debug build of the feature set with 7 presets
    // gives 6, and otherwise 4 stands for the five views 0 to 4.
    if (Features::State(Features::DebugID) && presets > 0)
        return static_cast<int>(presets) - 1;
    return 4;
}

void VirtualCameraActivator::ToggleView() {
    if (Object().ActiveInHierarchy()) {
        // One blend at a time. It reads toggleIndex afresh on each frame, so it heads for the view
        // chosen below although it starts first.
        toggleRoutine.Stop();
        toggleRoutine = StartRoutine(SmoothToggle());
    }
    // Wraps after the bound: with 4, the views go 3, 4, 0. The index moves on and is stored even
    // while the object is inactive and nothing blends.
    toggleIndex = toggleIndex < PresetBound(camPositions.size()) ? toggleIndex + 1 : 0;
    StoreCameraIndex(toggleIndex);
}

void VirtualCameraActivator::ToggleLiveView() {
    if (instance)
        instance->ToggleView();
}

engine::Routine VirtualCameraActivator::SmoothToggle() {
    toggleSmooth = 0;
    while (toggleSmooth < 1) {
        toggleSmooth += engine::Time::Delta() * toggleSpeed;
        const auto camera = rotationSwipe ? rotationSwipe->transposer : virtualCamera;
        // Each step starts from the offset reached so far with a growing share, so the move is
        // quicker than a linear one. At 0.25 per frame the shares are 0.25, 0.5, 0.75 and 1,
        // leaving 75, 37.5, about 9.4 and 0 percent of the way. The clamp makes the last step land
        // exactly on the preset.
        if (camera && toggleIndex >= 0 && static_cast<std::size_t>(toggleIndex) < camPositions.size())
            camera->followOffset =
                engine::Lerp(camera->followOffset, camPositions[static_cast<std::size_t>(toggleIndex)],
                             std::clamp(toggleSmooth, 0.f, 1.f));
        co_await engine::NextFrame();
    }
}

void VirtualCameraActivator::ApplyPreset(int index) {
    const auto camera = rotationSwipe && rotationSwipe->transposer ? rotationSwipe->transposer : virtualCamera;
    // An index without a preset leaves the offset unchanged.
    if (camera && index >= 0 && static_cast<std::size_t>(index) < camPositions.size())
        camera->followOffset = camPositions[static_cast<std::size_t>(index)];
}

int VirtualCameraActivator::StoredCameraIndex() {
    // A stored index from an older or damaged save is brought back into the presets.
    return std::clamp<int>(CarSettingsHandler::SelectedCameraIndex(), 0, PresetBound(0));
}

void VirtualCameraActivator::StoreCameraIndex(int index) {
    CarSettingsHandler::SetSelectedCameraIndex(index);
}

// Measures how much room the eye has before it meets the car, in steps of 0.25 and at most 3; with
// no brain or car it reports the full 3.
float VirtualCameraActivator::CameraClearanceFromCar() const {
    constexpr float most = 3;
    const engine::Ref<engine::Rigidbody>& car = localCarRb;
    if (!brain || !car)
        return most;
    const engine::Vector3 eye = brain->GetTransform().Position();
    const float drawn = engine::VirtualCamera::DistanceToBody(eye, car->GetTransform());
    // Spheres grow around the eye until one touches a collider of this car's body; other bodies do
    // not count. With the nearest collider 0.6 away, 0.25 and 0.5 miss and 0.75 touches, so the
    // answer is 0.5, the last radius known to be free. The search ends one step past the drawn
    // distance, which is the answer when nothing was touched.
    for (float radius = 0.25f; radius <= std::min(most, drawn + 0.25f); radius += 0.25f)
        for (const engine::Ref<engine::Collider>& touched : engine::Physics::Instance().OverlapSphere(
                 eye, radius, engine::LayerMask::All(), engine::QueryTriggers::Ignore))
            if (touched && touched->AttachedRigidbody() == car)
                return radius - 0.25f;
    return std::min(most, drawn);
}

// Estimates the part of the picture the car takes up from the rectangle around its projected
// bounds, from 0 for none to 1 for the whole.
float VirtualCameraActivator::CarShareOfPicture() const {
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera || !localCarRb)
        return 0;
    const engine::Transform& body = localCarRb->GetTransform();
    const std::optional<engine::Bounds> drawn = engine::VirtualCamera::DrawnBounds(body);
    if (!drawn)
        return 0;
    engine::Vector2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the number choose the maximum or minimum on each axis: corner 5,
        // binary 101, is maximum x, minimum y and maximum z.
        const engine::Vector3 local(corner & 1 ? drawn->Max().x : drawn->Min().x,
                                    corner & 2 ? drawn->Max().y : drawn->Min().y,
                                    corner & 4 ? drawn->Max().z : drawn->Min().z);
        const engine::Vector3 seen = camera->WorldToViewportPoint(body.TransformPoint(local));
        // A corner at or behind the camera plane has no usable projection, so the car is taken to
        // fill the picture.
        if (seen.z <= 0)
            return 1;
        low = {std::min(low.x, seen.x), std::min(low.y, seen.y)};
        high = {std::max(high.x, seen.x), std::max(high.y, seen.y)};
    }
    // Clipping to the viewport leaves out what lies beyond its edge: x from -0.2 to 0.5 gives a
    // width of 0.5, and with y from 0.25 to 0.75 the share is 0.25. A car wholly to one side, at
    // 1.2 to 1.5, clamps to 1 at both ends and gives 0.
    const float width = std::clamp(high.x, 0.f, 1.f) - std::clamp(low.x, 0.f, 1.f);
    const float height = std::clamp(high.y, 0.f, 1.f) - std::clamp(low.y, 0.f, 1.f);
    return std::max(width, 0.f) * std::max(height, 0.f);
}

void VirtualCameraActivator::Describe(engine::TypeBuilder<VirtualCameraActivator>& type) {
    type.Base<engine::Component>();
    type.Field("carCameras", &VirtualCameraActivator::carCameras);
    type.Field("virtualCamera", &VirtualCameraActivator::virtualCamera);
    type.Field("brain", &VirtualCameraActivator::brain);
    type.Field("worldRotation", &VirtualCameraActivator::worldRotation);
    type.Field("waitingForOtherPlayers", &VirtualCameraActivator::waitingForOtherPlayers);
    type.Field("spectatorCamera", &VirtualCameraActivator::spectatorCamera);
    type.Field("startY", &VirtualCameraActivator::startY);
    type.Field("startZ", &VirtualCameraActivator::startZ);
    type.Field("lerpSpeed", &VirtualCameraActivator::lerpSpeed);
    type.Field("camPositions", &VirtualCameraActivator::camPositions);
    type.Field("toggleSpeed", &VirtualCameraActivator::toggleSpeed);
    type.Command("ToggleLiveView", &VirtualCameraActivator::ToggleLiveView);
    type.Command("ToggleIndex", &VirtualCameraActivator::ToggleIndex);
    type.Command("CameraClearanceFromCar", &VirtualCameraActivator::CameraClearanceFromCar);
    type.Command("CarShareOfPicture", &VirtualCameraActivator::CarShareOfPicture);
}

} // namespace holdvane
