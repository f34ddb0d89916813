#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/voxel_vertex.h"
#include "support/engine_test.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Camera;

/// The source tree's content/ folder, found above the running test program.
std::filesystem::path SourceContent();

/// An engine that really draws, offscreen, with the shaders of content/shaders and the engine's test scenes.
class DrawingTest : public EngineTest {
protected:
    DrawingTest();
    void SetUp() override;

    /// Makes the scene's objects from its template, under their own names, as loading it will.
    bool LoadScene(std::string_view name);
    /// The last frame's pixel at that window position, from the bottom left.
    Color32 PixelAt(int x, int y) const;
    Color32 PixelAt(Vector2 position) const {
        return PixelAt(static_cast<int>(position.x), static_cast<int>(position.y));
    }
    /// Where a world point shows in the window.
    Vector2 ScreenOf(const Camera& camera, const Vector3& world) const;
    /// Writes the last frame where the build keeps test pictures, for looking at; returns the file.
    std::filesystem::path SaveFrame(std::string_view name) const;

    std::vector<Color32> frame;
};

/// Compact voxel quads of every side, each at its own place in a chunk of 16 voxels, in two submeshes and under two
/// textures (the second mapping every side as the top), both windings so that each shows from either side.
struct PackedQuads {
    std::vector<PackedVoxelVertex> vertices;
    std::vector<std::uint16_t> triangles[2];
    std::vector<VoxelTexture> textures{{Vector4(0, 0, 0.5f, 0.5f), false}, {Vector4(0.5f, 0.25f, 0.5f, 0.5f), true}};
    PackedChunkFrame Frame(float voxelSize, bool withOcclusion) const;
};
PackedQuads MakePackedQuads();

/// Brightness of a pixel, 0 to 765.
inline int Brightness(const Color32& pixel) {
    return pixel.r + pixel.g + pixel.b;
}

} // namespace engine
