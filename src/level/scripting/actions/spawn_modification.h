#pragma once

#include "level/scripting/custom_element.h"

#include <cstdint>

namespace holdvane {

/// The action that fills the points of a spawn pattern with pooled templates and takes them away again. What it
/// places, removes and sees collected it reports with the tier of the pattern chain the object belongs to: 0 for
/// its own object, the last tier for the placed objects.
class SpawnModification : public CustomAction {
public:
    /// The pattern levels plus one.
    std::int32_t GetTiersCount() const { return objectsTier + 1; }

    void OnPreSpawned(int tier, TargetObject object) { PreSpawned.Raise(tier, object); }
    void OnSpawned(int tier, TargetObject object) { Spawned.Raise(tier, object); }
    void OnPreDespawned(int tier, TargetObject object) { PreDespawned.Raise(tier, object); }
    void OnDespawned(int tier, TargetObject object) { Despawned.Raise(tier, object); }
    void OnCollected(TargetObject object) { Collected.Raise(spawnTier, object); }
    void OnTriggered(TargetObject object) { Triggered.Raise(spawnTier, object); }

    engine::Event<int, TargetObject> PreSpawned;
    engine::Event<int, TargetObject> Spawned;
    engine::Event<int, TargetObject> PreDespawned;
    engine::Event<int, TargetObject> Despawned;
    engine::Event<int, TargetObject> Collected;
    engine::Event<int, TargetObject> Triggered;

    /// The number of pattern levels; the index of the last tier.
    std::int32_t objectsTier = 1;
    /// The tier reported with placed objects.
    std::int32_t spawnTier = 1;

    static void Describe(engine::TypeBuilder<SpawnModification>& type);
};

// TODO(level): the pattern, sequence and pool work of the spawn action, and its stored fields.

} // namespace holdvane
