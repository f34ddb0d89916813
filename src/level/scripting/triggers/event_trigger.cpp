/*
 * Turns level, match and car events into apply or clear calls on `mySpawner`. InitTrigger walks
 * two bit masks, one for applying and one for clearing, and Attach subscribes a listener for the
 * set bits that have an event; ClearTrigger walks them again and Detach removes those listeners.
 * The subscriptions end in Fire, car changes going through CarAssigned first. In preview mode the
 * events come from VoxelLevelElementContainer instead of the running game.
 */
#include "level/scripting/triggers/event_trigger.h"

#include "engine/scene/scene_object.h"
#include "hud/start_lights.h"
#include "level/scripting/custom_object.h"
#include "level/voxel_level_element_container.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"

#include <bit>

namespace holdvane {

namespace {

// Covers bits 1 to 256, that is 1 << 0 to 1 << 8. It must match the second dimension of
// `listeners`; a new event bit needs both raised.
constexpr int BitCount = 9;

// Expects exactly one set bit: 64 gives 6. Zero would give 32, beyond the end of `listeners`, but
// the loops below pass only 1 << index.
int IndexOfBit(std::int32_t bit) {
    return std::countr_zero(static_cast<std::uint32_t>(bit));
}

/// The match manager's event of a bit; null for the bits that it does not raise.
engine::Event<>* ManagerEvent(GameManager& match, std::int32_t bit) {
    // Attach and Detach use the result without a null check, so the cases here must cover the
    // three that those methods send to it.
    switch (static_cast<EventTypes>(bit)) {
    case EventTypes::OnLevelLoaded: return &match.LevelLoaded;
    case EventTypes::OnGameStarted: return &match.GameStarted;
    case EventTypes::OnGameFinished: return &match.GameFinished;
    default: return nullptr;
    }
}

/// The level preview's stand-in for a bit.
engine::Event<>* PreviewEvent(std::int32_t bit) {
    // The bits without a case, such as OnGameFinished and the car events, are not followed in
    // preview mode.
    switch (static_cast<EventTypes>(bit)) {
    case EventTypes::OnLevelLoaded: return &VoxelLevelElementContainer::LevelLoaded;
    case EventTypes::OnGameStarted: return &VoxelLevelElementContainer::GameStarted;
    case EventTypes::OnGreenLights: return &VoxelLevelElementContainer::GreenLights;
    default: return nullptr;
    }
}

} // namespace

void EventTrigger::InitTrigger() {
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    // Without its target object the trigger stays uninitialized, and so it listens to nothing it could not undo.
    if (!Initialized)
        return;
    eventTypeMask = eventType;
    eventDeactivateTypeMask = eventTypeDeactivate;
    for (int index = 0; index < BitCount; ++index) {
        const std::int32_t bit = 1 << index;
        // A mask of 33 is 1 + 32, so it attaches at index 0 (OnLevelLoaded) and index 5
        // (OnGreenLights).
        if (eventTypeMask & bit)
            Attach(bit, true);
    }
    // A bit may be in both masks. It then gets a second listener from the other row, and one event
    // both applies and clears.
    for (int index = 0; index < BitCount; ++index) {
        const std::int32_t bit = 1 << index;
        if (eventDeactivateTypeMask & bit)
            Attach(bit, false);
    }
}

void EventTrigger::ClearTrigger() {
    if (!Initialized)
        return;
    // A repeated call stops at the check above, and a later InitTrigger can subscribe again.
    Initialized = false;
    eventTypeMask = eventType;
    eventDeactivateTypeMask = eventTypeDeactivate;
    for (int index = 0; index < BitCount; ++index) {
        const std::int32_t bit = 1 << index;
        if (eventTypeMask & bit)
            Detach(bit, true);
        if (eventDeactivateTypeMask & bit)
            Detach(bit, false);
    }
}

void EventTrigger::Fire(bool apply, TargetObject caller) {
    // The direction also picks the delay. With no spawner the event is dropped.
    if (mySpawner)
        mySpawner->TriggerActionIDs(*this, apply, std::move(caller), apply ? initDelay : clearDelay);
}

void EventTrigger::CarAssigned(bool apply, bool activated, PlayerEntity& player,
                               const engine::Ref<MultiplayerCarControllerVoxel>& oldCar,
                               const engine::Ref<MultiplayerCarControllerVoxel>& newCar) {
    // Car assignments are reported for other players too; those must not fire this trigger.
    if (!player.IsLocalPlayer())
        return;
    // The car that came in for an activation, the one that went out for a deactivation, whichever mask the bit is
    // in.
    const auto& car = activated ? newCar : oldCar;
    // A missing car does not stop the trigger: it still fires, with an empty target.
    Fire(apply, car ? TargetObject(car->Object()) : TargetObject());
}

void EventTrigger::Attach(std::int32_t bit, bool apply) {
    // The address of this element is the subscription key. Detach must compute the same one from
    // `bit` and `apply`, or the listener would stay on the event.
    BitListener* owner = &listeners[apply ? 0 : 1][IndexOfBit(bit)];
    const auto fire = [this, apply] { Fire(apply, {}); };
    // Preview mode returns before the switch, so neither the game manager nor the multiplayer
    // events are touched.
    if (CustomObject::PreviewMode) {
        if (engine::Event<>* source = PreviewEvent(bit))
            source->Add(owner, fire);
        return;
    }
    switch (static_cast<EventTypes>(bit)) {
    case EventTypes::OnLevelLoaded:
    case EventTypes::OnGameStarted:
    case EventTypes::OnGameFinished:
        // With no game manager at this moment the bit is left unattached, and nothing here tries
        // again later.
        if (const auto match = GameManager::Instance())
            ManagerEvent(*match, bit)->Add(owner, fire);
        break;
    case EventTypes::OnGreenLights: StartLights::OnGreenLights.Add(owner, fire); break;
    case EventTypes::OnCarActivated:
    case EventTypes::OnCarDeactivated: {
        // Both car bits follow the same event, so the bit is turned into a flag that tells
        // CarAssigned which of the two cars to pass on.
        const bool activated = bit == static_cast<std::int32_t>(EventTypes::OnCarActivated);
        MultiplayerInitVoxel::OnNewCarAssigned.Add(
            owner, [this, apply, activated](PlayerEntity& player, MultiplayerInitVoxel::CarRef oldCar,
                                            MultiplayerInitVoxel::CarRef newCar) {
                CarAssigned(apply, activated, player, oldCar, newCar);
            });
        break;
    }
    case EventTypes::OnPlayerCarSpawned: MultiplayerInitVoxel::LocalPlayerSpawned.Add(owner, fire); break;
    // The two deprecated bits end here and subscribe to nothing.
    default: break;
    }
}

void EventTrigger::Detach(std::int32_t bit, bool apply) {
    BitListener* owner = &listeners[apply ? 0 : 1][IndexOfBit(bit)];
    if (CustomObject::PreviewMode) {
        if (engine::Event<>* source = PreviewEvent(bit))
            source->RemoveAll(owner);
        return;
    }
    switch (static_cast<EventTypes>(bit)) {
    case EventTypes::OnLevelLoaded:
    case EventTypes::OnGameStarted:
    case EventTypes::OnGameFinished:
        if (const auto match = GameManager::Instance())
            ManagerEvent(*match, bit)->RemoveAll(owner);
        break;
    case EventTypes::OnGreenLights: StartLights::OnGreenLights.RemoveAll(owner); break;
    // Both car bits share one removal, yet only the listener of `bit` goes: the other bit has its
    // own owner on the same event.
    case EventTypes::OnCarActivated:
    case EventTypes::OnCarDeactivated: MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(owner); break;
    case EventTypes::OnPlayerCarSpawned: MultiplayerInitVoxel::LocalPlayerSpawned.RemoveAll(owner); break;
    default: break;
    }
}

void Describe(engine::TypeBuilder<EventTypes>& type) {
    type.Name("Holdvane.EventTypes");
    type.Value("None", EventTypes::None)
        .Value("OnLevelLoaded", EventTypes::OnLevelLoaded)
        .Value("OnGameStarted", EventTypes::OnGameStarted)
        .Value("DEPRECATED_OnGameRestart", EventTypes::DEPRECATED_OnGameRestart)
        .Value("OnGameFinished", EventTypes::OnGameFinished)
        .Value("DEPRECATED_OnLevelPreload", EventTypes::DEPRECATED_OnLevelPreload)
        .Value("OnGreenLights", EventTypes::OnGreenLights)
        .Value("OnCarActivated", EventTypes::OnCarActivated)
        .Value("OnCarDeactivated", EventTypes::OnCarDeactivated)
        .Value("OnPlayerCarSpawned", EventTypes::OnPlayerCarSpawned);
}

// The working masks and the listeners are not registered, as InitTrigger fills them from these
// fields.
void EventTrigger::Describe(engine::TypeBuilder<EventTrigger>& type) {
    type.Name("Holdvane.EventTrigger");
    type.Base<CustomTrigger>();
    type.Field("eventType", &EventTrigger::eventType);
    type.Field("eventTypeDeactivate", &EventTrigger::eventTypeDeactivate);
    type.Field("initDelay", &EventTrigger::initDelay);
    type.Field("clearDelay", &EventTrigger::clearDelay);
}

} // namespace holdvane
