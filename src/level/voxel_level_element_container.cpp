/*
 * Saves a level's voxel props, scripted objects and objectives as binary blobs in its parameters
 * and builds them again from there. `ElementParametersLoaded` decodes the blobs and has to run
 * before `OnStart`, whose `InitContainer` turns them into objects. In play, props come from shared
 * `SpawnManager` pools and are placed by a coroutine a frame later; with neither play nor preview
 * mode on they are plain template copies. `SceneryTier` divides props and scripted objects between
 * containers: each saves and destroys those of its own tier. The last part steps a preview through
 * the level events.
 */
#include "level/voxel_level_element_container.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/object_serializer.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

namespace {

engine::Boxed Key(std::string_view name) {
    return engine::Boxed::Of(std::string(name));
}

/// Nothing for no bytes or for bytes that hold no `T`; the reason of the latter is logged.
template <class T>
std::optional<T> ReadBlob(const engine::Bytes& bytes) {
    if (bytes.empty())
        return std::nullopt;
    try {
        return Velmoran::BinarySerializer::Deserialize<T>(bytes);
    } catch (const Velmoran::SerializationError& error) {
        engine::LogInfo("{}", error.what());
        return std::nullopt;
    }
}

/// Reads a stored list that must be a readable byte array; anything else is a broken level, reported with `warning`.
template <class T>
void ReadList(ParameterMap& parameters, std::string_view key, std::optional<T>& list, std::string_view warning) {
    const auto found = parameters.find(Key(key));
    // An absent key is no fault: the level has no such list, and `list` keeps what it had.
    if (found == parameters.end())
        return;
    const auto* bytes = found->second.As<engine::Bytes>();
    if (!bytes) {
        engine::LogError("LEVEL LOADING WARNING: {} Loading failed, reason: \n{} is {}, not a byte array", warning, key,
                         found->second ? found->second.Type()->name : "empty");
        return;
    }
    if (bytes->empty())
        return;
    try {
        // Assigned only after the whole read has succeeded, so a failed one leaves `list`
        // untouched.
        list = Velmoran::BinarySerializer::Deserialize<T>(*bytes);
    } catch (const Velmoran::SerializationError& error) {
        // The level then plays without them, as a level without the key would.
        engine::LogError("LEVEL LOADING WARNING: {} Loading failed, reason: \n{}", warning, error.what());
    }
}

template <class T>
void Store(ParameterMap& parameters, std::string_view key, const T& value) {
    // When serializing gives nothing, the map is not touched and an earlier entry under the key
    // remains.
    if (const auto bytes = Velmoran::ObjectSerializer::SerializeBinary(value))
        parameters.insert_or_assign(Key(key), engine::Boxed::Of(*bytes));
}

/// Squared length at least 1e-10: the zero vector leaves the map box's maximum alone.
bool IsSet(const engine::Vector3& vector) {
    // One component is enough: (0, 5, 0) has the squared length 25 and counts as set.
    return engine::SquaredLength(vector) >= 1e-10f;
}

} // namespace

std::string VoxelLevelElementContainer::StoredName(std::string_view objectName) {
    const std::size_t bracket = objectName.find('(');
    if (bracket == std::string_view::npos)
        return std::string(objectName);
    // "Crate(Clone)" keeps everything before the bracket, "Crate (2)" also drops the blank in front of it.
    const bool clone = objectName.find("Clone") != std::string_view::npos;
    // `cut` is one more than the number of characters kept. "Crate(Clone)" has its bracket at 5,
    // so `cut` is 6; "Crate (2)" has it at 6, and `cut` is 6 too. Both keep five characters,
    // "Crate".
    const std::size_t cut = bracket + (clone ? 1 : 0);
    // A name that starts with its bracket, such as "(2)", gives a `cut` of 0. Subtracting 1 from
    // that would wrap round to a huge length and keep the whole name, so it is caught and gives an
    // empty name.
    return std::string(objectName.substr(0, cut == 0 ? 0 : cut - 1));
}

std::vector<UniqueElement>
VoxelLevelElementContainer::GroupByName(const std::optional<std::vector<VoxelLevelElementEntry>>& entries) {
    // Groups stand in order of first appearance: the names A, B, A give A with the indexes 0 and
    // 2, then B with 1. `BuildPools` fills in each group's `spawnerIndex` later.
    std::vector<UniqueElement> groups;
    if (!entries)
        return groups;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const std::string& name = (*entries)[index].name;
        const auto group = std::ranges::find(groups, name, &UniqueElement::name);
        if (group != groups.end())
            group->indexes.push_back(static_cast<int>(index));
        else
            groups.push_back({name, {static_cast<int>(index)}, -1});
    }
    return groups;
}

Velmoran::TimingUpdate& VoxelLevelElementContainer::GetUpdateHost() {
    // A runner already on the object is taken over before a new one is added. `RemovePreview`
    // destroys the runner and clears this reference, after which the next call starts over.
    if (!updateHost)
        updateHost = GetComponent<Velmoran::TimingUpdate>();
    if (!updateHost)
        updateHost = Object().AddComponent<Velmoran::TimingUpdate>();
    return *updateHost;
}

// Parameters.

void VoxelLevelElementContainer::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    ParameterMap* parameters = Parameters();
    if (!parameters)
        return;
    // The props are read from "ve_2" alone; erasing this entry keeps a later save from carrying it
    // along.
    parameters->erase(Key("voxelElements"));
    if (const auto found = parameters->find(Key("ve_2")); found != parameters->end()) {
        const auto* bytes = found->second.As<engine::Bytes>();
        // A key that is present but unreadable clears the list, while an absent key leaves it as
        // it was. Unlike the two lists below, a failed read here is logged only as information.
        voxelElements = bytes ? ReadBlob<std::vector<VoxelLevelElementEntry>>(*bytes) : std::nullopt;
    }
    parameters->erase(Key("customSpawns"));
    ReadList(*parameters, CustomSpawnsKey, customSpawns, "Custom Spawn");
    parameters->erase(Key("gameplayObjectives"));
    ReadList(*parameters, "gObj_2", gameplayObjectives, "Gameplay Objective");
    // Only a scenery container goes on to set the map box; the level's own leaves it alone.
    if (!SceneryTier)
        return;
    if (const engine::Boxed size = Parameter(Key("mapSizeOverride"));
        const auto* maximum = size.As<engine::Vector3>()) {
        mapMaxOverride = *maximum;
        // Saving writes this key whether or not an override was chosen, so a stored zero vector
        // has to mean "none".
        if (IsSet(mapMaxOverride))
            MapMaxPosition = mapMaxOverride;
    }
    if (const engine::Boxed min = Parameter(Key("mapMinOverride")); const auto* minimum = min.As<engine::Vector3>()) {
        mapMinOverride = *minimum;
        // The minimum is taken over as stored, zero vector included.
        MapMinPosition = mapMinOverride;
    }
}

void VoxelLevelElementContainer::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    ParameterMap& parameters = *Parameters();

    std::vector<VoxelLevelElementEntry> entries;
    // Collected from the scene and not from the loaded list, so that props added, moved or deleted
    // since loading are saved as they now stand.
    for (const engine::Ref<VoxelLevelElement>& prop : engine::Scenes::FindComponents<VoxelLevelElement>()) {
        if (prop->SceneryTier() != SceneryTier)
            continue;
        const engine::Transform& transform = prop->GetTransform();
        VoxelLevelElementEntry& entry = entries.emplace_back();
        // The stored name becomes part of a resource path in `BuildPools` and
        // `BuildPreviewCopies`, so a copy's suffix has to go.
        entry.name = StoredName(prop->Object().Name());
        entry.position = Velmoran::Float3(transform.Position());
        entry.rotation = Velmoran::Float4(transform.Rotation());
        entry.scale = Velmoran::Float3(transform.LocalScale());
    }
    voxelElements = std::move(entries);
    Store(parameters, "ve_2", *voxelElements);

    std::vector<CustomSpawnSerialized> records;
    for (const engine::Ref<CustomObject>& custom : engine::Scenes::FindComponents<CustomObject>()) {
        // An obstacle keeps its scripted object in its own level element's record.
        if (custom->SceneryTier != SceneryTier || custom->GetComponent<Obstacle>())
            continue;
        // The object may have moved since its record was read, so the pose kept in the component
        // is refreshed before the new record is made.
        custom->position = Velmoran::Float3(custom->GetTransform().Position());
        custom->rotation = Velmoran::Float4(custom->GetTransform().Rotation());
        records.push_back(custom->GetSerializableVersion());
    }
    // Erased rather than skipped, because otherwise a level whose last scripted object was deleted
    // would keep its old records and bring them back on loading.
    if (records.empty())
        parameters.erase(Key(CustomSpawnsKey));
    else
        Store(parameters, CustomSpawnsKey, records);

    parameters.insert_or_assign(Key("mapSizeOverride"), engine::Boxed::Of(mapMaxOverride));
    parameters.insert_or_assign(Key("mapMinOverride"), engine::Boxed::Of(mapMinOverride));

    // Objectives are stored by the level's container only, so a scenery drops the entry instead of
    // writing a second set.
    if (SceneryTier) {
        parameters.erase(Key("gObj_2"));
        return;
    }
    std::vector<engine::Bytes> blobs;
    // One blob for each objectives container. One that cannot be serialized still takes its place,
    // as an empty blob.
    for (const engine::Ref<GameplayObjectivesContainer>& objectives :
         engine::Scenes::FindComponents<GameplayObjectivesContainer>())
        blobs.push_back(objectives->Serialize().value_or(engine::Bytes()));
    Store(parameters, "gObj_2", blobs);
}

// Building the content.

void VoxelLevelElementContainer::OnStart() {
    // Only the level's own container publishes itself, so that a scenery does not displace it. It
    // does so before building, so that whatever is built below can already find it.
    if (!SceneryTier)
        VoxelLevelElement::container = this;
    InitContainer();
}

void VoxelLevelElementContainer::InitContainer() {
    // Whatever an earlier call built is taken down first, so that a second call does not double
    // it.
    TearDown();
    const bool playing = VoxelCollector::IsPlaying();
    if (playing || CustomObject::PreviewMode)
        BuildPools();
    else if (voxelElements)
        BuildPreviewCopies();
    else
        voxelElements.emplace();
    // The scripted objects come first, so that the objectives' triggers find them registered. They are made also
    // when the level stores no prop list (many levels have scripted objects and no props): a missing list means no
    // props, and must not silently drop the level's gates, warps and triggers with them.
    if (spawnedCustomSpawns.empty())
        CreateCustomSpawns();
    // Started only after `BuildPools` has filled the groups and pool slots that the coroutine
    // reads.
    if (playing)
        GetUpdateHost().RunCoroutineOnInstance(PlaceProps());
    CreateObjectives();
}

void VoxelLevelElementContainer::BuildPools() {
    uniqueElements = GroupByName(voxelElements);
    if (!voxelElements)
        return;
    spawnedObjects.clear();
    spawnedCustomSpawns.clear();
    // Made here when there is a prop list; `InitContainer` then finds `spawnedCustomSpawns` filled
    // and does not make them twice. With a list of none, its own call finds nothing to make
    // either.
    CreateCustomSpawns();
    // Each name asks for its pool once, with the number of its props as the amount: three crates
    // and one barrel make two requests, for 3 and for 1. Each request also counts this container
    // as one user, which `TearDown` gives back.
    for (UniqueElement& group : uniqueElements) {
        engine::Ref<SpawnManager> pool;
        SpawnManager::GetSpawnManager(pool, std::string(cachePathResources) + group.name, {},
                                      static_cast<int>(group.indexes.size()));
        // Taken before the push, so it is the position of the new slot. A group without a pool
        // still gets a slot, a null one, so the positions of later groups stay right and
        // `PlaceProps` passes over that group.
        group.spawnerIndex = static_cast<int>(spawnedObjects.size());
        spawnedObjects.push_back(pool ? engine::Ref<engine::SceneObject>(pool->Object()) : nullptr);
    }
}

engine::Routine VoxelLevelElementContainer::PlaceProps() {
    // The pools fill themselves when they start, so the props stand a frame after the container.
    const int startFrame = engine::Time::FrameCount();
    // Compares frame numbers instead of counting pauses, so it holds even if the routine is
    // resumed twice within one frame.
    while (engine::Time::FrameCount() == startFrame)
        co_yield 0.f;
    for (const UniqueElement& group : uniqueElements) {
        const engine::Ref<engine::SceneObject>& host = spawnedObjects[group.spawnerIndex];
        const engine::Ref<SpawnManager> pool = host ? host->GetComponent<SpawnManager>() : nullptr;
        if (!pool)
            continue;
        for (const int index : group.indexes) {
            const engine::Ref<engine::SceneObject> copy = pool->GetSpawn();
            if (!copy)
                continue;
            // `index` is a position in `voxelElements`, so the list must keep the order it had
            // when `BuildPools` grouped it.
            const VoxelLevelElementEntry& entry = (*voxelElements)[index];
            engine::Transform& transform = copy->GetTransform();
            transform.SetPose(entry.position.ToVector3(), entry.rotation.ToQuaternion());
            transform.SetLocalScale(entry.scale.ToVector3());
            // A scenery's props carry its tag, so that the level's container leaves them alone when it goes.
            if (const auto prop = copy->GetComponent<VoxelLevelElement>())
                prop->SetSceneryTier(SceneryTier);
            // Comes last, so that nothing that reacts to the activation sees the copy with an old
            // pose or the wrong tier.
            copy->SetActive(true);
        }
    }
}

void VoxelLevelElementContainer::CreateCustomSpawns() {
    // The records are kept after use, unlike the objectives', so that a later `InitContainer` can
    // make the objects again.
    if (!customSpawns)
        return;
    for (const CustomSpawnSerialized& record : *customSpawns) {
        engine::SceneObject& object = engine::SceneObject::Create("CustomSpawn");
        CustomObject& custom = object.AddComponent<CustomObject>();
        custom.Deserialize(record);
        // Set after `Deserialize`, so that this container's tier stands whatever the record
        // brought. Saving and `OnDestroy` choose their objects by it.
        custom.SceneryTier = SceneryTier;
        spawnedCustomSpawns.emplace_back(custom);
    }
}

void VoxelLevelElementContainer::CreateObjectives() {
    if (!gameplayObjectives || gameplayObjectives->empty())
        return;
    for (const engine::Bytes& blob : *gameplayObjectives) {
        engine::SceneObject& object = engine::SceneObject::Create("Gameplay Objectives");
        object.AddComponent<GameplayObjectivesContainer>().Deserialize(blob);
    }
    // Made once per load.
    gameplayObjectives.reset();
}

void VoxelLevelElementContainer::TearDown() {
    // The list holds pool hosts after `BuildPools` but plain copies after `BuildPreviewCopies`,
    // and the `SpawnManager` component tells them apart. A host gives back the one user counted by
    // `GetSpawnManager`; a plain copy is destroyed.
    for (const engine::Ref<engine::SceneObject>& spawned : spawnedObjects) {
        if (!spawned)
            continue;
        // The pool and its copies stay; pools that nobody holds go when the next level has loaded.
        if (const auto pool = spawned->GetComponent<SpawnManager>())
            pool->UnregisterUser();
        else
            engine::Destroy(spawned);
    }
    spawnedObjects.clear();
    // At once, so that their ids are free for the objects that a restart makes from the same records.
    for (const engine::Ref<CustomObject>& custom : spawnedCustomSpawns)
        if (custom)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(custom->Object()));
    spawnedCustomSpawns.clear();
}

void VoxelLevelElementContainer::OnDestroy() {
    // Another container may have published itself in the meantime, and its entry must stay.
    if (VoxelLevelElement::container.Get() == this)
        VoxelLevelElement::container = {};
    TearDown();
    // `TearDown` only gives up the pools, so the props placed from them are looked up in the
    // scene. The tier test spares those of the other container.
    for (const engine::Ref<VoxelLevelElement>& prop : engine::Scenes::FindComponents<VoxelLevelElement>())
        if (prop->SceneryTier() == SceneryTier)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(prop->Object()));
    // Also catches scripted objects that this container did not make itself. Each reference is
    // tested first, because destroying one object may take another found one with it.
    for (const engine::Ref<CustomObject>& custom : engine::Scenes::FindComponents<CustomObject>())
        if (custom && custom->SceneryTier == SceneryTier)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(custom->Object()));
    if (!SceneryTier)
        for (const auto& objectives : engine::Scenes::FindComponents<GameplayObjectivesContainer>())
            if (objectives)
                engine::DestroyImmediately(engine::Ref<engine::SceneObject>(objectives->Object()));
    // The flag is shared by all containers; left on, it would make the next one build for a
    // preview.
    CustomObject::PreviewMode = false;
    voxelElements.reset();
}

// Level events.

void VoxelLevelElementContainer::OnLevelPreLoad() {
    if (LevelPreLoad.HasHandlers())
        LevelPreLoad.Raise();
}

void VoxelLevelElementContainer::OnLevelLoaded() {
    if (LevelLoaded.HasHandlers())
        LevelLoaded.Raise();
}

void VoxelLevelElementContainer::OnGameStarted() {
    if (GameStarted.HasHandlers())
        GameStarted.Raise();
}

void VoxelLevelElementContainer::OnGreenLights() {
    if (GreenLights.HasHandlers())
        GreenLights.Raise();
}

// The authoring preview.

void VoxelLevelElementContainer::BuildPreviewCopies() {
    spawnedObjects.clear();
    spawnedCustomSpawns.clear();
    // As in `BuildPools`, this comes before the props, and the filled list keeps `InitContainer`
    // from making them again.
    CreateCustomSpawns();
    for (const VoxelLevelElementEntry& entry : *voxelElements) {
        // The preview folder is tried first and `customPath` only when that gives nothing. A prop
        // with neither is logged and skipped, and the rest are still built.
        std::string path = std::string(previewTemplateFolder) + entry.name;
        engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(path);
        if (!original) {
            engine::LogError("Prefab not found at {}, trying custom", path);
            path = entry.customPath;
            original = path.empty() ? nullptr : engine::Resources::LoadTemplate(path);
        }
        if (!original) {
            engine::LogError("Custom failed at {}. Skipping.", entry.customPath);
            continue;
        }
        engine::SceneObject& copy = engine::Instantiate(*original);
        copy.GetTransform().SetPose(entry.position.ToVector3(), entry.rotation.ToQuaternion());
        copy.GetTransform().SetLocalScale(entry.scale.ToVector3());
        if (const auto prop = copy.GetComponent<VoxelLevelElement>())
            prop->SetSceneryTier(SceneryTier);
        spawnedObjects.emplace_back(copy);
    }
}

void VoxelLevelElementContainer::InitPreview() {
    GetUpdateHost().RunCoroutineOnInstance(PreviewSequence());
}

engine::Routine VoxelLevelElementContainer::PreviewSequence() {
    // `InitContainer` reads this flag, so it is set before the first pause lets other code run.
    CustomObject::PreviewMode = true;
    // Walks a copy of the registry, which may change while pools are destroyed. The managers
    // themselves stay, only without their pools.
    for (const engine::Ref<SpawnManager>& pool : std::vector(SpawnManager::RegisteredSpawnManagers()))
        if (pool)
            pool->DestroySpawns();
    // The pauses let the handlers of one event take effect before the next is raised: two before
    // the pre-load, one before the loaded event, then three each before the start and the green
    // lights.
    co_yield 0.f;
    co_yield 0.f;
    OnLevelPreLoad();
    co_yield 0.f;
    OnLevelLoaded();
    co_yield 0.f;
    co_yield 0.f;
    co_yield 0.f;
    OnGameStarted();
    co_yield 0.f;
    co_yield 0.f;
    co_yield 0.f;
    OnGreenLights();
}

void VoxelLevelElementContainer::RemovePreview() {
    // The preview's coroutine runs on this component, so it goes before the pools do and a
    // sequence still under way raises no further events.
    if (updateHost)
        engine::DestroyImmediately(engine::Ref<engine::Component>(updateHost.Get()));
    updateHost = {};
    for (const engine::Ref<SpawnManager>& pool : std::vector(SpawnManager::RegisteredSpawnManagers()))
        if (pool)
            pool->DestroySpawns();
    CustomObject::PreviewMode = false;
}

void VoxelLevelElementEntry::Describe(engine::TypeBuilder<VoxelLevelElementEntry>& type) {
    type.Name("Holdvane.VoxelLevelElementEntry");
    type.Field("position", &VoxelLevelElementEntry::position);
    type.Field("rotation", &VoxelLevelElementEntry::rotation);
    type.Field("scale", &VoxelLevelElementEntry::scale);
    type.Field("name", &VoxelLevelElementEntry::name);
    type.Field("customPath", &VoxelLevelElementEntry::customPath);
}

void VoxelLevelElementContainer::Describe(engine::TypeBuilder<VoxelLevelElementContainer>& type) {
    // Only the two overrides are described as fields; props, scripted objects and objectives
    // travel as blobs in the parameters.
    type.Base<LevelElement>();
    type.Field("mapMinOverride", &VoxelLevelElementContainer::mapMinOverride);
    type.Field("mapMaxOverride", &VoxelLevelElementContainer::mapMaxOverride);
}

} // namespace holdvane
