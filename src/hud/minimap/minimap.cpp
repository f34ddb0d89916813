/*
 * Keeps the minimap and its markers in step with the arena. MinimapUpdate, started by
 * GetMapTexture once the picture is ready, sizes the map, announces it through Created and then
 * loops, sliding the map under the local car and placing the markers. MinimapMarker components ask
 * Minimap::AddObject for a MinimapObject, which comes from a shared stack and goes back to it on
 * removal. Because copies are reused, each use gets a new id, by which a component recognises its
 * own marker. Resize switches between the small window and the full-screen view, and OnReset
 * empties the lists when a level loads, restarts or ends.
 */
#include "hud/minimap/minimap.h"

#include "app/persistence/sprite_handler.h"
#include "combat/powerups/power_ups_container.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/minimap/minimap_side_texture.h"
#include "hud/start_lights.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/performance/device_info.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// Indexed by the numeric value of MinimapObjectType, both for marker names and for registering the
// enum, so the order here must match the enum's. The strings are registered as they stand;
// respelling one changes the registered name.
constexpr std::string_view TypeNames[] = {"Car",
                                          "Marker",
                                          "PowerUp",
                                          "Coin",
                                          "Trophy",
                                          "Key",
                                          "Gem",
                                          "Teleport",
                                          "Ring",
                                          "CoinBronze",
                                          "CoinSilver",
                                          "CoinGold",
                                          "Waypoint",
                                          "pwr_Nitro",
                                          "pwr_Jump",
                                          "pwr_Bounce",
                                          "pwr_ImageEffect",
                                          "pwr_Mines",
                                          "pwr_BigBuck",
                                          "pwr_BouncyPhysics",
                                          "pwr_Cannon",
                                          "pwr_CoinMagnet",
                                          "pwr_CoinTrail",
                                          "pwr_Damage",
                                          "pwr_ExtraLife",
                                          "pwr_Heal",
                                          "pwr_HighGravity",
                                          "pwr_IcyPhysics",
                                          "pwr_Invulnerability",
                                          "pwr_Jumps",
                                          "pwr_Launcher",
                                          "pwr_LoseWheel",
                                          "pwr_LowGrawity",
                                          "pwr_MeteorShower",
                                          "pwr_OutsideForceImmunity",
                                          "pwr_RandomSet",
                                          "pwr_TimeBonus",
                                          "pwr_WreckingBall",
                                          "Key_Blue",
                                          "Key_Red",
                                          "Key_Yellow",
                                          "Life_Steal",
                                          "BuzzSaw",
                                          "BuzzSawDouble",
                                          "BuzzSawLong"};

constexpr float PulseTime = 0.7f; ///< s of one pulse of a pointer's marker

std::string_view NameOf(MinimapObjectType type) {
    const auto index = static_cast<std::size_t>(type);
    // A value past the table gets a placeholder name instead of reading beyond the end.
    return index < std::size(TypeNames) ? TypeNames[index] : std::string_view("Unknown");
}

/// A world point in map space: (x - W/2, z - D/2) in the map's own frame.
engine::Vector2 MapPoint(const Minimap& minimap, const engine::Vector3& world, float magnify) {
    // Height is dropped and the world's z becomes the map's y. On a 512 x 512 map without
    // rotation, the world point (300, 8, 100) lands at (300 - 256, 100 - 256) = (44, -156).
    const engine::Vector3 v = minimap.InvertedRotation() * (world - minimap.RelativePosition());
    return {v.x * magnify - Minimap::mapSize.x / 2, v.z * magnify - Minimap::mapSize.y / 2};
}

} // namespace

void Describe(engine::TypeBuilder<MinimapObjectType>& type) {
    type.Name("MinimapObjectType");
    for (std::size_t i = 0; i < std::size(TypeNames); ++i)
        type.Value(std::string(TypeNames[i]), static_cast<MinimapObjectType>(i));
}

// The minimap ------------------------------------------------------------------------------------------------------

void Minimap::OnCreate() {
    // Done ahead of the check below, so that a further instance still finds its own border image.
    if (border)
        borderImage = border->GetComponent<engine::Image>();
    // The first minimap owns the shared instance; a later one stops here and leaves that state
    // alone.
    if (exists)
        return;
    objects.clear();
    importantObjects.clear();
    instance = *this;
    exists = true;
    rect = GetComponent<engine::RectTransform>();
    mask = GetComponentInChildren<engine::Mask>(engine::Inactive::Include);
    if (mask)
        maskImage = mask->GetComponent<engine::Image>();
}

void Minimap::OnEnable() {
    // The window is moved under the screens' root while it is inactive; its layout catches up when it shows.
    if (HUD)
        if (const auto root = HUD->GetComponent<engine::RectTransform>())
            root->Refresh();
}

void Minimap::OnStart() {
    // New markers are created under this transform, so it has to be set before the stack is filled
    // or a marker is requested.
    MinimapObject::parent = map;
    if (minimapObject && map)
        MinimapObject::StackInitialize(*minimapObject, map->GetTransform(), stackCapacity);
    StartLights::OnFirstLight.Add(this, &Minimap::ReparentActiveSideMap);
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &Minimap::ChangeLocalCarMarker);
}

void Minimap::OnDestroy() {
    StartLights::OnFirstLight.RemoveAll(this);
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    // The manager is asked for only when OnReset is still subscribed; OnReset drops that
    // subscription itself.
    if (subscribedToState)
        if (const auto manager = GameManager::Instance())
            manager->GameStateChanged.RemoveAll(this);
    // Only the registered instance may take down the shared state; destroying a duplicate must not
    // empty the stack of the one in use.
    if (instance.Get() == this) {
        instance = {};
        exists = false;
        localCarMarker = {};
        MinimapObject::ClearStack();
    }
}

// Entry point for new markers. It returns an empty reference when there is no minimap, no marker
// prefab or no marker could be made, so callers have to check the result.
engine::Ref<MinimapObject> Minimap::AddObject(engine::Ref<engine::Transform> target, MinimapObjectType type,
                                              bool isStatic, engine::Color colour, bool absolutePosition,
                                              std::shared_ptr<engine::Sprite> sprite) {
    if (!instance || !instance->minimapObject)
        return {};
    // Alpha is forced to 1: a colour left transparent would give an invisible marker.
    const auto marker = MinimapObject::Init(*instance->minimapObject, type, target, isStatic, colour.WithAlpha(1),
                                            absolutePosition, std::move(sprite));
    if (!marker)
        return {};
    if (type == MinimapObjectType::Car) {
        // Cars go on the list that is walked whole in every pass of the update loop; the other
        // kinds share the batched list.
        instance->importantObjects.push_back(marker);
    } else {
        // Only pointers pin to the edge; pickups and the like simply leave the square.
        if (!absolutePosition)
            marker->absolutePosition = type != MinimapObjectType::Marker;
        instance->objects.push_back(marker);
    }
    return marker;
}

void Minimap::SetRotation(engine::Quaternion value) {
    rotation = value;
    // The inverse is stored because every map point computed for a marker needs it; set the
    // rotation through here so that the two stay paired.
    invertedRotation = engine::Inverse(value);
}

engine::Vector2 Minimap::DefaultIconSize() {
    if (!instance) {
        // Callers may ask before a minimap exists, so a usable size is returned along with the log
        // entry.
        engine::LogError("Minimap Instance is null returning default size 28x28");
        return {28, 28};
    }
    return instance->defaultIconSize;
}

float Minimap::CoreScale() {
    // Once found, the canvas scale is kept. A failed search is not stored, so the next call looks
    // again.
    if (coreScale)
        return *coreScale;
    const auto found = GetComponentInParent<engine::Canvas>();
    if (!found) {
        engine::LogError("Canvas not found for Minimap");
        return 0.0065104f;
    }
    coreScale = found->GetTransform().WorldScale().x;
    return *coreScale;
}

float Minimap::MinimapObjectsScale() {
    // Markers are children of the map and would grow with it. At a map scale of 4 they get 0.25,
    // and 4 * 0.25 = 1 keeps their apparent size.
    return instance ? 1 / currentObjectsScale : 1.f;
}

engine::Vector2 Minimap::HalfSize() const {
    return rect ? rect->Size() * 0.5f : engine::Vector2(0);
}

engine::Ref<engine::Transform> Minimap::MinimapTextureObject() const {
    return mapImage ? engine::Ref<engine::Transform>(&mapImage->GetTransform()) : engine::Ref<engine::Transform>();
}

IGetMapTexture* Minimap::MinimapGetMapTexture() const {
    return GetComponent<GetMapTexture>().Get();
}

void Minimap::ApplyScale() {
    if (map)
        map->GetTransform().SetLocalScale({scale, scale, 1});
    // Half the map in magnified units. MinimapUpdate subtracts the car's scaled position from it
    // to centre the car.
    factorX = mapSize.x / 2 * scale;
    factorY = mapSize.y / 2 * scale;
    // Markers are placed in the map's own units, so the window is divided by the scale: a window
    // 200 wide at scale 2 reaches 50 units to either side of the car.
    clampSize = HalfSize() / scale;
    MinimapObject::scale = 1 / scale;
}

void Minimap::SetMinimapValues(const IGetMapTexture& texture) {
    const float width = texture.MapSize().x;
    // Guards the division below, as the size is zero until an arena has been measured.
    if (width <= 0)
        return;
    // A mapSize.x of 512 over a texture width of 256 gives a scale of 2; equal widths give 1.
    scale = mapSize.x / width;
    currentObjectsScale = scale;
    ApplyScale();
    ScaleObjects(objects);
    ScaleObjects(importantObjects);
}

// Significant markers get a plain 1 and follow the map's scale; the rest are scaled against it to
// hold their size.
void Minimap::ScaleObjects(const std::vector<engine::Ref<MinimapObject>>& list) {
    for (const auto& marker : list)
        if (marker)
            marker->Scale(marker->Significant ? 1.f : MinimapObjectsScale());
}

// Destroys the marker objects instead of handing them back to the stack, so the next level starts
// with new copies or those still waiting there.
void Minimap::ResetObjects(std::vector<engine::Ref<MinimapObject>>& list) {
    for (const auto& marker : list)
        if (marker)
            engine::Destroy(engine::Ref<engine::SceneObject>(&marker->Object()));
    list.clear();
}

// The routine runs on GetMapTexture, not on the minimap. The setup goes from size to scale to
// markers: mapSize must be known before ApplyScale, and Created comes last because its handlers
// add markers that read both.
engine::Routine Minimap::MinimapUpdate() {
    // Raises the batch limit on strong devices to at least 150; a higher configured limit stays.
    if constexpr (DeviceInfo::IsStrong)
        maxLoopPerFrame = std::max(maxLoopPerFrame, 150);
    Initialize.Raise();
    SetRotation({1, 0, 0, 0});
    relativePosition = engine::Vector3(0);
    if (mapImage)
        mapImage->SetEnabled(true);
    // The flag keeps a second start of the routine from subscribing OnReset twice.
    if (const auto manager = GameManager::Instance(); manager && !subscribedToState) {
        manager->GameStateChanged.Add(this, &Minimap::OnReset);
        subscribedToState = true;
    }
    const auto renderer = GetComponent<GetMapTexture>();
    if (renderer) {
        mapSize = renderer->MapSize();
        if (map)
            map->SetSizeDelta(mapSize);
    }
    if (const auto car = MultiplayerInitVoxel::GetLocalCar())
        player = &car->GetTransform();
    ApplyScale();
    if (const auto found = GetComponentInParent<engine::Canvas>())
        canvas = found->GetComponent<engine::RectTransform>();
    if (renderer)
        SetMinimapValues(*renderer);
    RenderSideMinimaps.Raise();
    if (Created.HasHandlers()) {
        engine::LogInfo("Minimap ready");
        // Wakes the MinimapMarker components that asked for a marker before the minimap existed.
        Created.Raise();
    }
    resumeIndex = 0;

    while (true) {
        // Clearing update ends the routine for good; it runs again only when GetMapTexture starts
        // a new one.
        if (!update) {
            co_await engine::NextFrame();
            co_return;
        }
        // Nothing is placed until the local car and its marker are both known. The car is looked
        // up again each frame, since it may appear later than the map.
        if (!localCarMarker || !localCarMarker->Target() || !player) {
            if (!player)
                if (const auto car = MultiplayerInitVoxel::GetLocalCar())
                    player = &car->GetTransform();
            co_await engine::NextFrame();
            continue;
        }
        bool disconnected = false;
        // Has to precede the marker passes: ClampPosition pins markers around this stored
        // position.
        localCarPos = localCarMarker->GetLocalCarPosition(disconnected);
        if (disconnected)
            co_return;
        if (!zoom && map) {
            const engine::Vector3 v = invertedRotation * (player->Position() - relativePosition);
            // Moves the map against the car. With width 512, scale 1 and the car at x = 300 the
            // map goes to 256 - 300 = -44, while the car's marker sits at 300 - 256 = +44 within
            // it; the sum is 0, the window's centre.
            map->SetAnchoredPosition({factorX - v.x * scale, factorY - v.z * scale});
        }
        for (std::size_t i = 0; i < importantObjects.size(); ++i) {
            const auto marker = importantObjects[i];
            if (!marker || !marker->Target())
                continue;
            marker->SetPosition(clampSize, zoom);
            // A car's marker is shown and hidden with the car. SetPosition skips inactive markers,
            // so this line is what brings one back when its car returns.
            if (marker && marker->Target())
                marker->Object().SetActive(marker->Target()->Object().ActiveInHierarchy());
        }
        PlaceBatch();
        // Two waits, so markers are placed every second frame.
        co_await engine::NextFrame();
        co_await engine::NextFrame();
    }
}

// Spreads the markers over several passes. The limit is tested after a marker is placed, so with a
// limit of 150 and 400 markers the passes cover 0 to 150, 151 to 301 and 302 to 399, then start
// over.
void Minimap::PlaceBatch() {
    // Markers take themselves off the list while it is walked, so the walk goes by index.
    if (resumeIndex >= objects.size())
        resumeIndex = 0;
    int count = 0;
    std::size_t i = resumeIndex;
    while (i < objects.size()) {
        const auto marker = objects[i];
        const std::size_t before = objects.size();
        if (marker)
            marker->SetPosition(clampSize, zoom);
        // A marker that removed itself left its slot to the next one.
        if (objects.size() == before)
            ++i;
        if (++count > maxLoopPerFrame)
            break;
    }
    resumeIndex = i >= objects.size() ? 0 : i;
}

void Minimap::ChangeLocalCarMarker(PlayerEntity&, engine::Ref<MultiplayerCarControllerVoxel>,
                                   engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // The event is raised for other players' cars too; only a change of the local car matters
    // here.
    if (!newCar || newCar != MultiplayerInitVoxel::GetCurrentLocalCar())
        return;
    player = &newCar->GetTransform();
    // If the new car has no marker yet, the old reference stays until CreateLocalCarMarker sets
    // it.
    for (const auto& marker : importantObjects)
        if (marker && marker->Target() == player)
            localCarMarker = marker;
}

void Minimap::OnReset(GameState state) {
    // Other state changes, such as the start of play, leave the markers alone.
    if (state != GameState::LoadingLevel && state != GameState::RestartingLevel && state != GameState::EndGameScreen)
        return;
    if (zoom)
        MinimapZoomOut();
    ResetObjects(objects);
    ResetObjects(importantObjects);
    resumeIndex = 0;
    if (mapImage)
        mapImage->SetEnabled(true);
    // The update loop was started on the renderer, so it has to be stopped there; otherwise it
    // would go on walking lists that have just been emptied.
    if (const auto renderer = GetComponent<GetMapTexture>())
        renderer->StopAllRoutines();
    MinimapObject::ClearIDs();
    // The subscription ends with the level. The next MinimapUpdate makes a new one, which it can
    // do because the flag is cleared below.
    if (const auto manager = GameManager::Instance())
        manager->GameStateChanged.RemoveAll(this);
    subscribedToState = false;
    Reset.Raise();
}

// One command for both directions: zoom tells which view is showing. Opening needs the Playing
// state when there is a manager, while closing has no such condition.
void Minimap::Resize() {
    if (!zoom) {
        const auto manager = GameManager::Instance();
        if (manager && manager->State() != GameState::Playing)
            return;
        if (border) {
            // The border's scale is saved here and given back on zooming out.
            borderPrevRes = border->GetTransform().LocalScale();
            border->GetTransform().SetLocalScale(engine::Vector3(1));
        }
        minimapObjectsScale = MinimapObject::scale;
        MinimapObject::scale = scale;
        ScaleObjects(objects);
        ScaleObjects(importantObjects);
        // Called while zoom is still false; the flag goes up once the map has been moved, and from
        // then on the update loop stops sliding the map.
        MinimapZoomIn();
        zoom = true;
        if (dimmer)
            dimmer->Object().SetActive(true);
        // The side marker, if there is one, follows the map's scale in the large view and returns
        // to 1 afterwards.
        if (const auto side = sideMap ? sideMap->SideMarker() : engine::Ref<MinimapObject>())
            side->GetTransform().SetLocalScale(engine::Vector3(scale));
        engine::LogInfo("Zoom");
        return;
    }
    engine::LogInfo("Zoom out");
    MinimapObject::scale = minimapObjectsScale;
    ScaleObjects(objects);
    ScaleObjects(importantObjects);
    if (border)
        border->GetTransform().SetLocalScale(borderPrevRes);
    MinimapZoomOut();
    zoom = false;
    if (dimmer)
        dimmer->Object().SetActive(false);
    if (const auto side = sideMap ? sideMap->SideMarker() : engine::Ref<MinimapObject>())
        side->GetTransform().SetLocalScale(engine::Vector3(1));
}

void Minimap::HideMap() {
    // Resize toggles, so calling it while the map is small would open it instead.
    if (zoom)
        Resize();
}

void Minimap::MinimapZoomIn() {
    if (!canvas || !map)
        return;
    // Position and scale are saved before anything moves; MinimapZoomOut restores exactly these
    // two values.
    prevPos = map->AnchoredPosition();
    prevScale = map->GetTransform().LocalScale();
    // The mask would cut the enlarged map down to the small window.
    if (mask)
        mask->SetEnabled(false);
    if (maskImage)
        maskImage->SetEnabled(false);
    if (borderImage)
        borderImage->SetEnabled(false);
    engine::LogInfo("Minimap Scale: {}", scale);
    const engine::Vector2 room = canvas->Size();
    // Fits the width for a map wider than deep whose depth is below the canvas height, otherwise
    // the height. On a 1920 x 1080 canvas an 800 x 400 map gets 1920 / 800 = 2.4, and a 512 x 512
    // map 1080 / 512, about 2.11.
    const float f = mapSize.x > mapSize.y && mapSize.y < room.y ? room.x / mapSize.x : room.y / mapSize.y;
    // The map is magnified f times against the canvas, whatever scale the minimap's square has within it: the HUD
    // enlarges the square, and that enlargement would carry the fitted arena beyond the screen.
    const float c = CoreScale();
    const auto holder = map->GetTransform().Parent();
    const float around = holder ? holder->WorldScale().x : c;
    // Divides out the holder's enlargement: with f = 2, c = 0.01 and a holder at 0.02 the local
    // scale is 1, and 1 * 0.02 equals the wanted 2 * 0.01. A holder scale of zero falls back to f,
    // avoiding the division.
    const float magnified = around > 0 ? f * c / around : f;
    // Set before the markers are scaled, since MinimapObjectsScale reads it.
    currentObjectsScale = magnified;
    map->GetTransform().SetLocalScale(engine::Vector3(magnified));
    // The picture sits at the arena's lower corner within the map: shifting the map back by that corner, magnified,
    // puts the picture's centre, and so the whole arena, at the canvas's centre.
    const auto renderer = GetComponent<GetMapTexture>();
    const engine::Vector3 corner = renderer ? renderer->MapMinPosition() : engine::Vector3(0);
    // The corner is in map units, so f and c turn it into world units: a corner at x = -100 with f
    // = 2 and c = 0.01 shifts the goal by +2.
    const engine::Vector3 goal =
        canvas->GetTransform().Position() + engine::Vector3(-corner.x * f * c, -corner.z * f * c, 0);
    // Moved through its anchored position, which the map keeps: moved behind its back, the map would not take its
    // saved anchored position back when zooming out, and the minimap stayed empty until the car moved.
    const engine::Vector3 local = holder ? holder->InverseTransformPoint(goal) : goal;
    const engine::Vector3 now = map->GetTransform().LocalPosition();
    // Anchored and local positions differ by a constant offset, so adding the local difference
    // moves the map to the goal.
    map->SetAnchoredPosition(map->AnchoredPosition() + engine::Vector2(local.x - now.x, local.y - now.y));
    ScaleObjects(objects);
    ScaleObjects(importantObjects);
    for (const auto* list : {&objects, &importantObjects})
        for (const auto& marker : *list)
            if (marker) {
                // Nothing is pinned to an edge in the large view, so markers showing an outside
                // icon go back to the inside one.
                marker->SetIcon(true);
                // Overrides the 1 that ScaleObjects gave to significant markers, which would
                // otherwise be magnified along with the map.
                marker->Scale(1 / magnified);
            }
}

void Minimap::MinimapZoomOut() {
    if (!canvas || !map)
        return;
    // Comes before the ScaleObjects calls, which derive the marker size from it.
    currentObjectsScale = scale;
    map->SetAnchoredPosition(prevPos);
    map->GetTransform().SetLocalScale(prevScale);
    if (mask)
        mask->SetEnabled(true);
    if (borderImage)
        borderImage->SetEnabled(true);
    ScaleObjects(objects);
    ScaleObjects(importantObjects);
    if (maskImage)
        maskImage->SetEnabled(true);
}

void Minimap::ReparentActiveSideMap() {
    // The first sibling lies behind the rest, so the side map does not cover the markers.
    if (sideMap)
        if (const auto marker = sideMap->SideMarker())
            marker->GetTransform().SetAsFirstSibling();
}

void Minimap::RegisterSideMap(MinimapSideTexture& side) {
    const engine::Ref<MinimapSideTexture> ref(side);
    // A side map that registers twice is kept once.
    if (std::find(sideMaps.begin(), sideMaps.end(), ref) == sideMaps.end())
        sideMaps.push_back(ref);
}

void Minimap::UnregisterSideMap(MinimapSideTexture& side) {
    // References whose side map is already gone are swept out on the same occasion.
    std::erase_if(sideMaps,
                  [&](const engine::Ref<MinimapSideTexture>& known) { return !known || known.Get() == &side; });
    // The active side map is a separate reference and must not outlive its registration.
    if (instance && instance->sideMap.Get() == &side)
        instance->sideMap = {};
}

void Minimap::Describe(engine::TypeBuilder<Minimap>& type) {
    type.Base<engine::Component>();
    type.Field("HUD", &Minimap::HUD);
    type.Field("minimapObject", &Minimap::minimapObject);
    type.Field("border", &Minimap::border);
    type.Field("dimmer", &Minimap::dimmer);
    type.Field("stackCapacity", &Minimap::stackCapacity);
    type.Field("map", &Minimap::map);
    type.Field("scale", &Minimap::scale);
    type.Field("defaultIconSize", &Minimap::defaultIconSize);
    type.Field("mapImage", &Minimap::mapImage);
    type.Field("update", &Minimap::update);
    type.Field("maxLoopPerFrame", &Minimap::maxLoopPerFrame);
    type.Field("icons", &Minimap::icons);
    type.Field("iconsOutside", &Minimap::iconsOutside);
    type.Command("Resize", &Minimap::Resize);
    type.Command("HideMap", &Minimap::HideMap);
    type.Command("MarkerCount", &Minimap::MarkerCount);
}

// One marker -------------------------------------------------------------------------------------------------------

engine::Ref<MinimapObject> MinimapObject::Create(const engine::SceneObject& prefab, engine::Transform* under) {
    // Takes the oldest waiting copy. Entries whose object has been destroyed in the meantime are
    // dropped until a live one turns up or the stack is empty.
    while (!stack.empty()) {
        const auto pooled = stack.front();
        stack.pop_front();
        if (pooled)
            return pooled;
    }
    engine::Placement where;
    where.parent = under;
    where.active = false;
    // A new copy starts inactive, as the stacked ones do; Init switches it on.
    return engine::Instantiate(prefab, where).GetComponent<MinimapObject>();
}

// Makes copies ahead of time so that adding markers during play need not instantiate them. A
// number of zero or less makes none.
void MinimapObject::StackInitialize(const engine::SceneObject& prefab, engine::Transform& under, int number) {
    for (int i = 0; i < number; ++i) {
        engine::Placement where;
        where.parent = &under;
        where.active = false;
        if (const auto marker = engine::Instantiate(prefab, where).GetComponent<MinimapObject>())
            stack.push_back(marker);
    }
}

// Prepares a new or reused copy for one target. The unnamed flag has no effect here. The list is
// the caller's business: AddObject enters the marker after this returns.
engine::Ref<MinimapObject> MinimapObject::Init(const engine::SceneObject& prefab, MinimapObjectType kind,
                                               engine::Ref<engine::Transform> target, bool, engine::Color colour,
                                               bool absolute, std::shared_ptr<engine::Sprite> sprite) {
    const auto marker = Create(prefab, parent ? &parent->GetTransform() : nullptr);
    if (!marker)
        return {};
    engine::SceneObject& object = marker->Object();
    object.SetActive(true);
    object.SetName("Marker: " + std::string(NameOf(kind)));
    marker->inUse = true;
    // A new id for each use, even of the same copy; MinimapMarker::Owns relies on it.
    marker->id = ++_id;
    marker->absolutePosition = absolute;
    marker->color = colour;
    marker->type = kind;
    marker->ChangeColor(colour);
    marker->cachedSprite = std::move(sprite);
    if (const auto minimap = Minimap::Instance()) {
        marker->iconsInside = minimap->icons;
        marker->iconsOut = minimap->iconsOutside;
    }
    // Matches the inside icon set just below, so that the first SetIcon(false) counts as a change.
    marker->isInside = true;
    if (marker->image)
        marker->image->SetSprite(marker->CreateFromType(kind));
    if (kind == MinimapObjectType::Marker)
        marker->pulse = marker->StartRoutine(marker->Pulse());
    marker->Scale(Minimap::MinimapObjectsScale());
    // Also places the marker at once, so it does not show at an old spot until the next pass.
    marker->ChangeTarget(target);
    if (kind != MinimapObjectType::Car) {
        marker->rotate = false;
        if (marker->rect)
            marker->rect->GetTransform().SetLocalRotation({1, 0, 0, 0});
        // Kinds from 2 upwards, beyond Car and Marker, take the common icon size and return before
        // the lines that mark a marker significant and give it its sprite's own size.
        if (static_cast<int>(kind) >= 2) {
            if (marker->rect)
                marker->rect->SetSizeDelta(Minimap::DefaultIconSize());
            return marker;
        }
    } else {
        marker->rotate = true;
        // Heading turns about the vertical axis, the icon about z in the opposite sense: a car
        // facing 90 degrees gets an icon at -90.
        if (target && marker->image)
            marker->image->GetTransform().SetLocalEulerAngles({0, 0, -engine::ToEuler(target->Rotation()).y});
        marker->BringToFront();
        // Removing first leaves exactly one subscription, however often the copy has been used.
        MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(marker.Get());
        MultiplayerInitVoxel::OnNewCarAssigned.Add(marker.Get(), &MinimapObject::OnCarChanged);
    }
    marker->Significant = true;
    if (marker->image && marker->image->Sprite())
        marker->image->SetNativeSize();
    return marker;
}

engine::Routine MinimapObject::Pulse() {
    // The pointers' markers breathe on one shared clock, so that they pulse together.
    while (true) {
        const float phase = std::fmod(engine::Time::Now(), PulseTime) / PulseTime;
        // The scale swings by a quarter around the normal one: 0.175 s into the 0.7 s period it is
        // 1.25 times, at 0.525 s 0.75 times. Reading the base each frame lets the pulse follow a
        // zoom.
        const float k = Minimap::MinimapObjectsScale() * (1 + 0.25f * std::sin(phase * 6.2831853f));
        GetTransform().SetLocalScale({k, k, k});
        co_await engine::NextFrame();
    }
}

void MinimapObject::OnCarChanged(PlayerEntity&, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                                 engine::Ref<MultiplayerCarControllerVoxel>) {
    // Every car marker hears of the change; the one that followed the replaced car hands itself
    // back.
    if (oldCar && target && target.Get() == &oldCar->GetTransform())
        Remove();
}

std::shared_ptr<engine::Sprite> MinimapObject::CreateFromType(MinimapObjectType kind) const {
    // A sprite given by the creator wins over the icon tables. A kind beyond the inside table
    // falls back to the first outside icon, or to none.
    if (cachedSprite)
        return cachedSprite;
    const auto index = static_cast<std::size_t>(kind);
    if (index < iconsInside.size())
        return iconsInside[index];
    return iconsOut.empty() ? nullptr : iconsOut.front();
}

void MinimapObject::SetIcon(bool inside) {
    // Called for each placement that is clamped, so an unchanged side returns early and leaves the
    // image alone.
    if (iconsInside.empty() || inside == isInside)
        return;
    isInside = inside;
    // A marker with its own sprite keeps it on both sides; only the flag changes.
    if (!cachedSprite && image) {
        const auto& table = inside ? iconsInside : iconsOut;
        const auto index = static_cast<std::size_t>(type);
        if (index < table.size())
            image->SetSprite(table[index]);
        if (Significant && image->Sprite())
            image->SetNativeSize();
    }
}

engine::Vector2 MinimapObject::GetLocalCarPosition(bool& disconnected) const {
    // Reports a lost target apart from the position, since (0, 0) is also a valid point: the map's
    // centre.
    disconnected = !target;
    const auto minimap = Minimap::Instance();
    if (!target || !minimap)
        return engine::Vector2(0);
    return MapPoint(*minimap, target->Position(), 1);
}

engine::Vector2 MinimapObject::ClampPosition(engine::Vector2 pos, engine::Vector2 car, engine::Vector2 ext) {
    // Holds the point in a rectangle around the car: with the car at (0, 0) and an extent of 50,
    // (80, 10) becomes (50, 10). A point inside comes back unchanged, so plain equality tells
    // which icon is due.
    const engine::Vector2 clamped{std::clamp(pos.x, car.x - ext.x, car.x + ext.x),
                                  std::clamp(pos.y, car.y - ext.y, car.y + ext.y)};
    SetIcon(clamped == pos);
    return clamped;
}

void MinimapObject::SetPosition(engine::Vector2 extents, bool zoomed) {
    if (!Object().ActiveInHierarchy() || !Enabled())
        return;
    if (!target) {
        // The marker leaves its list here, in the middle of the caller's walk; PlaceBatch compares
        // list sizes to notice it.
        Remove();
        return;
    }
    const auto minimap = Minimap::Instance();
    if (!minimap)
        return;
    engine::Vector2 at;
    if (zoomed) {
        at = MapPoint(*minimap, target->Position(), minimap->scale);
    } else {
        // The small window clamps; the large view above shows the whole arena and places markers
        // where they are.
        at = MapPoint(*minimap, target->Position(), 1);
        if (!absolutePosition)
            at = ClampPosition(at, minimap->LocalCarPosition(), extents);
    }
    Place(at);
    if (rotate && image) {
        const float heading = engine::ToEuler(minimap->InvertedRotation() * target->Rotation()).y;
        image->GetTransform().SetLocalEulerAngles({0, 0, -heading});
    }
}

void MinimapObject::ChangeTarget(engine::Ref<engine::Transform> transform) {
    // Without a rectangle the new target is not taken at all; the same target again changes
    // nothing.
    if (!rect || transform == target)
        return;
    target = transform;
    if (target) {
        const engine::Vector3 p = target->Position();
        // A first placement that ignores the map's rotation and offset; the next SetPosition works
        // out the full one.
        Place({p.x - Minimap::mapSize.x / 2, p.z - Minimap::mapSize.y / 2});
    }
}

// Through the rectangle, anchored at the map's centre, so that a layout pass keeps the spot.
void MinimapObject::Place(engine::Vector2 at) {
    if (rect)
        rect->SetAnchoredPosition(at);
    else
        GetTransform().SetLocalPosition({at.x, at.y, 0});
}

void MinimapObject::ChangeColor(engine::Color colour) {
    color = colour;
    if (image)
        image->SetColor(colour);
}

void MinimapObject::Scale(float s) {
    GetTransform().SetLocalScale({s, s, s});
}

void MinimapObject::BringToFront() {
    GetTransform().SetAsLastSibling();
}

void MinimapObject::BringToBack() {
    GetTransform().SetAsFirstSibling();
}

void MinimapObject::ActivateOutline() {
    if (!outline)
        return;
    // The outline stands in for the icon. Recycle enables the image again and switches the outline
    // copy off with the other children.
    if (image)
        image->SetEnabled(false);
    // The copy is made once and then kept with the marker, also through reuse.
    if (!outlineCopy) {
        engine::Placement where;
        where.parent = &GetTransform();
        where.active = true;
        outlineCopy = &engine::Instantiate(*outline, where);
    }
    outlineCopy->SetActive(true);
    outlineCopy->GetTransform().SetLocalPosition(engine::Vector3(0));
}

void MinimapObject::Remove() {
    // A marker already handed back is not the caller's any more: forget it rather than recycle it again.
    if (!inUse)
        return;
    if (const auto minimap = Minimap::Instance()) {
        // The type picks the list, so it must not change while the marker is listed.
        auto& list = type == MinimapObjectType::Car ? minimap->importantObjects : minimap->objects;
        std::erase(list, engine::Ref<MinimapObject>(this));
        // The update loop then waits until a new local car marker is set.
        if (Minimap::localCarMarker.Get() == this)
            Minimap::localCarMarker = {};
    }
    Recycle();
}

void MinimapObject::Recycle() {
    inUse = false;
    target = {};
    // The pulse has to stop before reuse, or it would go on rescaling a marker of another kind.
    if (pulse)
        StopRoutine(pulse);
    pulse = {};
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    stack.push_back(engine::Ref<MinimapObject>(this));
    if (image)
        image->SetEnabled(true);
    // Hides whatever was hung under the marker, such as the outline copy. The image may be one of
    // these children, so its object is switched on again afterwards.
    for (const auto& child : GetTransform().Children())
        if (child)
            child->Object().SetActive(false);
    if (image)
        image->Object().SetActive(true);
    Object().SetActive(false);
}

void MinimapObject::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    if (const auto minimap = Minimap::Instance()) {
        // Destruction can bypass Remove, so both lists are cleared of this marker. An entry in the
        // stack may remain; Create skips it.
        std::erase(minimap->importantObjects, engine::Ref<MinimapObject>(this));
        std::erase(minimap->objects, engine::Ref<MinimapObject>(this));
    }
}

void MinimapObject::Describe(engine::TypeBuilder<MinimapObject>& type) {
    type.Base<engine::Component>();
    type.Field("rect", &MinimapObject::rect);
    type.Field("image", &MinimapObject::image);
    type.Field("outline", &MinimapObject::outline);
}

// Marker components ------------------------------------------------------------------------------------------------

void MinimapMarker::OnStart() {
    // OnEnable does nothing until this is set, which leaves the first marker to OnStart.
    started = true;
    if (createOnStart && !dontInitialize)
        Create(&GetTransform(), type, color);
}

void MinimapMarker::OnEnable() {
    // Coming back after a disable: a marker only when the component holds none, so none is left orphaned.
    if (!started || !Minimap::Exists() || Owns())
        return;
    // Goes to AddObject directly: no sprite is passed and CreatedMarker is not raised.
    Keep(Minimap::AddObject(&GetTransform(), type, true, color, false, nullptr));
}

void MinimapMarker::OnDisable() {
    // Cars keep their marker through a disable; the update loop hides it while the car is
    // inactive.
    if (createOnStart && type != MinimapObjectType::Car)
        Remove();
}

void MinimapMarker::OnDestroy() {
    // Without this the marker would stay listed until a pass finds its target gone.
    Remove();
    Minimap::Created.RemoveAll(this);
}

void MinimapMarker::CreateWhenReady() {
    // One call is enough: Created is raised again for each level, and a lasting subscription would
    // run this every time.
    Minimap::Created.RemoveAll(this);
    waiting = false;
    // A marker may have been made by another route while this one waited.
    if (!marker)
        Create(&GetTransform(), type, color);
}

void MinimapMarker::Create(engine::Ref<engine::Transform> target, MinimapObjectType kind, engine::Color colour) {
    if (!Minimap::Exists()) {
        // Repeated calls before the minimap exists must not subscribe twice.
        if (!waiting) {
            Minimap::Created.Add(this, &MinimapMarker::CreateWhenReady);
            waiting = true;
        }
        engine::LogInfo("Minimap doesn't exist");
        return;
    }
    type = kind;
    color = colour;
    // A power-up pickup shows the icon of the power-up it holds.
    std::shared_ptr<engine::Sprite> sprite;
    if (const auto pickup = GetComponent<PowerUpsContainer>())
        sprite = pickup->GetSprite().GetSprite();
    Keep(Minimap::AddObject(target, kind, false, colour, false, sprite));
    if (!marker)
        return;
    // Keeping the local pose preserves the spot and size already set in map units.
    if (setAsMinimapChild && MinimapObject::parent)
        marker->GetTransform().SetParent(&MinimapObject::parent->GetTransform(), engine::Keep::LocalPose);
    CreatedMarker.Raise(marker);
}

// Unlike Create, this does not wait for the minimap: it logs and returns an empty reference, and
// the caller has to try again.
engine::Ref<MinimapObject> MinimapMarker::CreateLocalCarMarker(engine::Ref<engine::Transform> target,
                                                               MinimapObjectType kind, engine::Color colour) {
    if (!Minimap::Exists()) {
        engine::LogError("Minimap doesn't exist");
        return {};
    }
    type = kind;
    color = colour;
    Keep(Minimap::AddObject(target, kind, false, colour, false, nullptr));
    if (marker) {
        // This reference is what MinimapUpdate waits for before it places anything.
        Minimap::localCarMarker = marker;
        CreatedMarker.Raise(marker);
    }
    return marker;
}

void MinimapMarker::Keep(engine::Ref<MinimapObject> made) {
    marker = std::move(made);
    // The id is stored beside the reference because the reference alone stays valid after the copy
    // has gone to someone else. Zero stands for no marker; ids are counted up before use.
    markerSerial = marker ? marker->ID() : 0;
}

bool MinimapMarker::Owns() const {
    // If this component's marker had id 7 and the copy was reused as id 12, the reference still
    // works but the ids differ, so it is no longer ours.
    return marker && marker->InUse() && marker->ID() == markerSerial;
}

void MinimapMarker::Remove() {
    // Once handed back, the copy may be another object's marker: only the one still ours goes.
    if (Owns())
        marker->Remove();
    // Forgotten in either case, so a second call finds nothing to hand back.
    marker = {};
    markerSerial = 0;
}

void MinimapMarker::Describe(engine::TypeBuilder<MinimapMarker>& type) {
    type.Base<engine::Component>();
    type.Field("type", &MinimapMarker::type);
    type.Field("color", &MinimapMarker::color);
    type.Field("setAsMinimapChild", &MinimapMarker::setAsMinimapChild);
    type.Field("dontInitialize", &MinimapMarker::dontInitialize);
    type.Field("createOnStart", &MinimapMarker::createOnStart);
    type.Field("ID", &MinimapMarker::ID);
}

} // namespace holdvane
