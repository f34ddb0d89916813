#include "engine/canvas/canvas_system.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/font.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/input/input_system.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

/// The most vertices that 16-bit indices reach, less a margin for one graphic's overflow.
constexpr std::size_t batchVertexLimit = 60000;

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
    if (batches.poses.size() != graphics.size()) {
        batches.poses.assign(graphics.size(), 0);
        batches.stale = true;
    }
    const std::uint32_t atlas = GlyphAtlasGeneration();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* graphic = graphics[i].Get();
        if (!graphic)
            continue;
        if (const auto* text = dynamic_cast<Text*>(graphic); text && text->atlasGeneration != atlas)
            graphic->SetVerticesDirty();
        if (graphic->Rebuild({PixelScaleOf(canvas, *graphic)})) {
            ++statistics.graphicRebuilds;
            batches.stale = true;
        }
        const std::uint32_t pose = graphic->GetTransform().PoseVersion();
        if (pose != batches.poses[i]) {
            batches.poses[i] = pose;
            batches.stale = true;
        }
    }
    if (batches.stale) {
        BuildBatches(canvas);
        ++statistics.batchRebuilds;
    }
}

void CanvasSystem::BuildBatches(Canvas& canvas) {
    CanvasBatches& out = canvas.Batches();
    out.stale = false;
    out.batches.clear();
    std::vector<OverlayVertex> placed;
    for (const Ref<Graphic>& reference : canvas.Graphics()) {
        Graphic* graphic = reference.Get();
        if (!graphic)
            continue;
        const GraphicMesh& mesh = graphic->Mesh();
        if (mesh.indices.empty())
            continue;
        SceneObject& object = graphic->Object();
        if (const Ref<Mask> mask = object.GetComponent<Mask>();
            mask && mask->IsActiveAndEnabled() && !mask->showMaskGraphic)
            continue;
        const Color tint = graphic->Tint() * Color(1, 1, 1, CanvasGroup::AlphaOf(object));
        if (tint.a <= 0)
            continue;
        const std::optional<PixelRect> clip = ToPixels(Mask::ClipOf(object));
        if (clip && (clip->width == 0 || clip->height == 0))
            continue;

        const Matrix4& toWorld = graphic->GetTransform().LocalToWorld();
        placed.clear();
        Vector2 low(infinity), high(-infinity);
        for (const OverlayVertex& vertex : mesh.vertices) {
            const Vector3 world = MultiplyPoint(toWorld, {vertex.position.x, vertex.position.y, 0});
            const Vector2 screen = canvas.WorldToScreen(world);
            placed.push_back({screen, vertex.uv, Multiply(vertex.color, tint)});
            low = glm::min(low, screen);
            high = glm::max(high, screen);
        }
        const Rect bounds = Rect::FromMinMax(low, high);
        if (clip && !bounds.Overlaps(Rect{float(clip->x), float(clip->y), float(clip->width), float(clip->height)}))
            continue;

        const std::shared_ptr<Texture> texture = graphic->MainTexture();
        // The latest batch that draws the same way, unless something drawn after it lies under this graphic.
        CanvasBatches::Batch* target = nullptr;
        for (std::size_t b = out.batches.size(); b-- > 0;) {
            CanvasBatches::Batch& batch = out.batches[b];
            if (batch.texture == texture && batch.material == graphic->material && batch.clip == clip &&
                batch.vertices.size() + placed.size() < batchVertexLimit) {
                target = &batch;
                break;
            }
            if (batch.Overlaps(bounds))
                break;
        }
        if (!target) {
            out.batches.push_back({{}, {}, texture, graphic->material, clip, bounds, {}});
            target = &out.batches.back();
        }
        const auto base = static_cast<std::uint16_t>(target->vertices.size());
        target->vertices.insert(target->vertices.end(), placed.begin(), placed.end());
        for (const std::uint16_t index : mesh.indices)
            target->indices.push_back(static_cast<std::uint16_t>(base + index));
        target->bounds = target->bounds.Union(bounds);
        target->parts.push_back(bounds);
    }
}

bool CanvasBatches::Batch::Overlaps(const Rect& area) const {
    if (!bounds.Overlaps(area))
        return false;
    return std::any_of(parts.begin(), parts.end(), [&](const Rect& part) { return part.Overlaps(area); });
}

void CanvasSystem::PrepareDraw() {
    statistics = {};
    SafeArea::FitAll();
    const std::vector<Canvas*> canvases = Canvas::AllSorted();
    for (Canvas* canvas : canvases)
        RunGuarded("a canvas", [&] { Prepare(*canvas); });
    ApplyGlyphAtlas();
    for (Canvas* canvas : canvases)
        for (const CanvasBatches::Batch& batch : canvas->Batches().batches) {
            Graphics::DrawOverlay({batch.vertices, batch.indices, batch.texture, batch.material, 0, batch.clip});
            ++statistics.drawCalls;
        }
}

} // namespace engine
