/*
 * Places canvases on the window or before a camera, lists their graphics, and works out the fading
 * and cutting that ancestors pass down. Enabled canvases and safe areas enter themselves in static
 * lists, which hold plain pointers and so must be left again on disabling. Changes mostly just set
 * flags on the canvas above: layout and structure on the canvas itself, staleness on its batches,
 * and the work is done when the result is next needed. The scale factor has to be settled before a
 * root is sized, since the size is the window's divided by it.
 */
#include "engine/canvas/canvas.h"

#include "engine/canvas/canvas_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/window.h"
#include "engine/resources/content_reader.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

std::optional<Rect>& SimulatedSafeArea() {
    static std::optional<Rect> area;
    return area;
}

// The order of drawing between modes: world 0, camera 1, overlay 2. AllSorted compares this first,
// so a sorting order never lifts a world canvas above an overlay.
int ModeRank(CanvasRenderMode mode) {
    return mode == CanvasRenderMode::World ? 0 : mode == CanvasRenderMode::Camera ? 1 : 2;
}

} // namespace

// The screen.

Vector2 Screen::Size() {
    // Without an engine there is no window to ask, so layout falls back to a fixed size.
    if (!Engine::Exists())
        return {1280, 720};
    return Vector2(Engine::System<Window>().Size());
}

Rect Screen::SafeArea() {
    const Vector2 size = Size();
    const Rect whole{0, 0, size.x, size.y};
    // The intersection keeps a simulated area within the window, even after the window has shrunk.
    return SimulatedSafeArea() ? SimulatedSafeArea()->Intersection(whole) : whole;
}

void Screen::SimulateSafeArea(std::optional<Rect> area) {
    SimulatedSafeArea() = area;
}

// The canvas.

Canvas::Canvas() : batches(std::make_unique<CanvasBatches>()) {}
// Defined here because the header only declares CanvasBatches, and the unique_ptr needs the whole
// type to delete it.
Canvas::~Canvas() = default;

std::vector<Canvas*> Canvas::AllSorted() {
    std::vector<Canvas*> sorted = Canvases();
    // Stable, so canvases of equal mode and order stay in the order in which they were enabled.
    // The sort works on a copy and leaves the list itself alone.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Canvas* a, const Canvas* b) {
        if (ModeRank(a->renderMode) != ModeRank(b->renderMode))
            return ModeRank(a->renderMode) < ModeRank(b->renderMode);
        return a->sortingOrder < b->sortingOrder;
    });
    return sorted;
}

void Canvas::SetScaleFactor(float factor) {
    // FitToScreen divides by the factor, so zero, negative, infinite and NaN values are dropped
    // and the old factor stays.
    if (std::isfinite(factor) && factor > 0)
        scaleFactor = factor;
}

Ref<Camera> Canvas::ViewingCamera() const {
    return worldCamera ? worldCamera : Camera::Main();
}

Vector2 Canvas::WorldToScreen(const Vector3& world) const {
    if (renderMode == CanvasRenderMode::Overlay)
        return Vector2(world);
    const Ref<Camera> camera = ViewingCamera();
    return camera ? Vector2(camera->WorldToScreenPoint(world)) : Vector2(world);
}

std::optional<Vector3> Canvas::ScreenToWorld(Vector2 screen) const {
    if (renderMode == CanvasRenderMode::Overlay)
        return Vector3(screen, 0);
    const Ref<Camera> camera = ViewingCamera();
    if (!camera)
        return std::nullopt;
    // Where the ray through that pixel meets the canvas's plane.
    const Ray ray = camera->ScreenPointToRay(screen);
    const Transform& transform = GetTransform();
    const Vector3 normal = transform.Forward();
    // How squarely the ray meets the plane. Near zero it runs along the plane and the division
    // below would blow up. With the plane 10 away along its normal, a facing of 0.5 gives a
    // distance of 20 along the ray. The sign cancels out, so the canvas may be seen from either
    // side.
    const float facing = Dot(normal, ray.direction);
    if (std::abs(facing) < 1e-6f)
        return std::nullopt;
    const float distance = Dot(transform.Position() - ray.origin, normal) / facing;
    // The plane lies behind the ray's origin, so that pixel shows no point of it.
    if (distance < 0)
        return std::nullopt;
    return ray.origin + ray.direction * distance;
}

// Collects again only after a change of structure. The reference is to the canvas's own list,
// which the next collection empties and refills.
const std::vector<Ref<Graphic>>& Canvas::Graphics() {
    if (structureDirty)
        CollectGraphics();
    return graphics;
}

void Canvas::CollectGraphics() {
    structureDirty = false;
    graphics.clear();
    // The lambda is handed itself as `self`, since it has no name to call itself by. It takes an
    // object's graphics before those of its children, so children come later in drawing order than
    // their parent. An inactive object ends its whole branch, while a disabled nested canvas does
    // not: its graphics are then collected here.
    const auto visit = [&](auto& self, Transform& at) -> void {
        SceneObject& object = at.Object();
        if (!object.ActiveInHierarchy())
            return;
        // A canvas below this one draws on its own.
        if (&object != &Object())
            if (const Ref<Canvas> nested = object.GetComponent<Canvas>(); nested && nested->IsActiveAndEnabled())
                return;
        for (const Ref<Graphic>& graphic : object.GetComponents<Graphic>())
            if (graphic->IsActiveAndEnabled())
                graphics.push_back(graphic);
        for (Transform* child : at.ChildView())
            self(self, *child);
    };
    visit(visit, GetTransform());
    // The batches were made from the old list.
    batches->stale = true;
}

void Canvas::NoteChanged(RectTransform& element) {
    // A layout run moves elements itself; without this check its own changes would mark the canvas
    // for yet another run.
    if (LayoutRebuilder::Running())
        return;
    if (const Ref<Canvas> canvas = element.GetComponentInParent<Canvas>(Inactive::Include))
        canvas->layoutDirty = true;
}

// Unlike NoteChanged this has no exception for a running layout, and it marks the structure too,
// since elements that come, go or change order alter the list of graphics.
void Canvas::NoteHierarchyChanged(RectTransform& element) {
    if (const Ref<Canvas> canvas = element.GetComponentInParent<Canvas>(Inactive::Include)) {
        canvas->structureDirty = true;
        canvas->layoutDirty = true;
    }
}

void Canvas::FitToScreen() {
    // A canvas inside another draws apart, in its own order, but is placed and scaled as an element of the outer one.
    if (const Ref<Transform> parent = GetTransform().Parent())
        if (const Ref<Canvas> outer = parent->Object().GetComponentInParent<Canvas>(Inactive::Include)) {
            renderMode = outer->renderMode;
            worldCamera = outer->worldCamera;
            scaleFactor = outer->scaleFactor;
            return;
        }
    // Comes before the size is set and before the return for world canvases, so a scaler sets the
    // factor of those as well, though their rectangle is left alone.
    if (const Ref<CanvasScaler> scaler = GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled())
        SetScaleFactor(scaler->FactorFor(Screen::Size()));
    if (renderMode == CanvasRenderMode::World)
        return;
    RectTransform& rect = Object().GetOrAddComponent<RectTransform>();
    Transform& transform = GetTransform();
    if (renderMode == CanvasRenderMode::Overlay) {
        const Vector2 screen = Screen::Size();
        rect.SetAnchors(Vector2(0), Vector2(0));
        rect.SetPivot(Vector2(0.5f));
        // At 1920 by 1080 pixels and a factor of 1.5 this is 1280 by 720 units, which the scale
        // set below brings back to the full window.
        rect.SetSizeDelta(screen / scaleFactor);
        // The root stands at the window's centre and scales units to pixels, so world positions below are pixels.
        // Set only on a change, since every set counts as a move.
        if (transform.LocalScale() != Vector3(scaleFactor, scaleFactor, 1))
            transform.SetLocalScale(Vector3(scaleFactor, scaleFactor, 1));
        if (transform.LocalRotation() != Quaternion())
            transform.SetLocalRotation({});
        if (transform.LocalPosition() != Vector3(screen.x / 2, screen.y / 2, 0))
            transform.SetLocalPosition({screen.x / 2, screen.y / 2, 0});
        return;
    }
    // A camera canvas fills the camera's view at the plane distance.
    const Ref<Camera> camera = ViewingCamera();
    // With no camera the canvas keeps its last place and size.
    if (!camera)
        return;
    const Vector2 screen = Screen::Size();
    rect.SetSizeDelta(screen / scaleFactor);
    const Vector3 center = camera->ScreenToWorldPoint({screen.x / 2, screen.y / 2, planeDistance});
    const Vector3 edge = camera->ScreenToWorldPoint({screen.x, screen.y / 2, planeDistance});
    // Half the view's width in world units over half its width in pixels. If the edge is 8 m from
    // the centre of a window 1600 px wide, a pixel is 0.01 m; at a factor of 2 the canvas is 800
    // units wide at a scale of 0.02, which is the full 16 m. The lower bound of 1 avoids dividing
    // by zero.
    const float worldPerPixel = Distance(center, edge) / std::max(screen.x / 2, 1.f);
    const Quaternion facing = camera->GetTransform().Rotation();
    // The position is worked out anew from the camera on each call, so tiny differences are
    // tolerated rather than counted as moves.
    if (!Approximately(transform.Position(), center) || transform.Rotation() != facing)
        transform.SetPose(center, facing);
    if (transform.LocalScale() != Vector3(worldPerPixel * scaleFactor))
        transform.SetLocalScale(Vector3(worldPerPixel * scaleFactor));
}

void Canvas::OnEnable() {
    Canvases().push_back(this);
    // Changes may have gone by while the canvas was disabled, so both the list of graphics and the
    // layout are made afresh.
    structureDirty = layoutDirty = true;
    Engine::System<CanvasSystem>();
}

void Canvas::OnDisable() {
    std::erase(Canvases(), this);
}

void Canvas::Describe(TypeBuilder<Canvas>& type) {
    type.Base<Component>();
    type.Field("renderMode", &Canvas::renderMode);
    type.Field("sortingOrder", &Canvas::sortingOrder);
    type.Field("worldCamera", &Canvas::worldCamera);
    type.Field("planeDistance", &Canvas::planeDistance);
    type.Command("ScaleFactor", &Canvas::ScaleFactor);
    type.Command("Enabled", &Canvas::Enabled);
}

// The scaler.

float CanvasScaler::FactorFor(Vector2 screen) const {
    // Falls back to the fixed factor, or 1 if that is not positive. This also keeps zero sizes
    // away from the division and the logarithms below.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0 ||
        screen.x <= 0 || screen.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1;
    const Vector2 ratio = screen / referenceResolution;
    // For a reference of 1280 by 720 and a window of 1920 by 720 the ratios are 1.5 and 1. Expand
    // takes 1, which leaves a canvas of 1920 by 720, no smaller than the reference; Shrink takes
    // 1.5, which leaves 1280 by 480, no larger.
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(ratio.x, ratio.y);
    case ScreenMatchMode::Shrink: return std::max(ratio.x, ratio.y);
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Halfway on a log scale: a canvas twice as wide and half as high stays at 1.
    const float logWidth = std::log2(ratio.x), logHeight = std::log2(ratio.y);
    // Ratios of 4 and 1 with a match of 0.5 have logs 2 and 0, so the result is 2 to the power 1,
    // which is 2; a plain average would give 2.5.
    return std::exp2(LerpUnclamped(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& type) {
    type.Base<Component>();
    type.Field("scaleMode", &CanvasScaler::scaleMode);
    type.Field("scaleFactor", &CanvasScaler::scaleFactor);
    type.Field("referenceResolution", &CanvasScaler::referenceResolution);
    type.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
    type.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    type.AfterRead([](CanvasScaler& scaler) {
        // Written as "not greater than zero" so that NaN is refused too.
        if (!(scaler.referenceResolution.x > 0 && scaler.referenceResolution.y > 0) || !(scaler.scaleFactor > 0))
            throw ContentError("a canvas scaler's reference resolution and scale factor are positive");
    });
}

// The safe area.

void SafeArea::Fit() {
    const Rect area = Screen::SafeArea();
    // Cheap to call often: the anchors are touched only when the area has changed.
    if (area == applied)
        return;
    applied = area;
    const Vector2 screen = Screen::Size();
    if (screen.x <= 0 || screen.y <= 0)
        return;
    RectTransform& rect = Object().GetOrAddComponent<RectTransform>();
    // Anchors are fractions of the screen. If the area runs from 100 to 1900 px of a height of
    // 2000, they are 0.05 and 0.95.
    Vector2 low = area.Min() / screen, high = area.Max() / screen;
    // An axis that is switched off spans the whole screen, from 0 to 1.
    if (!horizontal)
        low.x = 0, high.x = 1;
    if (!vertical)
        low.y = 0, high.y = 1;
    rect.SetAnchors(low, high);
    // With no extra size and no offset the rectangle is just what the anchors span.
    rect.SetSizeDelta(Vector2(0));
    rect.SetAnchoredPosition(Vector2(0));
}

static std::vector<SafeArea*>& SafeAreas() {
    static std::vector<SafeArea*> areas;
    return areas;
}

void SafeArea::FitAll() {
    for (SafeArea* area : SafeAreas())
        area->Fit();
}

void SafeArea::OnEnable() {
    SafeAreas().push_back(this);
    // Forgets the area fitted before, so that Fit sets the anchors even if the area is the same as
    // when this was disabled.
    applied = {-1, -1, -1, -1};
    Fit();
}

void SafeArea::OnDisable() {
    std::erase(SafeAreas(), this);
}

void SafeArea::Describe(TypeBuilder<SafeArea>& type) {
    type.Base<Component>();
    type.Field("horizontal", &SafeArea::horizontal);
    type.Field("vertical", &SafeArea::vertical);
}

// Groups.

namespace {

// Visits the active groups from the object itself upwards. A group that ignores its parents is
// still visited, and then ends the walk. The canvas check comes last, so a group on the canvas's
// own object counts, but none above it does.
template <class Visit>
void ForEachGroup(const SceneObject& object, Visit&& visit) {
    for (Ref<Transform> at = object.GetTransform(); at; at = at->Parent()) {
        const Ref<CanvasGroup> group = at->Object().GetComponent<CanvasGroup>();
        if (group && group->IsActiveAndEnabled()) {
            visit(*group);
            if (group->ignoreParentGroups)
                return;
        }
        if (at->Object().GetComponent<Canvas>())
            return;
    }
}

} // namespace

float CanvasGroup::AlphaOf(const SceneObject& object) {
    // The ancestry lives for this one question. To ask about many objects, keep one
    // CanvasAncestry, which remembers the ancestors they share.
    return CanvasAncestry().AlphaOf(object);
}

bool CanvasGroup::InteractableOf(const SceneObject& object) {
    bool interactable = true;
    // One group that says no is enough, whatever the others say; with no group the answer is true.
    ForEachGroup(object, [&](const CanvasGroup& group) { interactable &= group.interactable; });
    return interactable;
}

bool CanvasGroup::BlocksRaycastsOf(const SceneObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { blocks &= group.blocksRaycasts; });
    return blocks;
}

void CanvasGroup::SetAlpha(float value) {
    // NaN and infinity are dropped, and an unchanged value returns early so that the batches are
    // not made again for nothing.
    if (!std::isfinite(value) || value == alpha)
        return;
    alpha = Clamp01(value);
    // Fading moves nothing, so the batches go stale but the layout does not.
    if (const Ref<Canvas> canvas = GetComponentInParent<Canvas>(Inactive::Include))
        canvas->Batches().stale = true;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& type) {
    type.Base<Component>();
    type.Field("alpha", &CanvasGroup::alpha);
    type.Field("interactable", &CanvasGroup::interactable);
    type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    type.Command("SetAlpha", &CanvasGroup::SetAlpha);
}

// Masks.

std::optional<Rect> Mask::ClipOf(const SceneObject& object) {
    return CanvasAncestry().ClipOf(object);
}

// Called when the mask is enabled, disabled or resized, as each of these changes the cut of what
// lies below.
void Mask::CutAgain() {
    if (const Ref<Canvas> canvas = GetComponentInParent<Canvas>(Inactive::Include))
        canvas->Batches().stale = true;
}

void Mask::OnEnable() {
    CutAgain();
}

void Mask::OnDisable() {
    CutAgain();
}

void Mask::OnRectResized() {
    CutAgain();
}

void Mask::Describe(TypeBuilder<Mask>& type) {
    type.Base<Component>();
    type.Field("showMaskGraphic", &Mask::showMaskGraphic);
    type.Field("padding", &Mask::padding);
}

// Ancestry.

const CanvasAncestry::Links& CanvasAncestry::At(const Transform& at) {
    // Each object is worked out once. Later questions get the remembered links, even if a group or
    // mask has changed since.
    if (const auto found = known.find(&at); found != known.end())
        return found->second;
    SceneObject& object = at.Object();
    // One pass over the object's components finds the first of each kind, as asking for each would.
    CanvasGroup* group = nullptr;
    Mask* mask = nullptr;
    bool isCanvas = false;
    object.Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& component) {
        if (!group)
            group = CastComponent<CanvasGroup>(component);
        if (!mask)
            mask = CastComponent<Mask>(component);
        if (!isCanvas)
            isCanvas = CastComponent<Canvas>(component) != nullptr;
        return false;
    });
    Links links;
    // A disabled group adds no alpha and does not stop those above it.
    if (group && group->IsActiveAndEnabled()) {
        links.alpha = group->alpha;
        links.alphaGoesOn = !group->ignoreParentGroups;
    }
    if (mask && mask->IsActiveAndEnabled())
        if (const Ref<RectTransform> rect = object.GetComponent<RectTransform>()) {
            // The cut is in window pixels. An overlay's world positions are pixels already, but
            // the corners of other canvases go through the camera first, and their bounds are
            // taken, starting from an inside-out rectangle that the first corner replaces.
            const Ref<Canvas> canvas = object.GetComponentInParent<Canvas>(Inactive::Include);
            Rect area;
            if (canvas && canvas->renderMode != CanvasRenderMode::Overlay) {
                Vector2 low(infinity), high(-infinity);
                for (const Vector3& corner : rect->WorldCorners()) {
                    const Vector2 screen = canvas->WorldToScreen(corner);
                    low = glm::min(low, screen);
                    high = glm::max(high, screen);
                }
                area = Rect::FromMinMax(low, high);
            } else {
                area = rect->WorldRect();
            }
            // A padding of 10 turns a cut from 100 to 300 into one from 90 to 310.
            links.cut = Rect::FromMinMax(area.Min() - mask->padding, area.Max() + mask->padding);
        }
    // Nothing above a canvas reaches into it.
    if (!isCanvas)
        if (const Ref<Transform> parent = at.Parent())
            links.above = &At(*parent);
    // The call for the parent has entered all the ancestors by now, so `above` already points into
    // the map.
    return known.emplace(&at, links).first->second;
}

float CanvasAncestry::AlphaOf(const SceneObject& object) {
    float alpha = 1;
    // Multiplies upwards: a group of 0.5 within another of 0.5 gives 0.25. A group that ignores
    // its parents still counts itself before the walk ends.
    for (const Links* links = &At(object.GetTransform()); links; links = links->alphaGoesOn ? links->above : nullptr)
        if (links->alpha)
            alpha *= *links->alpha;
    return alpha;
}

std::optional<Rect> CanvasAncestry::ClipOf(const SceneObject& object) {
    // Starts at the parent, so a mask never cuts the graphic on its own object.
    const Ref<Transform> parent = object.GetTransform().Parent();
    if (!parent)
        return std::nullopt;
    std::optional<Rect> clip;
    // Groups that ignore their parents have no say here: the walk goes on to the canvas. An empty
    // result means that nothing cuts, not that everything is cut away.
    for (const Links* links = &At(*parent); links; links = links->above)
        if (links->cut)
            clip = clip ? clip->Intersection(*links->cut) : *links->cut;
    return clip;
}

} // namespace engine
