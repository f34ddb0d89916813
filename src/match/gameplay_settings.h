#pragma once

#include <memory>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// Whether the next match is played alone (with bots) or online.
enum class GameplayType { Singleplayer = 0, Multiplayer = 1 };

/// What the next match is played with, kept in the player's data so that it lasts across runs. Each value is bound
/// to its stored property on first use; before the player's data is up it lives in memory only.
class GameplaySettings {
public:
    /// The car of the next match, "vehicleType"; "" by default.
    static Velmoran::SmartProperty<std::string>& VehicleType();
    /// "gameplayType"; `Singleplayer` by default.
    static Velmoran::SmartProperty<GameplayType>& Gameplay();

    /// Binds the values again, for a restart of the framework.
    static void Reset();

private:
    static inline std::shared_ptr<Velmoran::SmartProperty<std::string>> vehicleType;
    static inline std::shared_ptr<Velmoran::SmartProperty<GameplayType>> gameplayType;
};

} // namespace holdvane
