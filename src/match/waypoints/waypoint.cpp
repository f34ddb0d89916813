/*
 * Runs the gates that a car drives through and the group that holds their order and track. A
 * waypoint builds its visual once the player's vehicle exists, registers with the WaypointManager
 * on start, and reports a visit when a car on the vehicle layer enters its trigger. The labelled,
 * bus stop and sphere kinds replace or extend single steps of that path. Level data passes through
 * each element's parameter map: the saving and loading methods must agree on keys and on the boxed
 * types, since a value is read back by its type.
 */
#include "match/waypoints/waypoint.h"

#include "combat/bots/follow_path_ai.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/bezier_spline.h"
#include "match/game_manager.h"
#include "match/waypoints/waypoint_manager.h"
#include "match/waypoints/waypoint_visual.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_player.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

// The map is keyed by boxed values, so a literal has to be boxed as a std::string, the same way
// for reading and for writing.
engine::Boxed Key(const char* text) {
    return engine::Boxed::Of(std::string(text));
}

/// A whole number under that key, which the element must have.
bool ReadRequiredInt(const LevelElement& element, const char* key, int& into) {
    const engine::Boxed value = element.Parameter(Key(key));
    // On failure the target is left untouched, so whatever it held before the call serves as the
    // default.
    if (const int* number = value.As<int>()) {
        into = *number;
        return true;
    }
    engine::LogError("Waypoint '{}' has no whole-number \"{}\"; it keeps {}", element.Object().Name(), key, into);
    return false;
}

// The silent counterpart of ReadRequiredInt: a value that can't be read as T leaves the target as
// it was, with no log entry.
template <class T>
void ReadOptional(const LevelElement& element, const char* key, T& into) {
    const engine::Boxed value = element.Parameter(Key(key));
    if (const T* read = value.As<T>())
        into = *read;
}

} // namespace

// The numbers matter as well as the names: waypoints save the type as an integer, and SetupVisual
// uses it as an index into the path table. Renumbering the enumerators would change the look of
// stored levels.
void Describe(engine::TypeBuilder<WaypointVisualType>& type) {
    type.Value("Default", WaypointVisualType::Default)
        .Value("Ring", WaypointVisualType::Ring)
        .Value("Letterbox", WaypointVisualType::Letterbox)
        .Value("Column", WaypointVisualType::Column)
        .Value("Other", WaypointVisualType::Other)
        .Value("Arrow", WaypointVisualType::Arrow);
}

void Describe(engine::TypeBuilder<WaypointGroup::VisitMode>& type) {
    type.Value("OrderedRequireAll", WaypointGroup::VisitMode::OrderedRequireAll)
        .Value("OrderedAllowSkipping", WaypointGroup::VisitMode::OrderedAllowSkipping);
}

// --- Waypoint -------------------------------------------------------------------------------------------------------

engine::Ref<engine::BoxCollider> Waypoint::BoxCollider() const {
    return GetComponent<engine::BoxCollider>();
}

engine::Vector3 Waypoint::Center() const {
    const engine::Vector3 position = GetTransform().Position();
    const auto box = BoxCollider();
    return box ? position + box->Center() : position;
}

// The visual waits for the player's vehicle. If it is already loaded the visual is built at once,
// otherwise the waypoint subscribes and waitingForVehicle records that there is a subscription to
// undo. Without a GameManager no visual is built here.
void Waypoint::OnCreate() {
    vehicleLayer = engine::Layers::Index("FakeCarCollider");
    const auto manager = GameManager::Instance();
    if (manager && manager->Vehicle()) {
        InitVisuals();
    } else if (manager) {
        waitingForVehicle = true;
        manager->VehicleLoaded.Add(this, &Waypoint::InitVisuals);
    }
}

void Waypoint::InitVisuals() {
    // The subscription is meant for one call: left in place, a second VehicleLoaded would build
    // another visual and lose the reference to the first.
    if (waitingForVehicle)
        if (const auto manager = GameManager::Instance())
            manager->VehicleLoaded.Remove(this, &Waypoint::InitVisuals);
    waitingForVehicle = false;
    SetupVisual();
}

void Waypoint::OnStart() {
    if (const auto manager = WaypointManager::Instance())
        manager->RegisterClient(*this);
    // A car that already stands in the gate is reported again.
    for (const auto& collider : GetComponents<engine::Collider>()) {
        // Disabled colliders are passed over because the switch off and on would leave them
        // enabled. Only triggers matter, as only they report a car entering.
        if (!collider->IsTrigger() || !collider->Enabled())
            continue;
        collider->SetEnabled(false);
        collider->SetEnabled(true);
    }
}

// Undoes what OnCreate and OnStart set up. The managers may be gone already when a level is torn
// down, so each is asked for with Exists first. The vehicle event is still subscribed only if the
// vehicle never arrived.
void Waypoint::OnDestroy() {
    if (WaypointManager::Exists())
        WaypointManager::Instance()->RemoveClient(*this);
    WaypointVisited.Clear();
    if (waitingForVehicle && GameManager::Exists())
        GameManager::Instance()->VehicleLoaded.Remove(this, &Waypoint::InitVisuals);
    waitingForVehicle = false;
}

// Decides whether a collider is a car that may score: it must be on the layer looked up in
// OnCreate, and the game must not be paused. With no GameManager the game counts as running.
bool Waypoint::ShouldCount(const engine::Collider& other) const {
    if (other.Object().Layer() != vehicleLayer)
        return false;
    const auto manager = GameManager::Instance();
    return !(manager && manager->IsPaused());
}

void Waypoint::OnTriggerEnter(engine::Collider& other) {
    if (!ShouldCount(other))
        return;
    const auto body = other.AttachedRigidbody();
    if (!body)
        return;
    // The controller is remembered before the player's progress is checked, so carController names
    // the last counted car to enter, even if this gate was not its next one.
    carController = body->GetComponent<MultiplayerCarControllerVoxel>();
    if (!carController) {
        engine::LogError("failed to identify the player car");
        // A body on the vehicle layer without a controller still completes the waypoint, after the
        // error is logged, so that the level can go on.
        VisitWaypoint();
        return;
    }
    // Progress belongs to the player, not to the gate: a player whose currentWaypoint is 3 can
    // drive through the gate with index 5 and nothing happens. This is what keeps the order.
    const auto player = carController->Player();
    if (player && player->currentWaypoint == index)
        OnMultiplayerWaypointVisited(*carController);
}

// Shows the visual with the given strength, where 0 also disables it altogether. An optional
// waypoint is forced to 0, so its visual never appears through this call. Before the visual has
// been built the call does nothing, and the value is not remembered.
void Waypoint::SetActive(float visibility) {
    if (!waypointVisualInstance)
        return;
    const float v = optional ? 0.f : visibility;
    waypointVisualInstance->SetVisibility(v);
    waypointVisualInstance->SetVisualEnabled(v != 0);
}

void Waypoint::ResetObjectState() {
    LevelElement::ResetObjectState();
    isVisited = false;
    SetActive(0);
}

// The size that the visual has to fill. A box of 4 x 3 x 1 at scale 2 gives 8 x 6 x 2; without a
// box a unit cube is scaled instead.
engine::Vector3 Waypoint::TriggerWorldSize() const {
    const auto box = BoxCollider();
    const engine::Vector3 size = box ? box->Size() : engine::Vector3(1);
    return size * GetTransform().LocalScale();
}

engine::Ref<WaypointVisual> Waypoint::MakeVisual(const std::string& path) {
    const auto original = engine::Resources::LoadTemplate(path);
    // The template is checked before it is copied, so a wrong path leaves no stray object in the
    // scene. Callers must expect an empty reference.
    if (!original || !original->GetComponent<WaypointVisual>())
        return {};
    engine::SceneObject& copy = engine::Instantiate(*original);
    return copy.GetComponent<WaypointVisual>();
}

// The last common step of building a visual: it takes the waypoint's rotation, becomes its child
// and starts hidden. waypointVisualInstance must be set, and callers give it size and position
// first, while it has no parent yet.
void Waypoint::AttachVisual() {
    engine::Transform& visual = waypointVisualInstance->GetTransform();
    visual.SetLocalRotation(GetTransform().LocalRotation());
    visual.SetParent(engine::Ref<engine::Transform>(&GetTransform()));
    SetActive(0);
}

void Waypoint::SetupVisual() {
    const engine::Vector3 position = GetTransform().Position();
    const engine::Vector3 size = TriggerWorldSize();
    const int type = static_cast<int>(waypointVisualType);
    // The range is tested before the table is read, so a type outside 1 to 3, which a level may
    // well store, is never used as an index.
    const bool tabbed = type >= 1 && type <= 3 && !waypointVisualPathTab[type].empty();
    if (tabbed)
        waypointVisualInstance = MakeVisual(waypointVisualPathTab[type]);
    // If the table gave no visual, because the path was empty or its template unusable, the code
    // below falls back to waypointVisualPath.
    if (waypointVisualInstance) {
        waypointVisualInstance->SetSize(size);
        switch (waypointVisualType) {
        case WaypointVisualType::Column:
            // A column is lowered by a quarter of its own height, which is read back after
            // SetSize: a visual 8 high sits 2 below the waypoint's position.
            waypointVisualInstance->SetPosition(position - engine::Vector3(0, waypointVisualInstance->Size().y / 4, 0));
            break;
        default: waypointVisualInstance->SetPosition(position); break;
        }
        AttachVisual();
        // The ring's scale is set after AttachVisual so that it holds relative to the waypoint as
        // parent. The particles take their size from the trigger instead: a gate 6 wide gives a
        // start size of 2.
        if (waypointVisualType == WaypointVisualType::Ring) {
            waypointVisualInstance->GetTransform().SetLocalScale(engine::Vector3(0.1f));
            if (const auto circle = waypointVisualInstance->GetComponent<ParticleWaypointVisualCircle>())
                circle->SetStartSize(size.x / 3);
        }
        return;
    }
    waypointVisualInstance = MakeVisual(waypointVisualPath);
    if (!waypointVisualInstance) {
        engine::LogError("Waypoint '{}': \"{}\" is no visual", Object().Name(), waypointVisualPath);
        return;
    }
    waypointVisualInstance->SetSize(size);
    waypointVisualInstance->SetPosition(position);
    AttachVisual();
}

void Waypoint::ElementParametersSaving() {
    ParameterMap& parameters = *Parameters();
    parameters.insert_or_assign(Key("index"), engine::Boxed::Of(index));
    // Stored as a plain integer because loading reads it back as an int; boxing the enum itself
    // would make that read miss.
    parameters.insert_or_assign(Key("visualType"), engine::Boxed::Of(static_cast<std::int32_t>(waypointVisualType)));
}

// An element without parameters keeps the values of its template. With them, the index is expected
// and its absence is logged, while a missing visual type passes quietly.
void Waypoint::ElementParametersLoaded() {
    if (!Parameters())
        return;
    ReadRequiredInt(*this, "index", index);
    int type = static_cast<int>(waypointVisualType);
    ReadOptional(*this, "visualType", type);
    waypointVisualType = static_cast<WaypointVisualType>(type);
}

// The visual paths and the optional flag are described here but not written by
// ElementParametersSaving, so they come from the template and not from a level's parameters.
void Waypoint::Describe(engine::TypeBuilder<Waypoint>& type) {
    type.Base<LevelElement>();
    type.Field("index", &Waypoint::index)
        .Field("waypointVisualType", &Waypoint::waypointVisualType)
        .Field("waypointVisualPath", &Waypoint::waypointVisualPath)
        .Field("waypointVisualPathTab", &Waypoint::waypointVisualPathTab)
        .Field("optional", &Waypoint::optional);
    type.Command("VisitWaypoint", &Waypoint::VisitWaypoint);
}

void OptionalWaypoint::Describe(engine::TypeBuilder<OptionalWaypoint>& type) {
    type.Base<Waypoint>();
}

// --- Labelled waypoint
// ------------------------------------------------------------------------------------------------

void LabeledWaypoint::OnStart() {
    Waypoint::OnStart();
    if (!label)
        return;
    label->SetText(messageLocaleKey);
    const engine::Vector3 scale = GetTransform().LocalScale();
    // The inverse scale cancels the waypoint's own, so that stretching the gate does not distort
    // the text: at scale (4, 2, 1) the label gets (0.25, 0.5, 1). No axis of the scale may be 0.
    label->GetTransform().SetLocalScale(engine::Vector3(1 / scale.x, 1 / scale.y, 1 / scale.z));
}

void LabeledWaypoint::SetActive(float visibility) {
    Waypoint::SetActive(visibility);
    if (!label)
        return;
    engine::Color color = label->GetColor();
    color.a = visibility;
    label->SetColor(color);
    // An invisible label is switched off as an object rather than left transparent, and switched
    // on again only when it is off, so repeated calls while fading do not toggle it.
    if (visibility == 0)
        label->Object().SetActive(false);
    else if (!label->Object().ActiveSelf())
        label->Object().SetActive(true);
}

void LabeledWaypoint::ElementParametersSaving() {
    Waypoint::ElementParametersSaving();
    Parameters()->insert_or_assign(Key("message"), engine::Boxed::Of(messageLocaleKey));
}

void LabeledWaypoint::ElementParametersLoaded() {
    Waypoint::ElementParametersLoaded();
    // The base method may have returned early for want of parameters and cannot tell its caller,
    // so the test is repeated.
    if (!Parameters())
        return;
    const engine::Boxed value = Parameter(Key("message"));
    if (const auto* text = value.As<std::string>())
        messageLocaleKey = *text;
    else
        engine::LogError("Waypoint '{}' has no text \"message\"", Object().Name());
}

void LabeledWaypoint::Describe(engine::TypeBuilder<LabeledWaypoint>& type) {
    type.Base<Waypoint>();
    type.Field("messageLocaleKey", &LabeledWaypoint::messageLocaleKey).Field("label", &LabeledWaypoint::label);
}

// --- Bus stop
// ----------------------------------------------------------------------------------------------------------

void BusStop::OnCreate() {
    Waypoint::OnCreate();
    // The child is optional: without one camPos keeps what it had.
    if (const auto child = GetTransform().Find("CamPos"))
        camPos = child;
}

// Driving in does not visit a bus stop as it does a plain waypoint; it only notes that the player
// is inside. A stop that is neither the manager's active waypoint nor visited already takes no
// notice.
void BusStop::OnTriggerEnter(engine::Collider& other) {
    const auto manager = WaypointManager::Exists() ? WaypointManager::Instance() : engine::Ref<WaypointManager>();
    const bool active = manager && manager->ActiveWaypoint().Get() == this;
    if ((ShouldCount(other) && active) || isVisited)
        playerInside = true;
}

void BusStop::ElementParametersSaving() {
    Waypoint::ElementParametersSaving();
    Parameters()->insert_or_assign(Key("time"), engine::Boxed::Of(timeToGetThere));
}

void BusStop::ElementParametersLoaded() {
    Waypoint::ElementParametersLoaded();
    if (!Parameters())
        return;
    const engine::Boxed value = Parameter(Key("time"));
    // The time is expected in every stored bus stop: without a float here the error is logged and
    // the earlier value stays.
    if (const float* time = value.As<float>())
        timeToGetThere = *time;
    else
        engine::LogError("Bus stop '{}' has no number \"time\"", Object().Name());
}

void BusStop::Describe(engine::TypeBuilder<BusStop>& type) {
    type.Base<Waypoint>();
    type.Field("timeToGetThere", &BusStop::timeToGetThere)
        .Field("busOutsideCameraPich", &BusStop::busOutsideCameraPich)
        .Field("busOutsideCameraYaw", &BusStop::busOutsideCameraYaw)
        .Field("busOutsideCameraDistance", &BusStop::busOutsideCameraDistance);
    type.Command("ActivateNextBusStop", &BusStop::ActivateNextBusStop);
}

// --- Sphere waypoint -----------------------------------------------------------------------------------------------

void SphereWaypoint::SetupVisual() {
    // The last waypoint in the order gets the finish visual: with 10 waypoints that is index 9.
    // The path field itself is overwritten, so the ordinary path is no longer available from this
    // waypoint afterwards.
    if (WaypointManager::Exists() && index == WaypointManager::Instance()->Count() - 1)
        waypointVisualPath = finishWaypointVisualPath;
    waypointVisualInstance = MakeVisual(waypointVisualPath);
    if (!waypointVisualInstance) {
        engine::LogError("Waypoint '{}': \"{}\" is no visual", Object().Name(), waypointVisualPath);
        return;
    }
    const auto sphere = GetComponent<engine::SphereCollider>();
    const engine::Vector3 scale = GetTransform().LocalScale();
    const float radius = sphere ? sphere->Radius() : 1.f;
    // The visual takes a single extent, in x, from the largest axis of the scale: radius 2 at
    // scale (1, 3, 2) with a visualScale of 1 gives 6. Without a sphere collider the radius counts
    // as 1.
    waypointVisualInstance->SetSize(
        engine::Vector3(visualScale * radius * std::max({scale.x, scale.y, scale.z}), 0, 0));
    waypointVisualInstance->SetPosition(GetTransform().Position());
    AttachVisual();
}

void SphereWaypoint::ElementParametersSaving() {
    Waypoint::ElementParametersSaving();
    Parameters()->insert_or_assign(Key("visualScale"), engine::Boxed::Of(visualScale));
}

void SphereWaypoint::ElementParametersLoaded() {
    Waypoint::ElementParametersLoaded();
    if (Parameters())
        ReadOptional(*this, "visualScale", visualScale);
}

void SphereWaypoint::Describe(engine::TypeBuilder<SphereWaypoint>& type) {
    type.Base<Waypoint>();
    type.Field("visualScale", &SphereWaypoint::visualScale)
        .Field("finishWaypointVisualPath", &SphereWaypoint::finishWaypointVisualPath);
}

// --- Group
// ---------------------------------------------------------------------------------------------------------------

engine::Ref<WaypointGroup> WaypointGroup::Instance() {
    // OnStart normally fills this in. A call before that logs an error and searches the scene, and
    // the result can still be empty, so callers have to check it.
    if (instance)
        return instance;
    engine::LogError("FOOOOOT");
    instance = engine::Scenes::FindComponent<WaypointGroup>();
    return instance;
}

engine::Vector3 WaypointGroup::Center() const {
    return GetTransform().Position();
}

void WaypointGroup::OnStart() {
    if (const auto manager = WaypointManager::Instance())
        manager->RegisterGroup(*this);
    // The group that started last is the current one, replacing any earlier group.
    instance = this;
}

void WaypointGroup::OnEnable() {
    if (spline)
        spline->Deserialize();
}

void WaypointGroup::OnDestroy() {
    // Only the current group clears the shared reference; an older one destroyed later must not
    // drop its successor.
    if (instance.Get() == this)
        instance = {};
    // The race bots keep this track between their starts; the next level brings its own.
    FollowPathAI::ForgetSpline();
    if (WaypointManager::Exists())
        WaypointManager::Instance()->RemoveGroup(*this);
}

void WaypointGroup::ElementParametersSaving() {
    ParameterMap& parameters = *Parameters();
    parameters.insert_or_assign(Key("groupID"), engine::Boxed::Of(id));
    parameters.insert_or_assign(Key("isClosed"), engine::Boxed::Of(isClosed));
    parameters.insert_or_assign(Key("showWaypointsAhead"), engine::Boxed::Of(showWaypointsAhead));
    parameters.insert_or_assign(Key("visitMode"), engine::Boxed::Of(visitMode));
    // A spline without density entries is not stored, and loading then keeps the one that the
    // group already has. Serialize has to run before the spline is boxed, as the counterpart of
    // the Deserialize call on loading.
    if (spline && !spline->density.empty()) {
        spline->Serialize();
        parameters.insert_or_assign(Key("spline"), engine::Boxed::Of(spline));
    }
}

void WaypointGroup::ElementParametersLoaded() {
    if (!Parameters())
        return;
    ReadOptional(*this, "groupID", id);
    ReadOptional(*this, "isClosed", isClosed);
    ReadOptional(*this, "showWaypointsAhead", showWaypointsAhead);
    // The mode is accepted as the enum, which is how saving writes it, or as a plain number. With
    // neither, the current mode stays.
    const engine::Boxed mode = Parameter(Key("visitMode"));
    if (const auto* read = mode.As<VisitMode>())
        visitMode = *read;
    else if (const int* number = mode.As<int>())
        visitMode = static_cast<VisitMode>(*number);
    const engine::Boxed stored = Parameter(Key("spline"));
    if (auto read = stored.ShareAs<Velmoran::BezierSplineSerializable>()) {
        spline = std::move(read);
        spline->Deserialize();
    }
}

// The routeParticle field is not among the saved parameters, so it is set by the template alone.
void WaypointGroup::Describe(engine::TypeBuilder<WaypointGroup>& type) {
    type.Base<LevelElement>();
    type.Field("id", &WaypointGroup::id)
        .Field("isClosed", &WaypointGroup::isClosed)
        .Field("showWaypointsAhead", &WaypointGroup::showWaypointsAhead)
        .Field("visitMode", &WaypointGroup::visitMode)
        .Field("spline", &WaypointGroup::spline)
        .Field("routeParticle", &WaypointGroup::routeParticle);
}

// --- Edit-mode tools -----------------------------------------------------------------------------------------------

void WaypointEditor::Describe(engine::TypeBuilder<WaypointEditor>& type) {
    type.Base<engine::Component>();
    type.Field("baseName", &WaypointEditor::baseName);
}

void WaypointGroupEditor::Describe(engine::TypeBuilder<WaypointGroupEditor>& type) {
    type.Base<engine::Component>();
    type.Field("medianDistance", &WaypointGroupEditor::medianDistance);
}

void WaypointPlotterEditor::Describe(engine::TypeBuilder<WaypointPlotterEditor>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
