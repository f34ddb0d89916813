/*
 * Loads the voxel settings once the device's class is known, starts self repair on a volume, and
 * keeps one global configuration component. `Initialize` subscribes the loading to the device's
 * event, and loads at once when the class is already known. The other two classes work apart from
 * the module: the configuration's static reference is filled by `OnCreate` or by a search of the
 * scene, and emptied by `OnDestroy`.
 */
#include "voxel/objects/materials/voxel_start_up.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "presentation/performance/device_performance.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/objects/manager/voxel_manager_config.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {
engine::Ref<GlobalConfig>& GlobalInstance() {
    static engine::Ref<GlobalConfig> instance;
    return instance;
}
} // namespace

void VoxelInitModule::Initialize() {
    // A delayed start subscribes nothing and does not mark the module as initialized.
    if (DelayInit())
        return;
    InitMeshBuilderArrays();
    SetIsInitialized(true);
}

void VoxelInitModule::InitMeshBuilderArrays() {
    // The class is established by the start-up in its own time; the assets follow it rather than hurrying it on.
    DevicePerformance::PerformanceInitialized.RemoveStatic(&VoxelInitModule::LoadVoxelSettings);
    // The removal just before keeps a repeated initialization from subscribing the loading twice.
    DevicePerformance::PerformanceInitialized.AddStatic(&VoxelInitModule::LoadVoxelSettings);
    if (DevicePerformance::IsInitialized())
        LoadVoxelSettings();
}

void VoxelInitModule::LoadVoxelSettings() {
    MarchingCubesSettings::Load();
    VoxelManagerConfig::Instance();
}

void InitSelfRepairing::OnStart() {
    if (const engine::Ref<Volume> volume = GetComponent<Volume>())
        volume->InitSelfRepairing();
}

GlobalConfig& GlobalConfig::Instance() {
    engine::Ref<GlobalConfig>& instance = GlobalInstance();
    if (instance)
        return *instance;
    engine::LogError("FOOOOOT");
    if (const engine::Ref<GlobalConfig> found = engine::Scenes::FindComponent<GlobalConfig>())
        return *(instance = found);
    engine::Ref<engine::Transform> parent;
    if (const engine::Ref<engine::SceneObject> singletons = engine::Scenes::FindWithTag("Singletons"))
        parent = singletons->GetTransform();
    // Without a tagged object the parent stays empty. The static reference is left to `OnCreate`.
    return engine::SceneObject::Create("GlobalConfig", parent).AddComponent<GlobalConfig>();
}

void GlobalConfig::OnCreate() {
    GlobalInstance() = this;
}

void GlobalConfig::OnDestroy() {
    // Keeps the reference to a newer component when an older one is destroyed.
    if (GlobalInstance().Get() == this)
        GlobalInstance() = {};
}

void VoxelInitModule::Describe(engine::TypeBuilder<VoxelInitModule>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

void InitSelfRepairing::Describe(engine::TypeBuilder<InitSelfRepairing>& type) {
    type.Base<engine::Component>();
}

void GlobalConfig::Describe(engine::TypeBuilder<GlobalConfig>& type) {
    type.Base<engine::Component>();
    type.Field("config", &GlobalConfig::config);
}

} // namespace holdvane
