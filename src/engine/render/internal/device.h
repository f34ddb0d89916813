#pragma once

// The device side of meshes, textures and shaders, for the .cpp files of this folder only.

#include "engine/math/vector.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Mesh;
class Shader;
class Texture;
} // namespace engine

namespace engine::detail {

/// Grows each time a GL context is made; device objects of an older one are not freed through the new one.
std::uint32_t DeviceGeneration();
/// Whether a GL context is current: false without video.
bool DeviceReady();
void SetDeviceReady(bool ready);
/// The pixels that pictures' uploads have handed the device so far.
std::uint64_t TexelsSent();

struct GpuMesh {
    std::uint32_t generation = 0;
    unsigned vao = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    bool stale = true;
    bool wideIndices = false;
    /// Whether the buffers hold a mesh's compact voxel vertices, which its vertex array reads as whole bytes.
    bool packed = false;
    struct Range {
        std::size_t first = 0; ///< Index of the first index.
        int count = 0;
    };
    std::vector<Range> submeshes;

    ~GpuMesh();
    /// Uploads the mesh when it changed, and binds its vertex array. False when there is nothing to draw.
    static GpuMesh* Bind(Mesh& mesh);
};

struct GpuTexture {
    std::uint32_t generation = 0;
    unsigned texture = 0;
    unsigned framebuffer = 0;  ///< Render textures only.
    unsigned depthTexture = 0; ///< Render textures with depth: sampled by effects.
    bool stale = true;
    int width = 0, height = 0;

    ~GpuTexture();
    /// The device texture, uploaded when needed; 0 without a device.
    static unsigned Get(Texture& texture);
};

/// A compiled program and what it reads.
struct GpuVariant {
    unsigned program = 0;
    bool failed = false;
    struct Uniform {
        int location = -1;
        unsigned type = 0;
        int size = 1;  ///< Elements, for arrays.
        int unit = -1; ///< Texture unit, for samplers.
    };
    std::map<int, Uniform> uniforms;           ///< By property id.
    std::map<std::string, int> instanceInputs; ///< "instance_NAME" attribute locations, by NAME's property id string.
    int textureUnits = 0;
};

/// What a program is compiled for beside its shader's text, as bits; each turns on a definition in its source.
enum ProgramFeature : unsigned {
    plainProgram = 0,
    instancedProgram = 1,     ///< "HV_INSTANCING": matrices per instance, when the shader supports instancing.
    simpleShadingProgram = 2, ///< "HV_SIMPLE_SHADING": the cheaper lighting of `QualityLevel::simpleShading`.
    untexturedProgram = 4,    ///< "HV_NO_MAIN_TEXTURE": with simple shading, for a material without "_MainTex".
    packedVoxelProgram = 8,   ///< "HV_PACKED_VOXELS": the mesh's vertices are compact voxel vertices, unpacked here.
    hardShadowsProgram = 16,  ///< "HV_HARD_SHADOWS": shadows are drawn hard this frame, so the soft ones' reads go.
    programFeatureCount = 32,
};

/// A shader's programs, one for each set of features it has been drawn with.
struct GpuProgram {
    std::uint32_t generation = 0;
    std::array<GpuVariant, programFeatureCount> variants;

    ~GpuProgram();
    /// Compiles on first use and makes it current; null when it does not compile, with the error logged once.
    static GpuVariant* Use(Shader& shader, unsigned features);
};

/// The attribute slots that every program shares.
enum AttributeSlot : unsigned {
    positionSlot = 0,
    normalSlot = 1,
    colorSlot = 2,
    uvSlot = 3,
    instanceMatrixSlot = 4, ///< And the three after it.
    // A compact voxel vertex puts its place and side in the position's slot and its quad in the texture's.
};

} // namespace engine::detail

namespace engine {
class ShaderProperties;
}

namespace engine::detail {

/// Sets every uniform of the current program that one of the blocks names; later blocks win. Textures without a
/// device copy, and uniforms that none names, get white and zero.
void ApplyProperties(GpuVariant& variant, std::span<const ShaderProperties* const> blocks);
/// Sets only the uniforms that this block names, for draws that share everything else with the one before.
void ApplyOnly(GpuVariant& variant, const ShaderProperties& block);

/// The shared plain program text that the engine puts before each shader's own.
std::string Prelude(bool vertex, unsigned features);

/// Logs GL errors with the place, once per place.
void CheckErrors(const char* where);

} // namespace engine::detail

namespace engine {
class RenderTexture;
}

namespace engine::detail {

/// The framebuffer of a render texture, made when needed; 0 without a device, and 0 for the window's own picture.
unsigned FramebufferOf(RenderTexture& target);
/// Makes `picture` stand for the window's own picture, which has no texture of its own; null for none.
void SetWindowPicture(const RenderTexture* picture);
bool IsWindowPicture(const RenderTexture& target);
/// Its depth picture, 0 when it has none.
unsigned DepthTextureOf(RenderTexture& target);

} // namespace engine::detail
