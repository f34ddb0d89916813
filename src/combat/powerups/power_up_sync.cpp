/*
 * Keeps a static registry of applied power-ups, mapping a car id or GlobalKey to stacking groups
 * and each group to a tracker. A power-up enters through CheckIfCanApply before it applies and
 * leaves through PowerUpBroadcast while it clears, which also raises the event for listeners.
 * Messages from other peers and the bulk clears find a power-up here and call its own methods, so
 * a clear edits the registry in the middle of the caller's work. For that reason callers hold
 * copied shared pointers and look trackers up again after a clear. The map outlives any one
 * component, so OnStart empties it.
 */
#include "combat/powerups/power_up_sync.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "engine/animation/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/level_element.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/virtual_camera_activator.h"

#include <algorithm>

namespace holdvane {

namespace {

// A power-up without a record falls back to the car's own key. For car 7, a global record gives -2
// and any other scope gives 7.
int KeyOf(const PowerUp& powerUp, int viewID) {
    return powerUp.data && powerUp.data->powerUpScope == PowerUpScope::Global ? PowerUpSync::GlobalKey : viewID;
}

/// Whatever a tracker holds, newest last.
std::vector<std::shared_ptr<PowerUp>> Held(const PowerUpTracker& tracker) {
    // Returns a new vector of shared pointers, so a caller can keep iterating, with the power-ups
    // kept alive, while clears edit the tracker itself.
    if (tracker.canStack)
        return tracker.stackablePowerUps;
    if (tracker.nonstackablePowerUp)
        return {tracker.nonstackablePowerUp};
    return {};
}

} // namespace

// The header declares canStack before data, so the record is read before it is moved from;
// swapping those two declarations would make canStack test an emptied pointer. A null record gives
// a single slot.
PowerUpTracker::PowerUpTracker(std::shared_ptr<const PowerUpData> record)
    : canStack(record && record->stackingAllowed), data(std::move(record)) {}

// The instance -------------------------------------------------------------------------------------------------

PowerUpSync& PowerUpSync::Instance() {
    if (instance)
        return *instance;
    // The scene's own component may be asked for before its OnStart has filled the cached
    // reference; finding it here avoids making a second one.
    if (const auto found = engine::Scenes::FindComponent<PowerUpSync>()) {
        instance = found;
        return *instance;
    }
    engine::LogError("PowerUpSync Created");
    const auto singletons = engine::Scenes::FindWithTag("Singletons");
    engine::SceneObject& object = engine::SceneObject::Create(
        "PowerUpSync", singletons ? singletons->GetTransform() : engine::Ref<engine::Transform>());
    instance = object.AddComponent<PowerUpSync>();
    return *instance;
}

engine::Ref<PowerUpSync> PowerUpSync::Existing() {
    return instance;
}

// The map is static, so entries of an earlier instance could still be in it. They are dropped
// without calling ClearPowerUp.
void PowerUpSync::OnStart() {
    instance = *this;
    carPowerUps.clear();
    MultiplayerInitVoxel::OnNewCarRegistered.Add(this, &PowerUpSync::OnNewCar);
    LevelElementManager::ClearingLevelElements.Add(this, &PowerUpSync::OnLevelReset);
}

void PowerUpSync::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarRegistered.RemoveAll(this);
    LevelElementManager::ClearingLevelElements.RemoveAll(this);
    // If another instance has already taken over the reference, it must survive the destruction of
    // this one.
    if (instance.Get() == this)
        instance = {};
}

// Assigning an empty map also drops whatever an earlier car with the same id still had registered,
// without clearing it.
void PowerUpSync::OnNewCar(MultiplayerCarControllerVoxel& car) {
    carPowerUps[car.myID] = {};
}

void PowerUpSync::OnLevelReset() {
    // The clears come first so that each power-up undoes its effect; stopping routines afterwards
    // also ends any that a clear started on this component.
    ClearAllActivePowerUps();
    StopAllRoutines();
}

// Stacking -----------------------------------------------------------------------------------------------------

bool PowerUpSync::CheckIfCanApply(int key, std::shared_ptr<PowerUp> powerUp) {
    if (!powerUp || !powerUp->data)
        return false;
    // The subscript creates the entry when it is missing. GlobalKey depends on this, as OnNewCar
    // adds entries for car ids only.
    GroupMap& groups = carPowerUps[key];
    const std::string group = powerUp->GetGroup();
    auto found = groups.find(group);
    if (found == groups.end())
        found = groups.emplace(group, PowerUpTracker(powerUp->data)).first;
    PowerUpTracker& tracker = found->second;
    if (tracker.canStack) {
        tracker.stackablePowerUps.push_back(std::move(powerUp));
        return true;
    }
    // This is a copy of the shared pointer, not a reference: the clear below empties the slot, and
    // the copy keeps the old power-up alive until its ClearPowerUp returns.
    if (const auto held = tracker.nonstackablePowerUp) {
        // Only a strictly lower priority is refused. Against a held priority of 5, a new 4 is
        // turned away while a new 5 displaces the old one.
        if (held->data && powerUp->data->Priority < held->data->Priority)
            return false;
        // The displaced one unregisters itself; the tracker is looked up again since the clear may touch the map.
        held->ClearPowerUp();
    }
    // PowerUpBroadcast empties the slot but leaves the tracker in place, which is what lets at()
    // find the group here instead of throwing.
    carPowerUps[key].at(group).nonstackablePowerUp = std::move(powerUp);
    return true;
}

void PowerUpSync::PowerUpBroadcast(int viewID, PowerUp& powerUp, bool enabled) {
    // An application needs no registry work, as CheckIfCanApply has done it, and listeners get the
    // id as passed. For a clear the key is worked out again, so listeners get GlobalKey for a
    // global power-up.
    int key = viewID;
    if (!enabled) {
        key = KeyOf(powerUp, viewID);
        if (const auto groups = carPowerUps.find(key); groups != carPowerUps.end()) {
            if (const auto tracker = groups->second.find(powerUp.GetGroup()); tracker != groups->second.end()) {
                PowerUpTracker& held = tracker->second;
                if (held.canStack) {
                    auto& list = held.stackablePowerUps;
                    // Compares addresses, not ids, because a stack may hold several power-ups of
                    // the same id and only this one is ending.
                    const auto at = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<PowerUp>& entry) {
                        return entry.get() == &powerUp;
                    });
                    if (at != list.end())
                        list.erase(at);
                } else if (held.nonstackablePowerUp.get() == &powerUp) {
                    // A late clear of a displaced power-up must leave its successor in the slot.
                    held.nonstackablePowerUp.reset();
                }
            }
        }
    }
    // The caller must hold its own shared pointer to powerUp: the removal above may have dropped
    // the registry's, and shared_from_this needs a living owner. The event is raised even when
    // nothing was found to remove.
    OnPowerUpBroadcast.Raise(key, powerUp.shared_from_this(), enabled);
}

std::shared_ptr<PowerUp> PowerUpSync::IsPowerUpActive(int viewID, std::string_view id, bool exactID) {
    const auto record = PowerUpDataHandler::GetItem(id);
    if (!record)
        return nullptr;
    const auto groups = carPowerUps.find(viewID);
    if (groups == carPowerUps.end())
        return nullptr;
    // The id is used to find its group, so without exactID the result may be a different power-up
    // that shares the group.
    const auto tracker = groups->second.find(record->GetGroup());
    if (tracker == groups->second.end())
        return nullptr;
    const PowerUpTracker& held = tracker->second;
    // The test is on the record that opened the group, which stays after that power-up is gone. A
    // group opened by A that now holds B passes for A and fails for B.
    if (exactID && (!held.data || held.data->id != id))
        return nullptr;
    if (!held.canStack)
        return held.nonstackablePowerUp;
    // A message about one power-up of a stack means that one, not whichever came first.
    for (const auto& entry : held.stackablePowerUps)
        if (entry && entry->data && entry->data->id == id)
            return entry;
    // No entry has the id, so the oldest one stands for the group: a stack of A then B, asked for
    // C of the same group, gives A.
    return held.stackablePowerUps.empty() ? nullptr : held.stackablePowerUps.front();
}

// Messages of the other peers ----------------------------------------------------------------------------------

void PowerUpSync::PowerUpApply(int playerID, const std::string& powerID, bool apply) {
    if (!apply) {
        // A global power-up is held for the whole match, where its application put it, and maybe beside those of
        // other cars: the clear takes the one that this car applied.
        const auto record = PowerUpDataHandler::GetItem(powerID);
        if (record && record->powerUpScope == PowerUpScope::Global) {
            const auto groups = carPowerUps.find(GlobalKey);
            if (groups == carPowerUps.end())
                return;
            const auto tracker = groups->second.find(record->GetGroup());
            if (tracker == groups->second.end())
                return;
            for (const auto& held : Held(tracker->second))
                if (held && held->viewID == playerID) {
                    // The loop runs over the copy made by Held, so the tracker may change during
                    // this call. Returning at once limits one message to one power-up.
                    held->ClearPowerUp();
                    return;
                }
            return;
        }
        if (const auto held = IsPowerUpActive(playerID, powerID, false))
            held->ClearPowerUp();
        return;
    }
    const auto powerUp = PowerUpDataHandler::GetPowerUpInstance(powerID, playerID);
    if (!powerUp)
        return;
    // Registration has to come before the application: it clears a displaced power-up first, so
    // the old one's undoing cannot cancel the new one's effect.
    if (!CheckIfCanApply(KeyOf(*powerUp, playerID), powerUp))
        return;
    // ApplyPowerUp is called directly, not through BroadcastPowerUp as for a local pickup, because
    // this application was already announced by its sender.
    if (const auto car = MultiplayerInitVoxel::GetCar(playerID))
        powerUp->ApplyPowerUp(car->Object(), playerID);
}

void PowerUpSync::PowerUpUsed(int playerID, const std::string& powerID, bool used) {
    // Only groups under the car's own id are searched. A message that finds its group empty is
    // dropped.
    const auto held = IsPowerUpActive(playerID, powerID, false);
    if (!held)
        return;
    if (used)
        held->UsePowerUp();
    else
        held->UsePowerUpStopped();
}

// Clears -------------------------------------------------------------------------------------------------------

void PowerUpSync::ClearActivePowerUpsOnCarReset(int viewID) {
    // Power-ups held under GlobalKey are not reached by a car's reset or destruction, as only the
    // groups of viewID are visited.
    ClearActivePowerUps(viewID, [](const PowerUpData& record) { return record.clearOnReset; });
}

void PowerUpSync::ClearActivePowerUpsOnCarDestroy(int viewID) {
    ClearActivePowerUps(viewID, [](const PowerUpData& record) { return record.clearOnDestroy; });
}

void PowerUpSync::ClearActivePowerUps(int viewID, const std::function<bool(const PowerUpData&)>& check) {
    const auto groups = carPowerUps.find(viewID);
    if (groups == carPowerUps.end())
        return;
    // Clearing edits the trackers: work from a snapshot, newest first.
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<PowerUp>>>> taken;
    // An empty check selects every group, even one without a record; with a filter, a group
    // without a record is left alone.
    for (const auto& [group, tracker] : groups->second)
        if (!check || (tracker.data && check(*tracker.data)))
            taken.emplace_back(group, Held(tracker));
    for (auto& [group, held] : taken) {
        // The last taken is cleared first.
        std::for_each(held.rbegin(), held.rend(), [](const auto& powerUp) { powerUp->ClearPowerUp(); });
        // The map may have changed during the clears, so iterators from before them are not
        // reused.
        if (const auto again = carPowerUps.find(viewID); again != carPowerUps.end())
            if (const auto tracker = again->second.find(group); tracker != again->second.end()) {
                // Drops whatever is still registered after the clears. The tracker itself stays,
                // so its opening record goes on deciding how the group stacks.
                tracker->second.stackablePowerUps.clear();
                tracker->second.nonstackablePowerUp.reset();
            }
    }
}

void PowerUpSync::ClearAllActivePowerUps() {
    // The keys are copied first because clearing may change the map. GlobalKey is an ordinary key
    // here, so global power-ups are cleared too.
    std::vector<int> keys;
    keys.reserve(carPowerUps.size());
    for (const auto& entry : carPowerUps)
        keys.push_back(entry.first);
    for (const int key : keys)
        ClearActivePowerUps(key, {});
    // Removing the trackers as well lets the next power-up of each group decide anew whether it
    // stacks.
    carPowerUps.clear();
}

void PowerUpSync::ClearData() {
    carPowerUps.clear();
}

void PowerUpSync::PrintPowerUpStatus() {
    for (const auto& [key, groups] : carPowerUps)
        for (const auto& [group, tracker] : groups) {
            // An empty stack prints nothing, while an emptied single slot is reported as having
            // existed before.
            if (tracker.canStack) {
                for (std::size_t i = 0; i < tracker.stackablePowerUps.size(); ++i) {
                    const auto& entry = tracker.stackablePowerUps[i];
                    engine::LogError("Found stackable {} #{}", entry && entry->data ? entry->data->id : "?", i);
                }
            } else if (tracker.nonstackablePowerUp) {
                engine::LogError("Found nonstackable {}", group);
            } else {
                engine::LogError("Existed before, but not present now: {}", group);
            }
        }
}

bool PowerUpSync::ApplyToLocalCar(std::string id) {
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    if (!car)
        return false;
    const auto powerUp = PowerUpDataHandler::GetPowerUpInstance(id, car->myID);
    if (!powerUp)
        return false;
    powerUp->BroadcastPowerUp(car->Object(), true, car->myID);
    // Three outcomes count as success: the power-up applied, another peer drives the car, or the
    // group is held. The last finds power-ups such as TimeBonusPowerUp, which stay held without
    // calling the base application.
    return powerUp->IsApplied() || !powerUp->IsLocallyControlled() || IsPowerUpActive(car->myID, id, false);
}

void PowerUpSync::ClearFromLocalCar(std::string id) {
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    if (!car)
        return;
    auto held = IsPowerUpActive(car->myID, id, false);
    if (!held)
        held = IsPowerUpActive(GlobalKey, id, false);
    // The lookups above match by group and may return a neighbour, so the id is compared before
    // anything is cleared.
    if (held && held->data && held->data->id == id)
        held->BroadcastPowerUp(car->Object(), false, car->myID);
}

int PowerUpSync::LocalCarHeld() const {
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    // Without a car the end iterator is used, so the next test covers both a missing car and a car
    // with no entry.
    const auto groups = car ? carPowerUps.find(car->myID) : carPowerUps.end();
    if (groups == carPowerUps.end())
        return 0;
    // Global power-ups are not counted. A filled single slot plus a stack of two gives 3.
    int count = 0;
    for (const auto& entry : groups->second)
        count += static_cast<int>(Held(entry.second).size());
    return count;
}

float PowerUpSync::CameraFieldOfView() const {
    const auto camera = VirtualCameraActivator::GetCamera();
    return camera ? camera->lens.fieldOfView : 0.f;
}

void PowerUpSync::Describe(engine::TypeBuilder<PowerUpSync>& type) {
    type.Base<engine::Component>();
    type.Command("ApplyToLocalCar", &PowerUpSync::ApplyToLocalCar);
    type.Command("ClearFromLocalCar", &PowerUpSync::ClearFromLocalCar);
    type.Command("LocalCarHeld", &PowerUpSync::LocalCarHeld);
    type.Command("CameraFieldOfView", &PowerUpSync::CameraFieldOfView);
}

} // namespace holdvane
