#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Canvas;
class Image;
class Mask;
class RawImage;
class RectTransform;
class SceneObject;
class Sprite;
class Texture2D;
class Transform;
} // namespace engine

namespace holdvane {

class MinimapObject;
class MinimapSideTexture;
class MultiplayerCarControllerVoxel;
class PlayerEntity;
enum class GameState : std::int32_t;

/// What a marker stands for; the value indexes the icon tables.
enum class MinimapObjectType : std::int32_t {
    Car = 0,
    Marker = 1,
    PowerUp = 2,
    Coin = 3,
    Trophy = 4,
    Key = 5,
    Gem = 6,
    Teleport = 7,
    Ring = 8,
    CoinBronze = 9,
    CoinSilver = 10,
    CoinGold = 11,
    Waypoint = 12,
    pwr_Nitro = 13,
    pwr_Jump = 14,
    pwr_Bounce = 15,
    pwr_ImageEffect = 16,
    pwr_Mines = 17,
    pwr_BigBuck = 18,
    pwr_BouncyPhysics = 19,
    pwr_Cannon = 20,
    pwr_CoinMagnet = 21,
    pwr_CoinTrail = 22,
    pwr_Damage = 23,
    pwr_ExtraLife = 24,
    pwr_Heal = 25,
    pwr_HighGravity = 26,
    pwr_IcyPhysics = 27,
    pwr_Invulnerability = 28,
    pwr_Jumps = 29,
    pwr_Launcher = 30,
    pwr_LoseWheel = 31,
    pwr_LowGrawity = 32,
    pwr_MeteorShower = 33,
    pwr_OutsideForceImmunity = 34,
    pwr_RandomSet = 35,
    pwr_TimeBonus = 36,
    pwr_WreckingBall = 37,
    Key_Blue = 38,
    Key_Red = 39,
    Key_Yellow = 40,
    Life_Steal = 41,
    BuzzSaw = 42,
    BuzzSawDouble = 43,
    BuzzSawLong = 44,
};
void Describe(engine::TypeBuilder<MinimapObjectType>& type);

/// A picture of part of the level that the minimap can show under its markers.
class IGetMapTexture {
public:
    virtual ~IGetMapTexture() = default;
    virtual engine::Vector2 Ratio() const = 0;
    /// The pictured area's width (world x) and depth (world z).
    virtual engine::Vector2 MapSize() const = 0;
};

/// The small top-down map of the arena in a corner of the match HUD: a grey picture of the arena under one marker per
/// tracked object. It scrolls so that the local car stays at its centre; pointers that fall outside the square are
/// pinned to its edge with their outside icon, and pickups are simply cut off. It can be enlarged to the whole arena.
class Minimap : public engine::Component {
public:
    static engine::Ref<Minimap> Instance() { return instance; }
    static bool Exists() { return exists; }

    /// A marker that follows `target`; none without a minimap. Pickups and the like are never pinned to the edge.
    static engine::Ref<MinimapObject> AddObject(engine::Ref<engine::Transform> target, MinimapObjectType type,
                                                bool isStatic, engine::Color colour, bool absolutePosition,
                                                std::shared_ptr<engine::Sprite> sprite);
    /// The update cycle: places the markers every second frame until it is stopped or the local car goes.
    engine::Routine MinimapUpdate();
    /// Rescales the map for a picture of `texture`'s size.
    void SetMinimapValues(const IGetMapTexture& texture);
    /// Toggles between the scrolling minimap and the whole arena fitted to the screen.
    void Resize();
    /// Leaves the enlarged map, when it is enlarged.
    void HideMap();
    /// Puts the active side map's picture first among the map's children, under every marker.
    void ReparentActiveSideMap();
    /// The side map whose area the local car is in; none on the main map.
    engine::Ref<MinimapSideTexture> SideMap() const { return sideMap; }
    void SetSideMap(engine::Ref<MinimapSideTexture> value) { sideMap = std::move(value); }
    /// A marker that the update cycle places along with the ordinary ones.
    void AppendObject(engine::Ref<MinimapObject> marker) { objects.push_back(std::move(marker)); }
    static void RegisterSideMap(MinimapSideTexture& side);
    static void UnregisterSideMap(MinimapSideTexture& side);
    static const std::vector<engine::Ref<MinimapSideTexture>>& SideMaps() { return sideMaps; }

    static engine::Vector2 DefaultIconSize();
    /// The horizontal scale of the canvas the minimap sits in: world units per canvas unit.
    float CoreScale();
    static float MinimapObjectsScale();
    engine::Vector2 HalfSize() const;
    /// The transform of the image that shows the arena's picture.
    engine::Ref<engine::Transform> MinimapTextureObject() const;
    /// What renders the arena's picture, on the minimap's own object.
    IGetMapTexture* MinimapGetMapTexture() const;
    bool Zoom() const { return zoom; }
    engine::Quaternion Rotation() const { return rotation; }
    void SetRotation(engine::Quaternion value);
    engine::Quaternion InvertedRotation() const { return invertedRotation; }
    engine::Vector3 RelativePosition() const { return relativePosition; }
    void SetRelativePosition(engine::Vector3 value) { relativePosition = value; }
    engine::Vector2 LocalCarPosition() const { return localCarPos; }
    const std::vector<engine::Ref<MinimapObject>>& Objects() const { return objects; }
    const std::vector<engine::Ref<MinimapObject>>& ImportantObjects() const { return importantObjects; }
    int MarkerCount() const { return static_cast<int>(objects.size() + importantObjects.size()); }
    /// Where the next cycle resumes placing ordinary markers.
    std::size_t ResumeIndex() const { return resumeIndex; }

    engine::Ref<engine::SceneObject> HUD;
    engine::Ref<engine::SceneObject> minimapObject;
    engine::Ref<engine::RectTransform> border;
    engine::Ref<engine::Image> dimmer;
    int stackCapacity = 16;
    engine::Ref<engine::RectTransform> map;
    float scale = 2;
    engine::Vector2 defaultIconSize{28, 28};
    engine::Ref<engine::RawImage> mapImage;
    bool update = true;
    int maxLoopPerFrame = 49;
    std::vector<std::shared_ptr<engine::Sprite>> icons, iconsOutside;

    static inline float currentObjectsScale = 1;
    /// The arena's width and depth in world units.
    static inline engine::Vector2 mapSize{512, 512};
    static inline engine::Ref<MinimapObject> localCarMarker;
    static inline engine::Event<> Initialize, RenderSideMinimaps, Created, Reset;

    static void Describe(engine::TypeBuilder<Minimap>& type);

private:
    friend class MinimapObject;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;
    void ChangeLocalCarMarker(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                              engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void OnReset(GameState state);
    void ApplyScale();
    void ScaleObjects(const std::vector<engine::Ref<MinimapObject>>& list);
    static void ResetObjects(std::vector<engine::Ref<MinimapObject>>& list);
    void MinimapZoomIn();
    void MinimapZoomOut();
    void PlaceBatch();

    static inline engine::Ref<Minimap> instance;
    static inline bool exists = false;
    static inline std::vector<engine::Ref<MinimapSideTexture>> sideMaps;
    engine::Ref<MinimapSideTexture> sideMap;
    std::vector<engine::Ref<MinimapObject>> objects, importantObjects;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Mask> mask;
    engine::Ref<engine::Image> borderImage, maskImage;
    engine::Ref<engine::RectTransform> canvas;
    std::optional<float> coreScale;
    float factorX = 0, factorY = 0;
    engine::Vector2 clampSize{0};
    engine::Vector2 localCarPos{0};
    engine::Quaternion rotation{1, 0, 0, 0}, invertedRotation{1, 0, 0, 0};
    engine::Vector3 relativePosition{0};
    bool zoom = false;
    engine::Vector2 prevPos{0};
    engine::Vector3 prevScale{1};
    engine::Vector3 borderPrevRes{1};
    float minimapObjectsScale = 1;
    std::size_t resumeIndex = 0;
    bool subscribedToState = false;
};

/// One marker on the minimap: its icon and colour, the world transform it follows and how it is placed.
class MinimapObject : public engine::Component {
public:
    /// A pooled or new marker set up to follow `target`; none when no copy can be had.
    static engine::Ref<MinimapObject> Init(const engine::SceneObject& prefab, MinimapObjectType type,
                                           engine::Ref<engine::Transform> target, bool isStatic, engine::Color colour,
                                           bool absolutePosition, std::shared_ptr<engine::Sprite> sprite);
    static void StackInitialize(const engine::SceneObject& prefab, engine::Transform& parent, int number);
    /// Empties the pool, as leaving the match does.
    static void ClearStack() { stack.clear(); }
    static void ClearIDs() { _id = 0; }

    /// Places the marker for this cycle in map space, pinned to the visible square unless it is absolute.
    void SetPosition(engine::Vector2 extents, bool zoomed);
    /// The target's spot in map space; zero and `disconnected` when the target is gone.
    engine::Vector2 GetLocalCarPosition(bool& disconnected) const;
    engine::Vector2 ClampPosition(engine::Vector2 pos, engine::Vector2 car, engine::Vector2 extents);
    void SetIcon(bool inside);
    void ChangeTarget(engine::Ref<engine::Transform> transform);
    void ChangeColor(engine::Color colour);
    void Scale(float s);
    void BringToFront();
    void BringToBack();
    /// Draws the outline template over the marker in place of its icon: the local car's marker.
    void ActivateOutline();
    /// Takes the marker off the minimap; a second call does nothing.
    void Remove();

    int ID() const { return id; }
    MinimapObjectType Type() const { return type; }
    bool IsInside() const { return isInside; }
    bool Absolute() const { return absolutePosition; }
    engine::Ref<engine::Transform> Target() const { return target; }
    bool InUse() const { return inUse; }

    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::SceneObject> outline;
    bool Significant = false;
    /// The marker's slot in a batch placer, -1 while it has none.
    int ecsIndex = -1;

    static inline engine::Ref<engine::RectTransform> parent;
    static inline float scale = 0.5f;

    static void Describe(engine::TypeBuilder<MinimapObject>& type);

private:
    friend class Minimap;
    friend class MinimapSideTexture;
    void OnDestroy() override;
    static engine::Ref<MinimapObject> Create(const engine::SceneObject& prefab, engine::Transform* under);
    std::shared_ptr<engine::Sprite> CreateFromType(MinimapObjectType kind) const;
    void Place(engine::Vector2 at);
    void Recycle();
    void OnCarChanged(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                      engine::Ref<MultiplayerCarControllerVoxel> newCar);
    engine::Routine Pulse();

    engine::Ref<engine::Transform> target;
    engine::Color color = engine::Color::white;
    MinimapObjectType type = MinimapObjectType::Car;
    bool isInside = true;
    bool rotate = false;
    int id = 0;
    std::shared_ptr<engine::Sprite> cachedSprite;
    std::vector<std::shared_ptr<engine::Sprite>> iconsInside, iconsOut;
    bool absolutePosition = false;
    bool inUse = false;
    engine::Routine pulse;
    engine::Ref<engine::SceneObject> outlineCopy;

    static inline int _id = 0;
    static inline std::deque<engine::Ref<MinimapObject>> stack;
};

/// Puts a marker on the minimap for the object it sits on, and takes it off again with the object.
class MinimapMarker : public engine::Component {
public:
    void Create(engine::Ref<engine::Transform> target, MinimapObjectType kind, engine::Color colour);
    /// The local car's marker, which the minimap centres on; none without a minimap.
    engine::Ref<MinimapObject> CreateLocalCarMarker(engine::Ref<engine::Transform> target, MinimapObjectType kind,
                                                    engine::Color colour);
    void Remove();
    engine::Ref<MinimapObject> Marker() const { return marker; }

    MinimapObjectType type = MinimapObjectType::Car;
    engine::Color color = engine::Color::white;
    bool setAsMinimapChild = false;
    bool dontInitialize = false;
    bool createOnStart = true;
    int ID = 0;
    engine::Event<engine::Ref<MinimapObject>> CreatedMarker;

    static void Describe(engine::TypeBuilder<MinimapMarker>& type);

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void CreateWhenReady();
    void Keep(engine::Ref<MinimapObject> made);
    /// The marker is still the one made for this component, not a recycled copy now serving another.
    bool Owns() const;

    engine::Ref<MinimapObject> marker;
    int markerSerial = 0;
    bool started = false;
    bool waiting = false;
};

/// Pictures the arena once per match from above, in grey, for the minimap, and starts the minimap's update cycle.
class GetMapTexture : public engine::Component, public IGetMapTexture {
public:
    void RenderMinimap();
    engine::Vector2 Ratio() const override { return ratio; }
    engine::Vector2 MapSize() const override { return {mapSize.x, mapSize.y}; }
    engine::Vector3 MapMinPosition() const { return mapMinPosition; }
    std::shared_ptr<engine::Texture2D> Picture() const { return picture; }

    std::uint32_t cullingLayer = ~0u;
    bool repeating = true;

    static void Describe(engine::TypeBuilder<GetMapTexture>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    engine::Vector3 mapMaxPosition{0}, mapMinPosition{0};
    engine::Vector3 mapSize{0};
    engine::Vector2 ratio{1, 1};
    std::shared_ptr<engine::Texture2D> picture;
    engine::Routine minimapUpdate;
};

} // namespace holdvane
