/*
 * Renders the arena from above into a texture and hands it, with the arena's size and lower
 * corner, to the Minimap on the same object. The work runs when the multiplayer game reports
 * ready, or through the RenderMinimap command. It settles the arena's box, takes the picture with
 * a temporary camera, fits the map image to the arena and then starts the minimap's update routine
 * on this component.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "hud/minimap/map_picture.h"
#include "hud/minimap/minimap.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr int MaximumPicture = 2000; ///< px on either side
constexpr float CameraHeadroom = 64; ///< world units above the arena's top

} // namespace

void GetMapTexture::OnStart() {
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &GetMapTexture::RenderMinimap);
}

void GetMapTexture::OnDestroy() {
    MultiplayerInitVoxel::MultiplayerGameReady.RemoveAll(this);
    picture.reset();
}

void GetMapTexture::RenderMinimap() {
    // The box of a level that has no container of its own is not known, whatever an earlier level left behind.
    const bool known = VoxelLevelElement::container && VoxelLevelElementContainer::MapMaxPosition != engine::Vector3(0);
    mapMinPosition = known ? VoxelLevelElementContainer::MapMinPosition : engine::Vector3(0);
    mapMaxPosition = known ? VoxelLevelElementContainer::MapMaxPosition : engine::Vector3(512, 32, 512);
    const engine::Vector3 centre = (mapMinPosition + mapMaxPosition) * 0.5f;
    // World axes here: width, height, depth. The flat form that the minimap reads replaces it once
    // the picture is taken.
    mapSize = mapMaxPosition - mapMinPosition;
    if (engine::Dot(mapSize, mapSize) < 1e-10f)
        return;

    const int w = static_cast<int>(mapSize.x), d = static_cast<int>(mapSize.z);
    if (w < 1 || d < 1)
        return;
    engine::SceneObject& rig = engine::SceneObject::Create("MinmapCam");
    // The rig stays inactive until the camera is fully set up.
    rig.SetActive(false);
    rig.GetTransform().SetPosition(centre + engine::Vector3(0, mapSize.y + CameraHeadroom, 0));
    // Looking straight down, with the world's +z at the top of the picture.
    rig.GetTransform().SetRotation(engine::FromEuler(90, 0, 0));
    engine::Camera& camera = rig.AddComponent<engine::Camera>();
    camera.cullingMask = {cullingLayer};
    camera.orthographic = true;
    const int halfDepth = d / 2; // halved as a whole number
    // An orthographic size is half the view's height, so a depth of 301 gives 150.
    camera.orthographicSize = static_cast<float>(halfDepth);
    camera.clearMode = engine::ClearMode::Color;
    camera.backgroundColor = {0, 0, 0, 1};
    camera.farClipPlane = 1000;
    camera.nearClipPlane = 0.1f;
    rig.SetActive(true);
    // The cap bounds the texture alone; the image's rectangle below still takes the uncapped w and
    // d.
    picture = RenderMapPicture(camera, std::min(w, MaximumPicture), std::min(d, MaximumPicture),
                               repeating ? engine::WrapMode::Repeat : engine::WrapMode::Clamp, "Minimap RT",
                               "Minimap Texture");
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&rig));
    // Depth moves into y: a 512 x 32 x 300 arena becomes {512, 300, 0}.
    mapSize = {static_cast<float>(w), static_cast<float>(d), 0};

    const auto minimap = GetComponent<Minimap>();
    if (minimap && minimap->mapImage) {
        minimap->mapImage->SetTexture(picture);
        if (const auto rect = minimap->mapImage->GetComponent<engine::RectTransform>()) {
            rect->SetSizeDelta({static_cast<float>(w), static_cast<float>(d)});
            rect->SetAnchoredPosition({mapMinPosition.x, mapMinPosition.z});
        }
    }
    // A second render replaces the running update routine, so that two never move the same
    // markers.
    if (minimapUpdate)
        StopRoutine(minimapUpdate);
    minimapUpdate = {};
    if (minimap && Object().ActiveInHierarchy())
        minimapUpdate = StartRoutine(minimap->MinimapUpdate());
    ratio = {1, static_cast<float>(w) / static_cast<float>(d)};
}

void GetMapTexture::Describe(engine::TypeBuilder<GetMapTexture>& type) {
    type.Base<engine::Component>();
    type.Field("cullingLayer", &GetMapTexture::cullingLayer);
    type.Field("repeating", &GetMapTexture::repeating);
    type.Command("RenderMinimap", &GetMapTexture::RenderMinimap);
}

} // namespace holdvane
