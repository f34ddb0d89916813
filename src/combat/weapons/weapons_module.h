#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>

namespace holdvane {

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
