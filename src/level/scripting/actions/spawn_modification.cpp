/*
 * Fills the points of a spawn pattern with pooled objects and takes them off again, raising events
 * with a tier number around each step. InitModification binds templates to pools, pools to
 * sequences and then lays out the points, so it has to run before ApplyModification can place
 * anything. An apply runs as a routine that draws objects from a sequence and puts them on free
 * points; clears end in Despawn for one object or DespawnAll for the lot. Both sides share
 * spawnsInfo, which holds the points by tier, and spawnedObjects, which maps a placed object to
 * its point. Routines outlive the call that started them, so they check a life token after a wait
 * before they touch the action.
 */
#include "level/scripting/actions/spawn_modification.h"

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/bezier_spline.h"
#include "level/scripting/custom_object.h"
#include "level/spawn_manager.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_object.h"
#include "presentation/effects/disable_controller.h"
#include "voxel/objects/palette/asset_util.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace holdvane {

namespace {

// Doubles as entry 0 of the name list and as the sequence name that is bound to no pool, which
// makes a draw of it an empty one.
const std::string noneName = "None";

/// Sends a drawn object back to its pool; one without a pool is switched off.
void Recycle(const engine::Ref<engine::SceneObject>& object) {
    // An empty draw is null, so the placing loop can hand over whatever it drew without a check.
    if (!object)
        return;
    if (IPoolObject* pooled = object->GetComponent<IPoolObject>().Get())
        pooled->PoolRecycle();
    else
        object->SetActive(false);
}

// Leaves `value` untouched unless the key exists and its stored type is exactly T. There is no
// conversion: a "SpawnInterval" stored as an int does not reach the float interval, and the
// action's own interval stays in force.
template <class T>
void ReadParameter(const CustomElementParameters& parameters, const std::string& key, T& value) {
    const auto found = parameters.parameters.find(key);
    if (found == parameters.parameters.end() || found->second.Type() != &engine::TypeOf<T>())
        return;
    value = *found->second.template As<T>();
}

} // namespace

std::shared_ptr<CustomElementParameters> SpawnModification::GetParametersInstance() {
    auto parameters = std::make_shared<SpawnModificationParameters>();
    parameters->parent = this;
    return parameters;
}

// Empties the six tiered events before the pattern and the base are serialized.
void SpawnModification::Serialize() {
    for (engine::Event<int, TargetObject>* event :
         {&PreSpawned, &Spawned, &PreDespawned, &Despawned, &Collected, &Triggered})
        event->Clear();
    if (defaultPattern)
        defaultPattern->Serialize();
    CustomAction::Serialize();
}

// The pattern gets its parent only after its own data is read, and the templates are loaded before
// the base class runs its part.
void SpawnModification::Deserialize() {
    if (defaultPattern) {
        defaultPattern->Deserialize();
        defaultPattern->SetParent(this);
    }
    DeserializeSpawns();
    if (defaultSequence)
        defaultSequence->NormalizeSpawnChances();
    CustomAction::Deserialize();
}

// Only a pattern with a spline has something to reattach; without a spline or an owner this does
// nothing.
void SpawnModification::ReattachTransform() {
    if (const auto path = defaultPattern ? defaultPattern->Spline() : nullptr; path && mySpawner)
        path->parent = mySpawner->GetTransform();
}

// Example: "Assets/Resources/Props/Crate.template" loses its first 17 characters, the length of
// "Assets/Resources/", and then the 9 of ".template", which leaves "Props/Crate".
std::string SpawnModification::TrimAssetPath(std::string path) {
    if (path.find("Assets/Resources/") != std::string::npos)
        path = path.substr(std::min<std::size_t>(17, path.size()));
    constexpr std::string_view extension = ".template";
    if (path.find(extension) != std::string::npos && path.size() >= extension.size())
        path.resize(path.size() - extension.size());
    return path;
}

// An entry whose template cannot be loaded stays in spawnsData with a null spawnObject. It is only
// logged here, and the name lookups skip it.
void SpawnModification::DeserializeSpawns() {
    if (spawnsData)
        for (SpawnData& data : *spawnsData) {
            const std::string path = AssetUtil::GetResourceRelativePath(data.spawnPath, true, false);
            data.spawnObject = path.empty() ? nullptr : engine::Resources::LoadTemplate(path);
            if (!data.spawnObject)
                engine::LogWarning("Spawn template not found: {}", data.spawnPath);
        }
    RefreshSpawnNames();
}

// Positions in this list are not positions in spawnsData: "None" takes 0 and entries without a
// template are left out. With three entries of which the second failed to load, the first is at 1
// and the third at 2.
void SpawnModification::RefreshSpawnNames() {
    names = {noneName};
    if (spawnsData)
        for (const SpawnData& data : *spawnsData)
            if (data.spawnObject)
                names.push_back(data.spawnObject->Name());
}

const std::vector<std::string>& SpawnModification::GetNameList() {
    // A refreshed list holds at least "None", so an empty one means that it was never built.
    if (names.empty())
        RefreshSpawnNames();
    return names;
}

// Gives 0 for "None", -1 for an unknown name and the first position when two templates share a
// name.
int SpawnModification::GetSpawnNameIndex(const std::string& name) {
    const auto& list = GetNameList();
    const auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// The first entry with a matching template name wins. The pool it returns is the one bound in
// InitModification, so sequences can be attached only after that step.
engine::Ref<SpawnManager> SpawnModification::GetSpawnManagerFromName(const std::string& name) const {
    if (spawnsData)
        for (const SpawnData& data : *spawnsData)
            if (data.spawnObject && data.spawnObject->Name() == name)
                return data.spawnManager;
    return nullptr;
}

void SpawnModification::AttachSpawnManagersToSequence(SpawnSequence& sequence) const {
    for (SpawnSequenceSubEntry* sub : sequence.IterateSubentries())
        sub->sm = sub->name == noneName ? nullptr : GetSpawnManagerFromName(sub->name);
}

// The order matters: pools first, because the sequences look them up by name, and the points last,
// because FillSpawnsInfo already raises events for the owner. A return before that leaves
// spawnsInfo as it was, which on a new action means no points, and an apply then places nothing.
void SpawnModification::InitModification() {
    if (!spawnsData || spawnsData->empty()) {
        engine::LogError("Spawn Data Missing");
        return;
    }
    if (!defaultPattern)
        return; // torn down
    const int n = static_cast<int>(spawnsData->size());
    const int possible = std::min(defaultLimit, defaultPattern->GetSpawnCount());
    for (SpawnData& data : *spawnsData) {
        // Example: a limit of 10 on a pattern of 8 points makes 8 possible; shared by 3 templates
        // that is 2.67, cut to 2 copies each. A preSpawnCnt other than -1 is cut to a whole number
        // in the same way.
        const float share =
            data.preSpawnCnt == -1 ? static_cast<float>(possible) / static_cast<float>(n) : data.preSpawnCnt;
        const std::string path = AssetUtil::GetResourceRelativePath(data.spawnPath, true, false);
        SpawnManager::GetSpawnManager(data.spawnManager, path, data.spawnObject, static_cast<int>(share));
    }
    if (defaultSequence)
        AttachSpawnManagersToSequence(*defaultSequence);
    if (alternativeSequences)
        for (AlternativeSpawnSequence& sequence : *alternativeSequences)
            AttachSpawnManagersToSequence(sequence);
    if (CustomObject::PreviewMode)
        for (SpawnData& data : *spawnsData)
            if (data.spawnManager)
                data.spawnManager->PreviewInit();
    FillSpawnsInfo();
}

// Builds one list per tier, levels plus one. A pattern of two levels gives tier 0 for the owner,
// tier 1 for the points between and tier 2 for the points where drawn objects go.
void SpawnModification::FillSpawnsInfo() {
    objectsTier = defaultPattern->Levels();
    spawnsInfo.assign(static_cast<std::size_t>(objectsTier) + 1, {});
    engine::Ref<engine::Transform> ownerTransform;
    engine::Vector3 at(0);
    engine::Quaternion turn(1, 0, 0, 0);
    // Without an owner tier 0 stays empty and the pattern is laid out from the origin, unrotated.
    if (mySpawner) {
        const TargetObject owner(&mySpawner->Object());
        OnPreSpawned(0, owner);
        auto self = std::make_shared<SpawnPointInfo>();
        self->spawn = owner;
        self->position = mySpawner->position.ToVector3();
        self->rotation = mySpawner->rotation.ToQuaternion();
        spawnsInfo[0].push_back(std::move(self));
        OnSpawned(0, owner);
        ownerTransform = engine::Ref<engine::Transform>(&mySpawner->GetTransform());
        at = ownerTransform->Position();
        turn = ownerTransform->Rotation();
    }
    // Points are copied into shared ones because the tier list and the record of a placed object
    // must refer to the same point: clearing `spawn` through the record is what frees it for
    // GetNextFreePosition. The tier is clamped so that an odd value cannot index past the lists.
    defaultPattern->Iterate(at, turn, ownerTransform, 0, [this](const SpawnPointInfo& point) {
        const auto tier = static_cast<std::size_t>(std::clamp(point.tier, 0, objectsTier));
        spawnsInfo[tier].push_back(std::make_shared<SpawnPointInfo>(point));
    });
}

const std::vector<std::shared_ptr<SpawnPointInfo>>& SpawnModification::ObjectPoints() const {
    // The static empty list gives the returned reference something lasting to refer to before the
    // points are laid out and after DestroyModification has cleared them.
    static const std::vector<std::shared_ptr<SpawnPointInfo>> none;
    return spawnsInfo.empty() ? none : spawnsInfo.back();
}

// Returns a copy, so a caller can clear objects while walking it. A tier out of range gives an
// empty list, and free points are skipped.
std::vector<TargetObject> SpawnModification::ActiveSpawnsIterator(int tier) const {
    std::vector<TargetObject> objects;
    if (tier < 0 || tier >= static_cast<int>(spawnsInfo.size()))
        return objects;
    for (const auto& point : spawnsInfo[static_cast<std::size_t>(tier)])
        if (point && point->spawn)
            objects.push_back(point->spawn);
    return objects;
}

std::shared_ptr<SpawnPointInfo> SpawnModification::GetNextFreePosition(int start) const {
    const auto& points = ObjectPoints();
    const int m = static_cast<int>(points.size());
    if (m == 0)
        return nullptr;
    // Brings any start into 0 to m - 1, negative ones included: with 5 points, -1 becomes 4 and 7
    // becomes 2.
    const int first = ((start % m) + m) % m;
    for (int step = 0; step <= m; ++step) {
        const auto& point = points[static_cast<std::size_t>((first + step) % m)];
        if (!point->spawn)
            return point;
    }
    return nullptr;
}

// Both ends of a tier range count as inside, and the first matching range wins where ranges
// overlap. A tier that no range covers falls back to defaultSequence, which must be set by then.
const SpawnSequence& SpawnModification::ChooseSequence() const {
    if (alternativeSequences && !alternativeSequences->empty()) {
        const int tier = MultiplayerInitVoxel::GetGameplayTier();
        for (const AlternativeSpawnSequence& sequence : *alternativeSequences)
            if (sequence.minTier <= tier && tier <= sequence.maxTier)
                return sequence;
    }
    return *defaultSequence;
}

// PreApplied is raised even if the checks below end the apply, so it does not promise a
// PostApplied. Parameters of another class become null in the cast, and the apply goes on with the
// action's own values.
void SpawnModification::ApplyModification(TargetObject, const std::shared_ptr<CustomElementParameters>& parameters) {
    PreApplied.Raise(nullptr);
    if (!spawnsData || spawnsData->empty() || !defaultPattern || !mySpawner)
        return;
    appliedParameters = std::dynamic_pointer_cast<SpawnModificationParameters>(parameters);
    if (parameters && !appliedParameters)
        engine::LogWarning("{}: parameters of another kind are ignored", idKey);
    mySpawner->GetUpdateHost().RunCoroutineOnInstance(SpawnCoroutine(appliedParameters));
}

// Settings are copied into locals at the start, so changes made to them during a wait do not
// affect an apply that is already running.
engine::Routine SpawnModification::SpawnCoroutine(std::shared_ptr<SpawnModificationParameters> parameters) {
    const engine::LifeToken alive = engine::LifeOf(*this);
    spawnTier = defaultPattern->Levels();
    // With globalCount the search starts where earlier applies left off; otherwise each apply
    // starts at point 0.
    int p = globalCount ? globalPositionIndex : 0;
    const int s = defaultPattern->GetSpawnCount();
    int limit = defaultLimit;
    int minimum = defaultMinimumRequired;
    bool countEmpty = defaultCountEmpty;
    float interval = spawnInterval;
    // Kept alive for the routine: a parameter sequence is bound to the pools first, the chosen one is copied so
    // that a reload of the action's data cannot pull it away mid-apply.
    auto sequence = std::make_shared<SpawnSequence>(ChooseSequence());
    if (parameters) {
        ReadParameter(*parameters, "SpawnAmount", limit);
        ReadParameter(*parameters, "MinimumRequired", minimum);
        ReadParameter(*parameters, "SpawnInterval", interval);
        ReadParameter(*parameters, "CountEmpty", countEmpty);
        std::shared_ptr<SpawnSequence> given;
        if (const auto found = parameters->parameters.find("SpawnSequence");
            found != parameters->parameters.end() && found->second && found->second.As<SpawnSequence>()) {
            given = std::make_shared<SpawnSequence>(*found->second.As<SpawnSequence>());
            AttachSpawnManagersToSequence(*given);
            sequence = std::move(given);
        }
    }
    // Example: limit 3 and minimum 5 give a count of 5 on 12 points, but 4 on a pattern of 4. The
    // count never exceeds the number of points.
    if (minimum > 0)
        minimum = std::min(minimum, s);
    const int count = std::min(std::max(limit, minimum), s);
    // Until the first apply creates this map, ClearModification returns at once and raises
    // nothing.
    if (!spawnedObjects)
        spawnedObjects.emplace();
    // The iteration count at the end gives each apply its own stream: the first ends in "::0", the
    // third in "::2". A change to this text changes what is drawn.
    const std::string seed =
        (mySpawner ? mySpawner->IdKey() : std::string()) + idKey + "::" + std::to_string(spawnIterationCount);
    // A pattern without points has nowhere to place anything.
    if (ObjectPoints().empty()) {
        // The end is still reported, so listeners waiting for PostApplied are not left hanging.
        PostApplied.Raise(nullptr);
        co_return;
    }
    SpawnSequence::Draws draws = sequence->SpawnSequenceIterator(count, countEmpty, seed);
    // Counted before the first wait, so an apply started while this one is waiting gets a
    // different seed.
    ++spawnIterationCount;
    int placed = 0;
    int emptyInARow = 0;
    engine::Ref<engine::SceneObject> drawn;
    // The life token comes first because `destroyed` is a member and may be read only while the
    // action exists. The flag covers an action that was torn down but is still held somewhere.
    while (alive.IsAlive() && !destroyed && draws.Next(drawn)) {
        const int m = static_cast<int>(ObjectPoints().size());
        std::shared_ptr<SpawnPointInfo> point;
        // Here the apply insists on the next point in order and ends if that one is taken, even if
        // others are free. The other branch ends only when no point is free. Either way the object
        // already drawn has to go back, as nothing would keep track of it.
        if (onlyNextPosition) {
            p = (p + 1) % m;
            point = ObjectPoints()[static_cast<std::size_t>(p)];
            if (point->spawn) {
                Recycle(drawn);
                break;
            }
        } else {
            point = GetNextFreePosition(p);
            if (!point) {
                Recycle(drawn);
                break;
            }
        }
        // An empty draw places nothing, yet it still moves the position on and takes part in the
        // waiting below.
        if (drawn) {
            emptyInARow = 0;
            OnPreSpawned(spawnTier, drawn);
            // Hooked up and seeded before the object is switched on, so nothing it reports from
            // then on is missed. The seed adds the number placed so far, which empty draws do not
            // raise.
            if (ICollectionObject* collectible = drawn->GetComponent<ICollectionObject>().Get()) {
                collectible->Collected().Add(this, &SpawnModification::OnCollected);
                collectible->Triggered().Add(this, &SpawnModification::OnTriggered);
                collectible->SetSeed(seed + std::to_string(placed));
                if (clearOnCollected)
                    collectible->Collected().Add(this, &SpawnModification::ClearOnCollected);
            }
            // The point and the map are filled together, and removal has to undo both: a point
            // that keeps its `spawn` would count as taken for good.
            point->spawn = drawn;
            if (spawnedObjects->contains(drawn.Get()))
                engine::LogError("Respawn Error: Object was not cleared properly: {} is still placed", drawn->Name());
            spawnedObjects->insert_or_assign(drawn.Get(), Placed{drawn, point});
            engine::Transform& transform = drawn->GetTransform();
            // The point's position and rotation are relative to its parent, so they are set after
            // parenting. Set earlier, they would be recalculated to keep the world pose.
            transform.SetParent(point->parent, engine::Keep::WorldPose);
            transform.SetLocalPosition(point->position);
            transform.SetLocalRotation(point->rotation);
            if (IPoolObject* pooled = drawn->GetComponent<IPoolObject>().Get())
                pooled->SetActive(true);
            else
                drawn->SetActive(true);
            // Raised last, so listeners find the object active and in its final pose, unlike at
            // PreSpawned.
            OnSpawned(spawnTier, drawn);
            ++placed;
        }
        ++p;
        ++globalPositionIndex;
        // An interval sets the time to continue at. Without one, a minimum of at least 1 still
        // hands control back after each draw, and otherwise the loop runs on without a break,
        // which is the only case where empty draws need a cap.
        if (interval > 0) {
            co_yield Velmoran::TimingUpdate::Now() + interval;
        } else if (minimum >= 1) {
            co_yield 0.f;
        } else if (!drawn && !countEmpty && ++emptyInARow >= maxEmptyDrawsInARow) {
            // Draws that never place and never count would go on for ever within this frame.
            engine::LogWarning("{}: {} empty draws in a row, the apply ends", idKey, emptyInARow);
            break;
        }
    }
    if (alive.IsAlive())
        PostApplied.Raise(nullptr);
}

// A null target clears everything, a placed one only itself, and an object this action did not
// place is ignored. With three placed objects cleared one by one, the first two go without clear
// events; the third raises PreCleared before and PostCleared after.
void SpawnModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    if (!spawnedObjects)
        return;
    if (!target) {
        PreCleared.Raise(nullptr);
        if (mySpawner)
            mySpawner->GetUpdateHost().RunCoroutineOnInstance(DespawnAll());
        return;
    }
    if (!spawnedObjects->contains(target.Get()))
        return;
    if (spawnedObjects->size() > 1) {
        Despawn(*target);
        return;
    }
    PreCleared.Raise(nullptr);
    Despawn(*target);
    if (mySpawner)
        mySpawner->GetUpdateHost().RunCoroutineOnInstance(DelayedPostCleared());
}

// Waits twice, like the end of DespawnAll, so PostCleared comes with the same delay whichever way
// the last object went.
engine::Routine SpawnModification::DelayedPostCleared() {
    const engine::LifeToken alive = engine::LifeOf(*this);
    co_yield 0.f;
    co_yield 0.f;
    if (alive.IsAlive())
        PostCleared.Raise(nullptr);
}

void SpawnModification::ClearOnCollected(engine::SceneObject& object) {
    // Taken off here as well, because ClearModification returns before it reaches Unsubscribe if
    // the object is no longer in the map.
    if (ICollectionObject* collectible = object.GetComponent<ICollectionObject>().Get())
        collectible->Collected().Remove(this, &SpawnModification::ClearOnCollected);
    ClearModification(TargetObject(&object), nullptr);
}

// Mirrors the subscriptions made in SpawnCoroutine, and the two must change together. A handler
// left behind would keep reporting to this action after the object has been given up.
void SpawnModification::Unsubscribe(engine::SceneObject& object) {
    if (ICollectionObject* collectible = object.GetComponent<ICollectionObject>().Get()) {
        collectible->Collected().Remove(this, &SpawnModification::OnCollected);
        collectible->Triggered().Remove(this, &SpawnModification::OnTriggered);
        if (clearOnCollected)
            collectible->Collected().Remove(this, &SpawnModification::ClearOnCollected);
    }
}

void SpawnModification::Despawn(engine::SceneObject& object) {
    const TargetObject ref(&object);
    OnPreDespawned(spawnTier, ref);
    // Looked up after the event, since a listener may have cleared this very object; in that case
    // there is nothing left to do.
    const auto found = spawnedObjects->find(&object);
    if (found == spawnedObjects->end())
        return;
    // Copied out before the erase, which destroys the record and its hold on the point.
    const std::shared_ptr<SpawnPointInfo> point = found->second.point;
    spawnedObjects->erase(found);
    if (ICollectionObject* collectible = object.GetComponent<ICollectionObject>().Get()) {
        Unsubscribe(object);
        // A collected one keeps its collected look and goes its own way.
        if (!collectible->IsCollected()) {
            // An uncollected object goes through the disable controller of its collection object
            // if there is one, and otherwise through its own Disable. Only objects that are not
            // collectible are recycled directly.
            CollectionObject* collection = collectible->GetCollectionObject();
            IDisableController* disable = collection ? collection->GetComponent<IDisableController>().Get() : nullptr;
            if (disable)
                disable->Disable();
            else
                collectible->Disable(true);
        }
    } else {
        Recycle(ref);
    }
    if (point)
        point->spawn = nullptr;
    OnDespawned(spawnTier, ref);
}

// The bulk counterpart of Despawn. The caller has already taken the record out of spawnedObjects,
// and whether the object was collected is not asked.
void SpawnModification::ClearSpawnPoint(engine::SceneObject& object, SpawnPointInfo& point) {
    const TargetObject ref(&object);
    OnPreDespawned(spawnTier, ref);
    if (IDisableController* disable = object.GetComponent<IDisableController>().Get())
        disable->Disable();
    else
        Recycle(ref);
    point.spawn = nullptr;
    Unsubscribe(object);
    OnDespawned(spawnTier, ref);
}

engine::Routine SpawnModification::DespawnAll() {
    const engine::LifeToken alive = engine::LifeOf(*this);
    if (!spawnedObjects)
        co_return;
    if (despawnInterval <= 0) {
        // Copied first: listeners of the removal events may clear or place again.
        std::vector<Placed> all;
        for (auto& [key, placed] : *spawnedObjects)
            all.push_back(placed);
        // Emptied before the events go out: a listener that clears one of these objects finds it
        // gone from the map, and one that places new objects does not lose them to this pass.
        spawnedObjects->clear();
        for (Placed& placed : all)
            if (placed.object && placed.point)
                ClearSpawnPoint(*placed.object, *placed.point);
    } else {
        // The map is tested again after each wait, as DestroyModification may have reset it.
        // Objects placed during the waits join the map and are removed too. At the default 0.01 s,
        // 50 objects take about half a second or more.
        while (alive.IsAlive() && spawnedObjects && !spawnedObjects->empty()) {
            Placed placed = spawnedObjects->begin()->second;
            spawnedObjects->erase(spawnedObjects->begin());
            if (placed.object && placed.point)
                ClearSpawnPoint(*placed.object, *placed.point);
            co_yield Velmoran::TimingUpdate::Now() + despawnInterval;
        }
    }
    co_yield 0.f;
    co_yield 0.f;
    if (alive.IsAlive())
        PostCleared.Raise(nullptr);
}

// Handlers come off and pools are released while the data that leads to them still exists; only
// then is that data dropped.
void SpawnModification::DestroyModification() {
    if (spawnedObjects)
        for (auto& [key, placed] : *spawnedObjects)
            if (placed.object)
                Unsubscribe(*placed.object);
    // Destroys only what stands on the tiers between. With three levels these are tiers 1 and 2;
    // the owner on tier 0 and the drawn objects on tier 3 are left alone.
    for (int tier = 1; tier < objectsTier && tier < static_cast<int>(spawnsInfo.size()); ++tier)
        for (const auto& point : spawnsInfo[static_cast<std::size_t>(tier)])
            if (point && point->spawn)
                engine::DestroyImmediately(point->spawn);
    if (spawnsData)
        for (SpawnData& data : *spawnsData)
            if (data.spawnManager)
                data.spawnManager->UnregisterUser();
    spawnsInfo.clear();
    spawnedObjects.reset();
    // The null pattern and data make a later ApplyModification stop after PreApplied, and the flag
    // ends a SpawnCoroutine that is still waiting.
    defaultPattern.reset();
    defaultSequence.reset();
    spawnsData.reset();
    destroyed = true;
}

void SpawnData::Describe(engine::TypeBuilder<SpawnData>& type) {
    type.Name("Holdvane.SpawnData");
    type.Field("spawnPath", &SpawnData::spawnPath);
    type.Field("preSpawnCnt", &SpawnData::preSpawnCnt);
}

// Adds no fields of its own, because the values sit in the base class's `parameters` map under
// their keys.
void SpawnModificationParameters::Describe(engine::TypeBuilder<SpawnModificationParameters>& type) {
    type.Name("Holdvane.SpawnModificationParameters");
    type.Base<CustomElementParameters>();
}

// Running state such as spawnIterationCount and globalPositionIndex is not registered here. A new
// setting needs a line in this list as well as its member.
void SpawnModification::Describe(engine::TypeBuilder<SpawnModification>& type) {
    type.Name("Holdvane.SpawnModification");
    type.Base<CustomAction>();
    type.Field("spawnsData", &SpawnModification::spawnsData);
    type.Field("defaultLimit", &SpawnModification::defaultLimit);
    type.Field("defaultMinimumRequired", &SpawnModification::defaultMinimumRequired);
    type.Field("defaultCountEmpty", &SpawnModification::defaultCountEmpty);
    type.Field("onlyNextPosition", &SpawnModification::onlyNextPosition);
    type.Field("spawnInterval", &SpawnModification::spawnInterval);
    type.Field("despawnInterval", &SpawnModification::despawnInterval);
    type.Field("clearOnCollected", &SpawnModification::clearOnCollected);
    type.Field("globalCount", &SpawnModification::globalCount);
    type.Field("defaultPattern", &SpawnModification::defaultPattern);
    type.Field("defaultSequence", &SpawnModification::defaultSequence);
    type.Field("alternativeSequences", &SpawnModification::alternativeSequences);
}

} // namespace holdvane
