#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "match/level_element.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class MultiplayerCarControllerVoxel;
class IPoolObject;

/// The layers that the fall zones tell things apart by, looked up when a zone starts.
struct FallLayers {
    int carLayer = -1;     ///< the cars' zone colliders
    int ballLayer = -1;    ///< wrecking balls
    int jointLayer = -1;   ///< chains and joints
    int destrDynamic = -1; ///< collapsed voxel pieces
    int coinMagnet = -1;   ///< ignored by every zone

    void Find();
};

/// The kill floor under the arena: a local car that falls in dies when the rules say falling kills, and is otherwise
/// put back at a spawn point (a dead one is only switched off); balls and joints are switched off, collapsed pieces go
/// back to their volume's pool, and other pooled objects to theirs. One per scene; the level's floor offsets move it.
class FallingTrigger : public engine::Component {
public:
    /// The last one created; null when there is none.
    static engine::Ref<FallingTrigger> Instance() { return instance; }
    /// The collapsed pieces' layer, for anyone who needs it; 0 until a zone has started.
    static int DestrDynamic() { return destrDynamic; }

    static void Describe(engine::TypeBuilder<FallingTrigger>& type);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    FallLayers layers;
    engine::Ref<MultiplayerCarControllerVoxel> currentCar;

    static inline engine::Ref<FallingTrigger> instance;
    static inline int destrDynamic = 0;
};

/// A kill zone placed by a level: like the kill floor, but a car that falls in always goes through its reset or its
/// death, and the fall counts once in the car's "FellFromMap". Its trigger is the box or sphere collider on its object,
/// sized by the parameters "_boxColliderCenter" and "_boxColliderSize" or "_sphereColliderSize" (a radius).
class FallingTriggerLevelElement : public LevelElement {
public:
    static void Describe(engine::TypeBuilder<FallingTriggerLevelElement>& type);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnStart() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    FallLayers layers;
    engine::Ref<MultiplayerCarControllerVoxel> currentCar;
};

/// A water surface: whatever enters it splashes at the surface's height.
class WaterFallingTrigger : public engine::Component {
public:
    static engine::Ref<WaterFallingTrigger> Instance() { return instance; }

    /// The particle effect played where something enters.
    std::string splashEffect = "WaterSplash";

    static void Describe(engine::TypeBuilder<WaterFallingTrigger>& type);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    FallLayers layers;
    engine::Ref<MultiplayerCarControllerVoxel> currentCar;

    static inline engine::Ref<WaterFallingTrigger> instance;
};

} // namespace holdvane
