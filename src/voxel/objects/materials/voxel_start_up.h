#pragma once

#include "engine/scene/component.h"
#include "foundation/modules/delayed_core_module.h"
#include "voxel/storage/volume_config.h"

namespace holdvane {

/// The game module that loads the voxel settings assets (marching-cubes tables, the default voxel manager
/// configuration) once the device's class is known, so that the first volume does not wait for them. It never
/// establishes the class itself.
class VoxelInitModule : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;

    static void Describe(engine::TypeBuilder<VoxelInitModule>& type);

private:
    void InitMeshBuilderArrays();
    /// Each time the device's class is established.
    static void LoadVoxelSettings();
};

/// Switches the volume on its object to self repair when it starts.
class InitSelfRepairing : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InitSelfRepairing>& type);

private:
    void OnStart() override;
};

/// The scene's one holder of a default volume configuration.
class GlobalConfig : public engine::Component {
public:
    /// The singleton; made on an object "GlobalConfig" under the one tagged "Singletons" when the scene has none.
    static GlobalConfig& Instance();

    VolumeConfig config;

    static void Describe(engine::TypeBuilder<GlobalConfig>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace holdvane
