/*
 * Enters the match's types into the engine's type registry and fills the table that numbers and
 * names the kinds of objective. It is one function without branches, grouped by subject: manager
 * and camera settings, level records and elements, rules, objectives, collectibles, waypoints,
 * finishes and state recorders. The types supply their own field descriptions, as the level groups
 * and the collection objective do in their Describe functions, while this code decides which of
 * them are entered.
 */
#include "match/match_types.h"

#include "engine/reflect/type_builder.h"
#include "match/camera_settings_collider.h"
#include "match/collections_manager.h"
#include "match/difficulty.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/gameplay_global_settings.h"
#include "match/gameplay_settings.h"
#include "match/hints/hints.h"
#include "match/level_data.h"
#include "match/level_element.h"
#include "match/level_group_param.h"
#include "match/level_groups.h"
#include "match/objectives/collection_objective.h"
#include "match/objectives/composite_objectives.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rewind/rigidbody_state_recorder.h"
#include "match/rewind/state_recorders.h"
#include "match/rules/collectibles_handler.h"
#include "match/rules/collection_callback.h"
#include "match/rules/collection_object.h"
#include "match/rules/collider_broadcast.h"
#include "match/rules/gameplay_monitor.h"
#include "match/static_batching_after_level_loaded.h"
#include "match/vehicle_settings_manager.h"
#include "match/waypoints/checkpoint.h"
#include "match/waypoints/finish_elements.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "match/waypoints/waypoint_visual.h"

namespace holdvane {

void RegisterMatchTypes() {
    // A type is named here by hand, so adding one takes both its header in the list above and its
    // name in one of these calls.
    engine::TypeRegistry::Add<GameManager, GameState, GameResult, VehicleSteeringSettings, OutsideCameraSetting,
                              CabCameraPlacement, CarCameraSettings, MeshHiding, VehicleSettingsData, GameplayType,
                              GameModeType>();
    engine::TypeRegistry::Add<GameplayGlobalSettingsConfigNode, CollectionsManager, CollectionsType>();
    // The element kinds stand beside the records they are placed from. NestedLevelElement has an
    // entry of its own because it shares only the transform base with LevelElement and does not
    // derive from it.
    engine::TypeRegistry::Add<LevelSettingsParameters, LevelElementParameters, LevelSettings, LevelElementSerializable,
                              LevelData, ScenerySettings, SceneryData, LevelElement, LevelElementWithChildsTransform,
                              Obstacle, NestedLevelElement, CameraSettingsCollider>();
    engine::TypeRegistry::Add<ScoringMode, TimeoutBehaviour, TimeFlow, TimeSettings, CommonConfig, ModeLevelConfig,
                              GameModeConfig, GameConfig>();
    // These types nest: the configuration node lists LevelGroup items, and each of those holds a
    // LevelGroupParams by value. LevelGroupAndName and LevelGroupParam hold a group as plain text
    // instead.
    engine::TypeRegistry::Add<LevelGroupParams, LevelGroup, LevelGroupsConfigNode, LevelGroups, LevelGroupAndName,
                              LevelGroupParam>();
    engine::TypeRegistry::Add<DifficultyParams, Difficulty, DifficultiesConfigNode, Difficulties>();
    engine::TypeRegistry::Add<StaticBatchingAfterLevelLoaded, StaticBatchingAfterLevelLoadedObstacles, GameplayCommands,
                              GameRulesCommands, DeathmatchTest>();
    engine::TypeRegistry::Add<GameRules, GameRulesManager, GameplayMonitor>();
    engine::TypeRegistry::Add<HintCategory, Hint, HintsConfigNode, HintsLoader>();
    engine::TypeRegistry::Add<GameplayObjectiveState, GameplayObjective, GameplayObjectivesContainer>();
    // The base objective is listed with the kinds built on it; CollectionObjective, for one, names
    // it as its base when it describes itself.
    engine::TypeRegistry::Add<GameplayObjectiveState, GameplayObjectiveTypes, ObjectiveStateTrigger, GameplayObjective,
                              CollectionObjective, TimeLimitObjective, ObjectiveSequenceApproach, SequencedObjective,
                              RandomizedObjective, GameplayObjectivesContainer>();
    // The stored forms of a level's objectives: each container's list, and the list of those blobs.
    engine::TypeRegistry::Add<std::vector<std::shared_ptr<GameplayObjective>>, std::vector<engine::Bytes>>();
    // Taken by reference, so the assignments below change the shared table itself. A copy would be
    // filled and then lost at the end of this function.
    ElementTypeTable& objectiveKinds = GameplayObjectiveData::Table();
    // The keys are addresses of type descriptors, so a kind is found by its exact type. Each
    // assignment replaces the whole map, so entries put in earlier would be dropped.
    objectiveKinds.typeToEnum = {{&engine::TypeOf<TimeLimitObjective>(), 0},
                                 {&engine::TypeOf<CollectionObjective>(), 1},
                                 {&engine::TypeOf<SequencedObjective>(), 2}};
    // The numbers join the two maps and must stay in step: CollectionObjective gives 1, and 1
    // gives "Collections". A new kind needs an unused number and an entry in both maps.
    objectiveKinds.defaultNames = {{0, "TimeLimit"}, {1, "Collections"}, {2, "Sequenced"}};
    // CollectionCallbackData is what a collection objective stores in its "callbackData" field,
    // and CompareResultType is the verdict its watchers report, such as Success or Fail.
    engine::TypeRegistry::Add<CallbackScope, CollectionScope, CollectionContext, CompareResultType,
                              Velmoran::CompareOperatorType, CollectionCallbackData, CollectionComparerData>();
    engine::TypeRegistry::Add<ColliderBroadcast, CollectionReward, CollectionObject, RandomCollectionChild,
                              RandomCollectionObjectProxy, RecycleOnCollected, CollectiblesHandler>();
    // VisitMode is declared inside WaypointGroup but is listed separately from it, as
    // RecorderState is from GameStateRecorder further down.
    engine::TypeRegistry::Add<WaypointVisualType, WaypointGroup::VisitMode, Waypoint, OptionalWaypoint, LabeledWaypoint,
                              BusStop, SphereWaypoint, Checkpoint, WaypointGroup, WaypointManager, WaypointEditor,
                              WaypointGroupEditor, WaypointPlotterEditor>();
    engine::TypeRegistry::Add<WaypointVisual, ParticleWaypointVisual, RingWaypointVisual, ParticleWaypointVisualColumn,
                              ParticleWaypointVisualLetter, ParticleWaypointVisualCircle, FrameVisual,
                              FrameVisualSquare, FBXWaypointVisual, ParticleWaypointVisualBuoy>();
    engine::TypeRegistry::Add<GameFinishMonitor, EnterZoneFinish, PreciseParkingFinish, ParkingIndicator,
                              InfoPopupTrigger>();
    engine::TypeRegistry::Add<GameStateRecorder::RecorderState, GameStateRecorder, RigidbodyStateRecorder,
                              CheckpointStateRecorder, WaypointStateRecorder, AnimationStateRecorder>();
}

} // namespace holdvane
