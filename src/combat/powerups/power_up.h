#pragma once

#include "combat/powerups/power_up_data.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace engine {
class ParticleSystem;
class Rigidbody;
class SceneObject;
class VirtualCamera;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class FindClosestPointOnBoundsOperation;
class FixedTransitionUser;
class JumpEffect;
class PowerUpButton;
class PowerUpIcon;
class MultiplayerCarControllerVoxel;
class SceneObjectReference;
class SpawnManager;

/// The car's jump: how hard it throws the car off the ground.
class JumpPowerUpData : public PowerUpData {
public:
    float jumpStrength = 2; ///< times the global jump multiplier, m/s² for one physics step

    static void Describe(engine::TypeBuilder<JumpPowerUpData>& type);
};

/// The car's nitro: how hard and how long it pushes.
class DrivetrainPowerUpData : public PowerUpData {
public:
    float nitroAmount = 200;
    float nitroStrength = 20;
    /// The share of the push that the car's nitro upgrades do not change.
    float baseUpgradeValue = 0.5f;
    /// The template of one exhaust fume; its path names the fumes' pool. Two fumes sit at anchors 0 and 1.
    std::string fumesReference;
    std::string carTrail = "CarTrail"; ///< the particle along the body while boosting

    static void Describe(engine::TypeBuilder<DrivetrainPowerUpData>& type);
};

/// One application of a power-up to one car, sharing its record. The base keeps the life cycle (apply, time-out,
/// clear), the charges (a use spends them, a refill brings them back, a cooldown blocks uses for a while), the
/// collection counts and the announcement to the other peers; behaviours add their effect and call the base part.
///
/// Always held by `shared_ptr`: the registry holds it while it is applied, and a routine that may clear it keeps it
/// alive to its end. Its routines run on the registry's object (on the car where no registry is in the scene) and
/// stop with the level.
class PowerUp : public std::enable_shared_from_this<PowerUp> {
public:
    virtual ~PowerUp();

    /// Charges from the record; also runs for the throw-away objects of pre-warming.
    virtual void Initialize();
    /// Binds the power-up to the car of `target`, counts it, registers it with the HUD and starts its time-out and
    /// refill; false when `target` is no car.
    virtual bool ApplyPowerUp(engine::SceneObject& target, int viewID);
    /// Stops the time-out and cooldown and unregisters it. The refill runs out by itself.
    virtual void ClearPowerUp();
    /// The use starts; false when it was refused (paused, no charges).
    virtual bool UsePowerUp();
    /// A held use ends.
    virtual void UsePowerUpStopped() {}
    /// Spends one use's charges and starts refilling; a depleting use clears a power-up that asks for it.
    virtual void UsePowerUpCharge();
    /// Adds charges now, never beyond the record's maximum.
    virtual void InstantReplenish(float value);

    /// The way every local source applies or clears a power-up: the registry may refuse an application; the
    /// controlling peer announces the change to the others.
    virtual void BroadcastPowerUp(engine::SceneObject& target, bool apply, int viewID);
    /// Uses it unless it is cooling down or the car is dead or stunned; online through the session, which runs it
    /// on every peer.
    virtual void BroadcastPowerUpUse();
    virtual void BroadcastPowerUpUseStopped();

    /// Charges left over the record's maximum; 1 for a power-up that never runs out.
    float GetFill() const;
    /// The stacking group of its base type.
    std::string GetGroup() const;
    /// Whether its car is simulated on this peer (the local player's car or a bot run here). A car that takes no
    /// part in a session counts as simulated here.
    bool IsLocallyControlled();
    /// Whether it belongs to the local player's car.
    bool IsLocalPlayers() const;
    bool IsApplied() const { return isApplied; }
    bool IsTimingOut() const { return static_cast<bool>(myTimeOut); }

    /// The HUD button that shows it; the panel attaches it, a clear lets go of it.
    void AttachButton(PowerUpButton& button);
    /// Shows the ring on its button, with marks between whole charges; hides it for one without limit.
    void ShowOnButton();
    /// The button's ring follows the charges.
    void RefreshButtonFill();
    /// The HUD icon whose timer this power-up's time-out drives.
    void AttachIcon(PowerUpIcon& icon);

    std::shared_ptr<const PowerUpData> data;
    /// The car id; -1 for a power-up made without a car.
    int viewID = -1;
    float amount = 0;
    bool limitless = false;
    bool isOnCooldown = false;

    /// Refills in steps of `rate` every `interval` s after `delay` s, for at most `timeLimit` s (0: no limit) and
    /// `amountLimit` charges in all (0: no limit); with `stopOnMaxCharge` it ends when full. Started through `Host`.
    /// Whichever refill ends, the automatic one is forgotten with it, so that the next use starts a new one.
    engine::Routine Replenish(float interval, float rate, float delay, float timeLimit, float amountLimit,
                              bool stopOnMaxCharge);
    /// Runs `routine` on the registry's host; on the car when no registry is in the scene.
    engine::Routine Host(engine::Routine routine);
    /// Shows the record's `displayTextLocale` as a floating text, at the next of five places round the screen's
    /// centre (the first again once no floating text shows); nothing for a record without one. Nothing calls it.
    void ApplyText();
    /// The place the next text goes to, 0 to 4.
    static int NextTextPlace() { return posIndex; }

protected:
    void ApplyTimeOut();
    void StartBaseReplenish();
    /// The cooldown overlay of its button: shown with `fraction` of the cooldown left, or hidden.
    void ShowCooldown(bool on, float fraction);
    /// The timer of its icon: `fraction` of the time left, while this power-up owns the icon.
    void ShowTimer(float fraction);
    void StartCooldown();
    /// What one replenish step of `rate` adds.
    virtual float ReplenishStep(float rate) const { return rate; }

    static inline int posIndex = 0;
    engine::Routine TimeOut();
    engine::Routine Cooldown();
    /// Counts `value` under `type` for the car, only where the car is simulated: the count travels to the others.
    void Count(std::string_view type, float value = 1);
    /// Finds the car's components from `target`, or by the car id.
    bool FindCar(engine::SceneObject* target, int id);

    engine::Ref<engine::SceneObject> target;
    engine::Ref<MultiplayerCarControllerVoxel> car;
    engine::Ref<CarVoxelCollision> collision;
    engine::Ref<engine::Rigidbody> rb;
    engine::Routine baseReplenish, myTimeOut, myCooldown;
    engine::Ref<PowerUpButton> buttonAttachedTo;
    engine::Ref<PowerUpIcon> icon;
    bool isApplied = false;
    bool isLocallyControlled = false;
};

/// A power-up's record as the kind that its type reads, or null when its record is of another kind.
template <class Record>
const Record* RecordOf(const PowerUp& powerUp) {
    return dynamic_cast<const Record*>(powerUp.data.get());
}

/// The car's own jump: each use throws the car away from the ground, against its gravity.
class JumpPowerUp : public PowerUp {
public:
    JumpPowerUp();
    ~JumpPowerUp() override;
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    bool UsePowerUp() override;

    /// The record's strength times the global jump multiplier.
    float jumpStrength = 0;
    std::unique_ptr<JumpEffect> effect;
};

/// The car's own nitro: while held, the car is pushed forward every frame and charges drain; the push fades with
/// speed and grows with the car's nitro upgrades. It also owns how boosting looks and sounds: two exhaust fumes at
/// the rear, a trail along the body, the start and loop sounds, and for the local player a wider field of view.
class DrivetrainPowerUp : public PowerUp {
public:
    ~DrivetrainPowerUp() override;
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    bool UsePowerUp() override;
    void UsePowerUpStopped() override;
    void ClearPowerUp() override;
    /// One frame of boost.
    void AddBoost();
    /// The strength of one frame of push at `speed` m/s, as an acceleration (m/s²).
    float PushStrength(float speed) const;
    /// The loudness that follows the camera's widening: 0 at the normal field of view, 1 at 15 degrees wider.
    float Volume(float fieldOfView) const;
    void PlayNitroSound();
    void StopNitroSound();
    /// The trail's particles per metre; nothing without a trail.
    void SetEmissionRate(float value);
    /// Silences the local player's nitro, as when the player has finished.
    static void StopPlayersNitro();

    /// m/s at which the push has faded to its floor of 5 percent.
    float maxSpeed = 130;
    bool pressed = false;
    /// Boosted frames since the last press, for the pedal's fire and for tests.
    int boostedFrames = 0;
    /// The car is the local player's and a gameplay camera exists: boosting widens its view.
    bool affectCamera = false;
    /// Degrees: the camera's normal field of view, read from the camera.
    float lensFieldOfView = 50;
    bool soundIsPlaying = false;
    /// The screen's speed lines and lens bend while the local player's car boosts.
    std::shared_ptr<FixedTransitionUser> speedLines, lensBend;
    /// The widest the view opens while boosting, degrees.
    static constexpr float boostFieldOfView = 65;

    /// The nitro of the local player's car; empty once that power-up is gone.
    static inline std::weak_ptr<DrivetrainPowerUp> playersNitro;

protected:
    float ReplenishStep(float rate) const override;

private:
    engine::Routine NitroRoutine();
    void PlaceFumes(engine::SceneObject& on);
    /// Moves the fumes onto the body's rear surface once a voxel worker has found it.
    void SeatFumesOnBody(engine::SceneObject& on);
    void ApplyFumeSeat(engine::SceneObject& on, const FindClosestPointOnBoundsOperation& found);
    void ReleaseFumes();
    void AttachTrail();
    void ReleaseTrail();
    engine::VirtualCamera* Camera() const;

    engine::Routine nitroInstance;
    bool wasCleared = false;
    engine::Ref<engine::VirtualCamera> camera;
    engine::Ref<SpawnManager> nitroSpawner;
    std::array<engine::Ref<engine::SceneObject>, 2> nitroFumes;
    std::array<engine::Ref<engine::ParticleSystem>, 2> parts;
    /// Counts placements, so that a late search result for fumes since released is dropped.
    int fumePlacement = 0;
    engine::Ref<engine::SceneObject> particle;
    SceneObjectReference* reference = nullptr;
    std::shared_ptr<Velmoran::Audio::ICoreAudioSource> sndNitroStart, sndNitroLoop;
};

} // namespace holdvane
