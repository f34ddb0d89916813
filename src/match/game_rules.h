#pragma once

#include "match/game_mode_type.h"

namespace holdvane {

/// The rules of the running game mode.
class GameRules {
public:
    static GameModeType GetGameModeType() { return gameModeType; }
    static void SetGameModeType(GameModeType type) { gameModeType = type; }

private:
    // TODO(multiplayer): the networked session object holds the mode, so that every peer plays by the master's.
    static inline GameModeType gameModeType = GameModeType::Race;
};

} // namespace holdvane
