#include "engine/canvas/canvas_system.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/font.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

/// The most vertices that 16-bit indices reach, less a margin for one graphic's overflow.
constexpr std::size_t batchVertexLimit = 60000;
/// Far beyond any canvas, yet finite, so that the cut's corners stay numbers.
constexpr float uncut = 1e30f;

Color32 Multiply(Color32 color, const Color& by) {
    return Color32(Color(color) * by);
}

std::optional<PixelRect> ToPixels(const std::optional<Rect>& clip) {
    if (!clip)
        return std::nullopt;
    const int x = FloorToInt(clip->x), y = FloorToInt(clip->y);
    const int right = CeilToInt(clip->x + clip->width), top = CeilToInt(clip->y + clip->height);
    return PixelRect{x, y, std::max(0, right - x), std::max(0, top - y)};
}

/// Window pixels per unit of the graphic, so that text is rasterised at the size it is seen.
float PixelScaleOf(const Canvas& canvas, const Graphic& graphic) {
    const Transform& transform = graphic.GetTransform();
    if (canvas.renderMode == CanvasRenderMode::Overlay) {
        const Vector3 scale = transform.WorldScale();
        return std::max(std::abs(scale.y), 1e-3f);
    }
    const Vector3 origin = transform.Position();
    const Vector3 up = transform.TransformPoint({0, 1, 0});
    const float seen = Distance(canvas.WorldToScreen(origin), canvas.WorldToScreen(up));
    // Steps of an eighth of a doubling, so that a text moving in depth does not rasterise every frame.
    const float stepped = std::exp2(std::round(std::log2(std::max(seen, 1e-3f)) * 8) / 8);
    return Clamp(stepped, 0.05f, 16.f);
}

/// The pose of `transform` in the space of `canvas` above it, from the local poses between them alone, so that it
/// stays exactly the same while the canvas moves.
Matrix4 PoseInCanvas(const Transform& transform, const Transform& canvas) {
    Matrix4 pose(1);
    for (const Transform* at = &transform; at && at != &canvas; at = at->Parent().Get())
        pose = ComposeMatrix(at->LocalPosition(), at->LocalRotation(), at->LocalScale()) * pose;
    return pose;
}

/// The masks above `object` cut in the plane of its canvas, whose world-to-local matrix is given. Each mask cuts to
/// the bounds of its rectangle in that plane.
std::optional<Rect> PlaneClipOf(const Matrix4& worldToCanvas, const SceneObject& object) {
    std::optional<Rect> clip;
    for (Ref<Transform> at = object.GetTransform().Parent(); at; at = at->Parent()) {
        SceneObject& above = at->Object();
        const Ref<Mask> mask = above.GetComponent<Mask>();
        if (mask && mask->IsActiveAndEnabled())
            if (const Ref<RectTransform> rect = above.GetComponent<RectTransform>()) {
                Vector2 low(infinity), high(-infinity);
                for (const Vector3& corner : rect->WorldCorners()) {
                    const Vector2 flat(MultiplyPoint(worldToCanvas, corner));
                    low = glm::min(low, flat);
                    high = glm::max(high, flat);
                }
                const Rect area = Rect::FromMinMax(low - mask->padding, high + mask->padding);
                clip = clip ? clip->Intersection(area) : area;
            }
        if (above.GetComponent<Canvas>())
            break;
    }
    return clip;
}

/// Fills the batches' meshes. Every mesh gets the bounds of the whole canvas, so that the cameras sort the batches
/// as one see-through thing and keep their order among themselves.
void BuildMeshes(CanvasBatches& out, std::vector<std::shared_ptr<Mesh>>& spare) {
    Vector3 low(infinity), high(-infinity);
    for (const CanvasBatches::Batch& batch : out.batches)
        for (const Vector3& position : batch.positions) {
            low = glm::min(low, position);
            high = glm::max(high, position);
        }
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<std::uint32_t> triangles;
    for (CanvasBatches::Batch& batch : out.batches) {
        if (spare.empty()) {
            batch.mesh = std::make_shared<Mesh>();
            batch.mesh->SetName("Canvas batch");
        } else {
            batch.mesh = std::move(spare.back());
            spare.pop_back();
        }
        uvs.clear();
        colors.clear();
        for (const OverlayVertex& vertex : batch.vertices) {
            uvs.push_back(vertex.uv);
            colors.push_back(vertex.color);
        }
        triangles.assign(batch.indices.begin(), batch.indices.end());
        Mesh& mesh = *batch.mesh;
        mesh.Clear();
        mesh.SetVertices(batch.positions);
        mesh.SetUvs(uvs);
        mesh.SetColors(colors);
        mesh.SetTriangles(triangles);
        mesh.SetBounds(Bounds::FromMinMax(low, high));
    }
}

} // namespace

CanvasSystem::CanvasSystem() {
    // Pointers are read after the devices, and what is drawn has a window to go to.
    Engine::System<InputSystem>();
    Engine::System<Window>();
}

CanvasSystem::~CanvasSystem() {
    ResetGlyphAtlas();
}

void CanvasSystem::DispatchInput() {
    const std::vector<Ref<EventSystem>> systems(EventSystem::All().begin(), EventSystem::All().end());
    for (const Ref<EventSystem>& system : systems)
        if (system && system->IsActiveAndEnabled())
            RunGuarded("the event system", [&] { system->Process(); });
}

void CanvasSystem::Animate() {
    for (Canvas* canvas : Canvas::AllSorted())
        for (const Ref<Graphic>& graphic : canvas->Graphics())
            if (graphic && graphic->AdvanceFade())
                canvas->Batches().stale = true;
}

void CanvasSystem::Prepare(Canvas& canvas) {
    canvas.FitToScreen();
    if (canvas.layoutDirty) {
        canvas.layoutDirty = false;
        if (const Ref<RectTransform> root = canvas.GetComponent<RectTransform>())
            LayoutRebuilder::ForceRebuildLayoutImmediate(*root);
        // Layout moves things, and that may mark it again; what it changed is now in place.
        canvas.layoutDirty = false;
    }
    const auto& graphics = canvas.Graphics();
    CanvasBatches& batches = canvas.Batches();
    const bool inScene = canvas.renderMode != CanvasRenderMode::Overlay;
    if (batches.poses.size() != graphics.size()) {
        batches.poses.assign(graphics.size(), 0);
        batches.scales.assign(graphics.size(), 1);
        batches.placements.assign(inScene ? graphics.size() : 0, Matrix4(0));
        batches.stale = true;
    }
    const std::uint32_t atlas = GlyphAtlasGeneration();
    // What moved or built its triangles again; on an overlay canvas these are written again where they stand in the
    // batches, when that draws what new batches would.
    changed.clear();
    rebuilt.clear();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* graphic = graphics[i].Get();
        if (!graphic)
            continue;
        if (const auto* text = CastComponent<Text>(*graphic); text && text->atlasGeneration != atlas)
            graphic->SetVerticesDirty();
        const std::uint32_t pose = graphic->GetTransform().PoseVersion();
        const bool moved = pose != batches.poses[i];
        // On an overlay the scale that text is rasterised at follows the graphic's pose alone.
        if (moved || inScene)
            batches.scales[i] = PixelScaleOf(canvas, *graphic);
        const bool built = graphic->Rebuild({batches.scales[i]});
        if (built) {
            ++statistics.graphicRebuilds;
            if (inScene)
                batches.stale = true;
        }
        if (moved) {
            batches.poses[i] = pose;
            // A canvas in the scene is drawn at its own pose, so only a move within it changes its batches.
            if (inScene) {
                const Matrix4 placement = PoseInCanvas(graphic->GetTransform(), canvas.GetTransform());
                if (placement != batches.placements[i]) {
                    batches.placements[i] = placement;
                    batches.stale = true;
                }
            }
        }
        if (!inScene && (built || moved)) {
            changed.push_back(i);
            rebuilt.push_back(built);
        }
    }
    if (!batches.stale && !changed.empty()) {
        if (RewriteInPlace(canvas, changed, rebuilt))
            ++statistics.batchRewrites;
        else
            batches.stale = true;
    }
    if (batches.stale) {
        BuildBatches(canvas);
        ++statistics.batchRebuilds;
    }
}

bool CanvasSystem::RewriteInPlace(Canvas& canvas, const std::vector<std::size_t>& at, const std::vector<bool>& built) {
    CanvasBatches& out = canvas.Batches();
    const auto& graphics = canvas.Graphics();
    if (out.slots.size() != graphics.size())
        return false;
    // The bounds of every drawn graphic as they would be after the change.
    bounds.resize(out.slots.size());
    for (std::size_t i = 0; i < out.slots.size(); ++i)
        if (const CanvasBatches::Slot& slot = out.slots[i]; slot.batch >= 0)
            bounds[i] = out.batches[std::size_t(slot.batch)].parts[slot.part];
    for (std::size_t k = 0; k < at.size(); ++k) {
        const std::size_t i = at[k];
        const CanvasBatches::Slot& slot = out.slots[i];
        const Graphic* graphic = graphics[i].Get();
        // Where masks cut, a move may cut it away or bring it back.
        if (slot.cut || !graphic)
            return false;
        const GraphicMesh& mesh = graphic->Mesh();
        if (slot.batch < 0) {
            // Drawing nothing, it still draws nothing where it went, unless it had no triangles and now has some.
            if (built[k] && slot.empty && !mesh.indices.empty())
                return false;
            continue;
        }
        const CanvasBatches::Batch& batch = out.batches[std::size_t(slot.batch)];
        if (mesh.vertices.size() != slot.vertexCount || mesh.indices.size() != slot.indexCount ||
            graphic->MainTexture() != batch.texture || graphic->material != batch.material)
            return false;
        if (built[k])
            for (std::size_t n = 0; n < mesh.indices.size(); ++n)
                if (batch.indices[slot.firstIndex + n] != slot.firstVertex + mesh.indices[n])
                    return false;
        const Matrix4& toPlace = graphic->GetTransform().LocalToWorld();
        Vector2 low(infinity), high(-infinity);
        for (const OverlayVertex& vertex : mesh.vertices) {
            const Vector2 flat(MultiplyPoint(toPlace, {vertex.position.x, vertex.position.y, 0}));
            low = glm::min(low, flat);
            high = glm::max(high, flat);
        }
        bounds[i] = Rect::FromMinMax(low, high);
    }
    // The batches keep what overlaps in drawing order: a graphic drawn later but in an earlier batch, or earlier but in
    // a later batch, than another must not overlap it.
    for (const std::size_t i : at) {
        const int batch = out.slots[i].batch;
        if (batch < 0)
            continue;
        for (int other = 0; other < static_cast<int>(out.batches.size()); ++other) {
            const std::vector<std::uint32_t>& members = out.batches[std::size_t(other)].members;
            if (other < batch) {
                for (auto j = members.rbegin(); j != members.rend() && *j > i; ++j)
                    if (bounds[i].Overlaps(bounds[*j]))
                        return false;
            } else if (other > batch) {
                for (auto j = members.begin(); j != members.end() && *j < i; ++j)
                    if (bounds[i].Overlaps(bounds[*j]))
                        return false;
            }
        }
    }
    for (const std::size_t i : at) {
        const CanvasBatches::Slot& slot = out.slots[i];
        if (slot.batch < 0)
            continue;
        CanvasBatches::Batch& batch = out.batches[std::size_t(slot.batch)];
        const Graphic& graphic = *graphics[i];
        const Matrix4& toPlace = graphic.GetTransform().LocalToWorld();
        OverlayVertex* written = batch.vertices.data() + slot.firstVertex;
        for (const OverlayVertex& vertex : graphic.Mesh().vertices) {
            const Vector3 placed = MultiplyPoint(toPlace, {vertex.position.x, vertex.position.y, 0});
            *written++ = {Vector2(placed), vertex.uv, Multiply(vertex.color, slot.tint)};
        }
        batch.parts[slot.part] = bounds[i];
    }
    for (CanvasBatches::Batch& batch : out.batches) {
        Rect all = batch.parts.front();
        for (const Rect& part : batch.parts)
            all = all.Union(part);
        batch.bounds = all;
    }
    return true;
}

void CanvasSystem::BuildBatches(Canvas& canvas) {
    CanvasBatches& out = canvas.Batches();
    out.stale = false;
    // Meshes are refilled rather than made anew, so that their device buffers are kept.
    std::vector<std::shared_ptr<Mesh>> spare;
    for (CanvasBatches::Batch& batch : out.batches)
        if (batch.mesh)
            spare.push_back(std::move(batch.mesh));
    out.batches.clear();
    const bool inScene = canvas.renderMode != CanvasRenderMode::Overlay;
    const Matrix4 worldToCanvas = inScene ? canvas.GetTransform().WorldToLocal() : Matrix4(1);
    std::vector<OverlayVertex> placed;
    std::vector<Vector3> positions;
    // Graphics share most of their ancestors, so each ancestor's groups and masks are looked at once.
    CanvasAncestry ancestry;
    const auto& graphics = canvas.Graphics();
    out.slots.assign(graphics.size(), {});
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* graphic = graphics[i].Get();
        if (!graphic)
            continue;
        CanvasBatches::Slot& slot = out.slots[i];
        const GraphicMesh& mesh = graphic->Mesh();
        slot.empty = mesh.indices.empty();
        if (slot.empty)
            continue;
        SceneObject& object = graphic->Object();
        if (const Ref<Mask> mask = object.GetComponent<Mask>();
            mask && mask->IsActiveAndEnabled() && !mask->showMaskGraphic)
            continue;
        const Color tint = graphic->Tint() * Color(1, 1, 1, ancestry.AlphaOf(object));
        if (tint.a <= 0)
            continue;
        const std::optional<PixelRect> clip = inScene ? std::nullopt : ToPixels(ancestry.ClipOf(object));
        const std::optional<Rect> planeClip = inScene ? PlaneClipOf(worldToCanvas, object) : std::nullopt;
        const std::optional<Rect> cut =
            clip ? Rect{float(clip->x), float(clip->y), float(clip->width), float(clip->height)} : planeClip;
        slot.cut = cut.has_value();
        if (cut && (cut->width <= 0 || cut->height <= 0))
            continue;

        // Overlay graphics are placed in window pixels, which their world space is; the others in the canvas's space.
        const Matrix4 toPlace = inScene ? PoseInCanvas(graphic->GetTransform(), canvas.GetTransform())
                                        : graphic->GetTransform().LocalToWorld();
        placed.clear();
        positions.clear();
        Vector2 low(infinity), high(-infinity);
        for (const OverlayVertex& vertex : mesh.vertices) {
            const Vector3 at = MultiplyPoint(toPlace, {vertex.position.x, vertex.position.y, 0});
            const Vector2 flat(at);
            placed.push_back({flat, vertex.uv, Multiply(vertex.color, tint)});
            if (inScene)
                positions.push_back(at);
            low = glm::min(low, flat);
            high = glm::max(high, flat);
        }
        const Rect bounds = Rect::FromMinMax(low, high);
        if (cut && !bounds.Overlaps(*cut))
            continue;

        const std::shared_ptr<Texture> texture = graphic->MainTexture();
        // The latest batch that draws the same way, unless something drawn after it lies under this graphic.
        CanvasBatches::Batch* target = nullptr;
        for (std::size_t b = out.batches.size(); b-- > 0;) {
            CanvasBatches::Batch& batch = out.batches[b];
            if (batch.texture == texture && batch.material == graphic->material && batch.clip == clip &&
                batch.planeClip == planeClip && batch.vertices.size() + placed.size() < batchVertexLimit) {
                target = &batch;
                break;
            }
            if (batch.Overlaps(bounds))
                break;
        }
        if (!target) {
            target = &out.batches.emplace_back();
            target->texture = texture;
            target->material = graphic->material;
            target->clip = clip;
            target->planeClip = planeClip;
            target->bounds = bounds;
        }
        slot.batch = static_cast<int>(target - out.batches.data());
        slot.firstVertex = static_cast<std::uint32_t>(target->vertices.size());
        slot.vertexCount = static_cast<std::uint32_t>(placed.size());
        slot.firstIndex = static_cast<std::uint32_t>(target->indices.size());
        slot.indexCount = static_cast<std::uint32_t>(mesh.indices.size());
        slot.part = static_cast<std::uint32_t>(target->parts.size());
        slot.tint = tint;
        const auto base = static_cast<std::uint16_t>(target->vertices.size());
        target->vertices.insert(target->vertices.end(), placed.begin(), placed.end());
        target->positions.insert(target->positions.end(), positions.begin(), positions.end());
        for (const std::uint16_t index : mesh.indices)
            target->indices.push_back(static_cast<std::uint16_t>(base + index));
        target->bounds = target->bounds.Union(bounds);
        target->parts.push_back(bounds);
        target->members.push_back(static_cast<std::uint32_t>(i));
    }
    if (inScene)
        BuildMeshes(out, spare);
}

bool CanvasBatches::Batch::Overlaps(const Rect& area) const {
    if (!bounds.Overlaps(area))
        return false;
    return std::any_of(parts.begin(), parts.end(), [&](const Rect& part) { return part.Overlaps(area); });
}

void CanvasSystem::DrawInScene(Canvas& canvas) {
    // A camera canvas belongs to its camera alone; a world canvas is seen by every camera that sees its layer.
    Ref<Camera> camera;
    if (canvas.renderMode == CanvasRenderMode::Camera) {
        camera = canvas.ViewingCamera();
        if (!camera)
            return;
    }
    if (!sceneMaterial)
        sceneMaterial = std::make_shared<Material>("UI/World");
    const Matrix4& toWorld = canvas.GetTransform().LocalToWorld();
    MaterialPropertyBlock properties;
    for (const CanvasBatches::Batch& batch : canvas.Batches().batches) {
        properties.SetTexture("_MainTex", batch.texture ? batch.texture : Texture2D::White());
        const Rect cut = batch.planeClip.value_or(Rect::FromMinMax(Vector2(-uncut), Vector2(uncut)));
        properties.SetVector("_ClipRect", {cut.Min(), cut.Max()});
        Graphics::DrawMesh(batch.mesh, toWorld, batch.material ? batch.material : sceneMaterial,
                           {.layer = canvas.Object().Layer(),
                            .camera = camera,
                            .properties = &properties,
                            .shadowCasting = ShadowCasting::Off,
                            .receiveShadows = false,
                            .sortingOrder = canvas.sortingOrder});
        ++statistics.drawCalls;
    }
}

void CanvasSystem::PrepareDraw() {
    statistics = {};
    SafeArea::FitAll();
    const std::vector<Canvas*> canvases = Canvas::AllSorted();
    for (Canvas* canvas : canvases)
        RunGuarded("a canvas", [&] { Prepare(*canvas); });
    ApplyGlyphAtlas();
    const bool drawing = Engine::System<Window>().HasGraphics();
    for (Canvas* canvas : canvases) {
        if (canvas->renderMode != CanvasRenderMode::Overlay) {
            if (drawing)
                DrawInScene(*canvas);
            continue;
        }
        // With no graphics there is nothing to draw into: the draws are counted, but their vertices are not copied.
        for (const CanvasBatches::Batch& batch : canvas->Batches().batches) {
            if (drawing)
                Graphics::DrawOverlay({batch.vertices, batch.indices, batch.texture, batch.material, 0, batch.clip});
            ++statistics.drawCalls;
        }
    }
}

} // namespace engine
