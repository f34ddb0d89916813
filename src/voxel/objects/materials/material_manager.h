#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Material;
class Mesh;
class PhysicsMaterial;
} // namespace engine

namespace holdvane {

/// The scene's one keeper of what every voxel object shares: the shared voxel materials (plain and instanced), the
/// debris materials, and one single-voxel brick mesh per palette colour for bricks and debris. The brick meshes and
/// the pool of texture-coordinate arrays are built once per run and outlive the component.
class MaterialManager : public engine::Component {
public:
    /// The singleton; made on an object "MaterialManager" when the scene has none.
    static MaterialManager& Instance();
    static bool Exists();
    /// Looks in the scene but never makes one.
    static bool Find();

    std::shared_ptr<engine::Material> SharedMaterial() const { return sharedMaterial; }
    std::shared_ptr<engine::Material> SharedInstancingMaterial() const { return sharedInstancingMaterial; }
    /// The shared material, or the editor's when none is set.
    std::shared_ptr<engine::Material> GetMaterial() const;

    /// The brick of palette colour `index`, building the bricks on the main thread when they were not built yet; null
    /// past the palette or while no palette can be had.
    static std::shared_ptr<engine::Mesh> GetBrickMesh(int index);
    static int BrickMeshCount();
    /// The texture coordinates of brick mesh 0.
    static const std::vector<engine::Vector2>& DefaultUVs();
    /// An array as long as `DefaultUVs`, from the pool; any thread.
    static std::vector<engine::Vector2> TakeUVArray();
    static void ReturnUVArray(std::vector<engine::Vector2> array);

    /// Loaded on first request; logs and gives null when missing.
    static std::shared_ptr<engine::Material> GetEditorMaterialInstance(bool transparent);
    static std::shared_ptr<engine::Material> GetLineMaterial();
    static void CloneMaterialSettings(const engine::Material& source, engine::Material& target);

    /// With entity debris, gives each debris material the instanced variant of its shader; otherwise the plain one.
    void PrepareDebrisMaterials(bool entities);
    /// Inserts or removes the variant folder "Instanced/" after the shader family's seven characters.
    static std::string ShaderVariantName(const std::string& shader, bool instanced);

    static constexpr const char* sharedPath = "CustomMaterials/Shared";
    static constexpr const char* sharedTransparentPath = "CustomMaterials/Shared_Transparent";
    static constexpr const char* sharedInstancingPath = "CustomMaterials/SharedInstancing";

    std::shared_ptr<engine::PhysicsMaterial> DefaultPhysicMaterial;
    std::shared_ptr<engine::Material> sharedMaterial;
    std::shared_ptr<engine::Material> sharedInstancingMaterial;
    std::shared_ptr<engine::Material> sharedHeadlightMaterial;
    std::shared_ptr<engine::Material> sharedHeadlightInstancingMaterial;
    std::vector<std::shared_ptr<engine::Material>> debrisMaterials;

    static void Describe(engine::TypeBuilder<MaterialManager>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    static void PrepareBrickMeshes();
};

} // namespace holdvane
