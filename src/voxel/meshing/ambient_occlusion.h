#pragma once

#include <cstdint>

namespace holdvane {

struct ChunkVoxels;
struct ChunkMeshSettings;

/// The corner shading of one voxel face: an occlusion code per corner and the diagonal that splits its quad.
/// Corners 0 to 3 are the quad's bottom-left, top-left, top-right and bottom-right. Codes: 1 untouched, 3 and 6
/// darkened towards the shade colour (a crease, an inner corner), 10 to 15 blended towards the outer colour (an edge).
struct FaceShading {
    std::uint8_t a = 0, b = 0, c = 0, d = 0;
    std::uint8_t rotation = 0; ///< 1 splits the quad along corners 0-2, 0 along 1-3
    std::uint8_t def = 0;      ///< 1 once computed

    constexpr FaceShading() = default;
    constexpr FaceShading(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t rotation)
        : a(a), b(b), c(c), d(d), rotation(rotation), def(1) {}

    /// Faces merge only when this holds; whether each was computed does not count.
    bool Equals(const FaceShading& other) const {
        return a == other.a && b == other.b && c == other.c && d == other.d && rotation == other.rotation;
    }
    bool IsDefault() const { return def == 0; }
};

/// Computes face shadings from the solid voxels around a face: those in the layer in front of it (inner occlusion)
/// and those beside its own voxel (outer occlusion). Each worker keeps one and prepares it for every chunk.
class AmbientOcclusion {
public:
    /// Takes the volume's occlusion kind and strength, and the chunk whose faces follow.
    void Init(const ChunkVoxels& voxels, const ChunkMeshSettings& settings);

    /// The shading of the face on `side` (0 to 5, top first) of the chunk-local voxel (x, y, z).
    FaceShading Calculate(int x, int y, int z, int side);

    float ShadeStrength() const { return shadeStrength; }
    bool CalculatesOuter() const { return calcOuter; }

private:
    void SetupNeighbours();
    void CalculateShades();
    bool EstablishRotation() const;

    const ChunkVoxels* voxels = nullptr;
    /// Per side, the steps in the shelled brick array to the inner samples and then the outer ones.
    int sampleSteps[6][16] = {};
    float shadeStrength = 0;
    std::uint8_t vertexShades[4] = {};
    /// Solid samples of the last face: inner ones from bit 0, outer ones from `outerOffset`.
    std::int32_t neighboursStates = 0;
    int x = 0, y = 0, z = 0, side = 0;
    bool calcInner = false, calcOuter = false;
    int outerOffset = 8;
};

} // namespace holdvane
