/*
 * Hands the component and window classes of the end screens to the engine's type registry in one
 * call.
 */
#include "engine/reflect/type_builder.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/endscreens/battles_end_screen.h"
#include "worldmap/endscreens/challenges_end_screen.h"
#include "worldmap/endscreens/end_game_animation.h"
#include "worldmap/endscreens/end_prize.h"
#include "worldmap/endscreens/end_screen.h"
#include "worldmap/endscreens/end_screen_window.h"
#include "worldmap/endscreens/player_result_entry.h"
#include "worldmap/endscreens/show_currency_popup_at_end_screen.h"
#include "worldmap/endscreens/voxel_end_screen_window.h"
#include "worldmap/worldmap_types.h"

namespace holdvane {

void RegisterEndscreensTypes() {
    engine::TypeRegistry::Add<EndGameAnimation, ChanceForObject, EndPrize, EndScreen, BattlesEndScreen,
                              ChallengesEndScreen, PlayerResultEntry, EndScreenPlayerListEntry,
                              AddCurrencyRewardAtEndOfGame>();
    // EndScreenWindow derives from VoxelEndScreenWindow and stands after it, so the base is
    // already listed when the derived window is added.
    engine::TypeRegistry::Add<VoxelEndScreenWindow, EndScreenWindow, ShowCurrencyPopupAtEndScreen>();
}

} // namespace holdvane
