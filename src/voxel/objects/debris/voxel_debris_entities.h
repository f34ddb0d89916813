#pragma once

#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Material;
class MaterialPropertyBlock;
class Mesh;
} // namespace engine

namespace holdvane {

/// Where the debris is seen from, for one frame.
struct DebrisView {
    engine::Vector3 position{0};
    engine::Vector3 forward{0, 0, 1};
    bool cutscene = false; ///< far bricks stay while a cut-scene plays (with animated hiding)
};

/// One set of flying bricks in fixed slots, drawn with one instanced call: gravity, extra drag after hits, bounces off
/// the world, an optional soft push between bricks, sleep after a while of slow motion, and removal when a brick
/// sleeps, leaves the view or goes too far. The slots are a ring: a full set overwrites its oldest brick. Main thread.
class VoxelDebrisEntities {
public:
    VoxelDebrisEntities();
    ~VoxelDebrisEntities();

    void Initialize(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material, int count);
    /// `random` in [0, 1) scatters the brick's place, turn, size and how long it stays awake.
    void Spawn(const engine::Vector3& position, const engine::Vector3& rotation, float scale,
               const engine::Vector3& velocity, float red, float green, float blue, const engine::Vector4& tile,
               float random);
    /// One frame; with `update` false nothing moves and the last matrices stay drawn.
    void Update(bool update, float dt, const DebrisView& view);
    void Draw();
    int CanSpawnCount() const { return objectCount - highestActiveValue; }

    /// Slots up to the highest live one.
    int HighestActive() const { return highestActive; }
    bool Active(int slot) const { return active[static_cast<std::size_t>(slot)] != 0; }
    engine::Vector3 Position(int slot) const { return positions[static_cast<std::size_t>(slot)]; }
    engine::Vector3 Velocity(int slot) const { return velocities[static_cast<std::size_t>(slot)]; }
    void SetVelocity(int slot, const engine::Vector3& v) { velocities[static_cast<std::size_t>(slot)] = v; }
    engine::Vector4 Color(int slot) const { return colors[static_cast<std::size_t>(slot)]; }
    int ObjectCount() const { return objectCount; }
    const std::shared_ptr<engine::Material>& Material() const { return material; }

    /// A brick whose slow-motion count passes this sleeps.
    static constexpr int SleepValue = 150;
    engine::Vector3 gravity{0, -14, 0};
    bool enableCollisionDetection = false;
    bool enableRaycasting = true;
    bool enableAnimation = false;
    bool shadows = false;

private:
    void ApplyGravity(int n, float dt);
    void Bounce(int n, float dt);
    void Integrate(int n, float dt);
    void PushApart(int n);
    void UpdateMatrices(int n, const DebrisView& view);
    void FindHighestActive(int n);

    std::vector<engine::Vector3> velocities, collisionVelocities, positions, rotations;
    std::vector<float> scales;
    std::vector<engine::Matrix4> renderMatrices;
    std::vector<int> applyDrag, sleepingTimer;
    std::vector<std::uint8_t> active;
    std::vector<engine::Vector4> colors, uvs;
    int highestActive = -1;
    int highestActiveValue = -1;
    int objectCount = 0;
    int lastSpawnIndex = -1;
    bool propsDirty = false;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
    std::unique_ptr<engine::MaterialPropertyBlock> properties;
};

/// The scene's keeper of debris entity sets, one list per instancing material. After every other update of a frame it
/// steps and draws them from the gameplay camera.
class VoxelDebrisManager : public engine::Component {
public:
    /// Null when the scene has none.
    static engine::Ref<VoxelDebrisManager> Instance();
    static bool Exists();

    /// Makes the material's sets ahead of time, from the active debris class.
    void InitForMaterial(const std::shared_ptr<engine::Material>& material);
    /// The set with the most free slots; with `force`, a set of 500 is made for a material that has none.
    VoxelDebrisEntities* GetDebrisEntities(const std::shared_ptr<engine::Material>& material, int count, bool force);

    /// The brick every set draws; a unit cube when not set.
    std::shared_ptr<engine::Mesh> testMesh;

    static void Describe(engine::TypeBuilder<VoxelDebrisManager>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;
    std::vector<std::unique_ptr<VoxelDebrisEntities>>& MakeSets(const std::shared_ptr<engine::Material>& material,
                                                                int sets, int count);

    std::map<const engine::Material*, std::vector<std::unique_ptr<VoxelDebrisEntities>>> allEntities;
    /// Instancing copies made for materials that had it off.
    std::map<const engine::Material*, std::shared_ptr<engine::Material>> instancingCopies;
};

} // namespace holdvane
