#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/component.h"

#include <functional>
#include <map>
#include <memory>
#include <stack>
#include <string>
#include <vector>

namespace engine {
class LineRenderer;
class MeshRenderer;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class MinimapObject;
class MultiplayerCarControllerVoxel;
class PlayerEntity;
class TargetPointerVisual;
enum class GameModeType;

/// One pointer: the arrow, what it points at and the path trail it draws there.
class TargetPointerData {
public:
    virtual ~TargetPointerData() = default;
    /// The target object's position while it has one, else the fixed point.
    virtual engine::Vector3 Position() const;

    engine::Ref<engine::Transform> thisTransform;
    engine::Ref<TargetPointerVisual> visual;
    engine::Ref<engine::Transform> targetTransform;
    engine::Vector3 target{0};
    bool tryDrawPath = false;
    std::unique_ptr<engine::NavMeshPath> path;
    std::vector<engine::Vector3> pathCorners;
    float lastPathRefreshTime = 0; ///< s of game time of the next refresh
    /// The pointer goes once its weighted distance falls below this; -1 never.
    float autoRemoveDistance = -1;
    bool removedBasedOnDistance = false;
    /// Raised after a removal that the distance caused, once the arrow has gone.
    engine::Event<TargetPointerData&> Removed;
    engine::Vector3 lastPointerPosition{0}, lastTargetPosition{0};

    void SetDrawPath(bool draw);
};

/// The 3D arrows that ride with the local player's car and turn towards what it should find: the opponents in
/// deathmatch and last man standing, the next race waypoint, and targets that level scripts point out. An arrow
/// stands farther out and smaller the farther its target is, and every pointer puts a marker on the minimap.
class TargetPointer : public engine::Component {
public:
    static engine::Ref<TargetPointer> Instance() { return instance; }
    static engine::Ref<TargetPointer> GetLocalPlayersPointer() { return instance; }

    /// Adds a pointer under `id`, or points the one there at `target`.
    TargetPointerData& NewDynamicTarget(const std::string& id, engine::Ref<engine::Transform> target,
                                        engine::Color colour, bool tryDrawPath);
    TargetPointerData& NewDynamicTarget(const std::string& id, engine::Vector3 target, engine::Color colour,
                                        bool tryDrawPath);
    /// Hides and drops the pointer and marker of `id`; nothing for an unknown id.
    void RemoveDynamicTarget(const std::string& id);

    const std::map<std::string, std::shared_ptr<TargetPointerData>>& Pointers() const { return dynamicPointers; }
    std::size_t IdlePointers() const { return idlePointers.size(); }
    int PointerCount() const { return static_cast<int>(dynamicPointers.size()); }

    engine::Ref<engine::SceneObject> pointerPrefab;
    /// Used instead in tutorial level groups.
    engine::Ref<engine::SceneObject> pointerTutorial;

    /// Points the route's pointer at the gate that the followed car is due at.
    void UpdateWaypointTransform();

    static void Describe(engine::TypeBuilder<TargetPointer>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void ResetPointers();
    void Init();
    void InitializeForCar(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                          engine::Ref<MultiplayerCarControllerVoxel> newCar);
    /// Points at the next gate of `newCar` from now on, and counts it as the local car.
    void FollowCar(engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                          engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void OnCarUnregistered(MultiplayerCarControllerVoxel& car);
    void OnPlayerEliminated(int entityID);
    std::shared_ptr<TargetPointerData> TakeEntry(const std::string& id, bool& known);
    void TryDrawPath(TargetPointerData& entry);
    void RemoveMarker(const std::string& id);
    void RemoveAnchor(const std::string& id);
    engine::Routine UpdatePointers();

    static inline engine::Ref<TargetPointer> instance;
    int owner = -1;
    engine::Ref<MultiplayerCarControllerVoxel> myController;
    std::map<std::string, std::shared_ptr<TargetPointerData>> dynamicPointers;
    std::stack<std::shared_ptr<TargetPointerData>> idlePointers;
    std::map<std::string, engine::Ref<MinimapObject>> minimapObjects;
    /// The object standing at a fixed point for the minimap, one per id that points at a point.
    std::map<std::string, engine::Ref<engine::SceneObject>> pointAnchors;
    engine::NavMeshQueryFilter queryFilter;
    GameModeType gameMode{};
    bool waypointSubscribed = false;
};

/// Draws one pointer: the arrow model on its ring around the car, its colour, its show and hide, and the glowing
/// trail along the path to its target.
class TargetPointerVisual : public engine::Component {
public:
    void Init();
    /// (0, 0, 0, 0) takes `defaultColor`.
    void SetColor(engine::Color colour);
    void SetSize(engine::Vector3 value);
    /// Puts the arrow on its ring for a target `d` away, with `count` pointers shown.
    void SetCurrentDistance(float d, std::size_t count, bool updateTrail);
    void Show(std::function<void()> onComplete);
    void Hide(std::function<void()> onComplete);
    engine::Ref<engine::LineRenderer> Trail() const { return trail; }
    engine::Color CurrentColor() const { return current; }

    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    engine::Color defaultColor{1, 0.54f, 0.12f, 1};
    engine::Ref<engine::Transform> anchor;
    engine::Ref<engine::Transform> visual;
    engine::Ref<engine::LineRenderer> trail;
    engine::Color trailColor = engine::Color::white;
    float distance = 10;
    engine::Vector3 size{1};
    float minDistance = 8;      ///< world units: the nearest spot on the ring
    float maxDistance = 14;     ///< world units: the farthest
    float distanceRange = 350;  ///< target distance at which the arrow reaches `maxDistance`
    float trailFadeStart = 40;  ///< world units within which no trail shows
    float trailFadeLength = 30; ///< world units over which it fades in beyond that

    static void Describe(engine::TypeBuilder<TargetPointerVisual>& type);

private:
    void Finish();
    engine::Routine ShowRoutine();
    engine::Routine HideRoutine();

    engine::Routine running;
    std::function<void()> pending;
    engine::Color current = engine::Color::white;
    float trailAppear = 0;
    float primaryOffset = 0;
};

} // namespace holdvane
