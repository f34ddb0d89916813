#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

#include <memory>
#include <optional>
#include <span>

namespace engine {

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;

/// A rectangle of whole pixels from the bottom left of the window.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(Vector2 point) const {
        return point.x >= x && point.y >= y && point.x < x + width && point.y < y + height;
    }
    bool operator==(const PixelRect&) const = default;
};

/// One corner of an overlay triangle. Positions are window pixels from the bottom left.
struct OverlayVertex {
    Vector2 position;
    Vector2 uv;
    Color32 color{255, 255, 255, 255};
};

/// Draws that are asked for anew each frame, without a renderer: instanced debris, pickups, and the screen overlay on
/// which canvases draw. Everything asked for during a frame is drawn in that frame's drawing phase and then forgotten.
class Graphics {
public:
    /// The most instances that one instanced draw takes.
    static constexpr int maxInstances = 1023;

    struct DrawSettings {
        int layer = 0;
        /// Only this camera; otherwise every camera whose mask has the layer.
        Ref<Camera> camera;
        int submesh = 0;
        const MaterialPropertyBlock* properties = nullptr; ///< Copied during the call.
        ShadowCasting shadowCasting = ShadowCasting::On;
        bool receiveShadows = true;
        /// Within one pass, lower orders draw first, as a renderer's `sortingOrder`.
        int sortingOrder = 0;
    };

    /// The mesh at that pose. Null mesh or material draws nothing. See-through draws whose bounds share a centre and
    /// an order draw in the order asked, so that a flat stack of them (the layers of a sign) keeps its order.
    static void DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4& localToWorld,
                         const std::shared_ptr<Material>& material, const DrawSettings& settings);
    static void DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4& localToWorld,
                         const std::shared_ptr<Material>& material, int layer = 0) {
        DrawMesh(mesh, localToWorld, material, DrawSettings{.layer = layer});
    }
    /// One draw of many copies. Element i of a vector array "_NAME" of the property block (or of the material) goes to
    /// copy i as the shader's input "instance_NAME": "_Color" becomes `instance_Color`. More than `maxInstances`
    /// matrices, or a material without instancing, is refused with an error. A zero matrix draws nothing visible,
    /// which is how slots are left out.
    static void DrawMeshInstanced(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                                  std::span<const Matrix4> matrices, const DrawSettings& settings);

    /// Copies `source` into `destination` through the material's shader, which reads the source as "_MainTex".
    /// Null destination means the window. Draws now.
    static void Blit(const Texture& source, RenderTexture* destination, const Material* material = nullptr);

    /// A batch of screen-space triangles, drawn after every camera into the window.
    struct OverlayDraw {
        std::span<const OverlayVertex> vertices;
        std::span<const std::uint16_t> indices;
        /// Sampled with the vertex colours; null is white.
        std::shared_ptr<Texture> texture;
        /// Null for the plain overlay shader, which multiplies texture and colour.
        std::shared_ptr<Material> material;
        /// Lower orders draw first; equal ones in the order asked.
        int order = 0;
        /// Pixels outside are not touched.
        std::optional<PixelRect> clip;
    };
    /// The data is copied during the call.
    static void DrawOverlay(const OverlayDraw& draw);

    /// Draws and calls since the last frame began, for tests and the statistics overlay.
    struct Statistics {
        int drawCalls = 0;
        int triangles = 0;
        int visibleRenderers = 0;
        int culledRenderers = 0;
        int shadowCasters = 0;
        /// Pixels of pictures sent to the device since the frame before ended.
        int texelsUploaded = 0;
    };
    static Statistics LastFrame();
};

} // namespace engine
