#pragma once

#include "level/scripting/custom_element.h"

#include <cstdint>

namespace holdvane {

class MultiplayerCarControllerVoxel;
class PlayerEntity;

/// The match events that a trigger may follow, as bits of a mask.
enum class EventTypes : std::int32_t {
    None = 0,
    OnLevelLoaded = 1,
    OnGameStarted = 2,
    DEPRECATED_OnGameRestart = 4,
    OnGameFinished = 8,
    DEPRECATED_OnLevelPreload = 16,
    OnGreenLights = 32,
    OnCarActivated = 64,
    OnCarDeactivated = 128,
    OnPlayerCarSpawned = 256,
};

/// Applies its actions on the match events of one mask and clears them on those of another: the level loads, the
/// match starts or finishes, the lights go green, the local player changes car or spawns. Two bits are kept only
/// for old levels and follow nothing.
class EventTrigger : public CustomTrigger {
public:
    void InitTrigger() override;
    void ClearTrigger() override;

    std::int32_t eventType = 0;
    std::int32_t eventTypeDeactivate = 0;
    float initDelay = 0;  ///< s, passed on when applying
    float clearDelay = 0; ///< s, passed on when clearing

    static void Describe(engine::TypeBuilder<EventTrigger>& type);

private:
    void Attach(std::int32_t bit, bool apply);
    void Detach(std::int32_t bit, bool apply);
    void Fire(bool apply, TargetObject caller);
    /// A car change of the local player: `activated` passes the new car on, otherwise the old one.
    void CarAssigned(bool apply, bool activated, PlayerEntity& player,
                     const engine::Ref<MultiplayerCarControllerVoxel>& oldCar,
                     const engine::Ref<MultiplayerCarControllerVoxel>& newCar);

    std::int32_t eventTypeMask = 0;
    std::int32_t eventDeactivateTypeMask = 0;
    /// The listeners of each bit, one owner per bit and direction, so that each can be taken away alone.
    struct BitListener : engine::Tracked {};
    BitListener listeners[2][9];
};

void Describe(engine::TypeBuilder<EventTypes>& type);

} // namespace holdvane
