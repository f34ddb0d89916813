/*
 * Registers the live progression types with the engine's type registry in one function,
 * RegisterLiveTypes. Some Add calls take a single type and others a group, and the daily reward
 * types are left to RegisterDailyRewardTypes, called last. A new live type needs its own entry
 * here.
 */
#include "engine/reflect/type_builder.h"
#include "progression/live/battle_event_widgets.h"
#include "progression/live/battle_loop_config.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/battle_reward_multiplier.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/live/play_pass.h"
#include "progression/live/special_event_module.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterLiveTypes() {
    engine::TypeRegistry::Add<FeatureEvent>();
    engine::TypeRegistry::Add<BattleLoopConfigNode>();
    engine::TypeRegistry::Add<BattleLoopEventSettings, BattleLoopEvent>();
    engine::TypeRegistry::Add<BattleLoopHandler>();
    engine::TypeRegistry::Add<UIBattleEventManager, UpdateEventText, LeagueAltProgression, NewLeaguePopup>();
    engine::TypeRegistry::Add<BattleRewardMultiplier>();
    engine::TypeRegistry::Add<BattleRewardMultiplierThreshold>();
    engine::TypeRegistry::Add<SpecialEventConfigNode>();
    engine::TypeRegistry::Add<SpecialEventModule>();
    // These three belong together: LevelSequenceSettings is the element type of the node's
    // sequenceList, and the handler keeps shared pointers to the node and to the active settings.
    engine::TypeRegistry::Add<LevelSequenceSettings>();
    engine::TypeRegistry::Add<LevelSequencesConfigNode>();
    engine::TypeRegistry::Add<LevelSequencesHandler>();
    engine::TypeRegistry::Add<PlayPassModule>();
    engine::TypeRegistry::Add<PlayPassIcon>();
    engine::TypeRegistry::Add<PlayPassEvent>();
    engine::TypeRegistry::Add<PlayPassDebug>();
    RegisterDailyRewardTypes();
}

} // namespace holdvane
