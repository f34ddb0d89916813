#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Material;
class MaterialPropertyBlock;
class Mesh;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class VoxelDecorationController;
class VoxelManager;

/// One visible face of a decorated voxel, in voxel coordinates.
struct DecorationPlane {
    engine::Vector3 p{0}; ///< the face's corner
    engine::Vector3 d{0}; ///< the face's diagonal: the sum of its two edges
    engine::Vector3 n{0}; ///< unit normal
    std::uint8_t color = 0;
};

/// What a decoration's instances hand their shader: the face's colour, a noise value each, and how they bend (and
/// tint) near cars.
struct VoxelDecorationShaderSettings {
    bool VoxelColor = false; ///< instances take the face's colour
    bool Noise = false;      ///< each instance gets its normalised noise, remapped
    bool RemapNoise = false;
    float minRemapNoise = 0, maxRemapNoise = 1;
    bool Affector = false;      ///< instances bend near affectors
    bool AffectorColor = false; ///< and take the affectors' colour
    float AffectorRangeModifier = 1;
    float AffectorSpeed = 0.5f;   ///< rise per affector pass
    float AffectorRegenSpeed = 0; ///< fall per pass once no affector is near

    /// The remap range when `RemapNoise` is set, otherwise the identity.
    std::function<float(float)> GetNoiseRemap() const;

    static void Describe(engine::TypeBuilder<VoxelDecorationShaderSettings>& type);
};

/// One kind of decoration: which samples of a face it takes and how it places its instances.
struct VoxelDecorationSettings {
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
    int xSize = 0, ySize = 0, zSize = 0;              ///< samples of room it needs towards the face's far corner
    bool blockPosition = false;                       ///< a sample it takes is not offered to later kinds
    int maxLimit = 1023;                              ///< instances in one chunk
    float minThreshold = 0.33f, maxThreshold = 0.66f; ///< noise window
    float minOffset = 0.33f, maxOffset = 0.66f;       ///< push along the normal, by normalised noise
    engine::Vector3 minScale{1}, maxScale{1};
    engine::Vector3 minRotation{0}, maxRotation{0}; ///< degrees
    /// The share of the instances drawn at a manager's visibility.
    engine::Curve visibilityMod = engine::Curve::Linear(0, 0, 1, 1);
    VoxelDecorationShaderSettings shaderSettings;
    std::string id;

    const std::string& ID() const { return id; }

    static void Describe(engine::TypeBuilder<VoxelDecorationSettings>& type);
};

/// How densely faces are sampled, and how the world position is scaled before noise.
struct VoxelDecorationDensitySettings {
    int xInterval = 1, yInterval = 1, zInterval = 1;
    float xNoiseScale = 1, yNoiseScale = 1, zNoiseScale = 1;

    static void Describe(engine::TypeBuilder<VoxelDecorationDensitySettings>& type);
};

/// The decorations that a decoration mod names: how densely faces are sampled and the kinds drawn on them.
class VoxelDecorationConfig : public engine::Asset {
public:
    VoxelDecorationDensitySettings densitySettings;
    std::vector<VoxelDecorationSettings> decorations;

    static void Describe(engine::TypeBuilder<VoxelDecorationConfig>& type);
};

/// Where an affector is, as the decoration workers read it.
struct AffectorInRange {
    engine::Vector3 position{0};
    engine::Vector4 color{0};
    float range = 18;
};

/// One kind of decoration of one chunk: keeps the best-scoring samples (the lowest normalised noise wins) and their
/// instance matrices, and the instances' affector values.
class DecorationDrawer {
public:
    explicit DecorationDrawer(const VoxelDecorationSettings& settings);

    void Clear();
    /// Whether a sample with this noise and this much room (samples to the face's far corner) is taken.
    bool Accepts(float noise, int roomX, int roomY, int roomZ) const;
    /// Stores the sample under its normalised noise; says whether later kinds are blocked.
    bool AddAndCheckBlocked(float noise, const engine::Vector3& position);
    /// Builds the matrices of at most `maxLimit` candidates, carrying affector values over to the new order.
    void RefreshMatrix();
    void UpdateAffectors(std::span<const AffectorInRange> affectors);
    /// Draws the share of the instances that the visibility curve gives, uploading the per-instance arrays that
    /// changed. Main thread.
    void Draw(float visibility);
    /// How many instances `Draw` draws at that visibility.
    int DrawCount(float visibility) const;

    int InstancesCount() const { return instancesCount; }
    std::span<const engine::Matrix4> Matrices() const {
        return {renderMatrixArray.data(), std::size_t(instancesCount)};
    }
    std::span<const float> AffectorValues() const { return affectorsActive; }
    std::span<const engine::Vector4> AffectorColors() const { return affectorsColorActive; }
    std::span<const float> Noises() const { return noises; }
    std::span<const engine::Vector4> Colors() const { return colors; }
    const engine::MaterialPropertyBlock& Properties() const { return *matProps; }
    bool UsesAffector() const { return settings.shaderSettings.Affector; }
    float AffectorRangeModifier() const { return settings.shaderSettings.AffectorRangeModifier; }

    engine::Vector3 nInverted{0};
    engine::Color32 color{};

private:
    struct Candidate {
        engine::Vector3 position;
        engine::Color32 color;
    };
    void RegenAffectors();

    VoxelDecorationSettings settings;
    std::map<float, Candidate> candidates;
    std::vector<engine::Matrix4> renderMatrixArray;
    std::vector<engine::Vector3> positions;
    std::vector<float> affectorsActive, affectorsInactive;
    std::vector<engine::Vector4> affectorsColorActive, affectorsColorInactive;
    std::map<float, int> affectorsIndexMap;
    std::vector<float> noises;
    std::function<float(float)> noiseRemap;
    std::vector<engine::Vector4> colors;
    bool colorsDirty = false, affectorsDirty = false, noisesDirty = false;
    int instancesCount = 0;
    int layer = 0;
    std::shared_ptr<engine::MaterialPropertyBlock> matProps;
};

/// The decorations of one decoration mod on one voxel manager's chunk: the faces the mesher found, sampled on a grid
/// and scored with noise, one drawer per kind of the configuration.
class DecorationChunk {
public:
    /// Makes a drawer for each kind of the configuration.
    void Init();
    /// Samples the planes (or the parent's, when this chunk has none of its own) into the drawers, placed by the
    /// manager's pose. Any thread, one at a time per chunk.
    void Rebuild(const engine::Vector3& position, const engine::Quaternion& rotation);
    /// One affector pass of the drawers that bend.
    void Update(std::span<const AffectorInRange> affectors);
    /// Draws every kind at the manager's visibility; nothing while it is not seen. Main thread.
    void Draw();

    std::vector<DecorationPlane> planes;
    /// Another chunk's planes, for a copy of a prop whose mesh was shared.
    std::shared_ptr<const std::vector<DecorationPlane>> parentPlanes;
    engine::Ref<VoxelManager> chunk;
    std::shared_ptr<VoxelDecorationConfig> config;
    VoxelDecorationController* controller = nullptr;
    std::vector<DecorationDrawer> drawers;
    float affectorMaxRangeMod = 0;
    /// The visibility of the last draw.
    float _visibility = 0;
};

} // namespace holdvane
