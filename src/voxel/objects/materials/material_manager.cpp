/*
 * Keeps one manager component reachable through a static reference and, beside it, run-wide brick
 * meshes, spare texture-coordinate arrays and materials made on demand. On creation the manager
 * registers itself, loads the shared materials it was not given, builds the bricks and matches the
 * debris shaders to the current setting. The bricks come from a temporary one-voxel volume that is
 * recoloured and meshed once per palette colour. That build also sets the length of the pooled
 * arrays, so an array taken before it is empty and no longer fits when returned after it.
 */
#include "voxel/objects/materials/material_manager.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/physics/physics_material.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/pools.h"
#include "level/spawn_manager.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

/// What the brick meshes share for the whole run, apart from any one manager.
struct Shared {
    engine::Ref<MaterialManager> instance;
    // Position i holds the brick of palette colour i, so the order of filling matters.
    std::vector<std::shared_ptr<engine::Mesh>> brickMeshes;
    std::vector<engine::Vector2> defaultUVs;
    /// Arrays as long as `defaultUVs`; one of another length is not taken back.
    MemoryManagment::ArrayObjectPool<engine::Vector2> uvModPool{8};
    std::shared_ptr<engine::Material> sharedEditor, sharedTransparentEditor, lineMaterial;

    static Shared& Get() {
        static Shared shared;
        return shared;
    }
};

/// Variant names put "Instanced/" after the family's seven characters ("Mobile/" or "Custom/").
constexpr std::size_t familyLength = 7;
constexpr std::string_view instancedFolder = "Instanced/";

// One letter decides: the character at index 7, as in "Mobile/Instanced/Lit". A plain shader's
// name must therefore not have an 'I' right after its family.
bool IsInstancedVariant(const std::string& name) {
    return name.size() > familyLength && name[familyLength] == 'I';
}

} // namespace

MaterialManager& MaterialManager::Instance() {
    Shared& shared = Shared::Get();
    if (shared.instance)
        return *shared.instance;
    engine::LogError("FOOOOOT");
    if (const engine::Ref<MaterialManager> found = engine::Scenes::FindComponent<MaterialManager>())
        return *(shared.instance = found);
    engine::LogInfo("Spawning MaterialManager");
    // The new reference is not stored here; `OnCreate` does that.
    return engine::SceneObject::Create("MaterialManager").AddComponent<MaterialManager>();
}

bool MaterialManager::Exists() {
    return static_cast<bool>(Shared::Get().instance);
}

bool MaterialManager::Find() {
    Shared& shared = Shared::Get();
    if (!shared.instance) {
        engine::LogError("FOOOOOT");
        shared.instance = engine::Scenes::FindComponent<MaterialManager>();
    }
    return static_cast<bool>(shared.instance);
}

void MaterialManager::OnCreate() {
    Shared::Get().instance = this;
    SpawnManager::registeredMaterialManager = *this;
    if (!sharedMaterial)
        sharedMaterial = engine::Resources::Load<engine::Material>(sharedPath);
    if (!sharedInstancingMaterial)
        sharedInstancingMaterial = engine::Resources::Load<engine::Material>(sharedInstancingPath);
    PrepareBrickMeshes();
    // Without a debris setting the materials keep the shaders they came with.
    if (const auto debris = DevicePerformanceSettings::debrisActiveSetting.load())
        PrepareDebrisMaterials(debris->UseECS);
}

void MaterialManager::OnDestroy() {
    Shared& shared = Shared::Get();
    // Another manager may have taken the reference over in its own `OnCreate`; destroying the
    // older one must not clear it.
    if (shared.instance.Get() == this)
        shared.instance = {};
}

std::shared_ptr<engine::Material> MaterialManager::GetMaterial() const {
    return sharedMaterial ? sharedMaterial : GetEditorMaterialInstance(false);
}

void MaterialManager::PrepareBrickMeshes() {
    Shared& shared = Shared::Get();
    // Finished bricks are not built again. A build tried too early leaves the list empty, which
    // lets `GetBrickMesh` try once more.
    if (!shared.brickMeshes.empty() || !VoxelCollector::IsPlaying())
        return;
    const std::shared_ptr<ColorPalette> palette = ColorPalette::Default();
    if (!palette || palette->colors.empty())
        return;
    VolumeConfig config;
    config.meshType = MeshGenerationType::GreedyMesh;
    config.xSize = config.ySize = config.zSize = 1;
    config.chunkSizeX = config.chunkSizeY = config.chunkSizeZ = 1;
    config.showBot0 = true;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    volume.Data()->SetPalette(std::make_shared<const std::vector<engine::Color>>(palette->colors));
    const std::vector<engine::Ref<Chunk>> chunks = volume.Chunks();
    if (!chunks.empty()) {
        Chunk& chunk = *chunks.front();
        chunk.Initiate();
        chunk.SetBrickClean(0, 0, 0, 1);
        // One chunk serves all the colours: each round recolours its single voxel and fills a new
        // mesh, since the list keeps them all. The limit of 256 matches the byte index; 256 itself
        // would wrap to 0 in the cast.
        for (std::size_t i = 0; i < palette->colors.size() && i < 256; ++i) {
            chunk.SetColor(0, static_cast<std::uint8_t>(i));
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->SetName(fmt::format("Brick {}", i));
            chunk.GetMesh(mesh);
            shared.brickMeshes.push_back(std::move(mesh));
        }
        // The palette was found non-empty above, so the loop ran at least once and a first mesh
        // exists. The coordinates must be copied before the pool is filled, because their count
        // sets the array length.
        const auto uvs = shared.brickMeshes.front()->Uvs();
        shared.defaultUVs.assign(uvs.begin(), uvs.end());
        for (int i = 0; i < 8; ++i)
            shared.uvModPool.Store(std::vector<engine::Vector2>(shared.defaultUVs.size()));
    }
    // Also runs when the volume gave no chunk. The finished meshes stay alive through the shared
    // pointers in the list.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume.Object()));
}

std::shared_ptr<engine::Mesh> MaterialManager::GetBrickMesh(int index) {
    // A manager made before the scene's collector had nothing to build from; the first brick builds them.
    if (Shared::Get().brickMeshes.empty() && engine::MainThread::IsCurrent())
        PrepareBrickMeshes();
    const auto& meshes = Shared::Get().brickMeshes;
    // Null is also the answer on another thread before the bricks exist, as the build above is
    // tried on the main thread alone.
    if (index < 0 || index >= static_cast<int>(meshes.size()))
        return nullptr;
    return meshes[static_cast<std::size_t>(index)];
}

int MaterialManager::BrickMeshCount() {
    return static_cast<int>(Shared::Get().brickMeshes.size());
}

const std::vector<engine::Vector2>& MaterialManager::DefaultUVs() {
    return Shared::Get().defaultUVs;
}

std::vector<engine::Vector2> MaterialManager::TakeUVArray() {
    Shared& shared = Shared::Get();
    // An empty pool makes an array, of the pool's length 0 until the bricks give the length.
    std::vector<engine::Vector2> array = shared.uvModPool.New();
    // This gives an array from an empty pool its length. Old coordinates are not cleared here, so
    // the caller must write each entry it uses.
    array.resize(shared.defaultUVs.size());
    return array;
}

void MaterialManager::ReturnUVArray(std::vector<engine::Vector2> array) {
    Shared& shared = Shared::Get();
    if (array.size() != shared.defaultUVs.size())
        return;
    shared.uvModPool.Store(std::move(array));
}

std::shared_ptr<engine::Material> MaterialManager::GetEditorMaterialInstance(bool transparent) {
    Shared& shared = Shared::Get();
    // A reference to the slot, so that the load below is kept for later calls. A failed load
    // leaves it null, and the next call tries and logs again.
    auto& slot = transparent ? shared.sharedTransparentEditor : shared.sharedEditor;
    if (!slot) {
        const char* path = transparent ? sharedTransparentPath : sharedPath;
        slot = engine::Resources::Load<engine::Material>(path);
        if (!slot)
            engine::LogError(
                "{}{}", transparent ? "Transparent Editor material not found at " : "Editor material not found at ",
                path);
    }
    return slot;
}

std::shared_ptr<engine::Material> MaterialManager::GetLineMaterial() {
    Shared& shared = Shared::Get();
    // Every caller gets the same object, so changing its colour changes it for all of them.
    if (!shared.lineMaterial) {
        shared.lineMaterial = std::make_shared<engine::Material>("Mobile/Particles/Alpha Blended");
        shared.lineMaterial->SetColor(engine::Color(0.5f, 0.5f, 0.5f, 0.12f));
    }
    return shared.lineMaterial;
}

void MaterialManager::CloneMaterialSettings(const engine::Material& source, engine::Material& target) {
    target.SetShader(source.GetShader());
    target.CopySettingsFrom(source);
}

std::string MaterialManager::ShaderVariantName(const std::string& shader, bool instanced) {
    // "Mobile/Lit" becomes "Mobile/Instanced/Lit". A name already in the wanted form is returned
    // as it is, so repeated calls do not stack the folder.
    if (instanced) {
        if (IsInstancedVariant(shader) || shader.size() < familyLength)
            return shader;
        return shader.substr(0, familyLength) + std::string(instancedFolder) + shader.substr(familyLength);
    }
    // Removing the folder cuts at 7 + 10 = 17 characters; `substr` would throw for a shorter name.
    if (!IsInstancedVariant(shader) || shader.size() < familyLength + instancedFolder.size())
        return shader;
    return shader.substr(0, familyLength) + shader.substr(familyLength + instancedFolder.size());
}

void MaterialManager::PrepareDebrisMaterials(bool entities) {
    for (const auto& material : debrisMaterials) {
        if (!material || !material->GetShader())
            continue;
        const std::string& name = material->GetShader()->Name();
        const std::string wanted = ShaderVariantName(name, entities);
        if (wanted == name)
            continue;
        // A variant that cannot be found leaves the material on its present shader. The swap
        // changes the material object itself, so every holder of it sees the new shader.
        if (const auto shader = engine::Shader::Find(wanted))
            material->SetShader(shader);
    }
}

void MaterialManager::Describe(engine::TypeBuilder<MaterialManager>& type) {
    type.Base<engine::Component>();
    type.Field("DefaultPhysicMaterial", &MaterialManager::DefaultPhysicMaterial);
    type.Field("sharedMaterial", &MaterialManager::sharedMaterial);
    type.Field("sharedInstancingMaterial", &MaterialManager::sharedInstancingMaterial);
    type.Field("sharedHeadlightMaterial", &MaterialManager::sharedHeadlightMaterial);
    type.Field("sharedHeadlightInstancingMaterial", &MaterialManager::sharedHeadlightInstancingMaterial);
    type.Field("debrisMaterials", &MaterialManager::debrisMaterials);
}

} // namespace holdvane
