/*
 * Runs one navigation mesh build when a builder starts and takes the result down when that builder
 * is disabled. The current builder, the build area and the two progress flags are shared by the
 * whole process, so the static methods work without a builder at hand. OnStart launches StartUp,
 * which collects the registered sources, starts an asynchronous build from their records and
 * raises NavMeshInitialized once it is done. Disable cancels a build still running, removes the
 * mesh data and clears the flags for the next builder.
 */
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"

#include <cmath>

namespace holdvane {

namespace {

// Kept from one builder to the next: Disable puts the flags back to false, and Instantiate puts
// the bounds back to the starting cube.
struct BuilderState {
    engine::Ref<VoxelMapNavMeshBuilder> current;
    engine::Bounds bounds = engine::Bounds::FromMinMax(engine::Vector3(0), engine::Vector3(32));
    bool sourcesCollected = false;
    bool initialized = false;
};

BuilderState& State() {
    static BuilderState state;
    return state;
}

} // namespace

engine::Event<> VoxelMapNavMeshBuilder::NavMeshInitialized;

engine::Ref<VoxelMapNavMeshBuilder> VoxelMapNavMeshBuilder::Instance() {
    BuilderState& state = State();
    // A builder found by the search is stored, so Exists turns true afterwards.
    if (!state.current)
        state.current = engine::Scenes::FindComponent<VoxelMapNavMeshBuilder>();
    return state.current;
}

bool VoxelMapNavMeshBuilder::Exists() {
    return static_cast<bool>(State().current);
}

VoxelMapNavMeshBuilder& VoxelMapNavMeshBuilder::Instantiate(engine::Ref<engine::SceneObject> target) {
    if (!target) {
        engine::SceneObject& made = engine::SceneObject::Create("SceneObject");
        made.SetActive(false);
        target = made;
    }
    // This drops the growth from earlier sources; the collection in StartUp adds the boxes of the
    // registered sources again.
    State().bounds = engine::Bounds::FromMinMax(engine::Vector3(0), engine::Vector3(32));
    VoxelMapNavMeshBuilder& builder = target->AddComponent<VoxelMapNavMeshBuilder>();
    State().current = builder;
    return builder;
}

VoxelMapNavMeshBuilder& VoxelMapNavMeshBuilder::Instantiate() {
    engine::SceneObject& object = engine::SceneObject::Create("NavMeshBuilder");
    object.SetActive(false);
    VoxelMapNavMeshBuilder& builder = Instantiate(object);
    // The call above has just reset the area, so the object lands at (16, 16, 16) and size becomes
    // 32 on each axis.
    object.GetTransform().SetPosition(State().bounds.center);
    builder.size = State().bounds.Size();
    return builder;
}

void VoxelMapNavMeshBuilder::EnableNavMesh() {
    if (!Instance() && !VoxelMapNavMeshSourceTag::Sources().empty())
        Instantiate();
    // Asked again because Instantiate may just have stored a builder; with neither a builder nor a
    // source, nothing happens.
    if (const auto builder = Instance())
        builder->Object().SetActive(true);
}

void VoxelMapNavMeshBuilder::DisableNavMesh() {
    if (const auto builder = State().current)
        builder->Disable();
}

void VoxelMapNavMeshBuilder::Disable() {
    // Only a builder whose build has started has a mesh to take down; it does so once.
    if (!started || tornDown)
        return;
    // Set before the teardown, so that an OnDisable caused by destroying the object ends at the
    // guard above.
    tornDown = true;
    if (operation && !operation->isDone)
        operation->Cancel();
    instance.Remove();
    SetIsNavMeshInitialized(false);
    // From here a registering source is only listed and waits for the next collection to get its
    // record.
    SetAreSourceCollected(false);
    if (State().current == this)
        State().current = {};
    engine::Destroy(engine::Ref<engine::SceneObject>(Object()));
}

void VoxelMapNavMeshBuilder::UpdateNavMesh(bool asyncUpdate) {
    // Comes before the records are read, so that chunks with an updater are built where they stand
    // now.
    VoxelMapNavMeshSourceTag::UpdatePositions();
    std::vector<engine::NavMeshBuildSource> sources;
    for (const VoxelMapNavMeshRecord& record : VoxelMapNavMeshSourceTag::Records()) {
        if (!record.mesh || record.mesh->VertexCount() == 0)
            continue;
        engine::NavMeshBuildSource source;
        source.shape = engine::NavMeshBuildSource::Shape::Mesh;
        source.geometry = engine::NavMeshGeometry::FromMesh(*record.mesh);
        source.transform = record.transform;
        source.area = record.area;
        sources.push_back(std::move(source));
    }
    if (asyncUpdate)
        operation = engine::NavMesh::BuildAsync(navMesh, defaultBuildSettings, std::move(sources), AccumulatedBounds());
    else
        engine::NavMesh::Build(navMesh, defaultBuildSettings, std::move(sources), AccumulatedBounds());
}

void VoxelMapNavMeshBuilder::CollectSourceTags() {
    VoxelMapNavMeshSourceTag::Collect();
}

engine::Bounds& VoxelMapNavMeshBuilder::AccumulatedBounds() {
    return State().bounds;
}

void VoxelMapNavMeshBuilder::Encapsulate(const engine::Bounds& box) {
    State().bounds.Encapsulate(box.Min());
    State().bounds.Encapsulate(box.Max());
}

engine::Vector3 VoxelMapNavMeshBuilder::Quantize(const engine::Vector3& v, const engine::Vector3& quant) {
    // Rounds each component down to a multiple of quant's: with a step of 8, 13 gives 8 and -3
    // gives -8. No component of quant may be 0, since it divides.
    return quant * glm::floor(v / quant);
}

engine::Bounds VoxelMapNavMeshBuilder::QuantizedBounds() const {
    const engine::Vector3 position = tracked ? tracked->Position() : GetTransform().Position();
    return {Quantize(position, size * 0.1f), size};
}

bool VoxelMapNavMeshBuilder::AreSourceCollected() {
    return State().sourcesCollected;
}
void VoxelMapNavMeshBuilder::SetAreSourceCollected(bool value) {
    State().sourcesCollected = value;
}
bool VoxelMapNavMeshBuilder::IsNavMeshInitialized() {
    return State().initialized;
}
void VoxelMapNavMeshBuilder::SetIsNavMeshInitialized(bool value) {
    State().initialized = value;
}

void VoxelMapNavMeshBuilder::OnStart() {
    StartRoutine(StartUp());
}

void VoxelMapNavMeshBuilder::OnDisable() {
    Disable();
}

engine::Routine VoxelMapNavMeshBuilder::StartUp() {
    navMesh = std::make_shared<engine::NavMeshData>();
    instance = engine::NavMesh::AddData(navMesh);
    if (!tracked)
        tracked = GetTransform();
    CollectSourceTags();
    // From now on a registering source gets its record at once and UpdateMesh takes effect;
    // neither starts a build.
    SetAreSourceCollected(true);
    defaultBuildSettings = engine::NavMesh::GetSettings(0);
    // The pause between checks of the build is the device's, read once per build.
    const float interval = DevicePerformanceSettings::processingActiveSettings.navMeshRefreshRate;
    // Must be true before the build starts, or a Disable during it would return early and leave
    // the mesh data in place.
    started = true;
    UpdateNavMesh(true);
    bool completed = false;
    while (true) {
        while (operation && !operation->isDone)
            co_await engine::NextFrame();
        if (!IsNavMeshInitialized() && !tornDown) {
            // The flag goes up before the event, so a handler that asks IsNavMeshInitialized gets
            // true.
            SetIsNavMeshInitialized(true);
            completed = true;
            NavMeshInitialized.Raise();
        }
        co_await engine::Seconds(interval);
        if (completed)
            co_return;
    }
}

void VoxelMapNavMeshBuilder::Describe(engine::TypeBuilder<VoxelMapNavMeshBuilder>& type) {
    type.Base<engine::Component>();
    type.Field("size", &VoxelMapNavMeshBuilder::size);
}

} // namespace holdvane
