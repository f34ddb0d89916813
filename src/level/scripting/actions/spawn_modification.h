#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/routine.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/patterns/spawn_pattern.h"
#include "level/scripting/patterns/spawn_sequence.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class SpawnManager;

/// One template that a spawn action can place.
struct SpawnData {
    engine::Ref<engine::SceneObject> spawnObject; ///< loaded from `spawnPath`; not stored
    engine::Ref<SpawnManager> spawnManager;       ///< the template's pool; not stored
    std::string spawnPath;
    /// Copies made ahead; -1 is an equal share of what the action can place.
    float preSpawnCnt = -1;

    static void Describe(engine::TypeBuilder<SpawnData>& type);
};

/// What a trigger may change of one apply: "SpawnAmount", "MinimumRequired", "SpawnInterval", "CountEmpty" and
/// "SpawnSequence". A key that is missing or of another kind leaves the action's own value.
class SpawnModificationParameters : public CustomElementParameters {
public:
    static void Describe(engine::TypeBuilder<SpawnModificationParameters>& type);
};

/// The action that fills the points of a spawn pattern with pooled templates and takes them away again. What it
/// places, removes and sees collected it reports with the tier of the pattern chain the object belongs to: 0 for
/// its own object, the last tier for the placed objects. Every peer runs the same script and draws from a stream
/// named after the owner, the action and the apply, so peers of one match seed place the same templates.
class SpawnModification : public CustomAction {
public:
    /// Draws in a row that place nothing, count nothing and wait for nothing before an apply gives up.
    static constexpr int maxEmptyDrawsInARow = 10000;

    void Serialize() override;
    void Deserialize() override;
    void ReattachTransform() override;
    bool UsesParameters() const override { return true; }
    std::shared_ptr<CustomElementParameters> GetParametersInstance() override;
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    using CustomAction::ApplyModification;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The pattern levels plus one.
    std::int32_t GetTiersCount() const { return objectsTier + 1; }
    /// The objects standing on that tier's points, in point order.
    std::vector<TargetObject> ActiveSpawnsIterator(int tier) const;
    /// The first free last-tier point from `start` on, wrapping; null when all are taken.
    std::shared_ptr<SpawnPointInfo> GetNextFreePosition(int start) const;
    /// Binds each sub-entry to the pool of the template of its name; "None" and unknown names to none.
    void AttachSpawnManagersToSequence(SpawnSequence& sequence) const;
    engine::Ref<SpawnManager> GetSpawnManagerFromName(const std::string& name) const;
    void RefreshSpawnNames();
    const std::vector<std::string>& GetNameList();
    int GetSpawnNameIndex(const std::string& name);
    /// A collected placed object is taken off its point.
    void ClearOnCollected(engine::SceneObject& object);
    /// The resource-relative form of an asset path, as the authoring tool stores it.
    static std::string TrimAssetPath(std::string path);

    /// The last-tier points (where objects go).
    const std::vector<std::shared_ptr<SpawnPointInfo>>& ObjectPoints() const;
    std::size_t PlacedCount() const { return spawnedObjects ? spawnedObjects->size() : 0; }

    void OnPreSpawned(int tier, TargetObject object) { PreSpawned.Raise(tier, object); }
    void OnSpawned(int tier, TargetObject object) { Spawned.Raise(tier, object); }
    void OnPreDespawned(int tier, TargetObject object) { PreDespawned.Raise(tier, object); }
    void OnDespawned(int tier, TargetObject object) { Despawned.Raise(tier, object); }
    void OnCollected(engine::SceneObject& object) { Collected.Raise(spawnTier, TargetObject(&object)); }
    void OnTriggered(engine::SceneObject& object) { Triggered.Raise(spawnTier, TargetObject(&object)); }

    engine::Event<int, TargetObject> PreSpawned;
    engine::Event<int, TargetObject> Spawned;
    engine::Event<int, TargetObject> PreDespawned;
    engine::Event<int, TargetObject> Despawned;
    engine::Event<int, TargetObject> Collected;
    engine::Event<int, TargetObject> Triggered;

    // Stored.
    std::optional<std::vector<SpawnData>> spawnsData;
    std::int32_t defaultLimit = 0;
    std::int32_t defaultMinimumRequired = 0;
    bool defaultCountEmpty = true;
    bool onlyNextPosition = false;
    float spawnInterval = 0;       ///< s
    float despawnInterval = 0.01f; ///< s
    bool clearOnCollected = true;
    bool globalCount = true;
    std::shared_ptr<SpawnPattern> defaultPattern = std::make_shared<SpawnPattern>();
    std::shared_ptr<SpawnSequence> defaultSequence = std::make_shared<SpawnSequence>();
    std::optional<std::vector<AlternativeSpawnSequence>> alternativeSequences;

    // Not stored.
    std::shared_ptr<SpawnModificationParameters> appliedParameters;
    /// The number of pattern levels; the index of the last tier.
    std::int32_t objectsTier = 1;
    /// The tier reported with placed objects.
    std::int32_t spawnTier = 1;
    std::int32_t spawnIterationCount = 0;
    std::int32_t globalPositionIndex = 0;
    std::vector<std::string> names;

    static void Describe(engine::TypeBuilder<SpawnModification>& type);

private:
    struct Placed {
        engine::Ref<engine::SceneObject> object;
        std::shared_ptr<SpawnPointInfo> point;
    };

    engine::Routine SpawnCoroutine(std::shared_ptr<SpawnModificationParameters> parameters);
    engine::Routine DespawnAll();
    engine::Routine DelayedPostCleared();
    void FillSpawnsInfo();
    void Despawn(engine::SceneObject& object);
    void ClearSpawnPoint(engine::SceneObject& object, SpawnPointInfo& point);
    void Unsubscribe(engine::SceneObject& object);
    void DeserializeSpawns();
    const SpawnSequence& ChooseSequence() const;

    std::vector<std::vector<std::shared_ptr<SpawnPointInfo>>> spawnsInfo;
    std::optional<engine::OrderedMap<const engine::SceneObject*, Placed>> spawnedObjects;
    bool destroyed = false;
};

} // namespace holdvane
