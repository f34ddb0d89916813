/*
 * Adds the level's types to engine::TypeRegistry in batches, with the scripting types left to a
 * function of their own; it is a single function that keeps no state.
 */
#include "level/level_types.h"

#include "engine/reflect/type_builder.h"
#include "level/blueprints/blueprint.h"
#include "level/blueprints/states_blueprint.h"
#include "level/blueprints/volume_blueprint.h"
#include "level/hazards/bomb_trigger.h"
#include "level/hazards/buzz_saw.h"
#include "level/hazards/falling_trigger.h"
#include "level/hazards/force_elements.h"
#include "level/hazards/gravity_trigger.h"
#include "level/hazards/platforms.h"
#include "level/hazards/turret.h"
#include "level/hazards/turret_trigger.h"
#include "level/healing/car_healing_source.h"
#include "level/healing/healing_cube.h"
#include "level/movement_helper.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "level/props/game_of_life.h"
#include "level/props/magnet_manager.h"
#include "level/props/sync_animations.h"
#include "level/props/transform_animator.h"
#include "level/props/uv_offset_animation.h"
#include "level/props/voxel_collision_effect.h"
#include "level/reset/car_reset_platform.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/custom_point.h"
#include "level/scripting/scripting_types.h"
#include "level/serializable_transform_element.h"
#include "level/set_min_map_position.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"

namespace holdvane {

// The types are template arguments, so a name that has changed or is no longer included fails to
// compile, whereas a type left out of the lists goes unnoticed by the compiler. A new element
// therefore needs its header above and an entry in one of these calls.
void RegisterLevelTypes() {
    engine::TypeRegistry::Add<BombTrigger, BombEMPTrigger>();
    engine::TypeRegistry::Add<SpawnManager, CarResetPlatform, HealingCube, CarHealingSource, MultiplayerSpawnPointVoxel,
                              TransformValue, SerializableTransformElement>();
    // A vector of entries is a C++ type of its own, distinct from the entry, so it is listed
    // beside it; TurretAttack and AnimSequence below come with the same kind of pair.
    engine::TypeRegistry::Add<VoxelLevelElementEntry, std::vector<VoxelLevelElementEntry>, SceneryElementTag,
                              VoxelLevelElement, VoxelLevelElementContainer>();
    RegisterScriptingTypes();
    // Two names here are easily swapped: ColliderSphereMovementHelper derives straight from
    // MovementHelper, while SphereColliderMovementHelper derives from ColliderMovementHelper. They
    // are separate types, and each has its own entry. The list keeps a base ahead of the helpers
    // that derive from it.
    engine::TypeRegistry::Add<MovementHelper, FixedHeightMovementHelper, ChildRendererMovementHelper,
                              ChildColliderMovementHelper, ColliderMovementHelper, ColliderSphereMovementHelper,
                              SphereColliderMovementHelper>();
    engine::TypeRegistry::Add<FallingTrigger, FallingTriggerLevelElement, WaterFallingTrigger, SetLevelMinMapPosition,
                              SetMinMapPosition>();
    engine::TypeRegistry::Add<GravityExitCondition, GravityTrigger, GravityTowardsTrigger, BuzzSawController,
                              BuzzSawTrigger>();
    engine::TypeRegistry::Add<CarCollisionForce, CarCollisionDotForce, CarCollisionReversedForce, VehicleForceTrigger,
                              WheelAffector, MovingPlatform, RotatingPlatform, MovingRotatingPlatform>();
    engine::TypeRegistry::Add<TriggerShape, TurretTriggerCache, TurretTrigger, Bullet, BarrelSync, TurretAttack,
                              std::vector<TurretAttack>, SimpleTurret, VoxelTurret>();
    // ProgressHandlerType lives in the Velmoran namespace, so it needs a qualifier that the types
    // of holdvane do without.
    engine::TypeRegistry::Add<Velmoran::ProgressHandlerType, SyncedAnimationBase, SyncPositionAnimation,
                              SyncRotationAnimation, SyncScaleAnimation, SyncPositionRotationAnimation,
                              SyncParticleRotationAnimation, SyncMaterialAnimation, SyncMaterialColorAnimation>();
    engine::TypeRegistry::Add<GameOfLife, WaypointCubeAnimator, MagnetManager, MagnetObject>();
    engine::TypeRegistry::Add<EffectTrigger, EffectScope, EffectType, EffectShape, VoxelCollisionEffect,
                              PlayAudioOnCollision>();
    // AnimSequence is nested in TransformAnimator and has to be named through it, both alone and
    // as the vector's element.
    engine::TypeRegistry::Add<TransformAnimator::AnimSequence, std::vector<TransformAnimator::AnimSequence>,
                              TransformAnimator, AnimationType, UVOffsetAnimation>();
    engine::TypeRegistry::Add<Blueprint, VolumeBlueprint, PositionWithOrientation, StatesToPaste, StatesBlueprint>();
}

} // namespace holdvane
