/*
 * Turns a waypoint's size, position, visibility and colour into scaled transforms, tinted
 * materials, stretched frame tiles or switched particle effects. Tinted markers are measured at
 * scale 1 and given their own material copies on creation; later calls work from those bounds and
 * recorded tints, so creation must come first. Visibility passes from SetVisibility to the virtual
 * SetParticleVisibility, which the ring replaces with its own fade. The ring's size is animated by
 * storing the present offset, setting a target and stepping between the two. Frames build their
 * tiles on the first layout and then tint the renderers of those tiles.
 */
#include "match/waypoints/waypoint_visual.h"

#include "app/widgets/util.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "presentation/effects/disable_controller.h"

#include <algorithm>

namespace holdvane {

namespace {

// Compares the squared length, alpha included, so opaque black does not count as zero.
// InitMaterials takes a zero colour to mean that no default was set.
bool IsZero(const engine::Color& c) {
    return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f;
}

// The tolerance is on the squared distance over all four channels, about 0.00001 in length, so
// that fractions such as 235/255 still match after rounding.
bool Near(const engine::Color& a, const engine::Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Divides per axis. A zero divisor yields 1, so a flat marker with no measured height keeps scale
// 1 on that axis instead of an infinite one.
engine::Vector3 SafeDivide(const engine::Vector3& a, const engine::Vector3& b) {
    const auto part = [](float x, float y) { return y != 0 ? x / y : 1.f; };
    return {part(a.x, b.x), part(a.y, b.y), part(a.z, b.z)};
}

} // namespace

// --- Contract ------------------------------------------------------------------------------------------------------

void WaypointVisual::SetVisibility(float value) {
    visibility = std::clamp(value, 0.f, 1.f);
}

engine::Vector3 WaypointVisual::Position() const {
    return GetTransform().Position();
}

void WaypointVisual::SetPosition(const engine::Vector3& position) {
    PlaceAt(position);
}

// Not virtual, so that kinds which override SetPosition can still reach the plain placement.
void WaypointVisual::PlaceAt(const engine::Vector3& position) {
    GetTransform().SetPosition(position);
}

bool WaypointVisual::VisualEnabled() const {
    return Object().ActiveInHierarchy();
}

void WaypointVisual::SetVisualEnabled(bool enabled) {
    Object().SetActive(enabled);
}

void WaypointVisual::Describe(engine::TypeBuilder<WaypointVisual>& type) {
    type.Base<engine::Component>();
    type.Field("defaultColor", &WaypointVisual::defaultColor);
}

// --- Tinted marker -------------------------------------------------------------------------------------------------

void ParticleWaypointVisual::OnCreate() {
    if (!highlightPool)
        SpawnManager::GetSpawnManager(highlightPool, highlightPath, {}, 5);
    PrepareMarker();
}

void ParticleWaypointVisual::PrepareMarker() {
    // The scale must be reset before measuring, because Size multiplies these bounds by the scale
    // and SetSize divides by them.
    GetTransform().SetLocalScale(engine::Vector3(1));
    startingBounds = Util::CalculateObjectBounds(Object());
    // Virtual: a ring runs its own version here and ends up with one copy for all its renderers.
    InitMaterials();
}

// Gives the renderers private copies, so that tinting this marker leaves the original materials
// alone. Renderers that shared a material go on sharing one copy: three renderers on two materials
// produce two copies and two recorded tints.
void ParticleWaypointVisual::InitMaterials() {
    defaultColors.clear();
    std::map<const engine::Material*, std::shared_ptr<engine::Material>> copies;
    // May point into defaultColors while the loop still adds to it, since inserting into a
    // std::map does not move its elements.
    const engine::Color* first = nullptr;
    for (const auto& renderer : renderers) {
        if (!renderer || !renderer->SharedMaterial())
            continue;
        const engine::Material* shared = renderer->SharedMaterial().get();
        if (const auto found = copies.find(shared); found != copies.end()) {
            renderer->SetSharedMaterial(found->second);
            continue;
        }
        auto copy = renderer->SharedMaterial()->Clone();
        copies.emplace(shared, copy);
        renderer->SetSharedMaterial(copy);
        const auto [at, added] = defaultColors.emplace(copy.get(), copy->GetColor(materialColorPorperty));
        if (!first)
            first = &at->second;
    }
    // A default colour that was set beforehand wins; otherwise the first copied material supplies
    // both the default and the current colour.
    if (IsZero(defaultColor) && first) {
        defaultColor = *first;
        color = defaultColor;
    }
}

// Looks up by the address of the material the renderer holds now, so a renderer given another
// material since InitMaterials yields null and is left untinted by the callers.
const engine::Color* ParticleWaypointVisual::RecordedColor(const engine::Renderer& renderer) const {
    const auto found = defaultColors.find(renderer.SharedMaterial().get());
    return found == defaultColors.end() ? nullptr : &found->second;
}

// Extents are half sizes, hence the doubling: an extent of 2 at scale 3 gives 12.
engine::Vector3 ParticleWaypointVisual::Size() const {
    return startingBounds.extents * 2.f * GetTransform().LocalScale();
}

// The inverse of Size: a marker with extent 2 is 4 wide at scale 1, so a requested width of 12
// sets scale 3.
void ParticleWaypointVisual::SetSize(const engine::Vector3& size) {
    GetTransform().SetLocalScale(SafeDivide(size, startingBounds.extents * 2.f));
}

// Lifts the marker by 0.05. Position returns the lifted point, so writing back a position that was
// read lifts it again; PlaceAt does not.
void ParticleWaypointVisual::SetPosition(const engine::Vector3& position) {
    GetTransform().SetPosition(position + engine::Vector3(0, 0.05f, 0));
}

void ParticleWaypointVisual::SetVisibility(float value) {
    visibility = std::clamp(value, 0.f, 1.f);
    SetParticleVisibility(value);
}

// The alpha is computed from the recorded tint and not from the current one, so repeated fades do
// not compound: a recorded 0.5 at v = 0.4 gives 0.2 every time.
void ParticleWaypointVisual::SetParticleVisibility(float v) {
    for (const auto& renderer : renderers) {
        if (!renderer || !renderer->SharedMaterial())
            continue;
        if (const engine::Color* recorded = RecordedColor(*renderer))
            renderer->SharedMaterial()->SetColor(materialColorPorperty,
                                                 engine::Color(recorded->r, recorded->g, recorded->b, recorded->a * v));
    }
}

// The colour is stored even when changes are not allowed, so Color reports it although the
// materials stay as they are.
void ParticleWaypointVisual::SetColor(const engine::Color& value) {
    color = value;
    if (allowColorChanges)
        SetParticleColor(value);
}

// Takes red, green and blue from the argument but ignores its alpha: the recorded alpha times the
// current visibility is used, so a recolour in mid-fade does not make the marker jump to full
// strength.
void ParticleWaypointVisual::SetParticleColor(const engine::Color& value) {
    for (const auto& renderer : renderers) {
        if (!renderer || !renderer->SharedMaterial())
            continue;
        if (const engine::Color* recorded = RecordedColor(*renderer))
            renderer->SharedMaterial()->SetColor(materialColorPorperty,
                                                 engine::Color(value.r, value.g, value.b, recorded->a * visibility));
    }
}

// Repeating the same state does nothing, because the held instance marks the highlight as on. The
// highlight is placed once, when it is spawned, and does not follow later moves of the marker.
void ParticleWaypointVisual::SetHighlight(bool active) {
    if (active && !highlightInstance) {
        if (!highlightPool)
            return;
        highlightInstance = highlightPool->GetSpawn();
        if (highlightInstance) {
            highlightInstance->GetTransform().SetPosition(Position());
            highlightInstance->SetActive(true);
        }
    } else if (!active && highlightInstance) {
        // An effect with a disable controller is switched off through it; others are simply
        // deactivated.
        if (auto* disable = highlightInstance->GetComponent<IDisableController>().Get())
            disable->Disable();
        else
            highlightInstance->SetActive(false);
        // Dropping the reference lets the next activation ask the pool for a spawn again.
        highlightInstance = {};
    }
}

void ParticleWaypointVisual::Describe(engine::TypeBuilder<ParticleWaypointVisual>& type) {
    type.Base<WaypointVisual>();
    type.Field("renderers", &ParticleWaypointVisual::renderers)
        .Field("allowColorChanges", &ParticleWaypointVisual::allowColorChanges)
        .Field("materialColorPorperty", &ParticleWaypointVisual::materialColorPorperty)
        .Field("highlightPath", &ParticleWaypointVisual::highlightPath);
}

// --- Ring
// -------------------------------------------------------------------------------------------------------------

void RingWaypointVisual::InitMaterials() {
    defaultColors.clear();
    if (renderers.empty() || !renderers.front() || !renderers.front()->SharedMaterial())
        return;
    instance = renderers.front()->SharedMaterial()->Clone();
    for (const auto& renderer : renderers)
        if (renderer)
            renderer->SetSharedMaterial(instance);
}

// The highlight is on at exactly 1 and goes off at the first step below it. The alpha is squared,
// so half visibility gives 0.25; the tint comes from shaderAlpha and not from the cloned material.
void RingWaypointVisual::SetParticleVisibility(float v) {
    SetHighlight(v == 1);
    shaderAlpha.a = v * v;
    if (instance)
        instance->SetColor(materialColorPorperty, engine::Color(shaderAlpha.r, shaderAlpha.g, shaderAlpha.b, v * v));
}

// Only stores the full spread and draws the anchors in to their origins; AnimateSize moves them
// out again.
void RingWaypointVisual::SetSize(const engine::Vector3& size) {
    sizeValue = size;
    for (const auto& anchor : particleAnchors)
        if (anchor)
            anchor->SetLocalPosition(engine::Vector3(0));
}

// AnimateSize gives all anchors the same local position, so the first one can stand for the rest.
// Call this before a fade, so that one which interrupts another continues from the offset reached.
void RingWaypointVisual::StoreCurrentSize() {
    if (!particleAnchors.empty() && particleAnchors.front())
        currentSize = particleAnchors.front()->LocalPosition();
}

// With sizeValue (10, 0, 0), a visibility of 0.5 gives the target (5, 0, 0).
void RingWaypointVisual::SetTargetSize(float value) {
    targetSize = sizeValue * std::clamp(value, 0.f, 1.f);
}

// Needs StoreCurrentSize and SetTargetSize first. From 0 towards 10, t = 0.25 puts the anchors at
// 2.5. The fraction is not clamped here, so a t above 1 goes past the target.
void RingWaypointVisual::AnimateSize(float t) {
    // Both directions ease linearly.
    animatedSize = currentSize + (targetSize - currentSize) * t;
    for (const auto& anchor : particleAnchors)
        if (anchor)
            anchor->SetLocalPosition(animatedSize);
}

void RingWaypointVisual::Describe(engine::TypeBuilder<RingWaypointVisual>& type) {
    type.Base<ParticleWaypointVisual>();
    type.Field("particleAnchors", &RingWaypointVisual::particleAnchors)
        .Field("sizeValue", &RingWaypointVisual::sizeValue);
}

// --- Frames
// ------------------------------------------------------------------------------------------------------------

void FrameVisual::OnCreate() {
    // Must precede the base creation, which reads the tint of this property through InitMaterials.
    // It also replaces any value the field was given earlier.
    materialColorPorperty = "_Color";
    ParticleWaypointVisual::OnCreate();
}

void FrameVisual::SetSize(const engine::Vector3& value) {
    size = value;
    SetupFrame();
}

// Compares the object's own flag, not the state inherited from its parents, and skips the call
// when nothing would change.
void FrameVisual::SetVisualEnabled(bool enabled) {
    if (Object().ActiveSelf() != enabled)
        Object().SetActive(enabled);
}

void FrameVisual::PlaceTile(std::size_t slot, const char* name, const engine::Ref<engine::SceneObject>& original,
                            const engine::Vector3& position, float lengthX, float lengthZ, float turn) {
    if (frameObjects.size() <= slot)
        frameObjects.resize(slot + 1);
    // A slot without an original stays empty and is tried again at the next layout.
    if (!frameObjects[slot]) {
        if (!original)
            return;
        engine::SceneObject& tile =
            engine::Instantiate(*original, {.parent = engine::Ref<engine::Transform>(&GetTransform())});
        tile.SetName(name);
        // Inactive children are included, so that parts switched on later are tinted as well.
        for (const auto& renderer : tile.GetComponentsInChildren<engine::Renderer>(engine::Inactive::Include))
            frameRenderers.push_back(renderer);
        frameObjects[slot] = &tile;
    }
    engine::Transform& tile = frameObjects[slot]->GetTransform();
    const engine::Bounds measured = Util::CalculateObjectBounds(*frameObjects[slot]);
    engine::Vector3 scale = tile.LocalScale();
    if (lengthX > 0 && measured.extents.x > 0)
        scale.x = lengthX / (measured.extents.x * 2 / scale.x);
    // The measured length includes the present scale, so that is divided out first: a new tile 4
    // deep at scale 2 is 2 deep at scale 1, and a length of 10 needs scale 5. Zero or negative
    // lengths leave the scale alone.
    if (lengthZ > 0 && measured.extents.z > 0)
        scale.z = lengthZ / (measured.extents.z * 2 / scale.z);
    tile.SetLocalPosition(position);
    engine::Vector3 euler = engine::ToEuler(tile.Rotation());
    euler.y += turn;
    tile.SetLocalEulerAngles(euler);
    tile.SetLocalScale(scale);
    engine::Vector3 local = tile.LocalPosition();
    // Keeps the tile level with the frame's own origin, whatever height the caller passed.
    local.y = 0;
    tile.SetLocalPosition(local);
}

void FrameVisual::SetupFrame() {
    const auto nearZero = [](const engine::Vector3& v) { return engine::Dot(v, v) < 1e-10f; };
    // Near-zero bounds mean that the corner has not been measured yet. A temporary copy is
    // measured and destroyed at once, and later layouts reuse the result.
    if (nearZero(cornerBounds.center) && nearZero(cornerBounds.extents) && frameCorner) {
        engine::SceneObject& probe = engine::Instantiate(*frameCorner);
        cornerBounds = Util::CalculateObjectBounds(probe);
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&probe));
    }
    // Has to be read before the first tile fills slot 0.
    const bool first = frameObjects.empty() || !frameObjects[0];
    const engine::Vector3 c = cornerBounds.extents;
    // Insets each corner by its extent so that its outer edge meets the footprint: size 10 and
    // extent 1 centre it at 4, covering 3 to 5.
    const engine::Vector3 p = size * 0.5f - c;
    PlaceTile(0, "FrontRight", frameCorner, {p.x, p.y, p.z}, 0, 0, 0);
    PlaceTile(1, "FrontLeft", frameCorner, {-p.x, p.y, p.z}, 0, 0, 270);
    PlaceTile(2, "BackLeft", frameCorner, {-p.x, p.y, -p.z}, 0, 0, 180);
    PlaceTile(3, "BackRight", frameCorner, {p.x, p.y, -p.z}, 0, 0, 90);
    // Two corners, each two extents wide, come off every side: 10 - 4 * 1 leaves 6, reaching from
    // -3 to 3. On a footprint too small for its corners the result is negative, and the side keeps
    // its scale.
    PlaceTile(4, "Front", frameSide, {0, 0, size.z * 0.5f}, 0, size.x - 4 * c.x, 90);
    PlaceTile(5, "Left", frameSide, {-size.x * 0.5f, 0, 0}, 0, size.z - 4 * c.z, 0);
    PlaceTile(6, "Right", frameSide, {size.x * 0.5f, 0, 0}, 0, size.z - 4 * c.z, 0);
    PlaceTile(7, "Back", frameSide, {0, 0, -size.z * 0.5f}, 0, size.x - 4 * c.x, 90);
    // Done on the first layout only: a second pass would clone the copies again and record their
    // faded tints as the originals.
    if (first) {
        renderers = frameRenderers;
        InitMaterials();
    }
}

// Slots are numbered differently from the base frame, with the front side in slot 0. No corner is
// measured here; with zero corner bounds the sides run the full length, 10 for a size of 10.
void FrameVisualSquare::SetupFrame() {
    const bool first = frameObjects.empty() || !frameObjects[0];
    const engine::Vector3 c = cornerBounds.extents;
    PlaceTile(0, "Front", frameSide, {0, 0, size.z * 0.5f}, 0, size.x - 4 * c.x, 90);
    PlaceTile(1, "Left", frameSide, {-size.x * 0.5f, 0, 0}, 0, size.z - 4 * c.z, 0);
    PlaceTile(2, "Right", frameSide, {size.x * 0.5f, 0, 0}, 0, size.z - 4 * c.z, 0);
    PlaceTile(3, "Back", frameSide, {0, 0, -size.z * 0.5f}, 0, size.x - 4 * c.x, 90);
    if (first) {
        renderers = frameRenderers;
        InitMaterials();
    }
}

void FrameVisual::Describe(engine::TypeBuilder<FrameVisual>& type) {
    type.Base<ParticleWaypointVisual>();
    type.Field("frameSide", &FrameVisual::frameSide).Field("frameCorner", &FrameVisual::frameCorner);
}

void FrameVisualSquare::Describe(engine::TypeBuilder<FrameVisualSquare>& type) {
    type.Base<FrameVisual>();
}

// --- Column and letter ---------------------------------------------------------------------------------------------

void ParticleWaypointVisualColumn::OnCreate() {
    // The base creation comes first, since it also writes startingBounds and would overwrite the
    // skinned measurement.
    ParticleWaypointVisual::OnCreate();
    const engine::Bounds skinned = Util::CalculateObjectBoundsSR(Object());
    if (engine::Dot(skinned.extents, skinned.extents) > 0)
        startingBounds = skinned;
}

void ParticleWaypointVisualColumn::Describe(engine::TypeBuilder<ParticleWaypointVisualColumn>& type) {
    type.Base<ParticleWaypointVisual>();
}

// A gate 12 wide and 10 high gets a letter 4 wide and 2 high, the depth unchanged. Size then
// reports these reduced values, not the ones passed in.
void ParticleWaypointVisualLetter::SetSize(const engine::Vector3& size) {
    GetTransform().SetLocalScale(
        SafeDivide(engine::Vector3(size.x / 3, size.y * 0.2f, size.z), startingBounds.extents * 2.f));
}

void ParticleWaypointVisualLetter::Describe(engine::TypeBuilder<ParticleWaypointVisualLetter>& type) {
    type.Base<ParticleWaypointVisual>();
}

// --- Meshes and buoy -----------------------------------------------------------------------------------------------

void FBXWaypointVisual::OnCreate() {
    PrepareMarker();
}

void FBXWaypointVisual::Describe(engine::TypeBuilder<FBXWaypointVisual>& type) {
    type.Base<ParticleWaypointVisual>();
}

void ParticleWaypointVisualBuoy::OnCreate() {
    PrepareMarker();
    // The outline needs the bounds just measured, and is attached while the buoy is at scale 1, so
    // that later scaling carries it along.
    CreateOutline(startingBounds);
}

void ParticleWaypointVisualBuoy::CreateOutline(const engine::Bounds& bounds) {
    if (!frame)
        return;
    engine::SceneObject& copy = engine::Instantiate(*frame);
    copy.GetTransform().SetLocalRotation(engine::Quaternion{});
    copy.SetName("OutlineFrame");
    copy.GetTransform().SetLocalPosition(engine::Vector3(0));
    copy.GetTransform().SetPose(GetTransform().Position(), GetTransform().Rotation());
    copy.GetTransform().SetParent(engine::Ref<engine::Transform>(&GetTransform()));
    outline = copy.GetComponent<FrameVisualSquare>();
    // Empty when the template has no FrameVisualSquare; the copy then stays attached but is not
    // laid out.
    if (outline) {
        outline->SetSize(bounds.extents * 2.f);
        // The square frame only keeps its size until it is laid out: the outline is laid out at once, so that it
        // shows round the buoy from the start.
        outline->SetupFrame();
    }
}

// For a footprint 4 by 4, size (8, 1, 8) gives scale (2, 1, 2).
void ParticleWaypointVisualBuoy::SetSize(const engine::Vector3& size) {
    const engine::Vector3 across = SafeDivide(size, startingBounds.extents * 2.f);
    GetTransform().SetLocalScale({across.x, size.y, across.z});
}

void ParticleWaypointVisualBuoy::Describe(engine::TypeBuilder<ParticleWaypointVisualBuoy>& type) {
    type.Base<ParticleWaypointVisual>();
    type.Field("frame", &ParticleWaypointVisualBuoy::frame);
}

// --- Circle ----------------------------------------------------------------------------------------------------------

void ParticleWaypointVisualCircle::OnCreate() {
    GetTransform().SetLocalScale(engine::Vector3(1));
    RestartMain(true);
}

// True plays the main effect in a loop and hides the alternative; false stops the main effect and
// shows the alternative. The main object stays active in both cases, and missing entries are
// skipped.
void ParticleWaypointVisualCircle::RestartMain(bool restart) {
    if (!particles.empty() && particles[0]) {
        particles[0]->looping = restart;
        particles[0]->Object().SetActive(true);
        if (restart)
            particles[0]->Play();
        else
            particles[0]->Stop();
    }
    if (particles.size() > 1 && particles[1])
        particles[1]->Object().SetActive(!restart);
}

void ParticleWaypointVisualCircle::SetSize(const engine::Vector3&) {
    GetTransform().SetLocalScale(engine::Vector3(1));
}

// Only records the value; the effects do not fade.
void ParticleWaypointVisualCircle::SetVisibility(float value) {
    visibility = std::clamp(value, 0.f, 1.f);
}

// Enabling returns to the main effect, even if green had selected the alternative before.
void ParticleWaypointVisualCircle::SetVisualEnabled(bool enabled) {
    if (enabled)
        RestartMain(true);
    Object().SetActive(enabled);
}

// Only opaque green and one yellow switch effects; other colours are stored and leave the running
// effect as it is.
void ParticleWaypointVisualCircle::SetColor(const engine::Color& value) {
    color = value;
    if (!allowColorChanges)
        return;
    if (Near(value, engine::Color(0, 1, 0, 1)))
        RestartMain(false);
    else if (Near(value, engine::Color(1, 235.f / 255, 4.f / 255, 1)))
        RestartMain(true);
}

void ParticleWaypointVisualCircle::SetStartSize(float size) {
    for (const auto& system : particles)
        if (system)
            system->startSize = size;
}

void ParticleWaypointVisualCircle::Describe(engine::TypeBuilder<ParticleWaypointVisualCircle>& type) {
    type.Base<WaypointVisual>();
    type.Field("particles", &ParticleWaypointVisualCircle::particles)
        .Field("allowColorChanges", &ParticleWaypointVisualCircle::allowColorChanges);
}

} // namespace holdvane
