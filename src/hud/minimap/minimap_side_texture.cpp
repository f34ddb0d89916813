/*
 * Renders a top-down picture of a box-shaped area and swaps it into the minimap when the local car
 * enters. OnStart waits for the minimap's Initialize event; Init then hooks the later steps, in
 * which RenderTrigger makes `mapTex` and CreateMarker wraps it in a marker, so the picture has to
 * come before the marker. From then on the physics callbacks drive the code: the local car takes
 * the minimap over through EnterLocalCar, while the markers of other objects are gathered in
 * `markers`. The `active` flag ties both together, since it decides whether a marker added by
 * AddMarker is shown at once.
 */
#include "hud/minimap/minimap_side_texture.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "hud/minimap/map_picture.h"
#include "hud/start_lights.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr float FadeStep = 0.05f;  ///< share of the fade per frame: 20 frames in all
constexpr float PictureSide = 512; ///< world units that one side picture's ratio is measured against
// Used both for the collector box made in Init and for the layer test in IsLocalCar, so the two
// have to change together.
constexpr const char* CarZoneLayer = "FakeCarCollider";

engine::Boxed Key(const char* name) {
    return engine::Boxed::Of(std::string(name));
}

} // namespace

void MinimapSideTexture::OnCreate() {
    LevelElement::OnCreate();
    // The box is switched off here and on again in ActivateCollector, once the minimap reports
    // Created. Its size and centre are still read in between.
    trigger = GetComponent<engine::BoxCollider>();
    if (trigger)
        trigger->SetEnabled(false);
}

void MinimapSideTexture::OnStart() {
    LevelElement::OnStart();
    // Removing first keeps a single handler if OnStart runs again, so Init is not called twice for
    // one event.
    Minimap::Initialize.Remove(this, &MinimapSideTexture::Init);
    Minimap::Initialize.Add(this, &MinimapSideTexture::Init);
}

void MinimapSideTexture::OnDestroy() {
    // Takes the area off the minimap's list and events first; the removals below cover Initialize,
    // the start lights and the marker components still awaited, so no event calls into a destroyed
    // area.
    Clear();
    LevelElement::OnDestroy();
    Minimap::Initialize.RemoveAll(this);
    StartLights::OnFirstLight.Remove(this, &MinimapSideTexture::AssignTriggerOnStart);
    for (const auto& marker : awaited)
        if (marker)
            marker->CreatedMarker.RemoveAll(this);
}

void MinimapSideTexture::Init() {
    engine::LogInfo("Minimapside Texture Start");
    // Init can run more than once, so the child box is made only the first time. It copies the
    // size and centre of the area's own box and sits at the area's origin without rotation, which
    // makes the two boxes coincide.
    if (!collector) {
        engine::SceneObject& made = engine::SceneObject::Create("Collector", &GetTransform());
        made.GetTransform().SetLocalPosition(engine::Vector3(0));
        made.GetTransform().SetLocalRotation({1, 0, 0, 0});
        made.SetLayer(engine::Layers::Index(CarZoneLayer));
        engine::BoxCollider& box = made.AddComponent<engine::BoxCollider>();
        if (trigger) {
            box.SetSize(trigger->Size());
            box.SetCenter(trigger->Center());
        }
        box.SetTrigger(true);
        collector = made;
    }
    minimap = Minimap::Instance();
    Minimap::RegisterSideMap(*this);
    // Drops the handlers of an earlier Init, so that each step below is hooked once.
    Unsubscribe();
    Minimap::RenderSideMinimaps.Add(this, &MinimapSideTexture::RenderTrigger);
    Minimap::Created.Add(this, &MinimapSideTexture::CreateMarker);
    Minimap::Created.Add(this, &MinimapSideTexture::ActivateCollector);
    Minimap::Reset.Add(this, &MinimapSideTexture::Clear);
}

void MinimapSideTexture::Unsubscribe() {
    Minimap::RenderSideMinimaps.RemoveAll(this);
    Minimap::Created.RemoveAll(this);
    Minimap::Reset.RemoveAll(this);
}

void MinimapSideTexture::RenderTrigger() {
    // Looked up afresh, as the picture's size comes from this box. Without one the area leaves all
    // minimap events, so CreateMarker is not called for it later.
    trigger = GetComponent<engine::BoxCollider>();
    if (!trigger) {
        engine::LogWarning("Side minimap '{}' has no box to picture", Object().Name());
        Unsubscribe();
        return;
    }
    const engine::Vector3 size = trigger->Size();
    engine::LogInfo("Side minimap size: {}, {}, {}", size.x, size.y, size.z);
    // The fraction is cut off: 300.7 units give 300 pixels. A side below one unit would give a
    // picture without pixels, so that case stops here; `mapTex` then stays as it was, and
    // CreateMarker quits if it is empty.
    const int w = static_cast<int>(size.x), d = static_cast<int>(size.z);
    if (w < 1 || d < 1) {
        engine::LogWarning("Side minimap '{}' is too small to picture", Object().Name());
        return;
    }

    engine::SceneObject& rig = engine::SceneObject::Create("MinmapTriggerCam", &trigger->GetTransform());
    // Kept inactive until the camera is fully set up, so it cannot draw with half of its settings.
    rig.SetActive(false);
    // Half the size along x and z from the area's origin, not from the box's centre. The
    // lower-left pivot set in CreateMarker relies on the same origin.
    rig.GetTransform().SetLocalPosition({size.x / 2, cameraOffset, size.z / 2});
    // Looking down the area's own y axis, with its +z at the top of the picture.
    rig.GetTransform().SetLocalRotation(engine::FromEuler(90, 0, 0));
    engine::Camera& camera = rig.AddComponent<engine::Camera>();
    camera.cullingMask = cullingLayer;
    camera.orthographic = true;
    camera.clearMode = engine::ClearMode::Color;
    camera.backgroundColor = backgroundColor;
    // The dimmer takes the picture's background colour, so that both show the same shade.
    if (minimap && minimap->dimmer)
        minimap->dimmer->SetColor(backgroundColor);
    camera.farClipPlane = 1000;
    camera.nearClipPlane = 0.1f;

    ratio = {static_cast<float>(w) / PictureSide, static_cast<float>(d) / PictureSide};
    // Halved as whole numbers.
    const int halfWidth = w / 2, halfDepth = d / 2;
    float halfHeight = 0;
    // An orthographic size is half the height of the view. An area of 400 by 300 has ratios of
    // about 0.78 and 0.59, both below 1, so the smaller half is taken: min(200, 150) = 150.
    if (ratio.x < 1 && ratio.y < 1)
        halfHeight = static_cast<float>(std::min(halfWidth, halfDepth));
    else if (w > d)
        halfHeight = static_cast<float>(halfWidth) / ratio.x;
    else
        halfHeight = static_cast<float>(halfDepth);
    camera.orthographicSize = halfHeight;
    rig.SetActive(true);
    engine::LogInfo("Side Minimap ratio: {}, {} Ortographic size: {}", ratio.x, ratio.y, halfHeight);
    mapTex = RenderMapPicture(camera, w, d, engine::WrapMode::Clamp);
    mapSize = {static_cast<float>(w), static_cast<float>(d), 0};
    // The picture is held by `mapTex` from here on, so the camera rig is no longer needed.
    engine::Destroy(engine::Ref<engine::SceneObject>(&rig));
    engine::LogInfo("Side minimap rendered");
}

void MinimapSideTexture::CreateMarker() {
    // Needs the minimap set by Init and the picture made by RenderTrigger; if either is lacking,
    // the area simply has no marker.
    if (!minimap || !minimap->minimapObject || !minimap->map || !mapTex)
        return;
    engine::Placement where;
    where.parent = &minimap->map->GetTransform();
    where.active = false;
    sideMinimapMarker = engine::Instantiate(*minimap->minimapObject, where).GetComponent<MinimapObject>();
    if (!sideMinimapMarker)
        return;
    MinimapObject& marker = *sideMinimapMarker;
    marker.Object().SetName("Side_Minimap");
    marker.inUse = true;
    // An absolute marker is not pinned within the minimap's edge. The picture has to slide with
    // the map, not stick to the border as an icon would.
    marker.absolutePosition = true;
    // The marker follows the area's own origin, the point its lower-left pivot stands for.
    marker.ChangeTarget(&GetTransform());
    sideMinimapImage = marker.image;
    if (sideMinimapImage) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->texture = mapTex;
        // The sprite covers the whole picture, and SetNativeSize then gives the image that same
        // size, so no part is cropped or stretched.
        sprite->rect = {0, 0, mapSize.x, mapSize.y};
        marker.cachedSprite = sprite;
        sideMinimapImage->SetSprite(std::move(sprite));
        sideMinimapImage->SetNativeSize();
    }
    minimap->AppendObject(sideMinimapMarker);
    marker.GetTransform().SetLocalScale(engine::Vector3(1));
    marker.GetTransform().SetAsFirstSibling();
    // Stays hidden until Fade shows it, when the local car enters.
    marker.Object().SetActive(false);
    if (marker.rect) {
        marker.rect->SetAnchors({0, 0}, {0, 0});
        marker.rect->SetPivot({0, 0});
    }
}

void MinimapSideTexture::ActivateCollector() {
    if (trigger)
        trigger->SetEnabled(true);
}

// Also the handler of the minimap's Reset. It removes itself along with the others, so the area
// takes no further part until Init runs again.
void MinimapSideTexture::Clear() {
    engine::LogInfo("Cleared");
    Minimap::UnregisterSideMap(*this);
    Unsubscribe();
}

bool MinimapSideTexture::IsLocalCar(const engine::Collider& collider) const {
    // The layer test comes first because it is cheap and rules out most colliders before any
    // component is looked up.
    if (collider.Object().Layer() != engine::Layers::Index(CarZoneLayer))
        return false;
    const engine::Ref<engine::Rigidbody> body = collider.AttachedRigidbody();
    if (!body || !body->GetComponent<CarVoxelCollision>())
        return false;
    const auto car = body->GetComponent<MultiplayerCarControllerVoxel>();
    // Without the check of `car`, a body that has no controller would count as the local car
    // whenever there is no local car, since both sides would be empty.
    return car && car == MultiplayerInitVoxel::GetCurrentLocalCar();
}

void MinimapSideTexture::OnTriggerEnter(engine::Collider& other) {
    if (IsLocalCar(other)) {
        EnterLocalCar();
        return;
    }
    const auto giver = other.Object().GetComponent<MinimapMarker>();
    if (!giver)
        return;
    // The marker component may enter the area before its marker is made. Then the area waits for
    // CreatedMarker and remembers the component, so that OnDestroy can take the handler off again.
    if (const auto marker = giver->Marker()) {
        AddMarker(marker);
        return;
    }
    giver->CreatedMarker.Remove(this, &MinimapSideTexture::AddToListOnCreated);
    giver->CreatedMarker.Add(this, &MinimapSideTexture::AddToListOnCreated);
    awaited.push_back(giver);
}

void MinimapSideTexture::EnterLocalCar() {
    // An area without a picture leaves the minimap as it is.
    if (!mapTex || !minimap)
        return;
    active = true;
    // An area that does not revert on exit stays active until another one is entered, so it is
    // ended here. This has to come before the calls below: Deactivate resets the minimap's
    // rotation and offset and would undo the new ones.
    if (!revertValuesOnTriggerExtit)
        if (const auto current = minimap->SideMap(); current && current.Get() != this)
            current->Deactivate();
    if (minimap->mapImage)
        minimap->mapImage->SetEnabled(false);
    minimap->SetRotation(GetTransform().Rotation());
    minimap->SetRelativePosition(GetTransform().Position());
    minimap->SetMinimapValues(*this);
    minimap->SetSideMap(*this);
    if (!sideMinimapMarker)
        return;
    sideMinimapMarker->GetTransform().SetAsFirstSibling();
    ApplyFade(1);
    // Markers whose target is gone or inactive stay hidden.
    for (const auto& marker : markers)
        if (marker && marker->Target() && marker->Target()->Object().ActiveInHierarchy())
            marker->Object().SetActive(true);
}

void MinimapSideTexture::OnTriggerExit(engine::Collider& other) {
    // Without the revert flag, leaving changes nothing, and the area's picture stays on the
    // minimap.
    if (revertValuesOnTriggerExtit && IsLocalCar(other))
        Deactivate();
}

void MinimapSideTexture::AddMarker(engine::Ref<MinimapObject> marker) {
    if (!sideMinimapMarker || !marker)
        return;
    markers.push_back(marker);
    // The marker shows only while this area is active; otherwise it waits for EnterLocalCar. The
    // picture is then moved back to first place, so that it lies under the new marker.
    marker->Object().SetActive(active);
    sideMinimapMarker->GetTransform().SetAsFirstSibling();
    if (minimap && minimap->mapImage)
        minimap->mapImage->SetEnabled(false);
}

void MinimapSideTexture::AddToListOnCreated(engine::Ref<MinimapObject> marker) {
    if (!marker)
        return;
    markers.push_back(marker);
    // The event passes only the marker, so the component that raised it is found again through the
    // marker's target. One marker is enough, hence the handler goes.
    if (const auto target = marker->Target())
        if (const auto giver = target->GetComponent<MinimapMarker>())
            giver->CreatedMarker.Remove(this, &MinimapSideTexture::AddToListOnCreated);
}

void MinimapSideTexture::Deactivate() {
    active = false;
    if (minimap) {
        // Identity rotation and zero offset are the main map's frame.
        minimap->SetRotation({1, 0, 0, 0});
        minimap->SetRelativePosition(engine::Vector3(0));
    }
    ApplyFade(0);
    for (const auto& marker : markers)
        if (marker && marker->Object().ActiveSelf())
            marker->Object().SetActive(false);
}

void MinimapSideTexture::ApplyFade(float alpha) {
    if (!sideMinimapImage)
        return;
    // A fade still running is stopped, or two routines would write the image's alpha in the same
    // frames.
    if (fade)
        StopRoutine(fade);
    fade = StartRoutine(Fade(alpha));
}

engine::Routine MinimapSideTexture::Fade(float endAlpha) {
    const engine::Color colour = sideMinimapImage->GetColor();
    const bool in = endAlpha > 0.5f;
    if (in && sideMinimapMarker)
        sideMinimapMarker->Object().SetActive(true);
    // The start depends on the direction alone, not on the alpha the image has now.
    const engine::Color start = colour.WithAlpha(in ? 0.f : 1.f);
    const engine::Color end = colour.WithAlpha(endAlpha);
    sideMinimapImage->SetColor(start);
    // Frames 0 to 19 give factors 0 to 0.95; at frame 20 the product reaches 1 and the loop ends.
    // The exact end colour is therefore set after the loop.
    for (int frame = 0; static_cast<float>(frame) * FadeStep < 1; ++frame) {
        // The image can be destroyed while the routine waits for the next frame, so it is tested
        // again after each wait.
        if (!sideMinimapImage)
            co_return;
        const float factor = static_cast<float>(frame) * FadeStep;
        sideMinimapImage->SetColor(engine::Lerp(start, end, std::clamp(factor, 0.f, 1.f)));
        co_await engine::NextFrame();
    }
    if (!sideMinimapImage)
        co_return;
    sideMinimapImage->SetColor(end);
    // Hidden only after the fade-out is complete, or the picture would vanish at once.
    if (endAlpha < 0.5f && sideMinimapMarker)
        sideMinimapMarker->Object().SetActive(false);
    // Clears the handle, so that ApplyFade does not try to stop a routine that has ended.
    fade = {};
}

void MinimapSideTexture::AssignTriggerOnStart() {
    // Takes itself off first, so it acts on one light signal only.
    StartLights::OnFirstLight.Remove(this, &MinimapSideTexture::AssignTriggerOnStart);
    EnterLocalCar();
}

void MinimapSideTexture::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    if (!elementParameters)
        return;
    ParameterMap& parameters = *elementParameters;
    if (GetComponent<engine::BoxCollider>())
        SaveColliderParameters();
    // The keys have to match those in ElementParametersLoaded letter for letter. The mask is
    // stored as a signed number: with all 32 bits set it is saved as -1, and the cast on loading
    // gives the same bits back.
    parameters.insert_or_assign(Key("_layerMask"), engine::Boxed::Of(static_cast<std::int32_t>(cullingLayer.bits)));
    parameters.insert_or_assign(Key("_cameraOffset"), engine::Boxed::Of(cameraOffset));
    parameters.insert_or_assign(Key("_revertValuesOnTriggerExtit"), engine::Boxed::Of(revertValuesOnTriggerExtit));
    parameters.insert_or_assign(Key("_backgroundColor"), engine::Boxed::Of(backgroundColor));
}

void MinimapSideTexture::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    if (!Parameters())
        return;
    if (GetComponent<engine::BoxCollider>())
        LoadColliderParameters();
    // Each boxed value gets a name because `value` points into it and must not outlive it. When As
    // gives null, the field keeps its present value; the same holds for the three below.
    if (const engine::Boxed mask = Parameter(Key("_layerMask")); const auto* value = mask.As<std::int32_t>())
        cullingLayer.bits = static_cast<std::uint32_t>(*value);
    if (const engine::Boxed offset = Parameter(Key("_cameraOffset")); const auto* value = offset.As<float>())
        cameraOffset = *value;
    if (const engine::Boxed revert = Parameter(Key("_revertValuesOnTriggerExtit"));
        const auto* value = revert.As<bool>())
        revertValuesOnTriggerExtit = *value;
    if (const engine::Boxed colour = Parameter(Key("_backgroundColor")); const auto* value = colour.As<engine::Color>())
        backgroundColor = *value;
}

// These names are separate from the parameter keys above: `cullingLayer` here is `_layerMask`
// there. `dontDestroyCamera` is described but not saved as a parameter.
void MinimapSideTexture::Describe(engine::TypeBuilder<MinimapSideTexture>& type) {
    type.Base<LevelElement>();
    type.Field("cullingLayer", &MinimapSideTexture::cullingLayer);
    type.Field("revertValuesOnTriggerExtit", &MinimapSideTexture::revertValuesOnTriggerExtit);
    type.Field("cameraOffset", &MinimapSideTexture::cameraOffset);
    type.Field("backgroundColor", &MinimapSideTexture::backgroundColor);
    type.Field("dontDestroyCamera", &MinimapSideTexture::dontDestroyCamera);
}

} // namespace holdvane
