#pragma once

#include "combat/powerups/power_up.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "foundation/util/object_reference.h"

#include <memory>
#include <vector>

namespace holdvane {

class AttachmentData;
class ICarWeapon;

/// The record of a power-up that mounts guns: the weapon templates by id, which the anchors name as their users.
class WeaponPowerUpData : public PowerUpData {
public:
    using TemplateReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::SceneObject>>;
    TemplateReferences references{false};

    static void Describe(engine::TypeBuilder<WeaponPowerUpData>& type);
};
class CannonPowerUpData : public WeaponPowerUpData {
public:
    static void Describe(engine::TypeBuilder<CannonPowerUpData>& type);
};
class LauncherPowerUpData : public WeaponPowerUpData {
public:
    static void Describe(engine::TypeBuilder<LauncherPowerUpData>& type);
};
class RamPowerUpData : public WeaponPowerUpData {
public:
    static void Describe(engine::TypeBuilder<RamPowerUpData>& type);
};

/// Mounts one gun per anchor of its record on the car's voxel body, where the anchor's point of the body's bounds
/// meets the named face; the guns grow into view over 1 s, and each use fires every mounted gun, one charge per gun
/// that fired. A clear detaches them, shrinks them over 0.5 s and sends them back to their pools. The power-up is
/// registered as applied only once the last gun is in place; a gun whose face has no voxel is left off, and when
/// that is the last one the power-up is never applied. Online, only the device that drives the car fires.
class WeaponPowerUp : public PowerUp {
public:
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;
    bool UsePowerUp() override;
    /// Charges are spent per gun that fired, not per use.
    void UsePowerUpCharge() override {}

    /// One gun's charge: `useAmount` off, refilling restarted, and a clear when it empties a power-up that asks.
    void UseCharge();
    void Show();
    void Hide();

    /// The guns mounted now, by anchor; an entry may be empty.
    const std::vector<engine::Ref<ICarWeapon>>& Weapons() const { return weapons; }

    engine::Vector3 hiddenSize{0};
    engine::Vector3 defaultSize{1};
    static constexpr float ShowTime = 1;    ///< s
    static constexpr float HideTime = 0.5f; ///< s

protected:
    void InitWeapons();
    void GetWeapons();
    /// The main-thread step after anchor `index`'s search; dropped when the power-up was cleared meanwhile.
    void PlaceWeapon(std::size_t index, const std::shared_ptr<class FindClosestPointOnBoundsOperation>& search,
                     int generation);

    static engine::Routine ShowAnimation(std::weak_ptr<WeaponPowerUp> weak);
    static engine::Routine HideAnimation(std::weak_ptr<WeaponPowerUp> weak);

    std::vector<engine::Ref<ICarWeapon>> weapons;
    std::vector<std::shared_ptr<AttachmentData>> attachments;
    std::shared_ptr<const WeaponPowerUpData> weaponData;
    engine::Routine showRoutine, hideRoutine;
    /// Goes up at every clear, so that searches started before it come to nothing.
    int generation = 0;
};

class CannonPowerUp : public WeaponPowerUp {};
class LauncherPowerUp : public WeaponPowerUp {};
class RamPowerUp : public WeaponPowerUp {};

} // namespace holdvane
