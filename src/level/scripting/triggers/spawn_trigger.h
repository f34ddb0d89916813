#pragma once

#include "level/scripting/custom_element.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class CustomObject;
class SpawnModification;

enum class SpawnActionType : std::int32_t { None = 0, Apply = 1, Clear = 2 };

/// How a spawn trigger follows one spawn action: which tiers count, which names count on the last tier, and what
/// each of the action's six events does.
class SpawnerParameters : public engine::Tracked {
public:
    /// A report of the spawn action; raises `Apply` or `Clear` for objects that pass the tier filter.
    void OnApply(int tier, TargetObject object);
    void OnClear(int tier, TargetObject object);
    /// Makes `tiers` exactly as long as the action's tier count, new flags off.
    void UpdateTiers();

    std::optional<std::vector<bool>> tiers;
    std::optional<std::vector<std::string>> objectNames;
    SpawnActionType onSpawn = SpawnActionType::None;
    SpawnActionType onPreSpawn = SpawnActionType::None;
    SpawnActionType onDespawn = SpawnActionType::None;
    SpawnActionType onPreDespawn = SpawnActionType::None;
    SpawnActionType onCollected = SpawnActionType::None;
    SpawnActionType onTriggered = SpawnActionType::None;

    engine::Event<TargetObject> Apply;
    engine::Event<TargetObject> Clear;
    std::shared_ptr<SpawnModification> mod;

    static void Describe(engine::TypeBuilder<SpawnerParameters>& type);

private:
    bool Passes(int tier, const TargetObject& object, bool clearing) const;
};

/// Fires for what spawn actions of its own object place, remove and see collected.
class SpawnTrigger : public CustomTrigger {
public:
    void InitTrigger() override;
    void ClearTrigger() override;
    void Serialize() override { CustomTrigger::Serialize(); }
    /// Keeps one parameter entry per listed spawn action, and drops the others.
    void RefreshParameters();
    void RefreshParametersTiers();

    std::optional<std::vector<std::string>> spawnerIDs;
    float initDelay = 0;  ///< s
    float clearDelay = 0; ///< s
    std::map<std::string, std::shared_ptr<SpawnerParameters>> parameters;

    // Not stored.
    std::vector<std::shared_ptr<SpawnModification>> spawnModifications;

    static void Describe(engine::TypeBuilder<SpawnTrigger>& type);

private:
    void Resolve();
    void Fire(bool apply, TargetObject object);
};

void Describe(engine::TypeBuilder<SpawnActionType>& type);

/// The spawn actions of `spawner` with these ids, in their order; ids without one are skipped.
std::vector<std::shared_ptr<SpawnModification>> ResolveSpawnActions(const CustomObject* spawner,
                                                                    const std::optional<std::vector<std::string>>& ids);
/// The editor's upkeep of per-spawner records: one record per listed, resolved spawn action, sized to its tiers.
void RefreshSpawnerParameters(const std::optional<std::vector<std::string>>& ids,
                              const std::vector<std::shared_ptr<SpawnModification>>& actions,
                              std::map<std::string, std::shared_ptr<SpawnerParameters>>& parameters);

} // namespace holdvane
