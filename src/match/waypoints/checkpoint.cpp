/*
 * Turns trigger contacts, vehicle speed and parking precision into a countdown that OnFrame
 * drives. The first vehicle collider enables the component and calls VisitWaypoint, which
 * announces the start of parking if this is the manager's active waypoint. OnFrame then either
 * measures the precision and restarts the clock or, while the car stands well placed, counts down
 * to the visited event. The precision, the time left and the start mark carry the state from frame
 * to frame. SetupVisual has to come before InitTextObject if the label's lead is to follow the
 * gate's length.
 */
#include "match/waypoints/checkpoint.h"

#include "engine/canvas/canvas.h"
#include "engine/core/log.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "hud/minimap/translate_position.h"
#include "match/game_manager.h"
#include "match/waypoints/waypoint_manager.h"
#include "match/waypoints/waypoint_visual.h"
#include "ui/controls/label.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace holdvane {

namespace {

// Boxes the text as a std::string, the one key type that both saving and loading use, so that
// their lookups match.
engine::Boxed CheckpointKey(const char* text) {
    return engine::Boxed::Of(std::string(text));
}

} // namespace

// The label is made at once if the player's vehicle is there, else when the level has loaded.
// Without a GameManager no label is made and nothing is subscribed.
void Checkpoint::OnStart() {
    Waypoint::OnStart();
    checkpointTimeLeft = checkpointTime;
    const auto manager = GameManager::Instance();
    if (manager && manager->Vehicle()) {
        InitTextObject();
    } else if (manager) {
        // Remembers the subscription, so that OnDestroy knows whether there is still one to take
        // off.
        waitingForLevel = true;
        manager->LevelLoaded.Add(this, &Checkpoint::HandleVehicleLoaded);
    }
}

void Checkpoint::HandleVehicleLoaded() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Remove(this, &Checkpoint::HandleVehicleLoaded);
    waitingForLevel = false;
    InitTextObject();
}

// Without a timerObj prefab there is no label, and the rest of the class runs with `timer` empty;
// that is why its uses are tested.
void Checkpoint::InitTextObject() {
    if (!timerObj)
        return;
    timerObjectInstance = &engine::Instantiate(*timerObj, {.position = GetTransform().Position() + textOffset});
    // The lead of the label in front of the checkpoint: a gate 10 long gives 12, and 6 stands in
    // when no visual has been set up.
    const float a = waypointVisualInstance ? 1.2f * waypointVisualInstance->Size().z : 6.f;
    engine::Transform& root = timerObjectInstance->GetTransform();
    // The label is looked for on the first child of the prefab's root, not on the root itself.
    if (root.ChildCount() > 0)
        timer = root.Child(0).GetComponent<Velmoran::UI::Label>();
    if (timer)
        timer->SetTextDirectly(stopText);
    // The label rides over the checkpoint on screen, drawn by the camera of the canvas that holds it.
    if (timer) {
        const auto canvas = timer->GetComponentInParent<engine::Canvas>();
        timer->Object().AddComponent<TranslatePosition>([&](TranslatePosition& tracker) {
            tracker.worldTarget = &GetTransform();
            tracker.guiCam = canvas ? canvas->ViewingCamera() : engine::Ref<engine::Camera>();
            // The forward direction is read once, here, so a checkpoint turned later keeps the old
            // offset.
            tracker.targetOffsetCabCam = textOffset + GetTransform().Forward() * a + engine::Axis::up * 3.f;
            tracker.targetOffsetOutsideCam = textOffset + engine::Axis::up * 4.f;
            // Smaller with distance, as a sign over the mark would be, and held well in front of the HUD camera.
            tracker.scaleWithDistance = true;
            tracker.guiCamDepthOffset = 32;
        });
    }
}

std::string Checkpoint::TimerText() const {
    return timer ? timer->GetText() : std::string();
}

// Writes only a changed text. The countdown calls this in each frame, while its rounded-up number
// changes about once a second.
void Checkpoint::SetTimerText(const std::string& text) {
    if (timer && timer->GetText() != text)
        timer->SetTextDirectly(text);
}

void Checkpoint::SetupVisual() {
    waypointVisualInstance = MakeVisual(waypointVisualPath);
    if (!waypointVisualInstance) {
        engine::LogError("Checkpoint '{}': \"{}\" is no visual", Object().Name(), waypointVisualPath);
        return;
    }
    // The gate fits the car and its trailer as they stand unturned, whichever way the car faces now.
    const auto manager = GameManager::Instance();
    // Extents are half sizes: extents of (1.25, 2, 6) make a gate of 2.5 by 4 by 12. Without a
    // GameManager the size is zero.
    const engine::Vector3 size = manager ? manager->VehicleSize().totalBounds.extents * 2.f : engine::Vector3(0);
    waypointVisualInstance->SetSize(size);
    if (const auto box = BoxCollider()) {
        const engine::Vector3 scale = GetTransform().LocalScale();
        // The collider's size is multiplied by the object's scale, so the scale is divided out:
        // for a length of 12 at scale 2 the box gets 6. The height stays as authored.
        box->SetSize(engine::Vector3(size.x / scale.x, box->Size().y, size.z / scale.z));
    }
    waypointVisualInstance->SetPosition(GetTransform().Position());
    waypointVisualInstance->GetTransform().SetLocalRotation(GetTransform().LocalRotation());
    waypointVisualInstance->SetVisualEnabled(false);
    waypointVisualInstance->GetTransform().SetParent(engine::Ref<engine::Transform>(&GetTransform()));
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    if (other.Object().Layer() != vehicleLayer)
        return;
    // A vehicle may bring several colliders, and the first one alone counts as the arrival. With
    // three of them the count runs 1, 2, 3 on the way in and 2, 1, 0 on the way out.
    if (collidersCount == 0) {
        SetEnabled(true);
        engine::LogError("TRIGER ENTER");
        VisitWaypoint();
        collidersCount = 1;
    } else {
        ++collidersCount;
    }
}

void Checkpoint::OnTriggerExit(engine::Collider& other) {
    if (other.Object().Layer() != vehicleLayer)
        return;
    --collidersCount;
    // The car has left the zone when its last collider is out, not its first.
    if (collidersCount == 0)
        isInFinishZone = false;
    // The "GO!" text outlives the countdown and is wiped when any vehicle collider leaves.
    if (timer && timer->GetText() == goText)
        timer->SetTextDirectly("");
}

// A visit counts for an unvisited checkpoint that the manager holds as active; a car that drives
// through another one raises no ParkingStarted.
void Checkpoint::VisitWaypoint() {
    engine::LogError("VISIT WAYPOINT {}", isVisited ? "True" : "False");
    const auto manager = WaypointManager::Exists() ? WaypointManager::Instance() : engine::Ref<WaypointManager>();
    if (isVisited || !manager || manager->ActiveWaypoint().Get() != this)
        return;
    // Set before ParkingStarted is raised, so that its listeners already find the car in the zone.
    isInFinishZone = true;
    const auto match = GameManager::Instance();
    // An entry during a pause keeps the time that was left instead of refilling it.
    if (!(match && match->IsPaused()))
        checkpointTimeLeft = checkpointTime;
    OnParkingStarted();
}

// Length of the whole velocity, vertical part included. Without a vehicle or a body it is 0, which
// CalculateEndZone takes for standing.
float Checkpoint::VehicleSpeed() const {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    const auto body = vehicle ? vehicle->GetComponent<engine::Rigidbody>() : engine::Ref<engine::Rigidbody>();
    return body ? engine::Length(body->Velocity()) : 0.f;
}

void Checkpoint::CalculateEndZone() {
    isInFinishZoneStopped = VehicleSpeed() < StandingSpeed;
}

// Has two paths: counting down while the car holds its place, and measuring while it does not. The
// precision is not measured again during a hold; as soon as the car moves at StandingSpeed or
// faster, the second path measures anew and the full time starts over.
void Checkpoint::OnFrame() {
    const auto manager = GameManager::Instance();
    if (!manager || !manager->IsGameStarted() || !manager->Vehicle())
        return;
    CalculateEndZone();
    // The last test catches a match clock set back below the start mark: with a start of 42 and a
    // clock at 0 the time left becomes 52 of 10, and the next frame restarts the hold.
    if (isInFinishZoneStopped && parkingPrecision >= requiredPrecision && checkpointTimeLeft <= checkpointTime) {
        // With 10 s to hold, a start at 42 and the clock at 45.5, 6.5 s are left and the label
        // shows 7, since parts of a second round up.
        checkpointTimeLeft = checkpointTime - (manager->ElapsedTime - checkpointTimeStart);
        if (timer) {
            SetTimerText(std::to_string(static_cast<int>(std::ceil(checkpointTimeLeft))));
            if (checkpointTimeLeft <= 0) {
                SetTimerText(goText);
                // Disabled before the event goes out, so that a handler which enables the
                // checkpoint again is not overruled.
                SetEnabled(false);
                WaypointVisited.Raise(*this);
            }
        }
        // The flag makes the show event go out once for a hold, and the hide event once when the
        // hold breaks.
        if (!IsBusIndicator) {
            OnShowBusIndicator();
            IsBusIndicator = true;
        }
        return;
    }
    parkingPrecision = CalculatePrecisionMultiplayer();
    if (timer && timer->GetText() != stopText)
        timer->SetTextDirectly(stopText);
    if (IsBusIndicator) {
        OnHideBusIndicator();
        IsBusIndicator = false;
    }
    // Stamped in each frame without a hold, so the countdown runs from the last such frame.
    checkpointTimeLeft = checkpointTime;
    checkpointTimeStart = manager->ElapsedTime;
}

// Slot 0 is the car and slot 1 the trailer. A missing part leaves its 0, which adds nothing to the
// sum that is scored.
std::array<float, 2> Checkpoint::CalculateDistances(const engine::Ref<engine::Transform>& truck,
                                                    const std::vector<engine::Ref<engine::Transform>>& trailers) const {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    std::array<float, 2> terms{};
    if (vehicle && truck)
        terms[0] = ParkingPrecisionScore::FlatDistance(vehicle->GetTransform().Position(), truck->Position());
    // The match tows one trailer at most, which pairs with the first trailer marker.
    if (manager && manager->Trailer() && !trailers.empty() && trailers[0])
        terms[1] =
            ParkingPrecisionScore::FlatDistance(manager->Trailer()->GetTransform().Position(), trailers[0]->Position());
    return terms;
}

std::array<float, 2> Checkpoint::CalculateAngles(const engine::Ref<engine::Transform>& truck,
                                                 const std::vector<engine::Ref<engine::Transform>>& trailers) const {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    std::array<float, 2> terms{};
    if (vehicle && truck)
        terms[0] = ParkingPrecisionScore::Angle(vehicle->GetTransform().Forward(), truck->Forward());
    if (manager && manager->Trailer() && !trailers.empty() && trailers[0])
        terms[1] = ParkingPrecisionScore::Angle(manager->Trailer()->GetTransform().Forward(), trailers[0]->Forward());
    return terms;
}

// Scores the sum of both terms, so car and trailer share one limit: 1.5 m and 0.5 m count as 2 m.
// The terms and shares are also kept in the fields.
float Checkpoint::CalculatePrecisionMultiplayer() {
    const ParkingPrecisionScore score{maxRewardedDistance, maxApproachAngle, includeAngleInCalculation};
    distances = CalculateDistances(truckPlacement, trailerPlacement);
    distance = distances[0] + distances[1];
    distanceMultiplier = score.DistanceMultiplier(distance);
    // With angles left out, the heading fields keep what an earlier measure wrote.
    if (!includeAngleInCalculation)
        return distanceMultiplier;
    angles = CalculateAngles(truckPlacement, trailerPlacement);
    alignment = angles[0] + angles[1];
    angleMultiplier = score.AngleMultiplier(alignment);
    return score.Precision(distance, alignment);
}

// Does nothing until both the visual and vehiclePlacement exist. Zero also disables the component,
// but another value does not enable it; that is left to OnTriggerEnter.
void Checkpoint::SetActive(float visibility) {
    if (!waypointVisualInstance || !vehiclePlacement)
        return;
    if (visibility == 0) {
        SetEnabled(false);
        waypointVisualInstance->SetVisualEnabled(false);
        if (truckPlacement)
            truckPlacement->Object().SetActive(false);
        return;
    }
    if (!waypointVisualInstance->VisualEnabled())
        waypointVisualInstance->SetVisualEnabled(true);
    waypointVisualInstance->SetVisibility(visibility);
    vehiclePlacement->SetActive(true);
}

// Returns to the state before any contact: no colliders counted, full time, "STOP!" on the label,
// and disabled until a vehicle enters.
void Checkpoint::ResetObjectState() {
    Waypoint::ResetObjectState();
    if (timer)
        timer->SetTextDirectly(stopText);
    collidersCount = 0;
    IsBusIndicator = false;
    SetEnabled(false);
    isInFinishZone = false;
    checkpointTimeLeft = checkpointTime;
}

void Checkpoint::OnDestroy() {
    // Let go first, because the label lives inside the object destroyed next.
    timer = {};
    if (timerObjectInstance)
        engine::Destroy(timerObjectInstance);
    Waypoint::OnDestroy();
    if (waitingForLevel && GameManager::Exists())
        GameManager::Instance()->LevelLoaded.Remove(this, &Checkpoint::HandleVehicleLoaded);
}

// The base runs first, and the parameter map must exist by the time it is dereferenced here.
void Checkpoint::ElementParametersSaving() {
    Waypoint::ElementParametersSaving();
    ParameterMap& parameters = *Parameters();
    parameters.insert_or_assign(CheckpointKey("checkpointTime"), engine::Boxed::Of(checkpointTime));
    parameters.insert_or_assign(CheckpointKey("requiredPrecision"), engine::Boxed::Of(requiredPrecision));
    parameters.insert_or_assign(CheckpointKey("textOffset"),
                                engine::Boxed::Of(std::vector<float>{textOffset.x, textOffset.y, textOffset.z}));
}

// The two numbers are expected: a missing or wrongly typed one is logged and the field keeps its
// value. textOffset may be absent without a word, but if present must hold exactly three floats in
// the order x, y, z.
void Checkpoint::ElementParametersLoaded() {
    Waypoint::ElementParametersLoaded();
    if (!Parameters())
        return;
    const engine::Boxed time = Parameter(CheckpointKey("checkpointTime"));
    if (const float* value = time.As<float>())
        checkpointTime = *value;
    else
        engine::LogError("Checkpoint '{}' has no number \"checkpointTime\"", Object().Name());
    const engine::Boxed precision = Parameter(CheckpointKey("requiredPrecision"));
    if (const float* value = precision.As<float>())
        requiredPrecision = *value;
    else
        engine::LogError("Checkpoint '{}' has no number \"requiredPrecision\"", Object().Name());
    const engine::Boxed offset = Parameter(CheckpointKey("textOffset"));
    if (!offset)
        return;
    const auto* parts = offset.As<std::vector<float>>();
    if (parts && parts->size() == 3)
        textOffset = engine::Vector3((*parts)[0], (*parts)[1], (*parts)[2]);
    else
        engine::LogError("Checkpoint '{}': \"textOffset\" is no list of three numbers", Object().Name());
}

// Pairs names with the settings and markers. The events and the private state of a running
// countdown are not described.
void Checkpoint::Describe(engine::TypeBuilder<Checkpoint>& type) {
    type.Base<Waypoint>();
    type.Field("checkpointTime", &Checkpoint::checkpointTime)
        .Field("timerObj", &Checkpoint::timerObj)
        .Field("textOffset", &Checkpoint::textOffset)
        .Field("requiredPrecision", &Checkpoint::requiredPrecision)
        .Field("includeAngleInCalculation", &Checkpoint::includeAngleInCalculation)
        .Field("goText", &Checkpoint::goText)
        .Field("stopText", &Checkpoint::stopText)
        .Field("maxRewardedDistance", &Checkpoint::maxRewardedDistance)
        .Field("maxApproachAngle", &Checkpoint::maxApproachAngle)
        .Field("truckPlacement", &Checkpoint::truckPlacement)
        .Field("trailerPlacement", &Checkpoint::trailerPlacement)
        .Field("vehiclePlacement", &Checkpoint::vehiclePlacement);
}

} // namespace holdvane
