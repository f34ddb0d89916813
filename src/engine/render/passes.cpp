/*
 * Draws a frame with OpenGL ES 3: shadows, the items of a camera, sky, debug lines, image effects,
 * copies and the overlay. BeginFrame comes first and only notes the window's clear; DrawCamera
 * then draws into its target directly, or into a picture of its own that effects and a last copy
 * carry there; DrawOverlay ends the frame and makes the clear if it still waits. They share GL
 * objects tied to one device generation, blocks of shader values, and a note of what the last item
 * set. Code that changes GL state outside Draw has to forget that note, or the next item relies on
 * state that is gone.
 */
#include "engine/render/internal/passes.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/internal/device.h"
#include "engine/render/internal/globals.h"
#include "engine/render/internal/pass_clock.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::detail {

namespace {

// Turns a colour into roughly linear light with a power of 2.2, so 0.5 becomes about 0.22. The
// scale comes after the power and so acts on light, not on the stored colour. Negative channels
// are cut to 0, because a negative base with a fractional power gives NaN. Alpha is neither
// converted nor scaled.
Vector4 Linear(const Color& color, float scale = 1) {
    const auto channel = [](float c) { return std::pow(std::max(c, 0.f), 2.2f); };
    return {channel(color.r) * scale, channel(color.g) * scale, channel(color.b) * scale, color.a};
}

// Draw meets the same trouble again for each item and frame, which would flood the log. The whole
// text is the key, so a message that names another shader is still logged.
void ErrorOnce(const std::string& message) {
    static std::set<std::string> said;
    if (said.insert(message).second)
        LogError("{}", message);
}

struct Rect {
    int x = 0, y = 0, width = 1, height = 1;
};

// The size of the light arrays in SetObjectValues. DrawCamera clamps pixelLights to it, which
// keeps the writes into those arrays in bounds.
constexpr int maxLights = 4;

// The side of the square map in texels. Each level doubles the side and so needs four times the
// texels; the last return serves a value outside the enum.
int ShadowMapSize(ShadowResolution resolution) {
    switch (resolution) {
    case ShadowResolution::Low: return 512;
    case ShadowResolution::Medium: return 1024;
    case ShadowResolution::High: return 2048;
    case ShadowResolution::VeryHigh: return 4096;
    }
    return 1024;
}

} // namespace

struct Passes::Impl {
    std::map<std::string, std::shared_ptr<Shader>> shaders;
    std::shared_ptr<Material> litMaterial, particleMaterial, lineMaterial;

    unsigned fullscreenVao = 0, fullscreenBuffer = 0;
    unsigned instanceBuffer = 0, instanceDataBuffer = 0;
    unsigned overlayVao = 0, overlayVertices = 0, overlayIndices = 0;
    unsigned linesVao = 0, linesBuffer = 0;
    unsigned shadowFramebuffer = 0, shadowTexture = 0;
    int shadowSize = 0;
    // The device generation in which Prepare last ran. A different current generation makes
    // Prepare create its buffers and vertex arrays anew, and makes the destructor delete nothing.
    std::uint32_t generation = 0;

    std::unique_ptr<RenderTexture> scene, pingA, pingB;
    /// The last copy of a camera whose colours are changed on the way (`Camera::colorMatrix`).
    std::unique_ptr<Material> colorMatrix;
    // The depth that Copy binds as _CameraDepthTexture. It is set only from the end of a camera's
    // scene to its last copy, so effects that blit in between can read it; at other times it is 0.
    unsigned currentDepth = 0;
    bool shadowsOn = false;
    Matrix4 shadowMatrix{1};

    // Values by how long they hold: frame for a camera, object for one item, temporary for one
    // copy. The object block is refilled but not cleared between items.
    ShaderProperties frame, object, temporary;
    std::vector<Vector4> voxelTextures;
    std::vector<float> voxelSimple;
    /// What the last item drawn set; forgotten whenever anything else uses the device.
    struct {
        // These pointers are compared and not followed, so they need not outlive the draw that
        // noted them.
        const GpuVariant* variant = nullptr;
        const Material* material = nullptr;
        const ShaderProperties* properties = nullptr;
    } last;
    void Forget() { last = {}; }
    DrawList casters;
    // How many lights an item may get, from 0 to maxLights. DrawCamera sets it before anything is
    // drawn.
    int pixelLights = 4;
    /// The window's picture, while its clear at the frame's start waits for the first pass that needs it: a camera
    /// whose copy covers the whole window leaves nothing of the clear's colour to see, and its scene's depth is in a
    /// picture of its own, so that clear is not made at all.
    RenderTexture* pendingClear = nullptr;
    /// The frame's depth still holds the previous frame's, the clear having been left out.
    bool depthStale = false;

    // Does nothing when no clear waits, so it may be called at any point that needs the window's
    // picture. It leaves that picture bound, with the viewport over all of it. Scissor and depth
    // mask are set first because glClear obeys both: a leftover scissor would clear a part, and a
    // closed mask would keep the old depth.
    void ClearNow() {
        if (!pendingClear)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(*pendingClear));
        glViewport(0, 0, pendingClear->Width(), pendingClear->Height());
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pendingClear = nullptr;
        depthStale = false;
    }

    ~Impl() {
        // GL names mean something only in the context that made them. After the device was made
        // anew, the same numbers may belong to other objects.
        if (generation != DeviceGeneration() || !DeviceReady())
            return;
        const unsigned buffers[] = {fullscreenBuffer, instanceBuffer, instanceDataBuffer,
                                    overlayVertices,  overlayIndices, linesBuffer};
        // Names that are still 0 are passed over by GL. The counts 6 and 3 must follow the arrays
        // when a buffer or vertex array is added.
        glDeleteBuffers(6, buffers);
        const unsigned arrays[] = {fullscreenVao, overlayVao, linesVao};
        glDeleteVertexArrays(3, arrays);
        if (shadowFramebuffer)
            glDeleteFramebuffers(1, &shadowFramebuffer);
        if (shadowTexture)
            glDeleteTextures(1, &shadowTexture);
    }

    // Looks a shader up once and keeps the answer, a null one too: a missing shader is not
    // searched for on each draw, and one that appears under that name later is not noticed. The
    // map owns the shader, so the returned pointer must not be deleted.
    Shader* ShaderNamed(const std::string& name) {
        auto [place, added] = shaders.try_emplace(name);
        if (added)
            place->second = Shader::Find(name);
        return place->second.get();
    }

    // Each entry point that draws calls this first, and it returns at once when all is in place.
    // The test of fullscreenVao lets the first call through even if the device's generation equals
    // the starting 0.
    void Prepare() {
        if (generation == DeviceGeneration() && fullscreenVao)
            return;
        generation = DeviceGeneration();
        litMaterial = std::make_shared<Material>(ShaderNamed("Standard") ? shaders["Standard"] : nullptr);
        particleMaterial = std::make_shared<Material>(
            ShaderNamed("Particles/Alpha Blended") ? shaders["Particles/Alpha Blended"] : nullptr);
        lineMaterial =
            std::make_shared<Material>(ShaderNamed("Unlit/Transparent") ? shaders["Unlit/Transparent"] : nullptr);

        glGenVertexArrays(1, &fullscreenVao);
        glGenBuffers(1, &fullscreenBuffer);
        glBindVertexArray(fullscreenVao);
        glBindBuffer(GL_ARRAY_BUFFER, fullscreenBuffer);
        // One triangle that covers the picture.
        const float corners[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
        // The edge from (3, -1) to (-1, 3) passes through (1, 1), so the clip square from -1 to 1
        // lies wholly inside the triangle, and no diagonal seam crosses the picture as with two
        // triangles.
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(positionSlot);
        glVertexAttribPointer(positionSlot, 3, GL_FLOAT, GL_FALSE, 12, nullptr);

        glGenBuffers(1, &instanceBuffer);
        glGenBuffers(1, &instanceDataBuffer);

        glGenVertexArrays(1, &overlayVao);
        glGenBuffers(1, &overlayVertices);
        glGenBuffers(1, &overlayIndices);
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVertices);
        // The index buffer's binding is stored in the vertex array, so overlayVao has to be bound
        // here. The vertex buffer is remembered by each glVertexAttribPointer call instead, and
        // must be bound before those.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndices);
        const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
        glEnableVertexAttribArray(positionSlot);
        glVertexAttribPointer(positionSlot, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
        glEnableVertexAttribArray(uvSlot);
        glVertexAttribPointer(uvSlot, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
        glEnableVertexAttribArray(colorSlot);
        // Normalized, so that the bytes 0 to 255 arrive in the program as 0 to 1.
        glVertexAttribPointer(colorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, color)));

        glGenVertexArrays(1, &linesVao);
        glGenBuffers(1, &linesBuffer);
        glBindVertexArray(linesVao);
        glBindBuffer(GL_ARRAY_BUFFER, linesBuffer);
        glEnableVertexAttribArray(positionSlot);
        // The layout of LineVertex in DrawLines: 12 bytes of position, then 4 of colour, 16 in
        // all. A change to that struct has to be made in these two pointers as well.
        glVertexAttribPointer(positionSlot, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(colorSlot);
        glVertexAttribPointer(colorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<void*>(12));
        // Unbound, so that an index buffer bound later is not stored in linesVao by accident.
        glBindVertexArray(0);
        CheckErrors("preparing the passes");
    }

    // ---- State

    void SetState(RenderPass pass, const Shader& shader, bool shadowPass = false) {
        // Culling, depth and blending are each set in full here, whatever was set before, so an
        // item can follow the sky, a copy or a clear.
        if (shadowPass) {
            // Back faces into the shadow map, so that lit faces do not shadow themselves and contacts stay sharp.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        } else if (shader.Cull() == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(shader.Cull() == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        if (shader.TestsDepth()) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // Depth is all that a shadow map stores, so the shadow pass writes it even for shaders
        // that leave depth alone in the scene.
        glDepthMask(shadowPass || shader.WritesDepth() ? GL_TRUE : GL_FALSE);
        if (shadowPass || pass == RenderPass::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Colour and alpha blend differently. Additive items leave the target's alpha as it
            // was; blended ones add their coverage, so an alpha of 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75.
            if (pass == RenderPass::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }

    // Puts a bare GL texture on the unit of the named sampler, and does nothing for a program
    // without it. Callers run it after ApplyProperties, so that its texture is the one that stays
    // on the unit. Unit 0 is made active again at the end.
    static void BindRaw(GpuVariant& variant, std::string_view name, unsigned texture) {
        const auto found = variant.uniforms.find(Shader::PropertyId(name));
        if (found == variant.uniforms.end() || found->second.unit < 0)
            return;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(found->second.unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    }

    // ---- Frame values

    void SetFrameValues(const Camera& camera, const View& view, Vector2Int pixels) {
        const RenderSettings& settings = RenderSettings::Current();
        frame.SetMatrix("hv_WorldToView", view.view);
        frame.SetMatrix("hv_ViewToClip", view.projection);
        frame.SetMatrix("hv_WorldToClip", view.viewProjection);
        frame.SetMatrix("hv_ClipToWorld", glm::inverse(view.viewProjection));
        frame.SetVector("hv_CameraPosition", Vector4(view.position, 1));
        const float now = Time::Now();
        frame.SetVector("hv_Time", {now, now / 20, std::sin(now), Time::Delta()});
        frame.SetVector("hv_ScreenSize", {static_cast<float>(pixels.x), static_cast<float>(pixels.y),
                                          1.f / static_cast<float>(pixels.x), 1.f / static_cast<float>(pixels.y)});
        frame.SetVector("hv_ProjectionParams",
                        {camera.nearClipPlane, camera.farClipPlane, camera.orthographic ? 1.f : 0.f, 0});
        // Without a shining sun the colour is black, and the direction is still of unit length,
        // with a w of 0 in place of 1.
        Light* sun = Light::Sun();
        if (sun && sun->intensity > 0) {
            frame.SetVector("hv_SunDirection", Vector4(sun->GetTransform().Forward(), 1));
            frame.SetVector("hv_SunColor", Linear(sun->color, sun->intensity));
        } else {
            frame.SetVector("hv_SunDirection", Vector4(0, -1, 0, 0));
            frame.SetVector("hv_SunColor", Vector4(0));
        }
        const float ambient = settings.ambientIntensity;
        frame.SetVector("hv_AmbientSky", Linear(settings.ambientSkyColor, ambient));
        frame.SetVector("hv_AmbientEquator", Linear(settings.ambientColor, ambient));
        frame.SetVector("hv_AmbientGround", Linear(settings.ambientGroundColor, ambient));
        // The program gets the kind of fog as a number: 0 for none, 1 for linear, 2 for
        // exponential and 3 for the remaining mode.
        float mode = 0;
        if (settings.fog)
            mode = settings.fogMode == FogMode::Linear ? 1.f : settings.fogMode == FogMode::Exponential ? 2.f : 3.f;
        frame.SetVector("hv_FogColor", Linear(settings.fogColor));
        frame.SetVector("hv_FogParams",
                        {mode, settings.fogDensity, settings.fogStartDistance, settings.fogEndDistance});
        frame.SetVector("hv_SkyTop", Linear(settings.skyTopColor));
        frame.SetVector("hv_SkyHorizon", Linear(settings.skyHorizonColor));
        frame.SetVector("hv_SkyBottom", Linear(settings.skyBottomColor));
        frame.SetVector("hv_SkyParams", {std::max(settings.skyExponent, 0.01f), 0, 0, 0});
        // A strength of 0 goes out whenever RenderShadows made no map for this camera, so
        // shadowsOn, shadowMatrix and shadowSize must be settled before this point.
        const float strength = shadowsOn && sun ? std::clamp(sun->shadowStrength, 0.f, 1.f) : 0.f;
        const bool soft = SoftShadows();
        frame.SetMatrix("hv_ShadowMatrix", shadowMatrix);
        frame.SetVector("hv_ShadowParams", {strength, shadowSize > 0 ? 1.f / static_cast<float>(shadowSize) : 0.f,
                                            soft ? 1.f : 0.f, QualitySettings::Current().shadowDistance});
    }

    /// What a packed voxel mesh's vertices share, for the program that unpacks them.
    void SetVoxelValues(const PackedChunkFrame& voxels) {
        const auto maxSize = static_cast<float>(std::max(voxels.maxSize, 1));
        // Keeps the part of an offset that goes beyond whole multiples of maxSize, as a fraction
        // of it: with a maxSize of 16, an offset of 40 gives 8 / 16 = 0.5. The remainder keeps its
        // sign, so -4 gives -0.25. The lower bound of 1 prevents a division by 0.
        const auto fraction = [&](int offset) {
            return static_cast<float>(offset % std::max(voxels.maxSize, 1)) / maxSize;
        };
        object.SetVector("hv_VoxelFrame", {voxels.voxelSize, maxSize, voxels.withOcclusion ? 1.f : 0.f, 0});
        object.SetVector("hv_VoxelOffset",
                         {fraction(voxels.xOffset), fraction(voxels.yOffset), fraction(voxels.zOffset), 0});
        voxelTextures.clear();
        voxelSimple.clear();
        for (const VoxelTexture& texture : voxels.textures) {
            voxelTextures.push_back(texture.rectangle);
            voxelSimple.push_back(texture.simple ? 1.f : 0.f);
        }
        object.SetVectorArray("hv_VoxelTextures", voxelTextures);
        object.SetFloatArray("hv_VoxelSimple", voxelSimple);
    }

    // Fills the object block with what belongs to this item alone: its matrix, the frame of a
    // packed mesh, and the nearest lights that are not directional. Draw calls it for each item,
    // even when all other values stay set.
    void SetObjectValues(const DrawItem& item) {
        object.SetMatrix("hv_ObjectToWorld", item.matrix);
        object.SetVector("hv_ObjectParams", {item.receiveShadows ? 1.f : 0.f, 0, 0, 0});
        if (item.mesh->IsPacked())
            SetVoxelValues(item.mesh->PackedFrame());
        struct Candidate {
            const Light* light;
            float distance;
        };
        Candidate chosen[maxLights];
        int count = 0;
        for (const Light* light : Light::All()) {
            if (light->type == LightType::Directional || light->intensity <= 0)
                continue;
            const float distance = Distance(light->GetTransform().Position(), item.center);
            // The distance is taken to the item's centre, while a large item may reach much nearer
            // to the light, hence the margin: a light with a range of 10 is considered up to 25
            // away.
            if (distance > light->range * 1.5f + 10)
                continue;
            // Keep the nearest ones, sorted.
            int place = count < pixelLights ? count++ : pixelLights;
            // Farther lights move one place back until the new one fits. With room for two at
            // distances 3 and 8, a light at 5 starts at place 2: the 8 would move to place 2,
            // which does not exist, so it is dropped, and the 5 takes place 1. A light at 9 stays
            // at place 2 and is not stored.
            while (place > 0 && chosen[place - 1].distance > distance) {
                if (place < pixelLights)
                    chosen[place] = chosen[place - 1];
                --place;
            }
            if (place < pixelLights)
                chosen[place] = {light, distance};
        }
        // Zeroed and sent at full length, so that lights of the item before do not linger in the
        // unused places.
        Vector4 positions[maxLights] = {}, colors[maxLights] = {}, spots[maxLights] = {};
        for (int i = 0; i < count; ++i) {
            const Light& light = *chosen[i].light;
            positions[i] = Vector4(light.GetTransform().Position(), std::max(light.range, 0.01f));
            colors[i] = Linear(light.color, light.intensity);
            // A spot light carries the cosine of half its angle: 60 degrees give cos 30, about
            // 0.87. Other lights carry -2, which is below any cosine, so no direction can fall
            // outside it.
            spots[i] = light.type == LightType::Spot ? Vector4(light.GetTransform().Forward(),
                                                               std::cos(light.spotAngle * 0.5f * degreesToRadians))
                                                     : Vector4(0, 0, 1, -2);
        }
        object.SetFloat("hv_LightCount", static_cast<float>(count));
        object.SetVectorArray("hv_LightPosition", positions);
        object.SetVectorArray("hv_LightColor", colors);
        object.SetVectorArray("hv_LightSpot", spots);
    }

    // The item's own material, or else the shared one for its kind. DrawCamera asks here too when
    // it places the sky, so both judge an item by the same material. The result may be a material
    // without a shader.
    Material* MaterialOf(const DrawItem& item) {
        if (item.material)
            return item.material;
        switch (item.fallback) {
        case DefaultMaterial::Lit: return litMaterial.get();
        case DefaultMaterial::Particle: return particleMaterial.get();
        case DefaultMaterial::Line: return lineMaterial.get();
        }
        return litMaterial.get();
    }

    // ---- Items

    const std::vector<Vector4>* InstanceArray(const DrawItem& item, const Material& material, const std::string& name) {
        // The item's values come before the material's. A value of that name that is not a vector
        // array is passed over, and the search goes on. The result points into the block and holds
        // only while the block is unchanged.
        const int id = Shader::PropertyId(name);
        for (const ShaderProperties* block : {item.properties, &material.Properties()}) {
            if (!block)
                continue;
            const auto found = block->All().find(id);
            if (found != block->All().end())
                if (const auto* values = std::get_if<std::vector<Vector4>>(&found->second))
                    return values;
        }
        return nullptr;
    }

    // Draws one item into whatever framebuffer is bound, with the frame values as they stand; the
    // shadow pass swaps the material's shader for the common shadow shader. An item that lacks a
    // mesh, a shader, a program or triangles is skipped, and the statistics count only what
    // reached a GL draw call.
    void Draw(const DrawItem& item, const DrawList& list, Graphics::Statistics& statistics, bool shadowPass) {
        if (!item.mesh)
            return;
        Material* material = MaterialOf(item);
        Shader* shader = shadowPass ? ShaderNamed("Hidden/Shadow") : material ? material->GetShader().get() : nullptr;
        // A material without a shader is drawn with the lit one, but with its own values and pass.
        if (!shader && !shadowPass)
            shader = litMaterial ? litMaterial->GetShader().get() : nullptr;
        if (!shader || !material)
            return;
        const bool instanced = item.instanceCount > 0;
        if (instanced && !shader->SupportsInstancing()) {
            ErrorOnce(fmt::format("Shader \"{}\" cannot draw instances", shader->Name()));
            return;
        }
        unsigned features = SceneFeatures() | (instanced ? instancedProgram : plainProgram);
        if (item.mesh->IsPacked())
            features |= packedVoxelProgram;
        // The program without texture reads is taken only if neither the material nor the item
        // brings a main texture. A look at the material alone would lose a texture set on the
        // item.
        if ((features & simpleShadingProgram) && !shadowPass && !material->MainTexture() &&
            !(item.properties && item.properties->GetTexture("_MainTex")))
            features |= untexturedProgram;
        GpuVariant* variant = GpuProgram::Use(*shader, features);
        if (!variant)
            return;
        SetObjectValues(item);
        // Chunks of one material differ only in their own values: the rest stays set from the draw before.
        const bool same = variant == last.variant && material == last.material && item.properties == last.properties;
        // Only the object block is sent again for a repeated variant, material and property block.
        // Values changed in a material between two such draws would therefore not arrive until
        // something calls Forget.
        if (same) {
            ApplyOnly(*variant, object);
        } else {
            SetState(material->Pass(), *shader, shadowPass);
            const ShaderProperties* blocks[] = {&GlobalProperties(), &frame, &material->Properties(), item.properties,
                                                &object};
            ApplyProperties(*variant, blocks);
            BindRaw(*variant, "hv_ShadowMap", shadowsOn ? shadowTexture : 0);
            // Noted before the mesh is looked at, because state and values are set by now even if
            // this item turns out to have nothing to draw.
            last = {variant, material, item.properties};
        }
        GpuMesh* gpu = GpuMesh::Bind(*item.mesh);
        if (!gpu)
            return;
        if (item.submesh < 0 || item.submesh >= static_cast<int>(gpu->submeshes.size()))
            return;
        const GpuMesh::Range range = gpu->submeshes[static_cast<std::size_t>(item.submesh)];
        if (range.count == 0)
            return;
        const GLenum indexType = gpu->wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // GL wants the offset in bytes: a range that starts at index 300 lies at byte 600 with
        // 16-bit indices and at byte 1200 with 32-bit ones.
        const auto* offset = reinterpret_cast<const void*>(range.first * (gpu->wideIndices ? 4 : 2));
        if (!instanced) {
            glDrawElements(GL_TRIANGLES, range.count, indexType, offset);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(item.instanceCount * sizeof(Matrix4)),
                         &list.instances[static_cast<std::size_t>(item.firstInstance)], GL_STREAM_DRAW);
            // A matrix input takes four slots in a row, one for each column. The divisor of 1
            // moves to the next matrix per instance instead of per vertex.
            for (unsigned column = 0; column < 4; ++column) {
                glEnableVertexAttribArray(instanceMatrixSlot + column);
                glVertexAttribPointer(instanceMatrixSlot + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                                      reinterpret_cast<void*>(column * sizeof(Vector4)));
                glVertexAttribDivisor(instanceMatrixSlot + column, 1);
            }
            // Each "instance_NAME" input reads element i of the vector array NAME.
            std::vector<Vector4> data;
            std::vector<std::pair<int, std::size_t>> inputs;
            for (const auto& [name, location] : variant->instanceInputs) {
                if (location < 0)
                    continue;
                // The name with a leading underscore is tried first: for an input NAME the array
                // _NAME wins over one called NAME.
                const auto* values = InstanceArray(item, *material, "_" + name);
                if (!values)
                    values = InstanceArray(item, *material, name);
                inputs.emplace_back(location, data.size());
                // With a source table, instance i reads the element that the table names, so
                // instances with the sources 4 and 7 read the elements 4 and 7. A negative
                // firstSource means there is no table, and instance i reads element i.
                for (int i = 0; i < item.instanceCount; ++i) {
                    const auto source = static_cast<std::size_t>(
                        item.firstSource < 0 ? i
                                             : list.instanceSources[static_cast<std::size_t>(item.firstSource + i)]);
                    // A missing array or element counts as 1 in all components. Something is
                    // pushed in every case, so each input fills exactly instanceCount places and
                    // the starts noted in inputs stay right.
                    data.push_back(values && source < values->size() ? (*values)[source] : Vector4(1));
                }
            }
            if (!inputs.empty()) {
                glBindBuffer(GL_ARRAY_BUFFER, instanceDataBuffer);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vector4)), data.data(),
                             GL_STREAM_DRAW);
                for (const auto& [location, first] : inputs) {
                    const auto slot = static_cast<GLuint>(location);
                    glEnableVertexAttribArray(slot);
                    glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, 0,
                                          reinterpret_cast<void*>(first * sizeof(Vector4)));
                    glVertexAttribDivisor(slot, 1);
                }
            }
            glDrawElementsInstanced(GL_TRIANGLES, range.count, indexType, offset, item.instanceCount);
            // These settings live in the vertex array that is bound. Left on, a later plain draw
            // with it would still take inputs from the instance buffers.
            for (unsigned column = 0; column < 4; ++column) {
                glVertexAttribDivisor(instanceMatrixSlot + column, 0);
                glDisableVertexAttribArray(instanceMatrixSlot + column);
            }
            for (const auto& [location, first] : inputs) {
                glVertexAttribDivisor(static_cast<GLuint>(location), 0);
                glDisableVertexAttribArray(static_cast<GLuint>(location));
            }
        }
        ++statistics.drawCalls;
        // A plain item has an instanceCount of 0 and counts once. A mesh of 36 indices drawn 10
        // times adds 12 * 10 = 120 triangles. Draws into the shadow map count as well.
        statistics.triangles += range.count / 3 * std::max(item.instanceCount, 1);
        if (shadowPass)
            ++statistics.shadowCasters;
    }

    // ---- Shadows

    void RenderShadows(const Camera& camera, const View& view, Graphics::Statistics& statistics,
                       CasterGatherer gatherCasters) {
        // Stays false until the map is finished. Draw then leaves the map unbound while it is
        // being drawn into, as GL does not define reading a texture that is also the target. After
        // an early return the camera is drawn without shadows.
        shadowsOn = false;
        const QualityLevel& quality = QualitySettings::Current();
        Light* sun = Light::Sun();
        if (!sun || sun->shadows == LightShadows::None || quality.shadows == ShadowQuality::Disable ||
            quality.shadowDistance <= 0 || !ShaderNamed("Hidden/Shadow"))
            return;
        const int size = ShadowMapSize(quality.shadowResolution);
        if (size != shadowSize || !shadowTexture) {
            if (!shadowTexture) {
                glGenTextures(1, &shadowTexture);
                glGenFramebuffers(1, &shadowFramebuffer);
            }
            shadowSize = size;
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // With the compare mode on, a read gives the result of a depth comparison instead of
            // the depth itself, and the linear filter may blend the results of neighbouring
            // texels.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
            const GLenum none = GL_NONE;
            // The framebuffer has no colour picture, so its colour output is switched off and only
            // depth is drawn.
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
        // A sphere around the part of the view that gets shadows, so that turning the camera does not swim them.
        const float nearDistance = camera.nearClipPlane;
        const float farDistance = std::min(camera.farClipPlane, quality.shadowDistance);
        Vector3 corners[8];
        // The bits of i pick the corner: bit 0 is x, bit 1 is y and bit 2 is the far end. So 5,
        // binary 101, is the corner x = 1, y = 0 at the far distance.
        for (int i = 0; i < 8; ++i)
            corners[i] = camera.ViewportToWorldPoint(
                {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), i & 4 ? farDistance : nearDistance});
        Vector3 center(0);
        for (const Vector3& corner : corners)
            center += corner / 8.f;
        float radius = 0;
        for (const Vector3& corner : corners)
            radius = std::max(radius, Distance(corner, center));
        // Rounding up hides the tiny differences that turning the camera leaves in the radius:
        // 37.2 and 37.2001 both become 38. The texel size depends on the radius and would
        // otherwise flicker.
        radius = std::ceil(radius);
        const Vector3 direction = Normalized(sun->GetTransform().Forward());
        // The up axis must not run along the view direction, or lookAt has no sideways axis to
        // build. A sun that shines almost straight up or down therefore takes forward instead.
        const Vector3 up = std::abs(direction.y) > 0.99f ? Axis::forward : Axis::up;
        const float reach = 200; // m behind the sphere from which casters still throw shadows into it
        // Seen from the world's origin and not from the sphere, so the grid of texels below stays
        // fixed in the world while the camera moves.
        Matrix4 lightView = glm::lookAtLH(Vector3(0), direction, up);
        // Move the centre in whole texels, so that shadow edges stay put while the camera moves.
        const float texel = 2 * radius / static_cast<float>(size);
        Vector3 local = MultiplyPoint(lightView, center);
        // With a radius of 64 and a map of 2048 a texel is 128 / 2048 = 0.0625 wide, so an x of
        // 10.1 goes down to 161 texels, 10.0625. The depth needs no such step, as it does not move
        // the grid.
        local.x = std::floor(local.x / texel) * texel;
        local.y = std::floor(local.y / texel) * texel;
        const Matrix4 projection = glm::orthoLH_NO(local.x - radius, local.x + radius, local.y - radius,
                                                   local.y + radius, local.z - radius - reach, local.z + radius);
        // Starts as a copy of the camera's view; what is not replaced below keeps the camera's
        // values.
        View lightViewInfo = view;
        lightViewInfo.view = lightView;
        lightViewInfo.projection = projection;
        lightViewInfo.viewProjection = projection * lightView;
        lightViewInfo.forward = direction;
        lightViewInfo.position = center - direction * (radius + reach);
        gatherCasters(lightViewInfo, casters);

        Forget();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        // The mask has to be open before the clear, which otherwise leaves the old depth in the
        // map.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light, more so on steep slopes, so that
        // surfaces do not shadow themselves through rounding.
        glPolygonOffset(1, 1);
        // Only this matrix is exchanged for the light's. SetFrameValues puts the camera's back,
        // and so has to run after this method.
        frame.SetMatrix("hv_WorldToClip", lightViewInfo.viewProjection);
        for (const DrawItem& item : casters.items)
            Draw(item, casters, statistics, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        Forget();
        // Takes clip coordinates from -1 to 1 into the range of texture coordinates and stored
        // depth, 0 to 1. The scale works first: -1 becomes -0.5 and then 0, and 1 becomes 0.5 and
        // then 1.
        const Matrix4 bias = glm::translate(Matrix4(1), Vector3(0.5f)) * glm::scale(Matrix4(1), Vector3(0.5f));
        shadowMatrix = bias * lightViewInfo.viewProjection;
        shadowsOn = true;
        CheckErrors("shadows");
    }

    /// Whether the sun's shadows are drawn soft: the sun asks for it and the quality level allows it.
    static bool SoftShadows() {
        const Light* sun = Light::Sun();
        return sun && sun->shadows == LightShadows::Soft && QualitySettings::Current().shadows == ShadowQuality::All;
    }

    /// What every program of the scene is compiled with at the quality level in force. Where shadows are hard the
    /// soft ones' reads are compiled out, as a software renderer would run them on every pixel all the same.
    static unsigned SceneFeatures() {
        // Simple shading comes first, whatever the sun and the shadow quality ask for.
        if (QualitySettings::Current().simpleShading)
            return simpleShadingProgram;
        return SoftShadows() ? plainProgram : hardShadowsProgram;
    }

    // ---- Sky, lines, copies

    /// The gradient, or the settings' own sky material drawn the same way: a triangle over the picture at the far
    /// plane.
    void DrawSky() {
        const Material* own = RenderSettings::Current().skybox.get();
        Shader* sky = own && own->GetShader() ? own->GetShader().get() : ShaderNamed("Hidden/Sky");
        Forget();
        GpuVariant* variant = sky ? GpuProgram::Use(*sky, SceneFeatures()) : nullptr;
        if (!variant)
            return;
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // At the far plane the sky's depth equals the cleared depth, so the test must accept equal
        // values; GL_LESS would show no sky. Nearer items keep their pixels, and with depth writes
        // off the sky hides nothing that is drawn after it.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        const ShaderProperties* blocks[] = {&GlobalProperties(), &frame, own ? &own->Properties() : nullptr};
        ApplyProperties(*variant, blocks);
        glBindVertexArray(fullscreenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void DrawLines(std::span<const DebugSegment> lines, Graphics::Statistics& statistics) {
        if (lines.empty())
            return;
        Forget();
        Shader* shader = ShaderNamed("Hidden/Lines");
        GpuVariant* variant = shader ? GpuProgram::Use(*shader, plainProgram) : nullptr;
        if (!variant)
            return;
        // Prepare describes this layout to GL as 16 bytes with the colour at byte 12.
        struct LineVertex {
            Vector3 position;
            Color32 color;
        };
        std::vector<LineVertex> vertices;
        vertices.reserve(lines.size() * 2);
        for (const DebugSegment& line : lines) {
            vertices.push_back({line.from, line.color});
            vertices.push_back({line.to, line.color});
        }
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const ShaderProperties* blocks[] = {&GlobalProperties(), &frame};
        ApplyProperties(*variant, blocks);
        glBindVertexArray(linesVao);
        glBindBuffer(GL_ARRAY_BUFFER, linesBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
        ++statistics.drawCalls;
    }

    // Draws a picture over one rectangle of a framebuffer, through the material's shader or a
    // plain copy. The source must not be the picture behind that framebuffer, since it is read
    // while the target is written. If no program can be had, the target stays as it was.
    void Copy(Texture& source, unsigned framebuffer, Rect rect, const Material* material,
              unsigned features = plainProgram) {
        Forget();
        Shader* shader = material && material->GetShader() ? material->GetShader().get() : ShaderNamed("Hidden/Blit");
        GpuVariant* variant = shader ? GpuProgram::Use(*shader, features) : nullptr;
        if (!variant)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(rect.x, rect.y, rect.width, rect.height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (material && material->Pass() != RenderPass::Opaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, material->Pass() == RenderPass::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        temporary.Clear();
        // The size of a texel, then the size of the picture: 1280 x 720 gives 1/1280, 1/720, 1280
        // and 720.
        temporary.SetVector("_MainTex_TexelSize",
                            {1.f / static_cast<float>(source.Width()), 1.f / static_cast<float>(source.Height()),
                             static_cast<float>(source.Width()), static_cast<float>(source.Height())});
        const ShaderProperties* blocks[] = {&GlobalProperties(), &frame, material ? &material->Properties() : nullptr,
                                            &temporary};
        ApplyProperties(*variant, blocks);
        const unsigned texture = GpuTexture::Get(source);
        // Bound after the blocks are applied, so that the source replaces any _MainTex the
        // material has of its own.
        BindRaw(*variant, "_MainTex", texture);
        BindRaw(*variant, "_CameraDepthTexture", currentDepth);
        glBindVertexArray(fullscreenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        CheckErrors("copying a picture");
    }

    // Keeps one picture per slot and makes it anew only when another size is asked for. The depth
    // bits count only at that moment, so a slot has to be asked for with the same ones each time.
    // The contents are whatever was drawn last, and the reference holds until the slot changes
    // size.
    RenderTexture& Scratch(std::unique_ptr<RenderTexture>& slot, Vector2Int size, int depthBits, const char* name) {
        if (!slot || slot->Size() != size) {
            slot = std::make_unique<RenderTexture>(size.x, size.y, depthBits);
            slot->SetName(name);
        }
        return *slot;
    }
};

Passes::Passes() : impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only delete Impl where its full definition is known.
Passes::~Passes() = default;

// Clears nothing yet and only notes the window's picture. The pointer is kept, so the picture must
// live until a camera covers it or the clear is made, by DrawOverlay at the latest.
void Passes::BeginFrame(RenderTexture& frame) {
    impl->Prepare();
    impl->pendingClear = &frame;
    impl->depthStale = false;
}

namespace {

/// What the camera's picture passes through after the scene: its image effects, then its profile's.
struct EffectStep {
    // One of the two pointers is set and the other is null. Both are borrowed from the camera's
    // components or profile and are used only within one DrawCamera call.
    ImageEffect* effect = nullptr;
    PostEffectSettings* settings = nullptr;
};

// Lists the effects in the order they run. Those that are inactive or would not change the picture
// are left out, since a single entry already makes the camera draw into a picture of its own and
// pay for another copy.
std::vector<EffectStep> EffectsOf(Camera& camera) {
    std::vector<EffectStep> steps;
    if (!camera.allowImageEffects || !QualitySettings::Current().imageEffects)
        return steps;
    for (const Ref<ImageEffect>& effect : camera.GetComponents<ImageEffect>())
        if (effect->IsActiveAndEnabled())
            steps.push_back({effect.Get(), nullptr});
    for (const Ref<PostProcessVolume>& volume : camera.GetComponents<PostProcessVolume>())
        if (volume->IsActiveAndEnabled() && volume->profile)
            for (const auto& settings : volume->profile->effects)
                if (settings && settings->IsActive() && settings->ChangesPicture())
                    steps.push_back({nullptr, settings.get()});
    return steps;
}

} // namespace

// Draws one camera: shadows first, then clear, items, sky and debug lines, then effects and the
// copy to the target if it does not draw directly. Sorted must have the opaque items ahead of the
// others, because the first one that is not opaque brings on the sky.
void Passes::DrawCamera(Camera& camera, const View& view, DrawList& list, std::span<DrawItem* const> sorted,
                        Graphics::Statistics& statistics, RenderTexture* frame, CasterGatherer gatherCasters) {
    Impl& s = *impl;
    s.Prepare();
    RenderTexture* target = camera.targetTexture ? camera.targetTexture.get() : frame;
    if (!target)
        return;
    const QualityLevel& quality = QualitySettings::Current();
    s.pixelLights = std::clamp(quality.pixelLights, 0, maxLights);
    const Vector2Int pixels = camera.PixelSize();
    // The viewport is a fraction of the target: an x of 0.5 on a target 1280 wide starts at pixel
    // 640.
    const Vector2 origin = Vector2(target->Size()) * Vector2(camera.viewport.x, camera.viewport.y);
    const Rect rect{static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)), pixels.x,
                    pixels.y};
    const std::vector<EffectStep> effects = EffectsOf(camera);
    // A camera that is drawn into the window at reduced resolution, or that has effects, draws into a picture of
    // its own first.
    const float scale = camera.targetTexture ? 1.f : std::clamp(quality.renderScale, 0.25f, 1.f);
    const bool coloured = camera.colorMatrix != Matrix4(1);
    // Drawing straight into the target saves a picture and a copy, and is possible only if nothing
    // has to happen to the finished scene.
    const bool direct = effects.empty() && scale >= 1 && !coloured;
    if (target == s.pendingClear) {
        // A picture of the camera's own that fills itself and is copied over the whole window hides the clear.
        const bool covers = !direct && rect.x == 0 && rect.y == 0 && rect.width == target->Width() &&
                            rect.height == target->Height() &&
                            (camera.clearMode == ClearMode::Color || camera.clearMode == ClearMode::Sky);
        // The modes Depth and Nothing are not among those that cover, as they begin with a copy of
        // the window's colours and so need the clear to have been made.
        if (covers) {
            s.pendingClear = nullptr;
            s.depthStale = true;
        } else {
            s.ClearNow();
        }
    }
    if (direct && target == frame && camera.clearMode == ClearMode::Nothing && s.depthStale) {
        // This camera draws over the window's depth as it stands, which the frame's start did not clear.
        glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(*target));
        // Only depth is cleared: the colours are the picture of an earlier camera, over which this
        // one draws.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        s.depthStale = false;
    }

    // The frame values differ from camera to camera. If the first item matched the last one of the
    // camera before, Draw would send only its object values and keep that camera's matrices.
    s.Forget();
    // A camera without shadows would otherwise go on reading the map made for the camera before
    // it.
    s.shadowsOn = false;
    if (camera.renderShadows)
        s.RenderShadows(camera, view, statistics, gatherCasters);
    PassClock::Mark("shadows");
    // Rounded to the nearest pixel: 1281 at a scale of 0.5 is 640.5, plus 0.5 gives 641. A very
    // small viewport still keeps one pixel each way, since a picture cannot be 0 wide.
    const Vector2Int size = direct ? pixels : glm::max(Vector2Int(Vector2(pixels) * scale + 0.5f), Vector2Int(1));
    // Has to come after RenderShadows, which leaves the light's matrix in hv_WorldToClip and
    // settles the shadow values that are sent here.
    s.SetFrameValues(camera, view, size);

    RenderTexture* scene = direct ? nullptr : &s.Scratch(s.scene, size, 24, "Camera picture");
    const unsigned targetFramebuffer = FramebufferOf(*target);
    if (scene && (camera.clearMode == ClearMode::Depth || camera.clearMode == ClearMode::Nothing)) {
        // Start from what the cameras before drew.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FramebufferOf(*scene));
        glBlitFramebuffer(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, 0, 0, size.x, size.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scene ? FramebufferOf(*scene) : targetFramebuffer);
    const Rect drawRect = scene ? Rect{0, 0, size.x, size.y} : rect;
    glViewport(drawRect.x, drawRect.y, drawRect.width, drawRect.height);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera on one half of the
    // window would wipe the other half.
    glScissor(drawRect.x, drawRect.y, drawRect.width, drawRect.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    GLbitfield clear = camera.clearMode == ClearMode::Nothing ? 0 : GL_DEPTH_BUFFER_BIT;
    if (camera.clearMode == ClearMode::Color || camera.clearMode == ClearMode::Sky) {
        // In Sky mode the horizon's colour lies under the sky and stays visible if no sky program
        // can be had.
        const Color color =
            camera.clearMode == ClearMode::Color ? camera.backgroundColor : RenderSettings::Current().skyHorizonColor;
        glClearColor(color.r, color.g, color.b, color.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (clear)
        glClear(clear);
    glFrontFace(GL_CW); // Triangles face along (b - a) x (c - a) in a left-handed world: clockwise on screen.

    bool skyDrawn = camera.clearMode != ClearMode::Sky;
    for (DrawItem* item : sorted) {
        const Material* material = s.MaterialOf(*item);
        const bool opaque = !material || material->Pass() == RenderPass::Opaque;
        // The sky comes after the opaque items, so that pixels they hide are not shaded, and
        // before the first item that blends, which needs the sky behind it. If no such item
        // exists, it is drawn after the loop.
        if (!opaque && !skyDrawn) {
            s.DrawSky();
            skyDrawn = true;
        }
        // Items that only cast shadows have done their part in RenderShadows.
        if (item->shadowCasting != ShadowCasting::ShadowsOnly)
            s.Draw(*item, list, statistics, false);
    }
    if (!skyDrawn)
        s.DrawSky();
    s.DrawLines(debugLines, statistics);
    glDisable(GL_SCISSOR_TEST);
    CheckErrors("drawing a camera");
    PassClock::Mark("scene");

    if (!scene)
        return;
    s.currentDepth = DepthTextureOf(*scene);
    RenderTexture* source = scene;
    for (const EffectStep& step : effects) {
        // The two pictures take turns: the first effect goes from the scene to A, the second from
        // A to B, the third from B to A. An effect thus never reads the picture it draws into.
        // Both keep the same size here, so asking for one does not destroy the other.
        RenderTexture& destination = source == s.pingA.get() ? s.Scratch(s.pingB, size, 0, "Effect picture B")
                                                             : s.Scratch(s.pingA, size, 0, "Effect picture A");
        RunGuarded("an image effect", [&] {
            if (step.effect)
                step.effect->RenderImage(*source, destination);
            else
                step.settings->Render(*source, destination, camera);
        });
        // The destination becomes the next source whatever the effect did, so an effect has to
        // fill all of it; otherwise leftovers of an earlier one show through.
        source = &destination;
    }
    if (!effects.empty())
        PassClock::Mark("image effects");
    // With simple shading the picture is widened to the window without filtering, as the copy's texture reads are a
    // fair part of a frame on a software renderer.
    Material* colouring = nullptr;
    if (coloured) {
        if (!s.colorMatrix)
            s.colorMatrix = std::make_unique<Material>("Hidden/ColorMatrix");
        s.colorMatrix->Properties().SetMatrix("_ColorMatrix", camera.colorMatrix);
        colouring = s.colorMatrix.get();
    }
    s.Copy(*source, targetFramebuffer, rect, colouring, Impl::SceneFeatures());
    PassClock::Mark("widening copy");
    // Blits outside a camera's effects must not read the depth of this one.
    s.currentDepth = 0;
}

// Draws the batches over the window in the order given, so later ones cover earlier ones. It is
// needed even in a frame without batches, because the waiting clear is made ahead of the early
// return.
void Passes::DrawOverlay(RenderTexture& frame, std::span<const OverlayVertex> vertices,
                         std::span<const std::uint32_t> indices, std::span<const OverlayBatch> batches) {
    Impl& s = *impl;
    // Whatever no camera covered is cleared by now at the latest.
    s.ClearNow();
    if (batches.empty())
        return;
    s.Prepare();
    s.Forget();
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(frame));
    glViewport(0, 0, frame.Width(), frame.Height());
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(s.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.overlayVertices);
    // All vertices and indices go up once, and each batch then draws its own range of them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.overlayIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                 GL_STREAM_DRAW);
    // The overlay's vertex array has no normals enabled, so each vertex takes this constant one.
    glVertexAttrib4f(normalSlot, 0, 0, -1, 0);
    // The frame block is not applied here: it holds the size of the last camera's picture, while
    // the overlay needs the window's.
    ShaderProperties screen;
    screen.SetVector("hv_ScreenSize",
                     {static_cast<float>(frame.Width()), static_cast<float>(frame.Height()),
                      1.f / static_cast<float>(frame.Width()), 1.f / static_cast<float>(frame.Height())});
    for (const OverlayBatch& batch : batches) {
        Shader* shader = batch.material && batch.material->GetShader() ? batch.material->GetShader().get()
                                                                       : s.ShaderNamed("UI/Default");
        GpuVariant* variant = shader ? GpuProgram::Use(*shader, plainProgram) : nullptr;
        if (!variant)
            continue;
        if (batch.clip) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor refuses a negative size with an error and keeps the previous rectangle, so
            // a clip that has shrunk below nothing becomes an empty one.
            glScissor(batch.clip->x, batch.clip->y, std::max(batch.clip->width, 0), std::max(batch.clip->height, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const ShaderProperties* blocks[] = {&GlobalProperties(),
                                            batch.material ? &batch.material->Properties() : nullptr, &screen};
        ApplyProperties(*variant, blocks);
        // A batch without a texture reads plain white, which leaves whatever it is multiplied with
        // unchanged.
        Texture& texture = batch.texture ? *batch.texture : static_cast<Texture&>(*Texture2D::White());
        Impl::BindRaw(*variant, "_MainTex", GpuTexture::Get(texture));
        glBindVertexArray(s.overlayVao);
        // The offset is in bytes: a firstIndex of 6 lies at byte 24.
        glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(batch.firstIndex * sizeof(std::uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    CheckErrors("drawing the overlay");
}

void Passes::Blit(Texture& source, RenderTexture& target, const Material* material) {
    impl->Prepare();
    // A clear made after the copy would wipe the picture again, and a material that blends needs
    // the cleared colour below it.
    if (&target == impl->pendingClear)
        impl->ClearNow();
    impl->Copy(source, FramebufferOf(target), {0, 0, target.Width(), target.Height()}, material);
}

} // namespace engine::detail
