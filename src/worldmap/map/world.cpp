/*
 * Brings the world map into the menu's picture and takes it out again, in step with the selection
 * of the challenges page. `Show` and `Hide` wait for that page's selected or deselected event, or
 * go on at once when the page is already in that state. `ContinueShowing` then puts the map's
 * look, light, car copy and camera in force, and `ContinueHiding` undoes this, leaving the last
 * steps to a callback of the camera host. A filled `lookBefore` means that the map's look is in
 * force, and `showings` lets a late callback see that the map has been shown again.
 */
#include "worldmap/map/world.h"

#include "engine/canvas/controls.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_sequence_ui.h"
#include "menus/commands/common_commands.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "worldmap/map/world_camera.h"
#include "worldmap/map/world_car.h"
#include "worldmap/menu/challenges_sliding_window.h"
#include "worldmap/menu/sliding_window.h"

namespace holdvane::VoxelLevel {

void World::OnCreate() {
    Instance = this;
    if (model)
        carAnimation = model->GetComponent<WorldCarAnimation>();
    // The map's sun stays off until the map is shown.
    if (worldLight)
        worldLight->SetEnabled(false);
}

void World::OnStart() {
    StartRoutine(StartUp());
}

void World::OnDestroy() {
    // The render settings and the switched-off lights do not belong to this component, so they are
    // put back before it goes.
    RestoreLook();
    // Set directly, because the flag is static: left true, it would make the next map's `Show`
    // return at once.
    shown = false;
    if (Instance.Get() == this)
        Instance = {};
}

engine::Routine World::StartUp() {
    while (!GarageVehiclesList::Instance())
        co_await engine::EndOfFrame();
    engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    list->RefreshVisuals();
    // The garage list is pointed at the current car before the wait for the menu, so it does not
    // depend on the menu's pages.
    if (const CarSettingsState* car = CarSettingsHandler::CurrentCar())
        list->SetIndex(car->ID());
    while (!SlidingWindows::SlidingWindowManager::IsInitialized())
        co_await engine::EndOfFrame();
    // Read again, since the current car may have changed during the frames spent waiting.
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    // A current car that the player does not own is replaced by the starter car, which becomes the
    // current one.
    if (car && !CarSettingsHandler::IsCarObtained(car->ID()))
        car = CarSettingsHandler::SetCurrent("StarterCoupe");
    // The list is fetched afresh too, as it may have gone during the wait.
    list = GarageVehiclesList::Instance();
    if (car && list)
        list->TryShowSpecificVehicle(car->ID());
    firstRunEnded = true;
}

void World::SetShown(bool value) {
    // Without a map the flag is left unchanged.
    if (!Instance)
        return;
    shown = value;
    World& world = *Instance;
    if (!world.challengesButton)
        if (auto* page = SlidingWindows::SlidingWindowManager::GetWindow<SlidingWindows::ChallengesSlidingWindow>())
            world.challengesButton = page->challengesButton;
    // Hiding also disables the button's `EventOnEnabled`; showing leaves that component alone.
    if (!value && world.challengesButton)
        if (const auto events = world.challengesButton->GetComponent<EventOnEnabled>())
            events->Disable();
}

void World::Show() {
    if (shown)
        return;
    if (!Instance) {
        engine::LogError("World Instance doesn't exist");
        return;
    }
    // The flag goes up before the page is selected, so a second `Show` during the wait does
    // nothing.
    SetShown(true);
    engine::Time::SetScale(1);
    Instance->ShowWorld();
}

void World::ForceShow() {
    if (!Instance)
        return;
    // Neither reads nor sets `shown`, so the map can be brought in again while it already counts
    // as shown.
    engine::Time::SetScale(1);
    Instance->ShowWorld();
}

void World::FindWorldWindow() {
    // The page lives in the menu's window, not beside the map: it is found once the menu's pages have registered.
    if (!worldWindow)
        if (auto* page = SlidingWindows::SlidingWindowManager::GetWindow<SlidingWindows::ChallengesSlidingWindow>())
            worldWindow = engine::Ref<SlidingWindows::SlidingWindow>(page);
}

void World::ShowWorld() {
    FindWorldWindow();
    if (!worldWindow)
        return;
    // Removing before adding keeps a single subscription however many times showing is asked for.
    worldWindow->AfterSelected.Remove(this, &World::ContinueShowing);
    // The page that is selected already hears no second selection: the map comes in at once.
    if (worldWindow->IsSelected())
        ContinueShowing();
    else
        worldWindow->AfterSelected.Add(this, &World::ContinueShowing);
}

void World::Hide() {
    if (!Instance)
        return;
    World& world = *Instance;
    // Raised before the page is looked up, so listeners hear it even when there is no page and the
    // hide ends here.
    WorldBeginHide.Raise();
    world.FindWorldWindow();
    if (!world.worldWindow)
        return;
    // Drops a show that still waits for its page; otherwise a later selection would bring the map
    // in after this hide.
    world.worldWindow->AfterSelected.Remove(&world, &World::ContinueShowing);
    world.worldWindow->AfterDeselected.Remove(&world, &World::ContinueHiding);
    // A selected page still has the map in view, so the hide waits until the page is deselected.
    if (world.worldWindow->IsSelected())
        world.worldWindow->AfterDeselected.Add(&world, &World::ContinueHiding);
    else
        world.ContinueHiding();
}

void World::ContinueShowing() {
    // Makes the closing callback of an earlier hide out of date. A hide begun at 3 remembers 3; a
    // new showing makes it 4, and the callback then leaves the light, animation and flag alone.
    ++showings;
    if (worldLight)
        worldLight->SetEnabled(true);
    if (worldWindow)
        worldWindow->AfterSelected.Remove(this, &World::ContinueShowing);
    // Saved only when no look is held. On a repeated showing the current settings are already the
    // map's own, and saving them would lose the menu's.
    if (!lookBefore) {
        lookBefore = engine::RenderSettings::Current();
        engine::RenderSettings::Current() = look;
    }
    // The picture takes the brightest sun: the map's own is the only one while it shows.
    lightsSwitchedOff.clear();
    // Lights that are already off are not recorded, so `RestoreLook` does not turn them on.
    for (const auto& light : engine::Scenes::FindComponents<engine::Light>())
        if (light && light != worldLight && light->type == engine::LightType::Directional && light->Enabled()) {
            light->SetEnabled(false);
            lightsSwitchedOff.push_back(light);
        }
    // The car is in place before the camera is handed to the host.
    InitCar();
    if (const auto garage = GarageManager::Instance(); garage && garage->garageCamera)
        garage->garageCamera->SetActive(false);
    const engine::Ref<WorldCamera> rig = WorldCamera::Instance;
    if (!rig || !rig->cam) {
        engine::LogError("The world map has no camera");
        return;
    }
    engine::Ref<engine::Camera> cam = rig->cam;
    cam->cullingMask = onEnable;
    cam->clearMode = engine::ClearMode::Sky;
    engine::Ref<engine::Camera> secondary;
    // The first child of the map's camera may carry a second camera, which has to draw to the same
    // target.
    if (cam->GetTransform().ChildCount() > 0)
        secondary = cam->GetTransform().Child(0).Object().GetComponent<engine::Camera>();
    PlaneCallback onState;
    // The host calls this with the plane's state; at the transition the second camera takes over
    // the first one's target texture and enabled state. The refs are held by value and checked, as
    // the cameras may be gone by then.
    if (secondary)
        onState = [cam, secondary](CameraRenderPlane& plane) {
            if (!cam || !secondary || plane.State() != CameraPlaneState::PlaneTransition)
                return;
            secondary->targetTexture = cam->targetTexture;
            secondary->SetEnabled(cam->Enabled());
        };
    CameraRenderHost::SetCamera(cam, true, {}, onState, false);
    // Switched on last, after `InitCar` has handed the new copy to the animation.
    if (carAnimation)
        carAnimation->SetEnabled(true);
}

void World::ContinueHiding() {
    if (worldWindow)
        worldWindow->AfterDeselected.Remove(this, &World::ContinueHiding);
    // The garage camera comes back before the map's camera is released.
    if (const auto garage = GarageManager::Instance(); garage && garage->garageCamera)
        garage->garageCamera->SetActive(true);
    CarDispose();
    RestoreLook();
    // The callback may run after this component is destroyed, so it holds a ref that it can check
    // instead of a bare `this`.
    const engine::Ref<World> self(this);
    const auto done = [self, showing = showings] {
        if (!self || self->showings != showing)
            return;
        if (self->carAnimation)
            self->carAnimation->SetEnabled(false);
        if (self->worldLight)
            self->worldLight->SetEnabled(false);
        SetShown(false);
    };
    const engine::Ref<WorldCamera> rig = WorldCamera::Instance;
    // With no camera or host there is nothing to call back, so the closing steps run at once.
    if (rig && rig->cam && CameraRenderHost::Find())
        CameraRenderHost::SetCamera(rig->cam, false, done, {}, false);
    else
        done();
    // The menu's other pages stand over the garage again, which comes in and is covered as when the menu opens.
    if (const auto garage = GarageManager::Instance(); garage && garage->garageCamera)
        if (const auto camera =
                garage->garageCamera->GetComponentInChildren<engine::Camera>(engine::Inactive::Include)) {
            CameraRenderHost::SetCamera(camera, true);
            CameraRenderHost::SetCamera(camera, false);
        }
}

void World::OnLateFrame() {
    // The scene around the map may put its own look in force meanwhile, when it becomes the active scene.
    if (!lookBefore)
        return;
    // Written again every frame while the map is shown, so other changes to the current settings
    // do not last.
    engine::RenderSettings::Current() = look;
}

void World::RestoreLook() {
    if (lookBefore) {
        engine::RenderSettings::Current() = *lookBefore;
        // An environment in this object's own scene wins over the saved look, which may date from
        // before that scene's settings applied.
        for (const auto& environment : engine::Scenes::FindComponents<engine::RenderEnvironment>())
            if (environment && &environment->Object().GetScene() == &Object().GetScene())
                engine::RenderSettings::Current() = environment->settings;
        // Ends the hold of `OnLateFrame` and makes a second call, such as the one from
        // `OnDestroy`, skip the settings.
        lookBefore.reset();
    }
    for (const auto& light : lightsSwitchedOff)
        if (light)
            light->SetEnabled(true);
    lightsSwitchedOff.clear();
}

void World::InitCar() {
    CarDispose();
    // The first car of the current sequence, when owned, becomes the current car and so the one on
    // the map.
    if (const auto& sequence = CarSequenceUI::CurrentSequence();
        sequence && !sequence->Cars.empty() && !sequence->Cars.front().empty() &&
        CarSettingsHandler::IsCarObtained(sequence->Cars.front()))
        CarSettingsHandler::SetCurrent(sequence->Cars.front());
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    if (!car || !model)
        return;
    const engine::Ref<GarageVehicle> original = GarageVehiclesList::GetGarageVehicle(car->ID());
    if (!original) {
        engine::LogError("No display car of {} for the world map", car->ID());
        return;
    }
    // A copy is shown, so the changes below leave the garage's own car as it was.
    engine::SceneObject& copy =
        engine::Instantiate(original->Object(), {.parent = model->GetTransform(), .active = true});
    currentCar = copy;
    copy.GetTransform().SetLocalScale(engine::Vector3(1));
    copy.GetTransform().SetLocalPosition(engine::Vector3(0));
    copy.GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    vehicle = copy.GetComponent<GarageVehicle>();
    if (WorldCar::Instance)
        WorldCar::Instance->car = copy;
    if (vehicle) {
        // The copy's garage behaviour is stopped, its look refreshed once and the component
        // disabled; only `veloRotation` is switched on to keep working.
        vehicle->StopAllRoutines();
        vehicle->RefreshVisual(true);
        vehicle->SetEnabled(false);
        if (vehicle->veloRotation)
            vehicle->veloRotation->SetEnabled(true);
    }
    if (carAnimation)
        carAnimation->PrepareCar(copy);
    if (vehicle)
        vehicle->EnableSkidSmoke(true);
    // Called only once `WorldCar` has its car and the animation is prepared.
    if (WorldCar::Instance)
        WorldCar::Instance->GetIndex();
}

std::string World::ShownCar() const {
    if (!currentCar)
        return {};
    const engine::Ref<GarageVehicle> vehicle = currentCar->GetComponent<GarageVehicle>();
    // Empty both when no car is shown and when the copy has no `GarageVehicle`.
    return vehicle ? vehicle->vehicleType : std::string();
}

void World::CarDispose() {
    // Destroyed at once, so that `InitCar` can add the next copy in the same frame without two
    // cars under `model`.
    if (currentCar)
        engine::DestroyImmediately(currentCar);
    currentCar = {};
    vehicle = {};
    if (carAnimation)
        carAnimation->ResetCar();
}

void World::CamStartCoordinates() {
    // Without a camera rig the earlier positions are kept; the target's position is taken only
    // when the rig has a target.
    if (const engine::Ref<WorldCamera> rig = WorldCamera::Instance) {
        camStartPosition = rig->GetTransform().Position();
        if (rig->cameraTarget)
            camTargetStartPosition = rig->cameraTarget->Position();
    }
}

void World::ClaimPVPReward() {
    BattleLoopHandler* battles = BattleLoopHandler::Instance();
    // An empty crate stands both for no battle handler and for no reward to claim.
    const std::shared_ptr<LootCrate> crate = battles ? battles->ClaimEventReward() : nullptr;
    if (!crate) {
        engine::LogError("Crate was null");
        return;
    }
    // The source is set before the award, so it is already in place when the crate is given.
    ExponeaImplementation::ExponeaWrapper::SetCrateSource(ExponeaImplementation::CrateSources::BattleEvent);
    if (LootHandler::Instance)
        LootHandler::Instance->AwardCrate(crate->crateID);
}

void World::Describe(engine::TypeBuilder<World>& type) {
    // The car copy, the saved look and the list of switched-off lights are left out: they exist
    // only while the map is shown.
    type.Name("VoxelLevel.World");
    type.Base<engine::Component>();
    type.Field("onEnable", &World::onEnable);
    type.Field("look", &World::look);
    type.Field("model", &World::model);
    type.Field("dissolvetMaterial", &World::dissolvetMaterial);
    type.Field("worldWindow", &World::worldWindow);
    type.Field("lastPlayableGroupIndex", &World::lastPlayableGroupIndex);
    type.Field("challengesButton", &World::challengesButton);
    type.Field("worldLight", &World::worldLight);
    type.Command("Show", &World::Show);
    type.Command("Hide", &World::Hide);
    type.Command("ClaimPVPReward", &World::ClaimPVPReward);
    type.Command("Shown", &World::Shown);
    type.Command("FirstRunEnded", &World::FirstRunEnded);
    type.Command("ShownCar", &World::ShownCar);
}

} // namespace holdvane::VoxelLevel
