/*
 * Keeps the OpenGL ES objects behind meshes, textures and shaders, and sends shader values to
 * them. Nothing is made ahead of time: `GpuMesh::Bind`, `GpuTexture::Get` and `GpuProgram::Use`
 * create, refill or replace an object when drawing asks for it, and yield null or 0 until
 * `SetDeviceReady(true)`. Each object is stamped with the device generation it was made in, and a
 * stamp that no longer matches means it is dropped without being freed and made again. A program
 * must be current before `ApplyProperties` or `ApplyOnly` sends values to it, and the texture
 * values bind through `GpuTexture::Get`.
 */
#include "engine/render/internal/device.h"

#include "engine/core/log.h"
#include "engine/render/internal/globals.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

namespace engine::detail {

namespace {

// Counts how often a device became ready. Objects carry the number they were made under, so those
// of a lost device can be told from the present one's.
std::uint32_t deviceGeneration = 0;
bool ready = false;
// A running total that is not reset here; compare two readings to learn what was sent between
// them. Storage made for render textures is not counted, as no pixels are sent for it.
std::uint64_t texelsSent = 0;

} // namespace

std::uint32_t DeviceGeneration() {
    return deviceGeneration;
}

std::uint64_t TexelsSent() {
    return texelsSent;
}

bool DeviceReady() {
    return ready;
}

void SetDeviceReady(bool isReady) {
    // Only the step from not ready to ready starts a new generation. Calling this twice with true
    // changes nothing, whereas false and then true makes every earlier object outdated.
    if (isReady && !ready)
        ++deviceGeneration;
    ready = isReady;
}

/// Whether a device object made in `made` can still be freed.
static bool Alive(std::uint32_t made) {
    // A new device hands out the same small numbers again, so freeing an object of an earlier
    // generation could delete an unrelated one that now has its number.
    return ready && made == deviceGeneration;
}

void CheckErrors(const char* where) {
    // Remembers each place and error code together, so a fault that recurs every frame is logged
    // once per place and not once per frame.
    static std::set<std::string> reported;
    // OpenGL can hold several error flags at a time and returns one per call, so the loop runs
    // until none is left; otherwise a leftover would be blamed on the next place that checks.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        if (reported.insert(fmt::format("{}:{}", where, error)).second)
            LogError("GL error 0x{:x} in {}", error, where);
}

// ---- Meshes

namespace {

// One vertex as the vertex buffer holds it, all its attributes side by side. `Bind` takes the
// attribute offsets from this struct.
struct PackedVertex {
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv;
};
// 12 bytes each for position and normal, 4 for the colour and 8 for the texture coordinates.
// Padding would make every upload larger, so it stops the build.
static_assert(sizeof(PackedVertex) == 36);

} // namespace

GpuMesh::~GpuMesh() {
    // Objects of a lost device went with it, so only the memory on this side is released.
    if (!Alive(generation))
        return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

// Returns the mesh's device object with its vertex array bound and its data up to date, or null
// when there is nothing to draw. The mesh owns the result, and a later call may replace it.
GpuMesh* GpuMesh::Bind(Mesh& mesh) {
    if (!ready || mesh.VertexCount() == 0)
        return nullptr;
    const bool packedMesh = mesh.IsPacked();
    auto& gpu = mesh.gpu;
    // The vertex array records one attribute layout, so a mesh that switches between packed and
    // plain vertices needs new objects, just as it does after a change of device.
    if (gpu && (gpu->generation != deviceGeneration || gpu->packed != packedMesh))
        gpu.reset();
    if (!gpu) {
        gpu = std::make_unique<GpuMesh>();
        gpu->generation = deviceGeneration;
        gpu->packed = packedMesh;
        glGenVertexArrays(1, &gpu->vao);
        glGenBuffers(1, &gpu->vertexBuffer);
        glGenBuffers(1, &gpu->indexBuffer);
        // The vertex array comes first because it records the index buffer binding and the
        // attribute setup that follow. The vertex buffer is recorded by each attribute pointer
        // call, from whatever is bound at that moment.
        glBindVertexArray(gpu->vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indexBuffer);
        if (packedMesh) {
            // The compact voxel vertex as it is: its place and side, its quad's extent and texture as whole bytes,
            // and its colour.
            const auto stride = static_cast<GLsizei>(sizeof(PackedVoxelVertex));
            glEnableVertexAttribArray(positionSlot);
            // The integer form of the call hands the bytes over unconverted. The shader reads them
            // as `uvec4` and takes bits out of them, which it could not do with floats.
            glVertexAttribIPointer(positionSlot, 4, GL_UNSIGNED_BYTE, stride,
                                   reinterpret_cast<void*>(offsetof(PackedVoxelVertex, x)));
            glEnableVertexAttribArray(uvSlot);
            // The packed layout has no texture coordinates of its own, so the quad's bytes travel
            // in that slot; `Link` binds `hv_PackedQuad` to the same one.
            glVertexAttribIPointer(uvSlot, 4, GL_UNSIGNED_BYTE, stride,
                                   reinterpret_cast<void*>(offsetof(PackedVoxelVertex, width)));
            glEnableVertexAttribArray(colorSlot);
            // Normalised, so a byte of 255 arrives in the shader as 1.0.
            glVertexAttribPointer(colorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(PackedVoxelVertex, color)));
        } else {
            const auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
            glEnableVertexAttribArray(positionSlot);
            glVertexAttribPointer(positionSlot, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PackedVertex, position)));
            glEnableVertexAttribArray(normalSlot);
            glVertexAttribPointer(normalSlot, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
            glEnableVertexAttribArray(colorSlot);
            glVertexAttribPointer(colorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(PackedVertex, color)));
            glEnableVertexAttribArray(uvSlot);
            glVertexAttribPointer(uvSlot, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
        }
    } else {
        // Needed before any upload below as well as for drawing: the index buffer is bound through
        // the vertex array, so without this the indices would go into another mesh's buffer.
        glBindVertexArray(gpu->vao);
    }
    // Clearing `stale` in this branch also keeps the plain upload further down from running for a
    // packed mesh.
    if (gpu->stale && packedMesh) {
        gpu->stale = false;
        const auto vertices = mesh.PackedVertices();
        glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STATIC_DRAW);
        gpu->wideIndices = false;
        gpu->submeshes.clear();
        std::size_t total = 0;
        // Lays the submeshes end to end in one index buffer. With 6 and 12 indices they start at 0
        // and 6, and the total is 18. `first` counts indices, not bytes.
        for (int s = 0; s < mesh.SubmeshCount(); ++s) {
            const auto count = mesh.PackedTriangles(s).size();
            gpu->submeshes.push_back({total, static_cast<int>(count)});
            total += count;
        }
        // Reserves the whole buffer without data, at two bytes an index, so that each submesh can
        // be copied to its place without joining them in memory first.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * 2), nullptr, GL_STATIC_DRAW);
        for (int s = 0; s < mesh.SubmeshCount(); ++s) {
            const auto indices = mesh.PackedTriangles(s);
            // The start is doubled to get bytes: a submesh starting at index 6 is written at byte
            // 12.
            if (!indices.empty())
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                                static_cast<GLintptr>(gpu->submeshes[static_cast<std::size_t>(s)].first * 2),
                                static_cast<GLsizeiptr>(indices.size_bytes()), indices.data());
        }
    }
    if (gpu->stale) {
        gpu->stale = false;
        const std::size_t count = mesh.vertices.size();
        // The mesh keeps its channels in separate arrays; this weaves them into the layout that
        // the attributes were set up for.
        std::vector<PackedVertex> packed(count);
        for (std::size_t i = 0; i < count; ++i) {
            packed[i].position = mesh.vertices[i];
            // A channel may be empty and then gets a neutral value: no normal, white, or a texture
            // coordinate of 0. One that is not empty must be as long as `vertices`, since it is
            // read by the same index.
            packed[i].normal = mesh.normals.empty() ? Vector3(0) : mesh.normals[i];
            packed[i].color = mesh.colors.empty() ? Color32(255, 255, 255, 255) : mesh.colors[i];
            packed[i].uv = mesh.uvs.empty() ? Vector2(0) : mesh.uvs[i];
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(PackedVertex)), packed.data(),
                     GL_STATIC_DRAW);
        // Indices start at 0, so 65535 vertices need none above 65534 and fit in 16 bits. One
        // vertex more switches the whole mesh to 32 bits; drawing must then use the matching index
        // type.
        gpu->wideIndices = count > 65535;
        gpu->submeshes.clear();
        std::vector<std::uint32_t> wide;
        for (const auto& triangles : mesh.submeshes) {
            // Noted before the indices are appended, so `first` is where this submesh begins,
            // counted in indices at either width.
            gpu->submeshes.push_back({wide.size(), static_cast<int>(triangles.size())});
            wide.insert(wide.end(), triangles.begin(), triangles.end());
        }
        if (gpu->wideIndices) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(wide.size() * 4), wide.data(),
                         GL_STATIC_DRAW);
        } else {
            // No index is cut off as long as each refers to an existing vertex, because this
            // branch has at most 65535 of them.
            std::vector<std::uint16_t> narrow(wide.begin(), wide.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * 2), narrow.data(),
                         GL_STATIC_DRAW);
        }
    }
    return gpu.get();
}

// ---- Textures

GpuTexture::~GpuTexture() {
    // Nothing is freed for a lost device. On a living one the framebuffer and depth texture go
    // too, which only render textures have.
    if (!Alive(generation))
        return;
    glDeleteTextures(1, &texture);
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (depthTexture)
        glDeleteTextures(1, &depthTexture);
}

namespace {

// Acts on whichever texture is bound to the active unit, so the caller binds first. Only the base
// level is ever filled, so the minifying filter must be one without mipmaps; with OpenGL's default
// filter the texture would be incomplete.
void SetSampling(const Texture& texture) {
    const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace

// Texture2D and RenderTexture keep their data private; this reaches it.
struct TextureAccess {
    /// Sends what changed since the last upload, or the whole picture when the device's texture is `fresh`.
    static void Upload(Texture2D& texture, bool fresh) {
        const bool half = texture.Format() == TextureFormat::RgbaHalf;
        const bool alpha = texture.Format() == TextureFormat::Alpha8;
        // The changed block runs from `low` up to but not including `high`: (2, 3) to (6, 5) is 4
        // by 2 pixels. It is copied and then emptied, so that the next upload starts from what
        // changes after this one.
        const Vector2Int low = texture.changedLow, high = texture.changedHigh;
        texture.changedLow = texture.changedHigh = Vector2Int(0);
        const Vector2Int size = high - low;
        // A picture applied with nothing noted as changed goes up whole, as it always did.
        if (!fresh && !half && size.x > 0 && size.y > 0 && size != texture.Size()) {
            // A block can only go into storage that exists, so a `fresh` texture takes the path
            // below. So do half-float pictures and a block as large as the picture.
            UploadBlock(texture, low, size);
            texelsSent += std::uint64_t(size.x) * std::uint64_t(size.y);
            return;
        }
        texelsSent += std::uint64_t(texture.Width()) * std::uint64_t(texture.Height());
        if (half) {
            // The pixels are handed over as full floats, and OpenGL converts them to half floats
            // as it stores them.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, texture.Width(), texture.Height(), 0, GL_RGBA, GL_FLOAT,
                         texture.GetPixels().data());
        } else if (alpha) {
            const std::vector<std::uint8_t> coverage = CoverageOf(texture, Vector2Int(0), texture.Size());
            // The coverage rows have no padding between them. With the default alignment of 4, a
            // picture 5 pixels wide would be read as if each row took 8 bytes, which slants it and
            // reads past the end.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture.Width(), texture.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         coverage.data());
            // Back to OpenGL's default, because this setting is global and the other uploads count
            // on it.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Read as white with the coverage as alpha, so glyphs tint like any texture.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            // The swizzle is stored with the texture object, so setting it when the whole picture
            // goes up is enough; `UploadBlock` leaves it alone. The four parts are set one by one
            // because OpenGL ES has no call for all of them.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture.Pixels32().data());
        }
    }

    /// The first pixel of `row` of the block at `low`, counted from the block's bottom.
    static std::span<const Color32>::iterator BlockRow(const Texture2D& texture, Vector2Int low, int row) {
        // In a picture 8 pixels wide, row 1 of a block at (2, 3) starts at (3 + 1) * 8 + 2 = 34.
        // The row is widened before multiplying, so large pictures do not overflow an int.
        return texture.Pixels32().begin() + static_cast<std::ptrdiff_t>(low.y + row) * texture.Width() + low.x;
    }

    /// The coverage of a coverage picture's block of `size` pixels at `low`, a byte a pixel, row after row.
    static std::vector<std::uint8_t> CoverageOf(const Texture2D& texture, Vector2Int low, Vector2Int size) {
        // Takes the alpha of each pixel and drops its colour, since the device's texture has one
        // channel for this format.
        std::vector<std::uint8_t> coverage;
        coverage.reserve(std::size_t(size.x) * std::size_t(size.y));
        for (int row = 0; row < size.y; ++row)
            std::transform(BlockRow(texture, low, row), BlockRow(texture, low, row) + size.x,
                           std::back_inserter(coverage), [](const Color32& pixel) { return pixel.a; });
        return coverage;
    }

    /// The block of `size` pixels at `low` alone, into the texture the device already holds.
    static void UploadBlock(const Texture2D& texture, Vector2Int low, Vector2Int size) {
        // Needs the texture bound and its storage already made at the picture's present size, in
        // the same format.
        if (texture.Format() == TextureFormat::Alpha8) {
            const std::vector<std::uint8_t> coverage = CoverageOf(texture, low, size);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, low.x, low.y, size.x, size.y, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            return;
        }
        // Rows of the whole picture, read from the block's first pixel.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Width());
        glTexSubImage2D(GL_TEXTURE_2D, 0, low.x, low.y, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE,
                        &*BlockRow(texture, low, 0));
        // Zero means that rows are as long as the upload is wide. Left at this picture's width,
        // the setting would make later uploads read the wrong rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    // Gives a render texture its storage and a framebuffer around it. The colour texture must be
    // bound on entry; on return the new framebuffer is bound, and perhaps the depth texture, so
    // `GpuTexture::Get` puts the earlier bindings back.
    static void MakeTarget(RenderTexture& target, GpuTexture& gpu) {
        const bool half = target.Format() == TextureFormat::RgbaHalf;
        // A null pointer reserves storage with undefined contents, so the first use has to clear
        // or cover it. The pixel type is still checked against the internal format, hence the pair
        // of choices.
        glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA,
                     half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &gpu.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
        if (target.DepthBits() > 0) {
            glGenTextures(1, &gpu.depthTexture);
            glBindTexture(GL_TEXTURE_2D, gpu.depthTexture);
            // More than 16 bits asks for 24, so a request for 32 gets 24 as well.
            const bool wide = target.DepthBits() > 16;
            glTexImage2D(GL_TEXTURE_2D, 0, wide ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, target.Width(),
                         target.Height(), 0, GL_DEPTH_COMPONENT, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
            // Depth is a texture rather than a renderbuffer, so that shaders can read it later.
            // OpenGL ES cannot filter depth values read this way, and a linear filter would leave
            // the texture incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gpu.depthTexture, 0);
        }
        // Some devices refuse some formats. This is logged and not thrown, and the framebuffer is
        // kept, so the game runs on without that picture.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogError("Render texture \"{}\" of {} x {} cannot be drawn into", target.Name(), target.Width(),
                     target.Height());
    }

    static std::unique_ptr<GpuTexture>& Slot(Texture& texture) { return texture.gpu; }
};

// Returns the device's name for the texture, up to date and bound to the active unit, or 0 without
// a device. Callers that want it on another unit select that unit first, as `ValueSetter` does.
unsigned GpuTexture::Get(Texture& texture) {
    if (!ready)
        return 0;
    auto& gpu = TextureAccess::Slot(texture);
    // Storage is made for one size, so a resized texture gets a new object. For a render texture
    // that means a new framebuffer too, and the old contents are gone.
    if (gpu &&
        (gpu->generation != deviceGeneration || gpu->width != texture.Width() || gpu->height != texture.Height()))
        gpu.reset();
    // Kept for later: `Upload` must know whether storage exists, and a render texture is set up
    // only once.
    const bool made = !gpu;
    if (made) {
        gpu = std::make_unique<GpuTexture>();
        gpu->generation = deviceGeneration;
        gpu->width = texture.Width();
        gpu->height = texture.Height();
        glGenTextures(1, &gpu->texture);
    }
    glBindTexture(GL_TEXTURE_2D, gpu->texture);
    if (auto* target = dynamic_cast<RenderTexture*>(&texture)) {
        if (made) {
            // Made in the middle of drawing, as when a picture shows a camera's texture: keep drawing where it was.
            GLint drawing = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
            SetSampling(texture);
            TextureAccess::MakeTarget(*target, *gpu);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
            // `MakeTarget` may have left the depth texture bound; without this, `SetSampling`
            // below would change that one and the caller would sample depth in place of colour.
            glBindTexture(GL_TEXTURE_2D, gpu->texture);
        }
    } else if (gpu->stale) {
        gpu->stale = false;
        // `made` tells `Upload` to send the whole picture even if only a small block was noted as
        // changed.
        if (auto* picture = dynamic_cast<Texture2D*>(&texture))
            TextureAccess::Upload(*picture, made);
    }
    // Set on every call, so a changed filter or wrap mode takes effect without sending the pixels
    // again.
    SetSampling(texture);
    return gpu->texture;
}

// ---- Programs

std::string Prelude(bool vertex, unsigned features) {
    // The version must be the very first line of a shader, so shader sources cannot carry their
    // own. The features follow as macros, which let one source compile into every variant.
    std::string text = "#version 300 es\n";
    if (features & instancedProgram)
        text += "#define HV_INSTANCING 1\n";
    if (features & simpleShadingProgram)
        text += "#define HV_SIMPLE_SHADING 1\n";
    if (features & untexturedProgram)
        text += "#define HV_NO_MAIN_TEXTURE 1\n";
    if (features & packedVoxelProgram)
        text += "#define HV_PACKED_VOXELS 1\n";
    if (features & hardShadowsProgram)
        text += "#define HV_HARD_SHADOWS 1\n";
    text += vertex ? "#define HV_VERTEX 1\n" : "#define HV_FRAGMENT 1\n";
    // Shared by both stages. Under simple shading, `ToLinear` turns 0.5 into 0.25 where the power
    // gives about 0.218, so the two kinds of variant differ slightly in brightness. Negative
    // values are cut to zero first because `pow` and `sqrt` are undefined for them.
    text += R"(precision highp float;
precision highp int;
precision highp sampler2DShadow;
uniform mat4 hv_ObjectToWorld;
uniform mat4 hv_WorldToView;
uniform mat4 hv_ViewToClip;
uniform mat4 hv_WorldToClip;
uniform vec4 hv_CameraPosition;
uniform vec4 hv_Time;
uniform vec4 hv_ScreenSize;
#ifdef HV_SIMPLE_SHADING
// A square and a square root in place of the powers: each is far cheaper on a software renderer, and the two still
// undo each other.
vec3 ToLinear(vec3 c) { c = max(c, vec3(0.0)); return c * c; }
vec3 ToGamma(vec3 c) { return sqrt(max(c, vec3(0.0))); }
#else
vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToGamma(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
#endif
)";
    // Only the vertex stage has inputs. Both layouts end in the names `in_Position`, `in_Normal`
    // and `in_Uv`, as macros over the decoding functions for packed voxels and as real inputs
    // otherwise, so a shader is written once for both. `ObjectToWorld()` hides in the same way
    // whether the matrix comes from an instance or a uniform.
    if (vertex) {
        // A fourth byte of 21 is 10101 in binary: the low three bits give side 5, the next two
        // corner 2. To get texture coordinates, the vertex is first moved back to its quad's
        // corner 0, which takes off the width for corners 1 and 2 and the height for 2 and 3. The
        // start is mapped from there and the corner's share added again, so all four corners
        // agree. Entries from 64 on fall back to the full texture, as the uniform arrays end
        // there.
        text += R"(#ifdef HV_PACKED_VOXELS
// A compact voxel vertex: its place in chunk voxels and its side and corner (bits 0 to 2 and 3 to 4), then its
// quad's width, height and texture entry. Its position, normal and texture coordinates are worked out here as the
// mesh's own unpacking does.
in uvec4 hv_PackedPlace;
in uvec4 hv_PackedQuad;
in vec4 in_Color;
// Voxel edge, the chunk's longest edge in voxels, 1 when texture coordinates continue across chunks.
uniform vec4 hv_VoxelFrame;
// The chunk's offset in the volume along x, y and z, as fractions of its longest edge.
uniform vec4 hv_VoxelOffset;
// Each texture entry's rectangle (offset x and y, tile width and height), and 1 where every side maps as the top.
uniform vec4 hv_VoxelTextures[64];
uniform float hv_VoxelSimple[64];
vec3 hv_VoxelPosition() { return vec3(hv_PackedPlace.xyz) * hv_VoxelFrame.x; }
vec3 hv_VoxelNormal() {
    uint side = hv_PackedPlace.w & 7u;
    if (side == 0u) return vec3(0.0, 1.0, 0.0);
    if (side == 1u) return vec3(0.0, -1.0, 0.0);
    if (side == 2u) return vec3(0.0, 0.0, -1.0);
    if (side == 3u) return vec3(0.0, 0.0, 1.0);
    if (side == 4u) return vec3(-1.0, 0.0, 0.0);
    return vec3(1.0, 0.0, 0.0);
}
vec2 hv_VoxelUv() {
    uint side = hv_PackedPlace.w & 7u;
    uint corner = (hv_PackedPlace.w >> 3u) & 3u;
    float width = float(hv_PackedQuad.x), height = float(hv_PackedQuad.y);
    vec3 first, second;
    if (side >= 4u) { first = vec3(0.0, width, 0.0); second = vec3(0.0, 0.0, height); }
    else if (side <= 1u) { first = vec3(0.0, 0.0, width); second = vec3(height, 0.0, 0.0); }
    else { first = vec3(width, 0.0, 0.0); second = vec3(0.0, height, 0.0); }
    vec3 b = vec3(hv_PackedPlace.xyz);
    if (corner == 1u || corner == 2u) b -= first;
    if (corner >= 2u) b -= second;
    int entry = int(hv_PackedQuad.z);
    vec4 uv = entry < 64 ? hv_VoxelTextures[entry] : vec4(0.0, 0.0, 1.0, 1.0);
    bool simple = entry < 64 && hv_VoxelSimple[entry] > 0.5;
    uint face = simple ? 0u : side;
    float ox = uv.x, oy = uv.y, ts = uv.z;
    float mx = uv.z / hv_VoxelFrame.y, my = uv.w / hv_VoxelFrame.y;
    vec2 start;
    if (face == 2u) start = vec2(ox + mx * b.x, oy + my * b.y);
    else if (face == 3u) start = vec2(ox + ts - mx * b.x, oy + my * b.y);
    else if (face == 4u) start = vec2(ox + ts - mx * b.z, oy + my * b.y);
    else if (face == 5u) start = vec2(ox + mx * b.z, oy + my * b.y);
    else if (face == 1u) start = vec2(ox + ts - mx * b.x, oy + my * b.z);
    else start = vec2(ox + mx * b.x, oy + my * b.z);
    bool continued = hv_VoxelFrame.z > 0.5;
    if (continued) {
        if (face >= 2u) start.y += hv_VoxelOffset.y;
        else start += hv_VoxelOffset.xz;
    }
    float sw = (continued ? my : mx) * width;
    float sh = (continued ? mx : my) * height;
    if (corner == 0u) return start;
    if (face == 2u) return start + (corner == 1u ? vec2(sw, 0.0) : corner == 2u ? vec2(sw, sh) : vec2(0.0, sh));
    if (face == 3u) return start + (corner == 1u ? vec2(-sw, 0.0) : corner == 2u ? vec2(-sw, sh) : vec2(0.0, sh));
    if (face == 4u || face == 1u)
        return start + (corner == 1u ? vec2(0.0, sw) : corner == 2u ? vec2(-sh, sw) : vec2(-sh, 0.0));
    return start + (corner == 1u ? vec2(0.0, sw) : corner == 2u ? vec2(sh, sw) : vec2(sh, 0.0));
}
#define in_Position hv_VoxelPosition()
#define in_Normal hv_VoxelNormal()
#define in_Uv hv_VoxelUv()
#else
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Color;
in vec2 in_Uv;
#endif
#ifdef HV_INSTANCING
in mat4 in_InstanceMatrix;
mat4 ObjectToWorld() { return in_InstanceMatrix; }
#else
mat4 ObjectToWorld() { return hv_ObjectToWorld; }
#endif
)";
    } else {
        // OpenGL ES 3 has no built-in colour output, so shaders write to this one; location 0
        // matches the colour attachment made in `MakeTarget`.
        text += "layout(location = 0) out vec4 hv_Target;\n";
    }
    // Restarts the line count, so that compile messages give lines of the shader's own source and
    // not of the prelude.
    text += "#line 1\n";
    return text;
}

namespace {

// Returns the shader object even when compiling fails, and the caller deletes it. `failed` is set
// but never cleared, so one flag can gather the results of both stages.
GLuint Compile(GLenum stage, const std::string& source, const std::string& shaderName, bool& failed) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Longer messages are cut to fit, with the closing zero always included.
        char info[4096] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        LogError("Shader \"{}\": the {} part does not compile: {}", shaderName,
                 stage == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        failed = true;
    }
    return shader;
}

// Builds one variant: compiles, links, then notes where its inputs are. On failure
// `variant.failed` stays set and `program` unset, and the shader objects are freed on each path.
void Link(GpuVariant& variant, const Shader& shader, unsigned features) {
    const GLuint vertex =
        Compile(GL_VERTEX_SHADER, Prelude(true, features) + shader.VertexSource(), shader.Name(), variant.failed);
    const GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, Prelude(false, features) + shader.FragmentSource(), shader.Name(), variant.failed);
    // Checked only after both stages were compiled, so faults in either are logged in one go.
    if (variant.failed) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect at linking, so they must be bound before it. Fixed slots let any
    // mesh's vertex array work with any program of the same layout.
    glBindAttribLocation(program, positionSlot, "in_Position");
    glBindAttribLocation(program, normalSlot, "in_Normal");
    glBindAttribLocation(program, colorSlot, "in_Color");
    glBindAttribLocation(program, uvSlot, "in_Uv");
    // Shares the slot of `in_Position`, which causes no clash because the prelude declares only
    // one of the two. Names that a variant lacks are ignored.
    glBindAttribLocation(program, positionSlot, "hv_PackedPlace");
    glBindAttribLocation(program, uvSlot, "hv_PackedQuad");
    glBindAttribLocation(program, instanceMatrixSlot, "in_InstanceMatrix");
    glLinkProgram(program);
    // The linked program keeps what it needs; the shader objects go away together with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[4096] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        LogError("Shader \"{}\" does not link: {}", shader.Name(), info);
        glDeleteProgram(program);
        variant.failed = true;
        return;
    }
    variant.program = program;
    // Sampler units are set below with `glUniform1i`, which writes to the current program.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        std::string_view base = name;
        // OpenGL reports an array by its first element, such as "hv_VoxelTextures[0]". Materials
        // use the bare name, so the bracket is cut off before the id is looked up.
        if (const auto bracket = base.find('['); bracket != std::string_view::npos)
            base = base.substr(0, bracket);
        GpuVariant::Uniform uniform;
        uniform.location = glGetUniformLocation(program, name);
        uniform.type = type;
        uniform.size = size;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW) {
            // Each sampler gets the next unit for good. The number is stored in the program, so
            // drawing only has to bind textures to their units.
            uniform.unit = variant.textureUnits++;
            glUniform1i(uniform.location, uniform.unit);
        }
        variant.uniforms[Shader::PropertyId(base)] = uniform;
    }
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const std::string_view attribute = name;
        // The prefix has nine characters: "instance_Tint" is filed under "Tint", with the location
        // at which instanced drawing must supply it.
        if (attribute.starts_with("instance_"))
            variant.instanceInputs[std::string(attribute.substr(9))] = glGetAttribLocation(program, name);
    }
}

} // namespace

struct ShaderAccess {
    static std::unique_ptr<GpuProgram>& Slot(Shader& shader) { return shader.gpu; }
};

GpuProgram::~GpuProgram() {
    if (!Alive(generation))
        return;
    for (const GpuVariant& variant : variants)
        if (variant.program)
            glDeleteProgram(variant.program);
}

// Makes the wanted variant current and returns it, or null when there is no device or the variant
// cannot be built. Variants are built at first use, so that draw pays for the compiling.
GpuVariant* GpuProgram::Use(Shader& shader, unsigned features) {
    if (!ready)
        return nullptr;
    auto& gpu = ShaderAccess::Slot(shader);
    if (gpu && gpu->generation != deviceGeneration)
        gpu.reset();
    if (!gpu) {
        gpu = std::make_unique<GpuProgram>();
        gpu->generation = deviceGeneration;
    }
    // The remainder keeps the index within the table of variants; the same value goes to `Link`,
    // so a variant always matches its place.
    GpuVariant& variant = gpu->variants[features % programFeatureCount];
    // A failed variant is not tried again while this object lives, which spares a compile and a
    // log entry on every draw. A new device starts afresh.
    if (variant.failed)
        return nullptr;
    if (!variant.program) {
        Link(variant, shader, features % programFeatureCount);
        if (variant.failed)
            return nullptr;
    }
    glUseProgram(variant.program);
    return &variant;
}

// ---- Uniforms

namespace {

// Sends one property value to one uniform of the current program. The uniform's type decides the
// call, as OpenGL rejects a mismatch; pairs without a sensible conversion are passed over
// silently.
struct ValueSetter {
    const GpuVariant::Uniform& uniform;

    // One number fills all components of a vector. For whole-number uniforms it is cut towards
    // zero, so 2.9 arrives as 2.
    void operator()(float value) const {
        switch (uniform.type) {
        case GL_FLOAT: glUniform1f(uniform.location, value); break;
        case GL_FLOAT_VEC4: glUniform4f(uniform.location, value, value, value, value); break;
        case GL_FLOAT_VEC3: glUniform3f(uniform.location, value, value, value); break;
        case GL_FLOAT_VEC2: glUniform2f(uniform.location, value, value); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(uniform.location, static_cast<GLint>(value)); break;
        default: break;
        }
    }
    // Shorter vectors take the leading components: a `vec3` gets x, y and z, and w is dropped.
    void operator()(const Vector4& value) const {
        switch (uniform.type) {
        case GL_FLOAT: glUniform1f(uniform.location, value.x); break;
        case GL_FLOAT_VEC2: glUniform2f(uniform.location, value.x, value.y); break;
        case GL_FLOAT_VEC3: glUniform3f(uniform.location, value.x, value.y, value.z); break;
        case GL_FLOAT_VEC4: glUniform4fv(uniform.location, 1, &value.x); break;
        default: break;
        }
    }
    void operator()(const Matrix4& value) const {
        if (uniform.type == GL_FLOAT_MAT4)
            glUniformMatrix4fv(uniform.location, 1, GL_FALSE, &value[0][0]);
    }
    void operator()(const std::shared_ptr<Texture>& texture) const {
        // No unit means that the uniform is not a sampler, so a texture set under its name has
        // nowhere to go.
        if (uniform.unit < 0)
            return;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.unit));
        // May create or upload the texture right here, on the sampler's own unit. A null texture
        // becomes white, which leaves a colour multiplied by it unchanged.
        GpuTexture::Get(texture ? *texture : static_cast<Texture&>(*Texture2D::White()));
        // Later binds that do not choose a unit thus act on unit 0 and leave the other samplers'
        // textures in place.
        glActiveTexture(GL_TEXTURE0);
    }
    // Arrays reach array uniforms only: an instanced draw's "_Color" array is not the material's "_Color".
    void operator()(const std::vector<float>& values) const {
        // The shorter of the two lengths counts: 10 values for an array of 4 send 4, and 2 values
        // send 2 and leave the last two elements as they were.
        if (uniform.type == GL_FLOAT && uniform.size > 1 && !values.empty())
            glUniform1fv(uniform.location, std::min(uniform.size, static_cast<int>(values.size())), values.data());
    }
    void operator()(const std::vector<Vector4>& values) const {
        if (uniform.type == GL_FLOAT_VEC4 && uniform.size > 1 && !values.empty())
            glUniform4fv(uniform.location, std::min(uniform.size, static_cast<int>(values.size())), &values[0].x);
    }
};

/// Colours that nobody set are white, a texture's tiling and offset ("NAME_ST") once with none, everything else
/// zero.
void SetDefault(int id, const GpuVariant::Uniform& uniform) {
    // Goes through the texture setter with an empty pointer, which binds white.
    if (uniform.unit >= 0) {
        ValueSetter{uniform}(std::shared_ptr<Texture>());
        return;
    }
    const auto& names = PropertyNames();
    // Names matter only for single four-part vectors; the range check covers ids without an entry
    // in the list.
    if (uniform.type == GL_FLOAT_VEC4 && uniform.size == 1 && static_cast<std::size_t>(id) < names.size()) {
        const std::string& name = names[static_cast<std::size_t>(id)];
        if (name.ends_with("Color")) {
            glUniform4f(uniform.location, 1, 1, 1, 1);
            return;
        }
        if (name.ends_with("_ST")) {
            // Tiling of 1 in x and y, then an offset of 0, so texture coordinates pass through
            // unchanged.
            glUniform4f(uniform.location, 1, 1, 0, 0);
            return;
        }
    }
    // 1024 zeros are enough for 256 four-part vectors or 64 matrices, which is where the limits
    // below come from; a longer array would read past the end.
    static const float zeros[16 * 64] = {};
    switch (uniform.type) {
    case GL_FLOAT: glUniform1fv(uniform.location, uniform.size, zeros); break;
    case GL_FLOAT_VEC2: glUniform2fv(uniform.location, uniform.size, zeros); break;
    case GL_FLOAT_VEC3: glUniform3fv(uniform.location, uniform.size, zeros); break;
    case GL_FLOAT_VEC4: glUniform4fv(uniform.location, std::min(uniform.size, 256), zeros); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(uniform.location, std::min(uniform.size, 64), GL_FALSE, zeros); break;
    case GL_INT:
    case GL_BOOL: glUniform1i(uniform.location, 0); break;
    default: break;
    }
}

} // namespace

namespace {

/// Arrays go to array uniforms only, single values to single ones.
bool Fits(const GpuVariant::Uniform& uniform, const ShaderProperties::Value& value) {
    // A uniform array of one element counts as single, since its size is 1, and so takes a plain
    // value and no list.
    const bool array =
        std::holds_alternative<std::vector<float>>(value) || std::holds_alternative<std::vector<Vector4>>(value);
    return array == (uniform.size > 1);
}

} // namespace

// Touches only what `block` names and leaves every other uniform as it was. It suits changes on
// top of an earlier `ApplyProperties` with the same program, and gives no defaults.
void ApplyOnly(GpuVariant& variant, const ShaderProperties& block) {
    for (const auto& [id, value] : block.All()) {
        const auto found = variant.uniforms.find(id);
        if (found != variant.uniforms.end() && Fits(found->second, value))
            std::visit(ValueSetter{found->second}, value);
    }
}

// Gives every uniform of the program a value, set or default. Uniforms keep their values between
// draws, so skipping the unset ones would let one material's values show up in the next.
void ApplyProperties(GpuVariant& variant, std::span<const ShaderProperties* const> blocks) {
    for (const auto& [id, uniform] : variant.uniforms) {
        const ShaderProperties::Value* value = nullptr;
        for (const ShaderProperties* block : blocks) {
            if (!block)
                continue;
            const auto found = block->All().find(id);
            // Later blocks win, so callers pass the most general first. A value of the wrong shape
            // does not count and leaves an earlier block's fitting one in force.
            if (found != block->All().end() && Fits(uniform, found->second))
                value = &found->second;
        }
        if (value)
            std::visit(ValueSetter{uniform}, *value);
        else
            SetDefault(id, uniform);
    }
}

} // namespace engine::detail

namespace engine::detail {

namespace {
// Not owned and never followed, only compared by address; whoever sets it must clear it or set
// another when that picture goes away.
const RenderTexture* windowPicture = nullptr;
}

void SetWindowPicture(const RenderTexture* picture) {
    windowPicture = picture;
}

bool IsWindowPicture(const RenderTexture& target) {
    return &target == windowPicture;
}

unsigned FramebufferOf(RenderTexture& target) {
    // Framebuffer 0 is the window itself, so drawing into this picture goes straight there and no
    // texture is made for it.
    if (IsWindowPicture(target))
        return 0;
    // Makes the framebuffer on first use, and binds the colour texture to the active unit as a
    // side effect. Without a device the result is also 0, so 0 alone does not tell the two cases
    // apart.
    if (!GpuTexture::Get(target))
        return 0;
    return TextureAccess::Slot(target)->framebuffer;
}

unsigned DepthTextureOf(RenderTexture& target) {
    // The window's depth cannot be read as a texture, so its picture gives 0. The check comes
    // first to keep `Get` from making storage that nobody draws into.
    if (IsWindowPicture(target) || !GpuTexture::Get(target))
        return 0;
    return TextureAccess::Slot(target)->depthTexture;
}

} // namespace engine::detail
