/*
 * Keeps a set of arrows at the local player's car, each turned towards a target held under a
 * string id, with a minimap marker and an optional path trail. Car, elimination and waypoint
 * events add, retarget or remove entries in the id-keyed maps, while one per-frame routine moves
 * the arrows, refreshes paths and drops targets that came close enough. A removed entry first
 * plays its hide animation and then waits on an idle stack for the next new id. The visual
 * component turns the weighted distance into ring position, scale and trail opacity. Arrows move
 * only once a local car is followed.
 */
#include "hud/panels/target_pointer.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "hud/minimal_ui.h"
#include "hud/minimap/minimap.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/rules/gameplay_monitor.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr float PathRefresh = 0.5f; ///< s between two path searches of one pointer
constexpr float SnapDistance = 20;  ///< world units within which a point is taken to the navigation mesh
constexpr float TrailLift = 5;      ///< world units the trail floats above the path
constexpr float TurnRate = 0.075f;  ///< share of the turn towards the target per frame
constexpr std::string_view EnemyPrefix = "Enemy_";
constexpr std::string_view WaypointID = "CurrentWaypoint";

// In these modes Init listens for car changes and gives opponents' cars arrows; in the others it
// goes straight to the route's waypoint.
bool TracksEnemies(GameModeType mode) {
    return mode == GameModeType::LastManStanding || mode == GameModeType::DeathMatch;
}

// Entity 7 becomes Enemy_7. Adding and removing must both build the id here, because a removal
// under a differing id finds nothing and does nothing.
std::string EnemyID(int entityID) {
    return std::string(EnemyPrefix) + std::to_string(entityID);
}

} // namespace

// One pointer ------------------------------------------------------------------------------------------------------

engine::Vector3 TargetPointerData::Position() const {
    return targetTransform ? targetTransform->Position() : target;
}

void TargetPointerData::SetDrawPath(bool draw) {
    tryDrawPath = draw;
    // The path object is created on first need and kept when drawing is switched off, so toggling
    // the trail does not allocate again.
    if (draw && !path)
        path = std::make_unique<engine::NavMeshPath>();
    if (visual && visual->Trail())
        visual->Trail()->SetEnabled(draw);
}

// The pointers of the local player -------------------------------------------------------------------------------

void TargetPointer::OnCreate() {
    instance = *this;
    // The swap has to come before the first arrow, since TakeEntry instantiates whatever
    // pointerPrefab holds at that time and reuses those arrows later.
    if (pointerTutorial && GameplaySettings::LevelGroup.Value().find("Tutorial") != std::string::npos)
        pointerPrefab = pointerTutorial;
}

void TargetPointer::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        // Removing before adding leaves one subscription per event even if this object had
        // subscribed earlier; a double one would run the handler twice.
        manager->LevelPreload.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
        manager->LevelPreload.Add(this, &TargetPointer::ResetPointers);
        manager->GameRestart.Add(this, &TargetPointer::ResetPointers);
    }
    MultiplayerInitVoxel::MultiplayerGameReady.RemoveAll(this);
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &TargetPointer::Init);
    // Only this one handler is taken off, because Init puts OnNewCarAssigned on the same event and
    // RemoveAll would drop that one too.
    MultiplayerInitVoxel::OnNewCarAssigned.Remove(this, &TargetPointer::InitializeForCar);
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &TargetPointer::InitializeForCar);
    if (const auto monitor = GameplayMonitor::Instance()) {
        monitor->PlayerEliminated.RemoveAll(this);
        monitor->PlayerEliminated.Add(this, &TargetPointer::OnPlayerEliminated);
    }
    StartRoutine(UpdatePointers());
}

void TargetPointer::OnDestroy() {
    if (const auto manager = GameManager::Instance()) {
        manager->LevelPreload.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
    }
    MultiplayerInitVoxel::MultiplayerGameReady.RemoveAll(this);
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    MultiplayerInitVoxel::OnCarUnregistered.RemoveAll(this);
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->PlayerEliminated.RemoveAll(this);
    if (myController)
        myController->WaypointVisited.RemoveAll(this);
    for (const auto& [id, anchor] : pointAnchors)
        if (anchor)
            engine::Destroy(anchor);
    // A newer component may have taken over the static instance in its own OnCreate, so only the
    // one still registered clears it.
    if (instance.Get() == this)
        instance = {};
}

void TargetPointer::Init() {
    gameMode = GameRules::GetGameModeType();
    // The local car may have been assigned before this component listened.
    if (!myController)
        if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
            FollowCar(car);
    if (TracksEnemies(gameMode)) {
        MultiplayerInitVoxel::OnNewCarAssigned.Remove(this, &TargetPointer::OnNewCarAssigned);
        MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &TargetPointer::OnNewCarAssigned);
        MultiplayerInitVoxel::OnCarUnregistered.RemoveAll(this);
        MultiplayerInitVoxel::OnCarUnregistered.Add(this, &TargetPointer::OnCarUnregistered);
        // Cars assigned before the subscription above will not be announced again, so those
        // already present are added here.
        for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
            if (!entity || entity->EntityID == owner)
                continue;
            if (entity->networkPlayer && entity->networkPlayer->isDisconnected)
                continue;
            if (const auto car = entity->GetCurrentCar())
                NewDynamicTarget(EnemyID(entity->EntityID), &car->GetTransform(), entity->EntityColor, false);
        }
        return;
    }
    UpdateWaypointTransform();
}

void TargetPointer::OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel>,
                                     engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // The id comes from the entity, not the car, so a replacement car retargets the participant's
    // existing arrow instead of adding a second one.
    if (newCar && newCar->EntityID() != owner)
        NewDynamicTarget(EnemyID(newCar->EntityID()), &newCar->GetTransform(), entity.EntityColor, false);
}

void TargetPointer::OnCarUnregistered(MultiplayerCarControllerVoxel& car) {
    RemoveDynamicTarget(EnemyID(car.EntityID()));
}

void TargetPointer::OnPlayerEliminated(int entityID) {
    RemoveDynamicTarget(EnemyID(entityID));
}

void TargetPointer::InitializeForCar(PlayerEntity&, engine::Ref<MultiplayerCarControllerVoxel>,
                                     engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // The event also reports other participants' cars, so the new car is compared with the current
    // local one.
    if (!newCar || newCar != MultiplayerInitVoxel::GetCurrentLocalCar())
        return;
    FollowCar(newCar);
}

void TargetPointer::FollowCar(engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    const bool route = WaypointManager::Exists() && WaypointManager::Instance()->Count() > 0;
    if (route) {
        // Leaving the old car first also keeps a second call for the same car from subscribing
        // twice.
        if (myController)
            myController->WaypointVisited.RemoveAll(this);
        newCar->WaypointVisited.Add(this, &TargetPointer::UpdateWaypointTransform);
    }
    // Both fields are set before the waypoint update below, which returns early without a
    // controller.
    myController = newCar;
    owner = newCar->EntityID();
    if (route)
        UpdateWaypointTransform();
}

void TargetPointer::UpdateWaypointTransform() {
    const auto manager = WaypointManager::Instance();
    if (!manager || manager->Count() < 1 || !myController)
        return;
    // The networked player is looked up on the car first, then through its entity. With neither,
    // the count of passed gates is taken as 0 and the arrow points at the first gate.
    engine::Ref<NetworkPlayer> player = myController->Player();
    if (!player && myController->Entity())
        player = myController->Entity()->networkPlayer;
    const int passed = player ? player->currentWaypoint.Get() : 0;
    // The count of passed gates serves as the index of the next one: with 10 gates, 3 passed gives
    // index 3, and 10 passed gives min(10, 9) = 9. The outer clamp keeps a networked total larger
    // than the local route inside the list, and the Count check above keeps its upper bound from
    // falling below 0.
    const int total = player && player->totalWaypoints > 0 ? player->totalWaypoints.Get() : manager->Count();
    // On the last leg the count of gates passed reaches the route's length: keep pointing at the finish gate.
    const int index = std::clamp(std::min(passed, total - 1), 0, manager->Count() - 1);
    // The all-zero colour makes SetColor fall back to the arrow's default. One id for the whole
    // route means that passing a gate moves the existing arrow on.
    if (const auto& waypoint = manager->Waypoints()[static_cast<std::size_t>(index)])
        NewDynamicTarget(std::string(WaypointID), &waypoint->GetTransform(), engine::Color(0, 0, 0, 0), false);
}

void TargetPointer::ResetPointers() {
    // Live and idle arrows are destroyed outright, without Hide, so no callback puts these entries
    // on the idle stack and Removed is not raised for them.
    for (auto& [id, entry] : dynamicPointers)
        if (entry->thisTransform)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&entry->thisTransform->Object()));
    while (!idlePointers.empty()) {
        if (const auto& entry = idlePointers.top(); entry->thisTransform)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&entry->thisTransform->Object()));
        idlePointers.pop();
    }
    dynamicPointers.clear();
    for (auto& [id, marker] : minimapObjects)
        if (marker)
            marker->Remove();
    minimapObjects.clear();
    for (const auto& [id, anchor] : pointAnchors)
        if (anchor)
            engine::Destroy(anchor);
    pointAnchors.clear();
    gameMode = GameRules::GetGameModeType();
}

// Returns the live entry of the id, else an idle one, else a new one. The map is left alone here:
// known tells the caller whether it still has to register the entry and show the arrow.
std::shared_ptr<TargetPointerData> TargetPointer::TakeEntry(const std::string& id, bool& known) {
    if (const auto found = dynamicPointers.find(id); found != dynamicPointers.end()) {
        known = true;
        return found->second;
    }
    known = false;
    while (!idlePointers.empty()) {
        auto entry = idlePointers.top();
        idlePointers.pop();
        // Entries whose arrow has been destroyed, or that never had one, are popped and dropped
        // until one with a transform turns up.
        if (entry->thisTransform)
            return entry;
    }
    auto entry = std::make_shared<TargetPointerData>();
    // Without a prefab the entry has neither transform nor visual. The caller still registers it
    // and asks for a minimap marker, and UpdatePointers skips it.
    if (!pointerPrefab)
        return entry;
    engine::Placement where;
    where.parent = &GetTransform();
    engine::SceneObject& arrow = engine::Instantiate(*pointerPrefab, where);
    entry->thisTransform = &arrow.GetTransform();
    entry->visual = arrow.GetComponent<TargetPointerVisual>();
    if (entry->visual)
        entry->visual->Init();
    return entry;
}

TargetPointerData& TargetPointer::NewDynamicTarget(const std::string& id, engine::Ref<engine::Transform> target,
                                                   engine::Color colour, bool tryDrawPath) {
    bool known = false;
    const auto entry = TakeEntry(id, known);
    entry->targetTransform = target;
    // The marker follows the transform from now on: a point's anchor of the same id has no more use.
    RemoveAnchor(id);
    // A known id keeps its marker, which only changes target, and its arrow turns to the new
    // target without replaying the show animation.
    if (known) {
        if (const auto marker = minimapObjects[id]) {
            marker->ChangeTarget(target);
            marker->BringToFront();
        }
    } else {
        dynamicPointers[id] = entry;
        if (entry->visual)
            entry->visual->Show({});
        if (const auto marker =
                Minimap::AddObject(target, MinimapObjectType::Marker, false, engine::Color::white, true, nullptr)) {
            minimapObjects[id] = marker;
            marker->BringToFront();
        }
    }
    // Path choice and colour are applied to known and new ids alike, because a reused idle arrow
    // still carries the settings of its last target.
    entry->SetDrawPath(tryDrawPath);
    if (entry->visual)
        entry->visual->SetColor(colour);
    return *entry;
}

TargetPointerData& TargetPointer::NewDynamicTarget(const std::string& id, engine::Vector3 target, engine::Color colour,
                                                   bool tryDrawPath) {
    bool known = false;
    const auto entry = TakeEntry(id, known);
    entry->target = target;
    // Show starts from scale zero, so it runs only for an arrow that was not in use; a known id
    // keeps its arrow on screen.
    if (!known) {
        dynamicPointers[id] = entry;
        if (entry->visual)
            entry->visual->Show({});
    }
    if (entry->visual)
        entry->visual->SetColor(colour);
    // The minimap follows a transform: an anchor stands at the point. An id keeps its one anchor, moved to each new
    // point, until its pointer is removed.
    engine::Ref<engine::SceneObject>& anchor = pointAnchors[id];
    if (!anchor)
        anchor = &engine::SceneObject::Create("target");
    anchor->GetTransform().SetPosition(target);
    // The lookup leaves an empty slot when the id has no marker. It is filled below, or stays
    // empty if AddObject returns null, which is why removal and reset test the marker first.
    if (const auto marker = minimapObjects[id])
        marker->ChangeTarget(&anchor->GetTransform());
    else if (const auto added = Minimap::AddObject(&anchor->GetTransform(), MinimapObjectType::Marker, false,
                                                   engine::Color::white, true, nullptr))
        minimapObjects[id] = added;
    if (const auto marker = minimapObjects[id])
        marker->BringToFront();
    entry->SetDrawPath(tryDrawPath);
    return *entry;
}

void TargetPointer::RemoveMarker(const std::string& id) {
    const auto found = minimapObjects.find(id);
    if (found == minimapObjects.end())
        return;
    // The map slot goes before Remove is called, so a lookup made during that call no longer finds
    // the marker.
    const auto marker = found->second;
    minimapObjects.erase(found);
    if (marker)
        marker->Remove();
}

void TargetPointer::RemoveAnchor(const std::string& id) {
    const auto found = pointAnchors.find(id);
    if (found == pointAnchors.end())
        return;
    const auto anchor = found->second;
    pointAnchors.erase(found);
    if (anchor)
        engine::Destroy(anchor);
}

// Marker, anchor and map entry go at once, while the arrow lives on until Hide has finished. The
// same id can be added again in the meantime and then gets a different entry, as this one is not
// idle yet.
void TargetPointer::RemoveDynamicTarget(const std::string& id) {
    RemoveMarker(id);
    RemoveAnchor(id);
    const auto found = dynamicPointers.find(id);
    if (found == dynamicPointers.end())
        return;
    const auto entry = found->second;
    dynamicPointers.erase(found);
    // The callback can run many frames later. It holds the entry to keep it alive outside the map,
    // and a reference to this component that is tested before use.
    const engine::Ref<TargetPointer> self(this);
    auto done = [self, entry] {
        // An idle entry must hold no transform, since Position prefers that to a fixed point and a
        // reused entry would go on following the old target. The distance limit is reset so that
        // it does not carry over either.
        entry->targetTransform = {};
        entry->autoRemoveDistance = -1;
        // The entry is pushed onto the idle stack only after this event, so a pointer that a
        // handler adds cannot take over the entry it is being told about.
        if (entry->removedBasedOnDistance)
            entry->Removed.Raise(*entry);
        entry->removedBasedOnDistance = false;
        if (self)
            self->idlePointers.push(entry);
    };
    if (entry->visual)
        entry->visual->Hide(std::move(done));
    else
        done();
}

void TargetPointer::TryDrawPath(TargetPointerData& entry) {
    if (!entry.tryDrawPath || !entry.visual || !entry.visual->Trail() || !entry.path)
        return;
    const float now = engine::Time::Now();
    // Despite its name the field holds the time at which the next search is due: a search at 10.0
    // sets 10.5, and frames until then reuse the stored corners.
    if (entry.lastPathRefreshTime < now) {
        entry.lastPathRefreshTime = now + PathRefresh;
        engine::NavMeshHit hit;
        // An end with no navigation mesh in reach keeps its previous snapped position, and the
        // search runs from or to that.
        if (engine::NavMesh::SamplePosition(entry.thisTransform->Position(), hit, SnapDistance, queryFilter))
            entry.lastPointerPosition = hit.position;
        if (engine::NavMesh::SamplePosition(entry.Position(), hit, SnapDistance, queryFilter))
            entry.lastTargetPosition = hit.position;
        // Only a complete path replaces the corners. After a failed or partial search the trail
        // keeps the last complete one.
        if (engine::NavMesh::CalculatePath(entry.lastPointerPosition, entry.lastTargetPosition, queryFilter,
                                           *entry.path) &&
            entry.path->Status() == engine::NavMeshPathStatus::Complete) {
            const auto corners = entry.path->Corners();
            entry.pathCorners.assign(corners.begin(), corners.end());
        }
    }
    const engine::Vector3 lift{0, TrailLift, 0};
    std::vector<engine::Vector3> points;
    // Corners 0 to 3 give the trail 3, 2, 1; stopping at 1 also keeps the unsigned index from
    // wrapping. With fewer than two corners there is no line to follow, and the trail shrinks to a
    // single point above the target.
    if (entry.pathCorners.size() < 2) {
        points.push_back(entry.Position() + lift);
    } else {
        // From the target back towards the arrow, leaving out the corner under the arrow itself.
        for (std::size_t i = entry.pathCorners.size() - 1; i >= 1; --i)
            points.push_back(entry.pathCorners[i] + lift);
    }
    entry.visual->Trail()->SetPositions(points);
}

engine::Routine TargetPointer::UpdatePointers() {
    std::vector<std::string> noted;
    while (true) {
        // The check is repeated each frame, so if the followed car's reference turns empty the
        // arrows are not updated until there is a local car again.
        while (!myController) {
            // The car may have been handed over before it counted as the local player's current one.
            if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar()) {
                FollowCar(car);
                // Before owner was known, the local car could have passed for an opponent and been
                // given an arrow, which goes now. The id must be built after FollowCar has set
                // owner.
                RemoveDynamicTarget(EnemyID(owner));
                break;
            }
            co_await engine::NextFrame();
        }
        const engine::Vector3 c = myController->GetTransform().Position();
        const engine::Vector3 f = GetTransform().Forward();
        const std::size_t n = dynamicPointers.size();
        for (auto& [id, entry] : dynamicPointers) {
            if (!entry->thisTransform)
                continue;
            engine::Transform& arrow = *entry->thisTransform;
            // The arrow's root sits at the car itself; the gap in front of it comes from the
            // visual, which shifts its anchor along local z.
            arrow.SetPosition(c);
            const engine::Vector3 t = entry->Position();
            const engine::Vector3 look = t - c;
            // A target at the car's own position gives no direction, so the arrow keeps its
            // rotation. Otherwise a frame closes 7.5% of the remaining turn: 90 degrees off
            // becomes 83.25, then about 77.
            if (engine::Length(look) > 1e-6f)
                arrow.SetRotation(engine::Slerp(arrow.Rotation(), engine::LookRotation(look), TurnRate));
            TryDrawPath(*entry);
            const engine::Vector3 heading = arrow.Forward();
            const float lengths = engine::Length(f) * engine::Length(heading);
            const float a = lengths < 1e-15f ? 0.f : engine::Angle(f, heading);
            // Targets ahead of the pointer object count at their distance, those behind at a fifth of it.
            const float weight = 0.2f + 0.8f * std::clamp(1 - a / 180, 0.f, 1.f);
            // A target 100 units away counts as 100 straight ahead, 60 at 90 degrees and 20
            // directly behind. The angle is taken from the arrow's smoothed heading, so the value
            // glides while the arrow is still turning.
            const float weighted = weight * engine::Distance(c, t);
            // With a limit of 10, a target is dropped below 10 units straight ahead but already
            // below 50 directly behind. The id is only noted here, because erasing the current
            // element would invalidate the iterator of the running loop.
            if (entry->autoRemoveDistance > weighted) {
                entry->removedBasedOnDistance = true;
                noted.push_back(id);
            }
            if (entry->visual)
                entry->visual->SetCurrentDistance(weighted, n, entry->tryDrawPath);
        }
        for (const std::string& id : noted)
            RemoveDynamicTarget(id);
        noted.clear();
        co_await engine::NextFrame();
    }
}

void TargetPointer::Describe(engine::TypeBuilder<TargetPointer>& type) {
    type.Base<engine::Component>();
    type.Field("pointerPrefab", &TargetPointer::pointerPrefab);
    type.Field("pointerTutorial", &TargetPointer::pointerTutorial);
    type.Command("RemoveDynamicTarget", &TargetPointer::RemoveDynamicTarget);
    // Counts registered pointers only: arrows still shrinking away have already left the map.
    type.Command("PointerCount", &TargetPointer::PointerCount);
}

// The arrow --------------------------------------------------------------------------------------------------------

void TargetPointerVisual::Init() {
    // The order matters: the first call sets the anchor's position and a scale, and SetSize then
    // replaces that scale with the plain base size until the next distance update.
    SetCurrentDistance(distance, 0, false);
    SetSize(size);
    // Each arrow tints its own copy of the material.
    for (const auto& renderer : renderers)
        if (renderer && renderer->SharedMaterial())
            renderer->GetMaterial();
    // Read before any fading, since SetCurrentDistance overwrites startColor whenever it updates
    // the trail.
    if (trail)
        trailColor = trail->startColor;
}

void TargetPointerVisual::SetColor(engine::Color colour) {
    // The sum of squares is near 0 only if all four channels are, so opaque black (0, 0, 0, 1)
    // still counts as a real colour.
    const bool none = colour.r * colour.r + colour.g * colour.g + colour.b * colour.b + colour.a * colour.a < 1e-10f;
    current = none ? defaultColor : colour;
    for (const auto& renderer : renderers)
        if (renderer && renderer->SharedMaterial())
            renderer->GetMaterial().SetColor(current);
}

void TargetPointerVisual::SetSize(engine::Vector3 value) {
    if (anchor)
        anchor->SetLocalScale(value);
}

void TargetPointerVisual::SetCurrentDistance(float d, std::size_t count, bool updateTrail) {
    // With the header's defaults a distance of 179 gives t = 171 / 342 = 0.5, so the arrow stands
    // at 8 + 0.5 * 6 = 11 and, among several, is scaled to 1.4 of the base size. Below minDistance
    // it stands at the target's own distance. Equal limits would divide by zero, hence the test.
    const float t =
        minDistance == distanceRange ? 0.f : std::clamp((d - minDistance) / (distanceRange - minDistance), 0.f, 1.f);
    const float z = d > minDistance ? minDistance + t * (maxDistance - minDistance) : std::max(d, 0.f);
    // Near arrows are twice the base size and far ones 0.8 of it; a lone arrow always stands out at twice.
    const float s = count == 1 ? 0.f : t;
    if (anchor) {
        anchor->SetLocalPosition({0, 0, z});
        anchor->SetLocalScale(2.f * size + s * (0.8f * size - 2.f * size));
    }
    if (!updateTrail || !trail)
        return;
    // Two fades multiply: one over 3 s of updates after Show, one over target distance. By default
    // a target 55 away gives (55 - 40) / 30 = 0.5, so halfway through the first fade the alpha is
    // 0.25.
    trailAppear = std::min(trailAppear + engine::Time::Delta() / 3, 1.f);
    const float alpha = std::clamp((d - trailFadeStart) / trailFadeLength, 0.f, 1.f) * trailAppear;
    // The whole trail takes one tint, its far end as much as its near one.
    trail->startColor = trailColor.WithAlpha(alpha);
    trail->endColor = trail->startColor;
    // The offset changes by 1 per second of frame time, so the texture's scroll speed does not
    // depend on the frame rate.
    primaryOffset -= engine::Time::Delta();
    if (trail->SharedMaterial())
        trail->GetMaterial().SetVector("_MainTex_ST", {1, 1, primaryOffset, 0});
}

// Cuts a running animation short but still delivers its callback, so an entry waiting on Hide
// reaches the idle stack anyway. The callback is moved out before it runs, so it is called once
// and may itself start another animation.
void TargetPointerVisual::Finish() {
    if (running)
        StopRoutine(running);
    running = {};
    if (auto done = std::exchange(pending, {}))
        done();
}

void TargetPointerVisual::Show(std::function<void()> onComplete) {
    // This has to come before the new callback is stored: otherwise the old one would be
    // overwritten unheard and the new one called at once.
    Finish();
    pending = std::move(onComplete);
    trailAppear = 0;
    if (visual)
        visual->SetLocalScale(engine::Vector3(0));
    // In minimal mode the arrow stays at scale zero, and the callback still comes, at once.
    if (MinimalUI()) {
        Finish();
        return;
    }
    running = StartRoutine(ShowRoutine());
}

void TargetPointerVisual::Hide(std::function<void()> onComplete) {
    Finish();
    pending = std::move(onComplete);
    if (!visual) {
        Finish();
        return;
    }
    running = StartRoutine(HideRoutine());
}

engine::Routine TargetPointerVisual::ShowRoutine() {
    const auto ease = AutoEase::FromType(EaseType::ElasticOut);
    float progress = 0;
    while (progress < 1) {
        // Progress counts seconds, so growing takes 1 s. The last step may pass 1, and the min
        // below keeps it at the curve's end.
        progress += engine::Time::Delta();
        if (visual)
            visual->SetLocalScale(engine::Vector3(ease(std::min(progress, 1.f))));
        co_await engine::NextFrame();
    }
    if (visual)
        visual->SetLocalScale(engine::Vector3(1));
    // Cleared here and not through Finish, which would stop this routine from within itself. It
    // comes before the callback so that an animation started there stays recorded.
    running = {};
    if (auto done = std::exchange(pending, {}))
        done();
}

engine::Routine TargetPointerVisual::HideRoutine() {
    const auto ease = AutoEase::FromType(EaseType::BackIn);
    // Hide can interrupt Show halfway, so shrinking starts from the scale reached; starting from 1
    // would make the arrow jump.
    const engine::Vector3 from = visual ? visual->LocalScale() : engine::Vector3(0);
    float progress = 0;
    while (progress < 0.5f) {
        // Hiding takes half a second, and doubling the progress spreads the whole curve over it:
        // at 0.25 s the curve is read at 0.5.
        progress += engine::Time::Delta();
        if (visual)
            visual->SetLocalScale(from + (engine::Vector3(0) - from) * ease(2 * progress));
        co_await engine::NextFrame();
    }
    if (visual)
        visual->SetLocalScale(engine::Vector3(0));
    // By now the scale is zero, so an entry that the callback makes available for reuse no longer
    // shows its old arrow.
    running = {};
    if (auto done = std::exchange(pending, {}))
        done();
}

void TargetPointerVisual::Describe(engine::TypeBuilder<TargetPointerVisual>& type) {
    type.Base<engine::Component>();
    type.Field("renderers", &TargetPointerVisual::renderers);
    type.Field("defaultColor", &TargetPointerVisual::defaultColor);
    type.Field("anchor", &TargetPointerVisual::anchor);
    type.Field("visual", &TargetPointerVisual::visual);
    type.Field("trail", &TargetPointerVisual::trail);
    type.Field("distance", &TargetPointerVisual::distance);
    type.Field("size", &TargetPointerVisual::size);
    type.Field("minDistance", &TargetPointerVisual::minDistance);
    type.Field("maxDistance", &TargetPointerVisual::maxDistance);
    type.Field("distanceRange", &TargetPointerVisual::distanceRange);
}

} // namespace holdvane
