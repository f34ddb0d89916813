/*
 * Collects what a frame is to show and draws it once per camera. Apart from Blit, the static calls
 * of Graphics and DebugDraw only append to the current system's State, found through a file-wide
 * pointer. Draw then takes each camera in turn, culls renderers and requests into one reused list,
 * sorts it and hands it to the passes, puts the overlay on top, sends visibility notices and drops
 * the requests. PrepareDraw moves particles and trails and is not called by Draw. A frame skipped
 * because drawing is off keeps its requests for DrawLastFrame.
 */
#include "engine/render/render_system.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/flare.h"
#include "engine/render/graphics.h"
#include "engine/render/image_effect.h"
#include "engine/render/internal/device.h"
#include "engine/render/internal/draw_list.h"
#include "engine/render/internal/frustum.h"
#include "engine/render/internal/globals.h"
#include "engine/render/internal/pass_clock.h"
#include "engine/render/internal/passes.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/scene_object.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <span>

namespace engine {

namespace {

using detail::Frustum;
using detail::Inside;
using detail::PlanesOf;

// Takes a snapshot of the camera, so a camera moved later needs a new view. The `camera` pointer
// is borrowed.
detail::View ViewOf(const Camera& camera) {
    detail::View view;
    view.camera = &camera;
    const Transform& transform = camera.GetTransform();
    view.position = transform.Position();
    view.forward = transform.Forward();
    view.right = transform.Right();
    view.up = transform.Up();
    view.view = camera.WorldToCameraMatrix();
    view.projection = camera.ProjectionMatrix();
    view.viewProjection = view.projection * view.view;
    view.now = Time::Now();
    return view;
}

// One queued mesh draw. It shares ownership of mesh and material and holds its own copy of the
// properties, because the caller may let go of them before the frame is drawn.
struct ImmediateDraw {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Matrix4 matrix{1};
    int layer = 0;
    Ref<Camera> camera;
    int submesh = 0;
    std::optional<ShaderProperties> properties;
    ShadowCasting shadowCasting = ShadowCasting::On;
    bool receiveShadows = true;
    int order = 0;
    int firstInstance = 0;
    int instanceCount = 0; ///< 0 for a plain draw.
};

// One overlay draw, as a run of `indexCount` indices in the frame's shared index array. Those
// indices already count from the start of the shared vertex array.
struct OverlayItem {
    std::size_t firstIndex = 0;
    int indexCount = 0;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material;
    int order = 0;
    std::optional<PixelRect> clip;
};

struct DebugLine {
    Vector3 from, to;
    Color32 color;
    float until = 0;
};

} // namespace

struct RenderSystem::State {
    Window* window = nullptr;
    // Not owned. Each renderer keeps its own index here in `listPlace`, and Add and Remove must
    // keep the two in step.
    std::vector<Renderer*> renderers;

    /// What a frame asks to draw besides its renderers.
    struct Requests {
        std::vector<ImmediateDraw> immediate;
        std::vector<Matrix4> immediateInstances;
        std::vector<OverlayVertex> overlayVertices;
        std::vector<std::uint32_t> overlayIndices;
        std::vector<OverlayItem> overlay;

        void Clear() {
            immediate.clear();
            immediateInstances.clear();
            overlayVertices.clear();
            overlayIndices.clear();
            overlay.clear();
        }
    };
    Requests asked;
    /// Those of the last frame when it went undrawn, until it is drawn after all or the next frame ends.
    Requests undrawn;
    bool lastFrameUndrawn = false;
    std::vector<DebugLine> debugLines;

    // Refilled for each camera. `sorted` points into `list.items`, so nothing may be added to the
    // list once it is sorted.
    detail::DrawList list;
    std::vector<detail::DrawItem*> sorted;
    Graphics::Statistics statistics, lastStatistics;
    /// The device's count of pixels sent, as it stood when the last frame ended.
    std::uint64_t texelsSentBefore = 0;
    std::vector<Ref<Renderer>> changed;
    std::uint64_t frameIndex = 0;

    // Device state, made on first use.
    detail::Passes passes;
    std::shared_ptr<Material> flareMaterial;
    std::shared_ptr<Texture2D> glow;
};

namespace {

// Lets the static functions of Graphics and DebugDraw reach the state. Set by the constructor,
// cleared by the destructor.
RenderSystem::State* current = nullptr;
bool drawing = true;

} // namespace

RenderSystem::RenderSystem() : state(std::make_unique<State>()) {
    state->window = &Engine::System<Window>();
    current = state.get();
}

RenderSystem::~RenderSystem() {
    // A renderer may outlive the system. With its place reset, a later Remove returns early, and a
    // new system's Add takes it in.
    for (Renderer* renderer : state->renderers)
        renderer->listPlace = -1;
    if (current == state.get())
        current = nullptr;
}

void RenderSystem::Add(Renderer& renderer) {
    if (renderer.listPlace >= 0)
        return;
    renderer.listPlace = static_cast<int>(state->renderers.size());
    state->renderers.push_back(&renderer);
}

// Removes in constant time by moving the last renderer into the gap, so the list keeps no order.
// Of four renderers, removing the one at place 1 puts the one from place 3 there.
void RenderSystem::Remove(Renderer& renderer) {
    const int place = renderer.listPlace;
    if (place < 0 || place >= static_cast<int>(state->renderers.size()) || state->renderers[place] != &renderer)
        return;
    Renderer* last = state->renderers.back();
    state->renderers[static_cast<std::size_t>(place)] = last;
    last->listPlace = place;
    state->renderers.pop_back();
    // Must come last: when the renderer is itself the last one, setting `last->listPlace` above
    // wrote to this same field.
    renderer.listPlace = -1;
}

int RenderSystem::RendererCount() const {
    return static_cast<int>(state->renderers.size());
}

namespace detail {

// Renderers keep the state of culling themselves, so that no search is needed per renderer.
struct RendererAccess {
    static void Gather(Renderer& renderer, DrawList& list, const View& view) { renderer.Gather(list, view); }
    static bool& Seen(Renderer& renderer) { return renderer.seenThisFrame; }
    static bool& Visible(Renderer& renderer) { return renderer.visible; }
    static float& Visibility(Flare& flare) { return flare.visibility; }
};

} // namespace detail

using Access = detail::RendererAccess;

void RenderSystem::PrepareDraw() {
    const float now = Time::Now();
    const float delta = Time::Delta();
    // Most renderers are neither; the answer kept per class is cheaper than the runtime's cast on each of them.
    for (Renderer* renderer : state->renderers) {
        if (auto* particles = CastComponent<ParticleSystem>(*renderer))
            particles->Step(particles->useUnscaledTime ? Time::UnscaledDelta() : delta);
        else if (auto* trail = CastComponent<TrailRenderer>(*renderer))
            trail->Update(now);
    }
}

namespace {

/// Calls `seen` with each renderer inside the camera's view, and counts those inside and outside.
template <typename Seen>
void Cull(RenderSystem::State& state, const detail::View& view, const Frustum& planes, Seen&& seen) {
    const Camera& camera = *view.camera;
    for (Renderer* renderer : state.renderers) {
        // Renderers on layers the camera hides are skipped before any counting, so they appear in
        // neither figure.
        if (!camera.cullingMask.Contains(renderer->Object().Layer()))
            continue;
        if (!Inside(planes, renderer->WorldBoundsCenter(), renderer->WorldBoundsExtents())) {
            ++state.statistics.culledRenderers;
            continue;
        }
        ++state.statistics.visibleRenderers;
        seen(*renderer);
    }
}

/// Marks what one camera sees, for when nothing is to be drawn.
void MarkSeen(RenderSystem::State& state, const detail::View& view) {
    Cull(state, view, PlanesOf(view.viewProjection), [](Renderer& renderer) { Access::Seen(renderer) = true; });
}

/// Whether the camera draws an immediate draw: the one it names, or else any whose layer the camera shows.
bool ShownBy(const ImmediateDraw& draw, const Camera& camera) {
    return draw.camera ? draw.camera.Get() == &camera : camera.cullingMask.Contains(draw.layer);
}

// The item borrows raw pointers from the draw, one of them to its optional properties, so
// `asked.immediate` must not change while the item is in use.
detail::DrawItem ItemOf(const ImmediateDraw& draw) {
    detail::DrawItem item;
    item.mesh = draw.mesh.get();
    item.submesh = draw.submesh;
    item.material = draw.material.get();
    item.matrix = draw.matrix;
    item.properties = draw.properties ? &*draw.properties : nullptr;
    item.shadowCasting = draw.shadowCasting;
    item.receiveShadows = draw.receiveShadows;
    item.order = draw.order;
    return item;
}

/// The half size in the world of the box around the mesh's bounds, placed by an affine matrix.
Vector3 WorldExtents(const Matrix4& matrix, const Mesh& mesh) {
    // Each world axis takes the absolute share of each box axis. Extents (1, 2, 3) turned a
    // quarter round z have columns (0, 1, 0), (-1, 0, 0) and (0, 0, 1), which gives (2, 1, 3).
    const Vector3 extents = mesh.BoundsExtents();
    return glm::abs(Vector3(matrix[0])) * extents.x + glm::abs(Vector3(matrix[1])) * extents.y +
           glm::abs(Vector3(matrix[2])) * extents.z;
}

/// Copies an instanced draw's matrices into the list, less the copies that cannot show in the view: those of an all
/// zero matrix, which puts every corner on one point, and those whose box lies wholly outside the view. The game's
/// fields of copies (clouds, pickups, debris) park most of theirs so, and each copy drawn costs its every vertex
/// and triangle on the drawing thread. Returns whether any copy is left to draw.
bool AddInstances(const RenderSystem::State& state, const ImmediateDraw& draw, const Frustum& planes,
                  detail::DrawList& list, detail::DrawItem& item) {
    const auto asked =
        std::span(state.asked.immediateInstances)
            .subspan(static_cast<std::size_t>(draw.firstInstance), static_cast<std::size_t>(draw.instanceCount));
    const Vector3 boundsCenter = draw.mesh->BoundsCenter();
    const std::size_t first = list.instances.size();
    const std::size_t firstSource = list.instanceSources.size();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Matrix4& matrix = asked[i];
        if (matrix == Matrix4(0.f))
            continue;
        // A matrix with a projection in it has no box to test: its copy is drawn.
        const bool affine = matrix[0][3] == 0 && matrix[1][3] == 0 && matrix[2][3] == 0 && matrix[3][3] == 1;
        if (affine && !Inside(planes, MultiplyPoint(matrix, boundsCenter), WorldExtents(matrix, *draw.mesh)))
            continue;
        list.instances.push_back(matrix);
        // Remembers which copy this was in the caller's order. Of five copies with numbers 1 and 3
        // dropped, the sources are 0, 2 and 4.
        list.instanceSources.push_back(static_cast<int>(i));
    }
    const std::size_t kept = list.instances.size() - first;
    item.firstInstance = static_cast<int>(first);
    item.instanceCount = static_cast<int>(kept);
    // With nothing dropped, place and source agree, so the sources are taken back out and -1 says
    // that there are none.
    if (kept == asked.size()) {
        list.instanceSources.resize(firstSource);
        item.firstSource = -1;
    } else {
        item.firstSource = static_cast<int>(firstSource);
    }
    return kept > 0;
}

/// Culls the renderers and immediate draws for one camera into the list. Marks what it sees.
void Gather(RenderSystem::State& state, const detail::View& view, bool mark) {
    const Camera& camera = *view.camera;
    const Frustum planes = PlanesOf(view.viewProjection);
    state.list.Clear();
    Cull(state, view, planes, [&](Renderer& renderer) {
        // Only marked gatherings feed the visibility notices; RenderCamera and DrawLastFrame do
        // without.
        if (mark)
            Access::Seen(renderer) = true;
        Access::Gather(renderer, state.list, view);
    });
    for (const ImmediateDraw& draw : state.asked.immediate) {
        if (!ShownBy(draw, camera))
            continue;
        detail::DrawItem item = ItemOf(draw);
        if (draw.instanceCount > 0) {
            if (!AddInstances(state, draw, planes, state.list, item))
                continue;
            // The copies may be spread out but sort as one item, so they share one nominal centre
            // just ahead of the eye.
            item.center = view.position + view.forward;
        } else {
            const Vector3 center = MultiplyPoint(draw.matrix, draw.mesh->BoundsCenter());
            if (!Inside(planes, center, WorldExtents(draw.matrix, *draw.mesh)))
                continue;
            item.center = center;
        }
        state.list.items.push_back(item);
    }
    // Opaque front to back, then see-through back to front; the sort order first. The keys are worked out once per
    // item, since a sort compares each item many times.
    struct Key {
        bool seeThrough;
        int order;
        const Material* material;
        float distance; ///< Squared, negated for see-through items.
        detail::DrawItem* item;
    };
    static thread_local std::vector<Key> keys;
    keys.clear();
    const Vector3 eye = view.position;
    // Pointers to the items are taken only now that the list is complete, since its growth could
    // move them.
    for (detail::DrawItem& item : state.list.items) {
        const bool seeThrough =
            item.material ? item.material->Pass() != RenderPass::Opaque : item.fallback != detail::DefaultMaterial::Lit;
        const float distance = SquaredLength(item.center - eye);
        // See-through items leave out the material, because grouping by it would break their back
        // to front order. Their distance is negated so that one ascending sort serves both kinds:
        // items 2 and 5 away get -4 and -25, and the farther comes first.
        keys.push_back(
            {seeThrough, item.order, seeThrough ? nullptr : item.material, seeThrough ? -distance : distance, &item});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.seeThrough != b.seeThrough)
            return b.seeThrough;
        if (a.order != b.order)
            return a.order < b.order;
        // Opaque items of one order are grouped by material, and only within a group do they run
        // front to back. The groups follow the materials' addresses.
        if (a.material != b.material)
            return a.material < b.material;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        // Items lie in the list in the order they were gathered.
        return a.item < b.item;
    });
    state.sorted.clear();
    for (const Key& key : keys)
        state.sorted.push_back(key.item);
}

// Compares this frame's marks with the visibility last reported and tells the components of the
// renderers that changed. It runs once all cameras have marked, so a renderer that leaves one
// camera's view for another's gets no notice.
void NotifyVisibility(RenderSystem::State& state) {
    // Changes are collected first, because a hook may add or remove renderers and so alter the
    // list being walked. The check on each Ref below skips a renderer that is gone by its turn.
    state.changed.clear();
    for (Renderer* renderer : state.renderers) {
        if (Access::Seen(*renderer) != Access::Visible(*renderer))
            state.changed.emplace_back(renderer);
    }
    for (const Ref<Renderer>& renderer : state.changed) {
        if (!renderer)
            continue;
        const bool seen = Access::Seen(*renderer);
        // Stored before the hooks run, so they find the new state in the renderer.
        Access::Visible(*renderer) = seen;
        renderer->Object().Notify(Audience::Enabled, [seen](Component& component) {
            if (seen)
                component.OnBecameVisible();
            else
                component.OnBecameInvisible();
        });
    }
    for (Renderer* renderer : state.renderers)
        Access::Seen(*renderer) = false;
}

/// Ends a frame's counts: the pixels sent to the device since the last frame ended, and the figures kept for
/// `Graphics::LastFrame`.
void KeepStatistics(RenderSystem::State& state) {
    // TexelsSent is a running total, so the frame's share is the difference: 5000 now against 4200
    // before gives 800.
    state.statistics.texelsUploaded = static_cast<int>(detail::TexelsSent() - state.texelsSentBefore);
    state.texelsSentBefore = detail::TexelsSent();
    state.lastStatistics = state.statistics;
}

} // namespace

// Marks what the cameras see without drawing. The marks stay until Draw reports and clears them.
void RenderSystem::Cull() {
    for (const Ref<Camera>& camera : Camera::AllCameras()) {
        const detail::View view = ViewOf(*camera);
        Gather(*state, view, true);
    }
}

namespace {

/// Shadow casters seen from the sun, into `out`.
void GatherCasters(RenderSystem::State& state, const Camera& camera, const detail::View& lightView,
                   detail::DrawList& out) {
    // The light's view decides what is inside, and the camera only which layers count, so casters
    // outside the picture can still throw shadows into it. Nothing is marked as seen here: casting
    // a shadow alone does not make a renderer visible.
    const Frustum planes = PlanesOf(lightView.viewProjection);
    // `out` must not be `state.list`, whose items `state.sorted` points to while the camera is
    // drawn.
    out.Clear();
    for (Renderer* renderer : state.renderers) {
        if (renderer->shadowCasting == ShadowCasting::Off || !camera.cullingMask.Contains(renderer->Object().Layer()))
            continue;
        if (!Inside(planes, renderer->WorldBoundsCenter(), renderer->WorldBoundsExtents()))
            continue;
        Access::Gather(*renderer, out, lightView);
    }
    // Instanced draws cast from the copies that the sun's view holds, which the camera may not see.
    for (const ImmediateDraw& draw : state.asked.immediate) {
        if (draw.shadowCasting == ShadowCasting::Off || draw.instanceCount == 0 || !ShownBy(draw, camera))
            continue;
        detail::DrawItem item = ItemOf(draw);
        if (!AddInstances(state, draw, planes, out, item))
            continue;
        item.center = lightView.position + lightView.forward;
        out.items.push_back(item);
    }
}

// Needs a Gather for the same view just before it, since the list and its sorted order come from
// the state. The callback lets the passes ask for the casters in a light's view.
void DrawOne(RenderSystem::State& state, Camera& camera, const detail::View& view) {
    state.passes.DrawCamera(
        camera, view, state.list, state.sorted, state.statistics, state.window->FrameTexture(),
        [&](const detail::View& lightView, detail::DrawList& out) { GatherCasters(state, camera, lightView, out); });
}

} // namespace

namespace {

/// A soft round spot, brightest in the middle.
std::shared_ptr<Texture2D> MakeGlow() {
    constexpr int size = 64;
    auto glow = std::make_shared<Texture2D>(size, size);
    glow->SetName("Glow");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres are mapped to the range -1 to 1, so the distance is near 0 in the
            // middle and near 1 at the edges. Halfway out the strength is 0.5 squared, 0.25; in
            // the corners the distance exceeds 1 and the clamp gives 0.
            const float distance = Length(Vector2(x + 0.5f, y + 0.5f) / float(size) * 2.f - 1.f);
            const float strength = std::pow(std::clamp(1 - distance, 0.f, 1.f), 2.f);
            glow->SetPixel(x, y, Color(1, 1, 1, strength));
        }
    glow->Apply();
    return glow;
}

// Updates the enabled flares as the main camera sees them and queues an overlay square for each
// that shows. With no main camera, their visibilities stay as they are.
void DrawFlares(RenderSystem::State& state) {
    const auto& flares = detail::EnabledFlares();
    const Ref<Camera> camera = Camera::Main();
    if (flares.empty() || !camera)
        return;
    // Without a device there is no material and no square is queued, but the loop below still runs
    // to update the visibilities.
    if (!state.flareMaterial && detail::DeviceReady()) {
        state.flareMaterial = std::make_shared<Material>("UI/Default");
        state.flareMaterial->SetPass(RenderPass::Additive);
        state.glow = MakeGlow();
    }
    const float step = Time::UnscaledDelta();
    const Vector3 eye = camera->GetTransform().Position();
    const Vector2 pixels = camera->PixelSize();
    for (Flare* flare : flares) {
        // A directional flare follows the eye. It is put opposite to its forward direction, just
        // within the far plane: 990 away for a far plane of 1000.
        const Vector3 position = flare->directional
                                     ? eye - flare->GetTransform().Forward() * camera->farClipPlane * 0.99f
                                     : flare->GetTransform().Position();
        const Vector3 viewport = camera->WorldToViewportPoint(position);
        const bool seen = viewport.z > camera->nearClipPlane && viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 &&
                          viewport.y <= 1 && (flare->directional || Distance(eye, position) <= flare->maxDistance);
        const float target = seen ? 1.f : 0.f;
        float& visibility = detail::RendererAccess::Visibility(*flare);
        visibility = Clamp01(visibility + std::copysign(std::max(flare->fadeSpeed, 0.f) * step, target - visibility));
        if (flare->fadeSpeed <= 0)
            visibility = target;
        if (visibility <= 0 || !state.flareMaterial)
            continue;
        const Vector3 screen = camera->ViewportToScreenPoint(viewport);
        // Size is a share of the picture's height: size 0.2 at brightness 1 on 1080 pixels gives a
        // half of 108, a square 216 pixels wide.
        const float half = flare->size * flare->brightness * pixels.y * 0.5f;
        const Color32 color(flare->color.WithAlpha(flare->color.a * visibility));
        const OverlayVertex corners[] = {{{screen.x - half, screen.y - half}, {0, 0}, color},
                                         {{screen.x - half, screen.y + half}, {0, 1}, color},
                                         {{screen.x + half, screen.y + half}, {1, 1}, color},
                                         {{screen.x + half, screen.y - half}, {1, 0}, color}};
        const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        // The lowest possible order sorts the flares beneath the rest of the overlay.
        Graphics::DrawOverlay({.vertices = corners,
                               .indices = indices,
                               .texture = flare->texture ? flare->texture : state.glow,
                               .material = state.flareMaterial,
                               .order = std::numeric_limits<int>::min()});
    }
}

} // namespace

namespace {

/// Every camera's picture, then the overlay, into the window's picture. With `mark`, what each camera sees is marked
/// for the visibility notices, and the flares ask for their part of the overlay.
void DrawPicture(RenderSystem::State& state, bool mark) {
    detail::DebugGeometry lines;
    for (const DebugLine& line : state.debugLines)
        lines.push_back({line.from, line.to, line.color});
    // Set for this picture only and emptied at the end, so a later RenderCamera hands over no
    // debug lines.
    state.passes.debugLines = lines;
    detail::PassClock::Mark("the game's frame");
    state.passes.BeginFrame(*state.window->FrameTexture());
    detail::PassClock::Mark("clearing");
    for (const Ref<Camera>& camera : Camera::AllCameras()) {
        const detail::View view = ViewOf(*camera);
        Gather(state, view, mark);
        DrawOne(state, *camera, view);
    }
    if (mark)
        DrawFlares(state);
    // Pointers into `asked.overlay` are taken only after the flares have been added, since that
    // can move the array. The stable sort leaves draws of equal order as they were asked for.
    std::vector<const OverlayItem*> items;
    for (const OverlayItem& item : state.asked.overlay)
        items.push_back(&item);
    std::stable_sort(items.begin(), items.end(),
                     [](const OverlayItem* a, const OverlayItem* b) { return a->order < b->order; });
    std::vector<detail::OverlayBatch> batches;
    batches.reserve(items.size());
    for (const OverlayItem* item : items)
        batches.push_back({item->firstIndex, item->indexCount, item->texture.get(), item->material.get(), item->clip});
    state.passes.DrawOverlay(*state.window->FrameTexture(), state.asked.overlayVertices, state.asked.overlayIndices,
                             batches);
    detail::PassClock::Mark("HUD");
    state.passes.debugLines = {};
}

} // namespace

// Closes a frame in a fixed order: picture or marks, then notices, then statistics, and only then
// do the requests and expired debug lines go. Lines are dropped after drawing, so one with no
// duration still gets into this picture.
void RenderSystem::Draw() {
    ++state->frameIndex;
    state->statistics = {};
    const bool device = detail::DeviceReady() && state->window->FrameTexture();
    if (device && drawing) {
        DrawPicture(*state, true);
    } else {
        // With no picture to draw into, only what each camera sees matters: the game is told of it.
        for (const Ref<Camera>& camera : Camera::AllCameras())
            MarkSeen(*state, ViewOf(*camera));
        DrawFlares(*state);
    }
    NotifyVisibility(*state);

    KeepStatistics(*state);
    state->lastFrameUndrawn = device && !drawing;
    // Swapping hands the requests over without copying. `asked` then holds what was left of an
    // older undrawn frame, and the Clear below drops it.
    if (state->lastFrameUndrawn)
        std::swap(state->asked, state->undrawn);
    state->asked.Clear();
    const float now = Time::Now();
    std::erase_if(state->debugLines, [now](const DebugLine& line) { return line.until <= now; });
}

// Draws the frame that Draw skipped because drawing was off, at most once. Cameras and renderers
// are taken as they now stand; only the requests were held. Call it before the next frame's
// requests are made, since the swap takes those out of `asked`.
void RenderSystem::DrawLastFrame() {
    if (!state->lastFrameUndrawn || !detail::DeviceReady() || !state->window->FrameTexture())
        return;
    state->lastFrameUndrawn = false;
    std::swap(state->asked, state->undrawn);
    state->statistics = {};
    // No marks here: Draw has already sent the notices, and the flares' squares are among the held
    // requests, so asking again would add them twice.
    DrawPicture(*state, false);
    KeepStatistics(*state);
    state->asked.Clear();
}

// Takes effect at the next Draw. Culling, flares and notices go on while it is off, and
// RenderCamera ignores it.
void RenderSystem::SetDrawing(bool on) {
    drawing = on;
}

bool RenderSystem::IsDrawing() {
    return drawing;
}

// Draws one camera at once with the requests made so far, and leaves them in place for Draw. It
// sends no notices and overwrites the shared list.
void RenderSystem::RenderCamera(Camera& camera) {
    const detail::View view = ViewOf(camera);
    Gather(*state, view, false);
    if (detail::DeviceReady() && state->window->FrameTexture())
        DrawOne(*state, camera, view);
}

// ---- Immediate draws

namespace {

// `current` is null until a RenderSystem has been constructed, so the system is asked for before
// the pointer is followed.
RenderSystem::State& Current() {
    Engine::System<RenderSystem>();
    return *current;
}

} // namespace

// Queues the draw for the cameras that show its layer, or for the one named in the settings. A
// null mesh or material, or a mesh without vertices, is passed over without a message.
void Graphics::DrawMesh(const std::shared_ptr<Mesh>& mesh, const Matrix4& localToWorld,
                        const std::shared_ptr<Material>& material, const DrawSettings& settings) {
    if (!mesh || !material || mesh->VertexCount() == 0)
        return;
    ImmediateDraw draw;
    draw.mesh = mesh;
    draw.material = material;
    draw.matrix = localToWorld;
    draw.layer = settings.layer;
    draw.camera = settings.camera;
    draw.submesh = settings.submesh;
    if (settings.properties)
        draw.properties = *settings.properties;
    draw.shadowCasting = settings.shadowCasting;
    draw.receiveShadows = settings.receiveShadows;
    draw.order = settings.sortingOrder;
    Current().asked.immediate.push_back(std::move(draw));
}

// Too many copies, or a material not made for instancing, refuses the whole call with an error;
// none of the copies is drawn.
void Graphics::DrawMeshInstanced(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                                 std::span<const Matrix4> matrices, const DrawSettings& settings) {
    if (!mesh || !material || matrices.empty() || mesh->VertexCount() == 0)
        return;
    if (matrices.size() > static_cast<std::size_t>(maxInstances)) {
        LogError("An instanced draw takes at most {} copies, not {}", maxInstances, matrices.size());
        return;
    }
    if (!material->enableInstancing) {
        LogError("Material \"{}\" is not made for instanced drawing", material->Name());
        return;
    }
    RenderSystem::State& state = Current();
    ImmediateDraw draw;
    draw.mesh = mesh;
    draw.material = material;
    draw.layer = settings.layer;
    draw.camera = settings.camera;
    draw.submesh = settings.submesh;
    if (settings.properties)
        draw.properties = *settings.properties;
    draw.shadowCasting = settings.shadowCasting;
    draw.receiveShadows = settings.receiveShadows;
    draw.order = settings.sortingOrder;
    // Taken before the matrices are added. With 10 already queued, 3 new ones give a first
    // instance of 10 and a count of 3.
    draw.firstInstance = static_cast<int>(state.asked.immediateInstances.size());
    draw.instanceCount = static_cast<int>(matrices.size());
    state.asked.immediateInstances.insert(state.asked.immediateInstances.end(), matrices.begin(), matrices.end());
    state.asked.immediate.push_back(std::move(draw));
}

void Graphics::DrawOverlay(const OverlayDraw& draw) {
    if (draw.vertices.empty() || draw.indices.empty())
        return;
    RenderSystem::State& state = Current();
    const auto base = static_cast<std::uint32_t>(state.asked.overlayVertices.size());
    // The indices are checked before anything is stored, so a refused draw leaves nothing behind.
    for (const std::uint16_t index : draw.indices)
        if (index >= draw.vertices.size()) {
            LogError("An overlay draw names vertex {} of {}", index, draw.vertices.size());
            return;
        }
    state.asked.overlayVertices.insert(state.asked.overlayVertices.end(), draw.vertices.begin(), draw.vertices.end());
    OverlayItem item;
    item.firstIndex = state.asked.overlayIndices.size();
    item.indexCount = static_cast<int>(draw.indices.size());
    // Indices are shifted to count from the shared array: after a first square of 4 vertices,
    // index 2 of the second becomes 6. They widen to 32 bits, as the draws together may pass the
    // 16-bit limit.
    for (const std::uint16_t index : draw.indices)
        state.asked.overlayIndices.push_back(base + index);
    item.texture = draw.texture;
    item.material = draw.material;
    item.order = draw.order;
    item.clip = draw.clip;
    state.asked.overlay.push_back(std::move(item));
}

// Works at once instead of queuing. A null destination means the window's picture, and where that
// is missing too nothing happens.
void Graphics::Blit(const Texture& source, RenderTexture* destination, const Material* material) {
    if (!detail::DeviceReady())
        return;
    RenderSystem::State& state = Current();
    RenderTexture* target = destination ? destination : state.window->FrameTexture();
    if (target)
        state.passes.Blit(const_cast<Texture&>(source), *target, material);
}

// Gives the counts of the last finished frame, not the ones still being added up.
Graphics::Statistics Graphics::LastFrame() {
    return Current().lastStatistics;
}

// ---- Debug lines

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color, float duration) {
    Current().debugLines.push_back({from, to, Color32(color), Time::Now() + std::max(duration, 0.f) + 1e-6f});
}

void DebugDraw::Ray(const Vector3& origin, const Vector3& direction, const Color& color, float duration) {
    Line(origin, origin + direction, color, duration);
}

// Bits 0, 1 and 2 of a corner's number choose the side in x, y and z, so an edge joins two numbers
// that differ in one bit. Starting only where the bit is clear draws each of the 12 edges once:
// corner 5 has just bit 1 clear and gives the edge from 5 to 7.
void DebugDraw::Box(const Vector3& center, const Vector3& extents, const Color& color, float duration) {
    const auto corner = [&](int i) {
        return center +
               Vector3(i & 1 ? extents.x : -extents.x, i & 2 ? extents.y : -extents.y, i & 4 ? extents.z : -extents.z);
    };
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                Line(corner(i), corner(i | bit), color, duration);
}

// Draws three circles, one around each axis, of 24 segments each, so 72 lines. For axis 0 the
// cosine goes to y and the sine to z. Point 24 lies a full turn on and closes the circle.
void DebugDraw::Sphere(const Vector3& center, float radius, const Color& color, float duration) {
    constexpr int segments = 24;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < segments; ++i) {
            const auto point = [&](int k) {
                const float angle = static_cast<float>(k) / segments * 2 * 3.14159265f;
                Vector3 offset(0);
                offset[(axis + 1) % 3] = std::cos(angle) * radius;
                offset[(axis + 2) % 3] = std::sin(angle) * radius;
                return center + offset;
            };
            Line(point(i), point(i + 1), color, duration);
        }
}

// Includes lines of earlier frames whose time has not run out.
int DebugDraw::LineCount() {
    return static_cast<int>(Current().debugLines.size());
}

} // namespace engine
