/*
 * Turns world points and design positions into HUD canvas units through static functions that
 * share one live component, registered on creation and dropped on destruction. The gameplay camera
 * and canvas scaler are looked up on first use and then kept. Sizes come from the canvas rect when
 * it has a height, otherwise from the reference resolution stretched to the camera's aspect.
 */
#include "hud/texts/screen_position.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

void ScreenPosition::OnCreate() {
    instance = *this;
}

void ScreenPosition::OnStart() {
    const engine::Vector2 size = ScreenSize();
    // A reference height of zero leaves the 16:9 default in place instead of dividing by it.
    if (size.y > 0)
        aspect = size.x / size.y;
}

void ScreenPosition::OnDestroy() {
    // A component destroyed after another took over as the instance must not clear the state that
    // the newer one uses.
    if (instance.Get() == this) {
        instance = {};
        scaler = {};
        camera = {};
    }
}

engine::Ref<engine::Camera> ScreenPosition::GameplayCamera() {
    if (!camera)
        camera = MultiplayerInitVoxel::GameplayCamera;
    return camera;
}

engine::Ref<engine::CanvasScaler> ScreenPosition::CanvasScaler() {
    if (!scaler && instance)
        scaler = instance->GetComponentInParent<engine::CanvasScaler>();
    return scaler;
}

engine::Vector2 ScreenPosition::ScreenSize() {
    const auto found = CanvasScaler();
    return found ? found->referenceResolution : engine::Vector2{1280, 720};
}

float ScreenPosition::CameraAspect() {
    const auto gameplay = GameplayCamera();
    return gameplay ? gameplay->Aspect() : aspect;
}

engine::Vector2 ScreenPosition::ScreenSizeWithAspect() {
    // The HUD canvas grows on whichever side the window is wider than the design: its own size is the truth.
    if (instance)
        if (const auto rect = instance->GetComponent<engine::RectTransform>(); rect && rect->Size().y > 0)
            return rect->Size();
    const engine::Vector2 size = ScreenSize();
    if (!GameplayCamera())
        return size;
    // Only the width is scaled: a 1280x720 design seen by a camera of aspect 2 gives 1280 * 2 /
    // (16/9) = 1440 by 720.
    return {size.x * CameraAspect() / aspect, size.y};
}

engine::Vector2 ScreenPosition::PositionAspect(engine::Vector2 p) {
    // Without a gameplay camera the ratio is 1, so the point keeps its place.
    return {p.x * CameraAspect() / aspect, p.y};
}

engine::Vector2 ScreenPosition::WorldPositionToScreen(const engine::Vector3& world) {
    const auto gameplay = GameplayCamera();
    if (!gameplay)
        return ScreenCenter();
    return WorldPositionToScreen(world, *gameplay);
}

engine::Vector2 ScreenPosition::WorldPositionToScreen(const engine::Vector3& world, const engine::Camera& view) {
    const engine::Vector3 v = view.WorldToViewportPoint(world);
    const engine::Vector2 size = ScreenSizeWithAspect();
    return {v.x * size.x, v.y * size.y};
}

void ScreenPosition::Describe(engine::TypeBuilder<ScreenPosition>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
