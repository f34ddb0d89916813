#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class MultiplayerCarControllerVoxel;
class PowerUp;
class PowerUpData;

/// What one car holds in one stacking group. The record of the power-up that opened it decides for the rest of the
/// level whether the group keeps a list or a single slot, and is what the clear filters test.
struct PowerUpTracker {
    explicit PowerUpTracker(std::shared_ptr<const PowerUpData> record);

    std::vector<std::shared_ptr<PowerUp>> stackablePowerUps; ///< in order of application
    std::shared_ptr<PowerUp> nonstackablePowerUp;
    bool canStack = false;
    std::shared_ptr<const PowerUpData> data;
};

/// The match's registry of applied power-ups: per car and stacking group what is held, the stacking decision,
/// the clears at a car's reset or destruction and at the level's reset, one event for the HUD on every
/// application and clear, the host of every power-up's routines, and the power-ups announced by other peers.
/// Power-ups of the whole match are held under `GlobalKey`. One instance, on its own object in the match scene.
class PowerUpSync : public engine::Component {
public:
    static constexpr int GlobalKey = -2;

    /// The instance; one is made (and complained about) when the scene has none.
    static PowerUpSync& Instance();
    /// The instance when there is one; never makes one.
    static engine::Ref<PowerUpSync> Existing();
    static bool Exists() { return static_cast<bool>(Existing()); }

    /// Whether `powerUp` may be held under `key` (the car id, or `GlobalKey`): a stacking group always takes it;
    /// a single slot takes it when its priority is at least the held one's, clearing that one first. An accepted
    /// power-up is registered here, before it applies.
    static bool CheckIfCanApply(int key, std::shared_ptr<PowerUp> powerUp);
    /// Every power-up calls this when it has applied and while it clears; a clear unregisters it.
    static void PowerUpBroadcast(int viewID, PowerUp& powerUp, bool enabled);
    /// The power-up that holds the group of `id` for `viewID` (passed as it is: -2 for global ones). With `exactID`
    /// only a group opened by that very id; the held power-up of that id is preferred over the group's first.
    static std::shared_ptr<PowerUp> IsPowerUpActive(int viewID, std::string_view id, bool exactID);

    /// An application or clear announced by another peer, for a car it controls; never announced again.
    static void PowerUpApply(int playerID, const std::string& powerID, bool apply);
    /// A use announced by any peer, this one included.
    static void PowerUpUsed(int playerID, const std::string& powerID, bool used);

    static void ClearActivePowerUpsOnCarReset(int viewID);
    static void ClearActivePowerUpsOnCarDestroy(int viewID);
    /// Clears the power-ups of the groups whose opening record passes `check`, and empties those groups.
    static void ClearActivePowerUps(int viewID, const std::function<bool(const PowerUpData&)>& check);
    /// Clears everything held, then forgets every group.
    static void ClearAllActivePowerUps();
    /// Forgets every group without clearing anything.
    static void ClearData();
    static void PrintPowerUpStatus();

    // Commands for trying power-ups out in a running match.

    /// Applies the power-up of that id to the local player's car as a pickup would; false when it did not apply.
    bool ApplyToLocalCar(std::string id);
    /// Clears the held power-up of that id from the local player's car, or from the match for a global one.
    void ClearFromLocalCar(std::string id);
    /// How many power-ups the local player's car holds, its own jump and nitro included.
    int LocalCarHeld() const;
    /// Degrees: the field of view of the gameplay camera; 0 without one.
    float CameraFieldOfView() const;

    /// The groups each car holds, by car id and group name.
    using GroupMap = std::map<std::string, PowerUpTracker>;
    static const std::map<int, GroupMap>& CarPowerUps() { return carPowerUps; }

    /// The car id, the power-up, and whether it was applied (else cleared).
    static inline engine::Event<int, std::shared_ptr<PowerUp>, bool> OnPowerUpBroadcast;

    static void Describe(engine::TypeBuilder<PowerUpSync>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnNewCar(MultiplayerCarControllerVoxel& car);
    void OnLevelReset();

    static inline engine::Ref<PowerUpSync> instance;
    static inline std::map<int, GroupMap> carPowerUps;
};

} // namespace holdvane
