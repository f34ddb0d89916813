#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/bounds.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

/// Builds the voxel map's navigation mesh once per level from the chunk meshes registered with
/// `VoxelMapNavMeshSourceTag`, on the engine's workers, and takes it down with the level. At most one is current;
/// it sits on its own object "NavMeshBuilder", which the map volume makes inactive and the match loader activates.
class VoxelMapNavMeshBuilder : public engine::Component {
public:
    /// The current builder: the stored one, else an active one found in the scene.
    static engine::Ref<VoxelMapNavMeshBuilder> Instance();
    /// A current builder is stored and alive; no search.
    static bool Exists();
    /// Adds a builder to `target` (a new inactive object when none), which becomes current, and resets the build area
    /// to the cube from 0 to 32. The target's active state is kept.
    static VoxelMapNavMeshBuilder& Instantiate(engine::Ref<engine::SceneObject> target);
    /// The same on a new inactive object "NavMeshBuilder" at the build area's centre.
    static VoxelMapNavMeshBuilder& Instantiate();
    /// Activates the current builder, first making one when there is none and some source is registered.
    static void EnableNavMesh();
    static void DisableNavMesh();

    /// Takes the navigation mesh down and destroys the builder's object a step later, once. A builder whose build
    /// has not started, or that was already taken down, is left as it is.
    void Disable();
    /// Asks for a build of the collected records within the build area.
    void UpdateNavMesh(bool asyncUpdate);
    void CollectSourceTags();

    /// The area every build covers: it only grows, by the sources as they are added.
    static engine::Bounds& AccumulatedBounds();
    static void Encapsulate(const engine::Bounds& box);
    static engine::Vector3 Quantize(const engine::Vector3& v, const engine::Vector3& quant);
    engine::Bounds QuantizedBounds() const;

    static bool AreSourceCollected();
    static void SetAreSourceCollected(bool value);
    static bool IsNavMeshInitialized();
    static void SetIsNavMeshInitialized(bool value);
    /// Raised once, when the first build of a level has finished.
    static engine::Event<> NavMeshInitialized;

    engine::Ref<engine::Transform> tracked;
    engine::Vector3 size{80, 20, 80};

    static void Describe(engine::TypeBuilder<VoxelMapNavMeshBuilder>& type);

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine StartUp();

    std::shared_ptr<engine::NavMeshData> navMesh;
    engine::NavMeshDataInstance instance;
    std::shared_ptr<engine::NavMeshBuildOperation> operation;
    engine::NavMeshBuildSettings defaultBuildSettings;
    bool started = false;
    bool tornDown = false;
};

} // namespace holdvane
