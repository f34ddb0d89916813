#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The kinds of match. The numbers are stored and sent between peers.
enum class GameModeType {
    LastManStanding = 0,
    DeathMatch = 1,
    Race = 2,
    Score = 3,
    Challenge = 4,
    FreeDrive = 5,
    DailyChallenge = 6
};

void Describe(engine::TypeBuilder<GameModeType>& type);

} // namespace holdvane
