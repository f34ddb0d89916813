/*
 * Keeps the triangles of a canvas graphic and decides when they have gone stale. Changes to
 * colour, size or enabled state raise a dirty flag or tell the parent canvas, and Rebuild later
 * clears the mesh and has the derived class fill it through Populate. Cross-fades run beside this:
 * they move a separate tint, which AdvanceFade steps along, without touching the stored vertices.
 * The mesh helpers at the top append to whatever the mesh already holds.
 */
#include "engine/canvas/graphic.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// Shared by all graphics and never set back, so a caller measures work by the difference of two
// readings.
std::uint64_t rebuilds = 0;
}

void GraphicMesh::AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                          const std::array<Color32, 4>& colors) {
    // Taken before the vertices are added, since it is the index of the first of them. Indices are
    // 16 bits wide, so one mesh has room for 65536 vertices.
    const auto first = static_cast<std::uint16_t>(vertices.size());
    for (int i = 0; i < 4; ++i)
        vertices.push_back({corners[std::size_t(i)], uvs[std::size_t(i)], colors[std::size_t(i)]});
    // The two triangles share the diagonal from lower left to upper right: with four vertices
    // already there they are 4, 5, 6 and 6, 7, 4.
    AddTriangle(first, std::uint16_t(first + 1), std::uint16_t(first + 2));
    AddTriangle(std::uint16_t(first + 2), std::uint16_t(first + 3), first);
}

void GraphicMesh::AddQuad(const engine::Rect& position, const engine::Rect& uv, Color32 color) {
    const Vector2 low = position.Min(), high = position.Max();
    const Vector2 uvLow = uv.Min(), uvHigh = uv.Max();
    AddQuad({Vector2(low.x, low.y), Vector2(low.x, high.y), Vector2(high.x, high.y), Vector2(high.x, low.y)},
            {Vector2(uvLow.x, uvLow.y), Vector2(uvLow.x, uvHigh.y), Vector2(uvHigh.x, uvHigh.y),
             Vector2(uvHigh.x, uvLow.y)},
            {color, color, color, color});
}

void GraphicMesh::AddTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void Graphic::SetColor(const Color& value) {
    if (value == color)
        return;
    // The colour is baked into the vertices, so a new one needs new triangles.
    color = value;
    SetVerticesDirty();
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Without useAlpha both ends of the fade have the same alpha, so interpolating leaves it
    // alone.
    const Color to = useAlpha ? target : target.WithAlpha(tint.a);
    // Applied at once, and a running fade is dropped or it would overwrite the tint on its next
    // step. This also keeps a zero duration out of the division in AdvanceFade.
    if (duration <= 0) {
        fade.reset();
        if (tint != to) {
            tint = to;
            if (const Ref<Canvas> canvas = GetCanvas())
                canvas->MarkStructureDirty();
        }
        return;
    }
    // Starts from the present tint, so a fade that replaces another goes on from where that one
    // stood. The choice of clock is stored because start only has meaning on the clock it was read
    // from.
    fade = Fade{tint, to, ignoreTimeScale ? Time::UnscaledNow() : Time::Now(), duration, ignoreTimeScale};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(tint.WithAlpha(alpha), duration, ignoreTimeScale, true);
}

bool Graphic::AdvanceFade() {
    if (!fade)
        return false;
    const float now = fade->unscaled ? Time::UnscaledNow() : Time::Now();
    const float t = Clamp01((now - fade->start) / fade->duration);
    tint = Lerp(fade->from, fade->to, t);
    // The step that reaches the target still returns true, so the caller learns of the last change
    // of tint; the call after it returns false.
    if (t >= 1)
        fade.reset();
    return true;
}

bool Graphic::HitTest(Vector2 screen) const {
    const Ref<Canvas> canvas = GetCanvas();
    if (!canvas)
        return false;
    // Shrunk to nothing, as a control is while it pops in or out, it covers no pixel. Its inverse maps every point
    // to its pivot, which would put the whole screen inside it.
    const Vector3 scale = GetTransform().WorldScale();
    if (scale.x == 0 || scale.y == 0)
        return false;
    const auto world = canvas->ScreenToWorld(screen);
    if (!world)
        return false;
    const Vector3 local = GetTransform().InverseTransformPoint(*world);
    return Rect().GetRect().Contains(Vector2(local));
}

RectTransform& Graphic::Rect() const {
    // Adds a RectTransform where the object has none, so even this const call can change the
    // object.
    return Object().GetOrAddComponent<RectTransform>();
}

Ref<Canvas> Graphic::GetCanvas() const {
    return GetComponentInParent<Canvas>(Inactive::Include);
}

void Graphic::SetVerticesDirty() {
    if (verticesDirty)
        return;
    verticesDirty = true;
}

void Graphic::SetLayoutDirty() {
    if (const Ref<Canvas> canvas = GetCanvas())
        canvas->MarkLayoutDirty();
}

bool Graphic::Rebuild(const MeshContext& context) {
    // A change of scale alone matters only to graphics that follow it; the others keep their
    // triangles when the canvas is scaled.
    if (!verticesDirty && (builtScale == context.pixelScale || !FollowsPixelScale()))
        return false;
    // Populate appends, so the old triangles must go first.
    mesh.Clear();
    Populate(mesh, context);
    builtScale = context.pixelScale;
    verticesDirty = false;
    ++rebuilds;
    return true;
}

std::uint64_t Graphic::RebuildCount() {
    return rebuilds;
}

void Graphic::OnEnable() {
    SetVerticesDirty();
    if (const Ref<Canvas> canvas = GetCanvas()) {
        canvas->MarkStructureDirty();
        canvas->MarkLayoutDirty();
    }
}

void Graphic::OnDisable() {
    if (const Ref<Canvas> canvas = GetCanvas()) {
        canvas->MarkStructureDirty();
        canvas->MarkLayoutDirty();
    }
}

void Graphic::OnRectResized() {
    SetVerticesDirty();
}

void Graphic::OnParentChanged() {
    if (const Ref<Canvas> canvas = GetCanvas())
        canvas->MarkStructureDirty();
}

void Graphic::Describe(TypeBuilder<Graphic>& type) {
    type.Base<Component>();
    type.Field("color", &Graphic::color);
    type.Field("raycastTarget", &Graphic::raycastTarget);
    type.Field("material", &Graphic::material);
    type.Command("SetColor", &Graphic::SetColor);
    type.Command("CrossFadeAlpha", static_cast<void (Graphic::*)(float, float, bool)>(&Graphic::CrossFadeAlpha));
}

} // namespace engine
