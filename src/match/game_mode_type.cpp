/*
 * Gives each kind of match the text name by which reflection knows it; a kind added to the enum
 * needs its own entry here to have one.
 */
#include "match/game_mode_type.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Describe(engine::TypeBuilder<GameModeType>& type) {
    type.Name("Holdvane.GameModeType");
    type.Value("LastManStanding", GameModeType::LastManStanding)
        .Value("DeathMatch", GameModeType::DeathMatch)
        .Value("Race", GameModeType::Race)
        .Value("Score", GameModeType::Score)
        .Value("Challenge", GameModeType::Challenge)
        .Value("FreeDrive", GameModeType::FreeDrive)
        .Value("DailyChallenge", GameModeType::DailyChallenge);
}

} // namespace holdvane
