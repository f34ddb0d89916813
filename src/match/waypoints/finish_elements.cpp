/*
 * Decides when a level ends, feeds the parking display and opens information popups from trigger
 * zones. GameFinishMonitor holds the common end check, which asks CanEndGame and then calls the
 * EndGame of the concrete finish; one finish records entry into a zone, the other measures how
 * well car and trailer are parked. Both take the zone into account only once the waypoints are
 * visited. ParkingIndicator follows one parking point at a time, a checkpoint from its
 * ParkingStarted until its WaypointVisited and otherwise the precise finish, and passes its
 * precision on through data properties. The match events tie these parts together, so handlers are
 * taken off again on destruction.
 */
#include "match/waypoints/finish_elements.h"

#include "app/widgets/util.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/smooth_damp.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "hud/windows/popup_hud.h"
#include "match/game_manager.h"
#include "match/waypoints/checkpoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "ui/core/window.h"
#include "ui/input/player_input.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle.h"
#include "worldmap/endscreens/end_game_animation.h"

#include <algorithm>

namespace holdvane {

namespace {

// Parameter keys are boxed std::strings; saving and loading both come through here, so their keys
// compare alike.
engine::Boxed Key(const char* text) {
    return engine::Boxed::Of(std::string(text));
}

// A level without a WaypointManager counts as having all waypoints visited, so that its finish can
// be used from the start.
bool AllWaypointsVisited() {
    return !WaypointManager::Exists() || WaypointManager::Instance()->VisitedAll();
}

engine::Ref<Vehicle> PlayerVehicle() {
    const auto manager = GameManager::Instance();
    return manager ? manager->Vehicle() : engine::Ref<Vehicle>();
}

// Leaves `into` untouched if the parameter is missing or holds another type, without logging, so
// the field's default stands. The type asked for is that of the field.
template <class T>
void ReadOptional(const LevelElement& element, const char* key, T& into) {
    const engine::Boxed value = element.Parameter(Key(key));
    if (const T* read = value.As<T>())
        into = *read;
}

} // namespace

// --- The end check -------------------------------------------------------------------------------------------------

void GameFinishMonitor::OnCreate() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &GameFinishMonitor::Rearm);
}

// Exists is asked first because the GameManager may be gone before this element when a scene is
// torn down.
void GameFinishMonitor::OnDestroy() {
    if (GameManager::Exists())
        GameManager::Instance()->LevelLoaded.Remove(this, &GameFinishMonitor::Rearm);
}

void GameFinishMonitor::OnFrame() {
    CheckEnd();
}

// Ends the game at most once while finishTriggered stands. The cheap tests come first, and
// CanEndGame is asked only in a started game.
void GameFinishMonitor::CheckEnd() {
    const auto manager = GameManager::Instance();
    if (!manager || !manager->IsGameStarted() || finishTriggered || !CanEndGame())
        return;
    // Leaves the flag unset while the animation plays, so the check is tried again in later
    // frames, and CanEndGame must still hold then.
    if (const auto animation = manager->EndGameAnimation(); animation && animation->IsPlaying())
        return;
    // Set before EndGame, so that a check made from one of its handlers does not end the game a
    // second time.
    finishTriggered = true;
    EndGame();
}

// Listeners added in code hear of the finish before the calls stored in onFinishGame.
void GameFinishMonitor::OnFinishGame() {
    FinishGame.Raise();
    engine::InvokeAll(onFinishGame);
}

void GameFinishMonitor::Describe(engine::TypeBuilder<GameFinishMonitor>& type) {
    type.Base<LevelElement>();
    type.Field("onFinishGame", &GameFinishMonitor::onFinishGame);
}

// --- Enter-zone finish ---------------------------------------------------------------------------------------------

void EnterZoneFinish::OnCreate() {
    // The base adds the Rearm subscription, which would be lost without this call.
    GameFinishMonitor::OnCreate();
    if (const auto manager = GameManager::Instance()) {
        manager->GameFinished.Add(this, &EnterZoneFinish::HandleGameFinished);
        manager->LevelLoaded.Add(this, &EnterZoneFinish::HandleLevelLoaded);
    }
    if (WaypointManager::Exists())
        WaypointManager::Instance()->WaypointVisited.Add(this, &EnterZoneFinish::HandleWaypointVisited);
    vehicleLayer = engine::Layers::Index("Vehicle");
    if (zoneVisuals)
        zoneVisualsInstance = &engine::Instantiate(*zoneVisuals);
}

void EnterZoneFinish::OnStart() {
    if (!zoneVisualsInstance)
        return;
    engine::Transform& look = zoneVisualsInstance->GetTransform();
    // Measured before the look is scaled and turned below, since axis-aligned bounds of a turned
    // object come out larger than the object.
    const engine::Bounds bounds = Util::CalculateObjectBounds(*zoneVisualsInstance);
    visualsSize = bounds.extents * 2.f;
    visualAnchorOffset = look.Position() - bounds.center;
    const auto box = GetComponent<engine::BoxCollider>();
    // Both sizes are divisors below, so a look without width or length keeps its own scale.
    if (box && visualsSize.x > 0 && visualsSize.z > 0) {
        const engine::Vector3 zone = box->Size() * GetTransform().LocalScale();
        const engine::Vector3 scale = look.LocalScale();
        // Stretches the look over the ground area of the collider and keeps its height: a zone 12
        // wide and a look 4 wide at scale 1 give a scale of 3.
        look.SetLocalScale(
            engine::Vector3(scale.x * zone.x / visualsSize.x, scale.y, scale.z * zone.z / visualsSize.z));
    }
    look.SetPosition(GetTransform().Position() - visualAnchorOffset -
                     engine::Vector3(0, visualsSize.y * 0.5f - 0.05f, 0));
    look.SetLocalRotation(GetTransform().LocalRotation());
    // Hidden at first if waypoints are still open; HandleWaypointVisited shows it later.
    ShowZone(AllWaypointsVisited());
}

void EnterZoneFinish::ShowZone(bool shown) {
    if (zoneVisualsInstance)
        zoneVisualsInstance->SetActive(shown);
}

// HandleGameFinished hides the zone, so a newly loaded level has to decide afresh whether it
// shows.
void EnterZoneFinish::HandleLevelLoaded() {
    ShowZone(AllWaypointsVisited());
}

// Neither argument is read; the manager is asked about all waypoints. The zone is shown here but
// not hidden.
void EnterZoneFinish::HandleWaypointVisited(Waypoint&, bool) {
    if (AllWaypointsVisited())
        ShowZone(true);
}

// The waypoints are tested at the moment of entry. A collider that came in too early is not
// counted afterwards; one has to enter once the last waypoint is visited.
void EnterZoneFinish::OnTriggerEnter(engine::Collider& other) {
    if (other.Object().Layer() == vehicleLayer && AllWaypointsVisited())
        wasVisited = true;
}

// Announces the finish and then brakes the car fully through the remote input, which
// HandleGameFinished switches off again.
void EnterZoneFinish::EndGame() {
    OnFinishGame();
    Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
    input.UseRemote = true;
    input.SetBrakes(1);
}

// Forgets the visit, so that the next round needs a new entry into the zone.
void EnterZoneFinish::HandleGameFinished() {
    wasVisited = false;
    Velmoran::PlayerInput::Instance().UseRemote = false;
    ShowZone(false);
}

void EnterZoneFinish::OnDestroy() {
    GameFinishMonitor::OnDestroy();
    if (GameManager::Exists()) {
        GameManager::Instance()->GameFinished.Remove(this, &EnterZoneFinish::HandleGameFinished);
        GameManager::Instance()->LevelLoaded.Remove(this, &EnterZoneFinish::HandleLevelLoaded);
    }
    // Tested apart from the GameManager, as either of the two may be gone first.
    if (WaypointManager::Exists())
        WaypointManager::Instance()->WaypointVisited.Remove(this, &EnterZoneFinish::HandleWaypointVisited);
    if (zoneVisualsInstance)
        engine::Destroy(zoneVisualsInstance);
}

void EnterZoneFinish::Describe(engine::TypeBuilder<EnterZoneFinish>& type) {
    type.Base<GameFinishMonitor>();
    type.Field("zoneVisuals", &EnterZoneFinish::zoneVisuals);
}

// --- Precise parking finish ----------------------------------------------------------------------------------------

float PreciseParkingFinish::RequiredPrecisionFor(int levelIndex) {
    if (levelIndex > 9 || levelIndex < 0)
        return 0.7f;
    return 0.7f - 0.1f * (1 - static_cast<float>(levelIndex) / 10);
}

void PreciseParkingFinish::OnCreate() {
    GameFinishMonitor::OnCreate();
    InitSettings();
}

// Runs at creation and again on each reset, so it must bear repetition: it clears the zone state,
// takes the precision for the current level and hooks the trailers now or when the vehicle comes.
void PreciseParkingFinish::InitSettings() {
    isCarInEndZone = false;
    trailersInEndZone = 0;
    const auto manager = GameManager::Instance();
    requiredPrecision = manager ? RequiredPrecisionFor(manager->LevelIndex) : 0.7f;
    // The level's elements are placed before the player's car comes, and its trailers with it.
    if (manager && manager->Vehicle()) {
        HookTrailers();
    } else if (manager) {
        // Taken off before it is added, so that a reset while still waiting does not subscribe
        // twice.
        manager->VehicleLoaded.Remove(this, &PreciseParkingFinish::OnVehicleLoaded);
        manager->VehicleLoaded.Add(this, &PreciseParkingFinish::OnVehicleLoaded);
    }
}

// Serves one load and then unsubscribes; a later reset without a vehicle subscribes again.
void PreciseParkingFinish::OnVehicleLoaded() {
    if (GameManager::Exists())
        GameManager::Instance()->VehicleLoaded.Remove(this, &PreciseParkingFinish::OnVehicleLoaded);
    HookTrailers();
}

void PreciseParkingFinish::HookTrailers() {
    for (const auto& trailer : engine::Scenes::FindComponents<Trailer>()) {
        // The handlers below are lambdas, which cannot be named for removal, so they are dropped
        // by their owner. Without this a second run would count each trailer twice.
        trailer->EndGameTriggerEntered.RemoveAll(this);
        trailer->EndGameTriggerExited.RemoveAll(this);
        trailer->EndGameTriggerEntered.Add(this, [this](engine::Ref<engine::Transform>, int) { TrailerInEndZone(); });
        trailer->EndGameTriggerExited.Add(this, [this](engine::Ref<engine::Transform>, int) { TrailerOutOfEndZone(); });
    }
}

void PreciseParkingFinish::OnDestroy() {
    GameFinishMonitor::OnDestroy();
    if (GameManager::Exists())
        GameManager::Instance()->VehicleLoaded.Remove(this, &PreciseParkingFinish::OnVehicleLoaded);
}

// Goes through InitSettings, so a reset also reads the level index again and hooks trailers that
// have come since.
void PreciseParkingFinish::ResetObjectState() {
    GameFinishMonitor::ResetObjectState();
    InitSettings();
}

// Compares the object of the collider's rigidbody with the vehicle's, so any collider of the car
// will do. A trailer with a body of its own does not match; it reports through its own events.
bool PreciseParkingFinish::IsPlayerVehicle(const engine::Collider& other) const {
    const auto vehicle = PlayerVehicle();
    const auto body = other.AttachedRigidbody();
    return vehicle && body && &body->Object() == &vehicle->Object();
}

void PreciseParkingFinish::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayerVehicle(other))
        CarInEndZone();
}

void PreciseParkingFinish::OnTriggerExit(engine::Collider& other) {
    if (IsPlayerVehicle(other))
        CarOutOfEndZone();
}

// With requireAllPartsInEndZone the car must be in, and the trailer too if there is one; otherwise
// either is enough. A car inside with its trailer still outside gives false in the first case and
// true in the second.
bool PreciseParkingFinish::InEndZone() const {
    const auto manager = GameManager::Instance();
    const int trailers = manager && manager->Trailer() ? 1 : 0;
    if (requireAllPartsInEndZone)
        return isCarInEndZone && (trailers == 0 || trailersInEndZone == trailers);
    return isCarInEndZone || (trailers > 0 && trailersInEndZone > 0);
}

// Replaces the base's frame step and so calls CheckEnd itself. The order matters: standing, then
// zone, then precision, then the end check, which thus sees the values of this frame.
void PreciseParkingFinish::OnFrame() {
    const auto vehicle = PlayerVehicle();
    const auto body = vehicle ? vehicle->GetComponent<engine::Rigidbody>() : engine::Ref<engine::Rigidbody>();
    // The stop test reads the zone state of the frame before.
    inFinishZoneStopped = vehicle && isInFinishZone && body && engine::Length(body->Velocity()) < 0.22f;
    // Updated after the stop test, so a car that already stands when the zone begins to count is
    // taken as stopped one frame later.
    isInFinishZone = vehicle && InEndZone() && AllWaypointsVisited();
    const auto manager = GameManager::Instance();
    if (manager && manager->IsGameStarted()) {
        // Precision is measured inside the zone alone and falls to 0 outside, so an old good value
        // cannot outlast the parking.
        if (isInFinishZone) {
            parkingPrecision = CalculatePrecisionMultiplayer();
            ShowWindow(true);
        } else {
            parkingPrecision = 0;
            ShowWindow(false);
        }
    }
    CheckEnd();
}

// Called in each frame of a started game, so it acts only on a difference. A window halfway
// through hiding is shown again, and one halfway through showing is hidden.
void PreciseParkingFinish::ShowWindow(bool shown) {
    // Asked of the window itself, so that one hidden or shown by anything else still follows the zone.
    Velmoran::UI::Window* window = Velmoran::Core::UI ? Velmoran::Core::UI->GetWindow(hudWindow) : nullptr;
    if (!window)
        return;
    if (shown && (window->IsHidden() || window->IsHiding()))
        window->Show();
    else if (!shown && (window->IsVisible() || window->IsShowing()))
        window->Hide();
}

// Searches by tag for what is not set yet, and keeps what it finds for later calls.
void PreciseParkingFinish::FindPlacements() {
    if (!truckPlacement)
        if (const auto found = engine::Scenes::FindWithTag("TruckPlacement"))
            truckPlacement = &found->GetTransform();
    if (trailerPlacement.empty()) {
        auto found = engine::Scenes::FindAllWithTag("TrailerPlacement");
        // Gives the markers a fixed order, since the first one is paired with the trailer. Names
        // sort as text, so "Slot10" comes before "Slot2".
        std::ranges::sort(found, {}, [](const auto& object) { return object->Name(); });
        for (const auto& object : found)
            trailerPlacement.emplace_back(&object->GetTransform());
    }
}

// Fills distances and angles together, with the car in slot 0 and the trailer in slot 1.
void PreciseParkingFinish::CalculateDistances() {
    FindPlacements();
    const auto vehicle = PlayerVehicle();
    const auto manager = GameManager::Instance();
    const auto trailer = manager ? manager->Trailer() : engine::Ref<Vehicle>();
    // Cleared first, so that a missing car, trailer or marker counts as 0 and not as the value of
    // an earlier frame.
    distances = {0, 0};
    angles = {0, 0};
    if (vehicle && truckPlacement) {
        distances[0] =
            ParkingPrecisionScore::FlatDistance(vehicle->GetTransform().Position(), truckPlacement->Position());
        angles[0] = ParkingPrecisionScore::Angle(vehicle->GetTransform().Forward(), truckPlacement->Forward());
    }
    // The match tows one trailer at most, which pairs with the first trailer placement by name.
    if (trailer && !trailerPlacement.empty() && trailerPlacement[0]) {
        distances[1] =
            ParkingPrecisionScore::FlatDistance(trailer->GetTransform().Position(), trailerPlacement[0]->Position());
        angles[1] = ParkingPrecisionScore::Angle(trailer->GetTransform().Forward(), trailerPlacement[0]->Forward());
    }
}

// Scores car and trailer by their sums: 0.4 m and 0.6 m count as 1 m, headings off by 3 and 5
// degrees as 8. With angles left out, the distance share alone is the result.
float PreciseParkingFinish::CalculatePrecisionMultiplayer() {
    CalculateDistances();
    const ParkingPrecisionScore score{maxRewardedDistance, maxApproachAngle, includeAngleInCalculation};
    distance = distances[0] + distances[1];
    distanceMultiplier = score.DistanceMultiplier(distance);
    if (!includeAngleInCalculation)
        return distanceMultiplier;
    alignment = angles[0] + angles[1];
    angleMultiplier = score.AngleMultiplier(alignment);
    return score.Precision(distance, alignment);
}

void PreciseParkingFinish::EndGame() {
    OnFinishGame();
    ShowWindow(false);
}

// Of this finish's settings only forceVisible goes into the map, which must exist by now.
void PreciseParkingFinish::ElementParametersSaving() {
    Parameters()->insert_or_assign(Key("forceVisible"), engine::Boxed::Of(forceVisible));
}

void PreciseParkingFinish::ElementParametersLoaded() {
    if (Parameters())
        ReadOptional(*this, "forceVisible", forceVisible);
}

void PreciseParkingFinish::Describe(engine::TypeBuilder<PreciseParkingFinish>& type) {
    type.Base<GameFinishMonitor>();
    type.Field("maxRewardedDistance", &PreciseParkingFinish::maxRewardedDistance)
        .Field("includeAngleInCalculation", &PreciseParkingFinish::includeAngleInCalculation)
        .Field("maxApproachAngle", &PreciseParkingFinish::maxApproachAngle)
        .Field("requireAllPartsInEndZone", &PreciseParkingFinish::requireAllPartsInEndZone)
        .Field("forceVisible", &PreciseParkingFinish::forceVisible)
        .Field("hudWindow", &PreciseParkingFinish::hudWindow);
    // The two car handlers are also registered as commands, so the zone state can be set by other
    // means than the trigger callbacks.
    type.Command("CarInEndZone", &PreciseParkingFinish::CarInEndZone);
    type.Command("CarOutOfEndZone", &PreciseParkingFinish::CarOutOfEndZone);
}

// --- Parking indicator ----------------------------------------------------------------------------------------------

void ParkingIndicator::OnCreate() {
    if (!Velmoran::Core::Data)
        return;
    requiredPrecision = Velmoran::Core::Data->GetProperty<float>(requiredPrecisionPropertyName, 0.f);
    precision = Velmoran::Core::Data->GetProperty<float>(precisionPropertyName, 0.f);
}

// Begins with the precise finish as the current parking point, if there is one; a checkpoint takes
// its place when its parking starts.
void ParkingIndicator::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.Add(this, &ParkingIndicator::InitCheckpoints);
        manager->LevelLoaded.Add(this, &ParkingIndicator::HandleLevelLoaded);
        manager->GameFinished.Add(this, &ParkingIndicator::HandleGameFinished);
    }
    if (preciseParkingFinish) {
        // The plain pointer gives access to the interface and the reference beside it tells
        // whether the component is still there. The two must be set together, as the other methods
        // test both before reading from the point.
        currentParkingPoint = preciseParkingFinish.Get();
        currentParkingComponent = engine::Ref<engine::Component>(preciseParkingFinish.Get());
    }
}

void ParkingIndicator::OnDestroy() {
    if (GameManager::Exists()) {
        const auto manager = GameManager::Instance();
        manager->LevelLoaded.Remove(this, &ParkingIndicator::InitCheckpoints);
        manager->LevelLoaded.Remove(this, &ParkingIndicator::HandleLevelLoaded);
        manager->GameFinished.Remove(this, &ParkingIndicator::HandleGameFinished);
    }
}

// Written when the parking point changes or a level loads, not in each frame.
void ParkingIndicator::WriteRequired() {
    if (requiredPrecision && currentParkingPoint && currentParkingComponent)
        requiredPrecision->SetValue(currentParkingPoint->RequiredPrecision());
}

void ParkingIndicator::OnFrame() {
    if (!currentParkingPoint || !currentParkingComponent)
        return;
    if (currentParkingPoint->IsInFinishZone() != lastState)
        SetState(currentParkingPoint->IsInFinishZone());
    // Outside the zone nothing more is written, so the zeros from SetState stay.
    if (!lastState)
        return;
    // The displayed number glides to the measured one in about 0.1 s. `velocity` is the running
    // state of that smoothing and has to last from frame to frame.
    if (precision)
        precision->SetValue(engine::SmoothDamp(precision->Value(), currentParkingPoint->ParkingPrecision(), velocity,
                                               0.1f, engine::Time::Delta()));
    // The colour follows the unsmoothed precision and changes only above the requirement: exactly
    // 0.7 of 0.7 still shows colorStart.
    if (precisionBar)
        precisionBar->SetColor(currentParkingPoint->ParkingPrecision() > currentParkingPoint->RequiredPrecision()
                                   ? colorFinish
                                   : colorStart);
}

// Leaving the zone clears the display and hides the window. Entering it is just recorded, and the
// next steps of OnFrame do the rest.
void ParkingIndicator::SetState(bool state) {
    if (!state) {
        if (precision)
            precision->SetValue(0);
        if (precisionBar)
            precisionBar->SetColor(colorStart);
        if (Velmoran::Core::UI && Velmoran::Core::UI->GetWindow(windowName))
            Velmoran::Core::UI->HideWindow(windowName);
    }
    lastState = state;
}

void ParkingIndicator::InitCheckpoints() {
    // Runs for one level load only; a second run would list the checkpoints again and double their
    // handlers.
    if (GameManager::Exists())
        GameManager::Instance()->LevelLoaded.Remove(this, &ParkingIndicator::InitCheckpoints);
    if (!WaypointManager::Exists())
        return;
    for (const auto& waypoint : WaypointManager::Instance()->Waypoints()) {
        const auto checkpoint = waypoint ? waypoint->GetComponent<Checkpoint>() : engine::Ref<Checkpoint>();
        // GetComponent can find a Checkpoint that merely shares the object with another waypoint.
        // Comparing the pointers takes just the waypoint that is itself the checkpoint, so none is
        // hooked twice.
        if (!checkpoint || checkpoint.Get() != waypoint.Get())
            continue;
        checkpoints.push_back(checkpoint);
        checkpoint->ParkingStarted.Add(this, &ParkingIndicator::HandleParkingStarted);
        checkpoint->WaypointVisited.Add(this, &ParkingIndicator::HandleWaypointVisited);
    }
}

// Reached from Checkpoint::VisitWaypoint through ParkingStarted; the required precision changes
// along with the point.
void ParkingIndicator::HandleParkingStarted(Checkpoint& checkpoint) {
    currentParkingPoint = &checkpoint;
    currentParkingComponent = engine::Ref<engine::Component>(&checkpoint);
    WriteRequired();
}

// Hands the display back to the precise finish, or to nothing if there is none. A visit to a
// checkpoint other than the current one changes nothing.
void ParkingIndicator::HandleWaypointVisited(Waypoint& waypoint) {
    if (currentParkingComponent.Get() != &waypoint)
        return;
    currentParkingPoint = preciseParkingFinish ? preciseParkingFinish.Get() : nullptr;
    currentParkingComponent = engine::Ref<engine::Component>(preciseParkingFinish.Get());
    // Comes after the switch, so that it writes the requirement of the new point.
    WriteRequired();
    SetState(false);
}

// Lets go of a current checkpoint as if it had been visited. The cast tells it from the precise
// finish, which stays as it is.
void ParkingIndicator::Init() {
    if (auto* checkpoint = dynamic_cast<Checkpoint*>(currentParkingPoint); checkpoint && currentParkingComponent)
        HandleWaypointVisited(*checkpoint);
}

// Each load starts with an empty display, whatever state the last round ended in.
void ParkingIndicator::HandleLevelLoaded() {
    WriteRequired();
    SetState(false);
}

void ParkingIndicator::HandleGameFinished() {
    const auto manager = GameManager::Instance();
    if (manager)
        manager->GameFinished.Remove(this, &ParkingIndicator::HandleGameFinished);
    // Clears the display if the time ran out; after a finish with time left, this handler does not
    // touch it.
    if (manager && manager->TimeLeft() == 0)
        SetState(false);
}

void ParkingIndicator::Describe(engine::TypeBuilder<ParkingIndicator>& type) {
    type.Base<engine::Component>();
    type.Field("requiredPrecisionPropertyName", &ParkingIndicator::requiredPrecisionPropertyName)
        .Field("precisionPropertyName", &ParkingIndicator::precisionPropertyName)
        .Field("precisionBar", &ParkingIndicator::precisionBar)
        .Field("colorStart", &ParkingIndicator::colorStart)
        .Field("colorFinish", &ParkingIndicator::colorFinish)
        .Field("windowName", &ParkingIndicator::windowName)
        .Field("preciseParkingFinish", &ParkingIndicator::preciseParkingFinish);
}

// --- Information popup
// ------------------------------------------------------------------------------------------------

void InfoPopupTrigger::OnCreate() {
    if (Velmoran::Core::Data)
        invertCamera = Velmoran::Core::Data->GetProperty<bool>("invertCamera", false,
                                                               Velmoran::Core::Data->CloudOrDefaultContainer());
}

// Shows the popup for the side of traffic in force: showOnRightHandTraffic counts while
// invertCamera is false or missing, showOnLeftHandTraffic while it is true. With both set it shows
// either way, with neither not at all.
void InfoPopupTrigger::OnTriggerEnter(engine::Collider& other) {
    if (triggerOnce && triggerred)
        return;
    if (!triggerLayer.Contains(other.Object().Layer()))
        return;
    // Set before the side is tested, so with triggerOnce a contact uses up the trigger even if no
    // popup fits the side.
    triggerred = true;
    const bool inverted = invertCamera && invertCamera->Value();
    if ((!inverted && showOnRightHandTraffic) || (inverted && showOnLeftHandTraffic)) {
        // A window of that key that is no popup is still shown, without the texts.
        if (Velmoran::Core::UI) {
            if (auto* popup = dynamic_cast<PopupHUD*>(Velmoran::Core::UI->GetWindow(infoPopupKey)))
                popup->ShowMessage(headerKey, infoMessageKey, autoHide);
            else
                Velmoran::Core::UI->ShowWindow(infoPopupKey);
        }
    }
}

// The texts go under "header" and "info", not under their field names; ElementParametersLoaded
// must use the same keys. The layer, autoHide and infoPopupKey are not stored here.
void InfoPopupTrigger::ElementParametersSaving() {
    ParameterMap& parameters = *Parameters();
    parameters.insert_or_assign(Key("header"), engine::Boxed::Of(headerKey));
    parameters.insert_or_assign(Key("info"), engine::Boxed::Of(infoMessageKey));
    parameters.insert_or_assign(Key("triggerOnce"), engine::Boxed::Of(triggerOnce));
    parameters.insert_or_assign(Key("showOnLeftHandTraffic"), engine::Boxed::Of(showOnLeftHandTraffic));
    parameters.insert_or_assign(Key("showOnRightHandTraffic"), engine::Boxed::Of(showOnRightHandTraffic));
}

// Each value is optional: what the map lacks keeps its present setting.
void InfoPopupTrigger::ElementParametersLoaded() {
    if (!Parameters())
        return;
    ReadOptional(*this, "header", headerKey);
    ReadOptional(*this, "info", infoMessageKey);
    ReadOptional(*this, "triggerOnce", triggerOnce);
    ReadOptional(*this, "showOnLeftHandTraffic", showOnLeftHandTraffic);
    ReadOptional(*this, "showOnRightHandTraffic", showOnRightHandTraffic);
}

// The names here are those of the fields and are separate from the shorter keys of the parameter
// map.
void InfoPopupTrigger::Describe(engine::TypeBuilder<InfoPopupTrigger>& type) {
    type.Base<LevelElement>();
    type.Field("headerKey", &InfoPopupTrigger::headerKey)
        .Field("infoMessageKey", &InfoPopupTrigger::infoMessageKey)
        .Field("triggerLayer", &InfoPopupTrigger::triggerLayer)
        .Field("triggerOnce", &InfoPopupTrigger::triggerOnce)
        .Field("autoHide", &InfoPopupTrigger::autoHide)
        .Field("showOnLeftHandTraffic", &InfoPopupTrigger::showOnLeftHandTraffic)
        .Field("showOnRightHandTraffic", &InfoPopupTrigger::showOnRightHandTraffic)
        .Field("infoPopupKey", &InfoPopupTrigger::infoPopupKey);
}

} // namespace holdvane
