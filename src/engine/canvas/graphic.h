#pragma once

#include "engine/canvas/rect.h"
#include "engine/math/color.h"
#include "engine/render/graphics.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;
class Texture;

/// The triangles of one graphic, in its own space, where the pivot is the origin.
struct GraphicMesh {
    std::vector<OverlayVertex> vertices;
    std::vector<std::uint16_t> indices;

    void Clear() { vertices.clear(), indices.clear(); }
    /// Corners given as lower left, upper left, upper right, lower right.
    void AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                 const std::array<Color32, 4>& colors);
    void AddQuad(const Rect& position, const Rect& uv, Color32 color);
    void AddTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);
};

/// What a graphic knows while it builds its triangles.
struct MeshContext {
    /// Window pixels per canvas unit where the graphic stands: text is rasterised at this scale to stay sharp.
    float pixelScale = 1;
};

/// Anything drawn on a canvas: an image, a text. It keeps its triangles until something changes them, so a screen
/// that stands still rebuilds nothing. Its colour multiplies its own, and a cross-fade tints on top of that.
class Graphic : public Component {
public:
    const Color& GetColor() const { return color; }
    void SetColor(const Color& value);

    /// Tints towards `target` over that many seconds; `useAlpha` false keeps the tint's alpha.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    /// The tint that cross-fades move, white at first.
    const Color& Tint() const { return tint; }

    /// The texture it samples; null is white.
    virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }
    /// Whether a point in window pixels hits it, before masks and groups are asked.
    virtual bool HitTest(Vector2 screen) const;

    RectTransform& Rect() const;
    Ref<Canvas> GetCanvas() const;

    /// Its triangles must be built again before the next drawing.
    void SetVerticesDirty();
    /// Its preferred size changed: the layout above it is rebuilt.
    void SetLayoutDirty();
    bool VerticesDirty() const { return verticesDirty; }

    /// Builds the triangles if they are stale; says whether it did.
    bool Rebuild(const MeshContext& context);
    const GraphicMesh& Mesh() const { return mesh; }
    /// How many times any graphic has built its triangles: the measure of wasted work on a still screen.
    static std::uint64_t RebuildCount();

    Color color = Color::white;
    bool raycastTarget = true;
    /// Null for the plain canvas shader.
    std::shared_ptr<Material> material;

    static void Describe(TypeBuilder<Graphic>& type);

protected:
    /// Whether its triangles depend on the pixel scale it is built at, as text rasterised to stay sharp does.
    virtual bool FollowsPixelScale() const { return false; }
    /// Fills the triangles in its own space, with its colour applied.
    virtual void Populate(GraphicMesh& mesh, const MeshContext& context) = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectResized() override;
    void OnParentChanged() override;

private:
    friend class CanvasSystem;

    /// Moves the cross-fade on; false once it has ended.
    bool AdvanceFade();

    GraphicMesh mesh;
    float builtScale = 0;
    bool verticesDirty = true;
    Color tint = Color::white;
    struct Fade {
        Color from, to;
        float start = 0, duration = 0;
        bool unscaled = true;
    };
    std::optional<Fade> fade;
};

} // namespace engine
