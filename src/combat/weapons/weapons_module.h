#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>

namespace holdvane {

class WeaponPowerUp;
class WeaponsConfigNode;

/// Reads the weapons configuration once, resolves the physics layers that projectiles and bombs test against, and
/// makes one shared pool of 30 copies per configured projectile each time the match scene has loaded, so that
/// firing never loads or creates objects. The layer numbers stay -1, matching no layer, until it has initialized.
class WeaponsModule : public Velmoran::DelayedCoreModule {
public:
    ~WeaponsModule() override;

    void Initialize() override;
    /// One static pool per projectile of the configuration; nothing without a configuration.
    void CreateProjectileSpawners();

    /// The gun power-up that the local player's car holds now, or null; for the driver of scenarios and tools.
    static std::shared_ptr<WeaponPowerUp> LocalPlayersWeapon();
    /// Uses it as its button does. In a match on one machine, false unless that cost a charge (no gun, a cooldown,
    /// an EMP or a wrecked car keep it from firing); online, whether the use was sent.
    static bool FireLocalPlayersWeapon();
    /// Its charges; -1 when there is none.
    static float LocalPlayersWeaponCharges();
    /// The power-up of that id offered to the local player's car, as a pickup offers it; false without a car or
    /// for an unknown id.
    static bool GiveLocalPlayerPowerUp(std::string id);
    /// Uses the local player's power-up of that id as its button does; false when the car holds none.
    static bool UseLocalPlayerPowerUp(std::string id);

    static inline int DestructibleLayer = -1;
    static inline int Destructible2Layer = -1;
    static inline int CarLayer = -1;
    static inline int ProjectileLayer = -1;
    static inline WeaponsModule* Instance = nullptr;

    /// Copies made ahead in each projectile pool.
    static constexpr int ProjectilePoolSize = 30;

    std::shared_ptr<WeaponsConfigNode> config;

    static void Describe(engine::TypeBuilder<WeaponsModule>& type);
};

} // namespace holdvane
