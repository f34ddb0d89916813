/*
 * Turns a camera's settings and its object's transform into matrices, pixel sizes, point
 * conversions and picking rays, and keeps the list of enabled cameras. `OnEnable` and `OnDisable`
 * maintain that list in the order of enabling; `Main` reads it as it stands, while `AllCameras`
 * sorts a copy by `depth`. Conversions pass through viewport space: screen points are first scaled
 * by the viewport's place in the target, then spread over the view by `HalfView`. The matrices are
 * worked out anew on every call, so a changed field or a moved object counts at once.
 */
#include "engine/render/camera.h"

#include "engine/math/bounds.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/internal/frustum.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

namespace {

// Raw pointers that own nothing: a camera is listed from `OnEnable` to `OnDisable`. The list sits
// inside a function so that it exists by its first use, whatever the order of static
// initialisation.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

std::vector<Ref<Camera>> Camera::AllCameras() {
    std::vector<Camera*> sorted = EnabledCameras();
    // Sorts the copy, because `Main` relies on the order of enabling in the list itself. The sort
    // is stable, so cameras of equal `depth` keep that order and do not swap from call to call.
    std::stable_sort(sorted.begin(), sorted.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return {sorted.begin(), sorted.end()};
}

Ref<Camera> Camera::Main() {
    for (Camera* camera : EnabledCameras())
        if (camera->Object().Tag() == "MainCamera")
            return camera;
    // Without a tagged camera the one enabled longest wins, whatever its `depth`; with none
    // enabled the reference is empty.
    return EnabledCameras().empty() ? Ref<Camera>() : Ref<Camera>(EnabledCameras().front());
}

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
    Engine::System<RenderSystem>();
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

bool Camera::Sees(const Bounds& world) const {
    // The product maps world space straight to clip space, so the box is tested where it stands.
    // In a perspective view the planes include `clipPlane`, since `ProjectionMatrix` has already
    // worked it in.
    return detail::Inside(detail::PlanesOf(ProjectionMatrix() * WorldToCameraMatrix()), world.center, world.extents);
}

Vector2Int Camera::PixelSize() const {
    const Vector2Int target = targetTexture ? targetTexture->Size() : Engine::System<Window>().Size();
    // Only width and height are clamped here, which keeps the picture no larger than its target.
    const Vector2 size = Vector2(target) * Vector2(std::clamp(viewport.z, 0.f, 1.f), std::clamp(viewport.w, 0.f, 1.f));
    // Adding a half before the cut to whole numbers rounds to the nearest pixel: 101 pixels at a
    // width of 0.5 give 50.5, then 51. The minimum of 1 keeps `Aspect` from dividing by zero when
    // a window or viewport has no area.
    return glm::max(Vector2Int(size + 0.5f), Vector2Int(1));
}

float Camera::Aspect() const {
    const Vector2Int size = PixelSize();
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

Matrix4 Camera::WorldToCameraMatrix() const {
    const Transform& transform = GetTransform();
    const Vector3 position = transform.Position();
    // Built from position and directions alone, so the object's scale does not enter the view.
    return glm::lookAtLH(position, position + transform.Forward(), transform.Up());
}

Matrix4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // Both distances are forced into a usable order: near stays above zero and far at least a
    // millimetre beyond it. A near of 0.3 with a far of 0.1 gives a far of 0.301, where equal
    // planes would divide by zero.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic)
        return glm::orthoLH_NO(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                               orthographicSize, nearPlane, farPlane);
    Matrix4 projection =
        glm::perspectiveLH_NO(std::clamp(fieldOfView, 1e-3f, 179.f) * degreesToRadians, aspect, nearPlane, farPlane);
    if (clipPlane) {
        // The near plane tilted onto the clip plane, the far one moved as little as that allows: the third row
        // becomes the plane, in camera space, less the fourth.
        const Vector4 plane = glm::transpose(glm::inverse(WorldToCameraMatrix())) * *clipPlane;
        const auto sign = [](float v) { return v > 0 ? 1.f : v < 0 ? -1.f : 0.f; };
        // The corner of the far plane that lies furthest along the clip plane's normal, brought
        // back to camera space. Scaling the plane to give 2 there puts the new far plane through
        // this corner, as the fourth row gives 1 for it.
        const Vector4 corner = glm::inverse(projection) * Vector4(sign(plane.x), sign(plane.y), 1, 1);
        const float along = glm::dot(plane, corner);
        // A corner lying in the plane would make the scale infinite; the ordinary near plane is
        // kept then.
        if (std::abs(along) > 1e-12f) {
            const Vector4 scaled = plane * (2.f / along);
            for (int column = 0; column < 4; ++column)
                projection[column][2] = scaled[column] - projection[column][3];
        }
    }
    return projection;
}

namespace {

/// Half the size of the view at one metre in front (perspective), or at any distance (orthographic).
Vector2 HalfView(const Camera& camera) {
    // With a `fieldOfView` of 60 and an aspect of 2, the tangent of 30 degrees gives about (1.155,
    // 0.577).
    const float aspect = camera.Aspect();
    if (camera.orthographic)
        return {camera.orthographicSize * aspect, camera.orthographicSize};
    const float tangent = std::tan(camera.fieldOfView * 0.5f * degreesToRadians);
    return {tangent * aspect, tangent};
}

} // namespace

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& transform = GetTransform();
    const Vector3 local = transform.InverseTransformDirection(world - transform.Position());
    const Vector2 half = HalfView(*this);
    // Perspective shrinks with distance, so the half view grows by z. A point level with the
    // camera has z 0 and would divide by zero, hence the 1. Behind the camera z is negative, which
    // mirrors x and y, so callers must look at the returned z.
    const float scale = orthographic || local.z == 0 ? 1 : local.z;
    const Vector2 ndc = Vector2(local.x, local.y) / (half * scale);
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& point) const {
    const Vector2 ndc = Vector2(point.x, point.y) * 2.f - 1.f;
    const Vector2 half = HalfView(*this);
    // Undoes `WorldToViewportPoint`. In perspective a z of 0 puts every viewport point at the
    // camera's own position.
    const float scale = orthographic ? 1 : point.z;
    const Vector3 local(ndc.x * half.x * scale, ndc.y * half.y * scale, point.z);
    const Transform& transform = GetTransform();
    return transform.Position() + transform.TransformDirection(local);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& point) const {
    const Vector2Int target = targetTexture ? targetTexture->Size() : Engine::System<Window>().Size();
    // The viewport's corner is added, so pixels count from the target's corner. With a 1280 wide
    // target and a viewport starting at 0.5 and 0.5 wide, the middle of the picture is 640 + 0.5 *
    // 640 = 960.
    const Vector2 origin = Vector2(target) * Vector2(viewport.x, viewport.y);
    const Vector2 size = PixelSize();
    return {origin.x + point.x * size.x, origin.y + point.y * size.y, point.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Vector2Int target = targetTexture ? targetTexture->Size() : Engine::System<Window>().Size();
    const Vector2 origin = Vector2(target) * Vector2(viewport.x, viewport.y);
    const Vector2 size = PixelSize();
    return {(screen.x - origin.x) / size.x, (screen.y - origin.y) / size.y, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector2& point) const {
    // Orthographic rays all run parallel to the forward axis and differ in origin only;
    // perspective rays fan out from the camera's position through this point.
    const Vector3 nearPoint = ViewportToWorldPoint({point.x, point.y, nearClipPlane});
    if (orthographic)
        return {nearPoint, GetTransform().Forward()};
    return {nearPoint, Normalized(nearPoint - GetTransform().Position())};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const Vector3 point = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({point.x, point.y});
}

void Camera::Render() {
    Engine::System<RenderSystem>().RenderCamera(*this);
}

void Camera::Describe(TypeBuilder<Camera>& type) {
    type.Base<Component>();
    type.Field("depth", &Camera::depth);
    type.Field("cullingMask", &Camera::cullingMask);
    type.Field("orthographic", &Camera::orthographic);
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("orthographicSize", &Camera::orthographicSize);
    type.Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane);
    type.Field("clearMode", &Camera::clearMode);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("viewport", &Camera::viewport);
    type.Field("targetTexture", &Camera::targetTexture);
    type.Field("allowImageEffects", &Camera::allowImageEffects);
    type.Field("depthTextureMode", &Camera::depthTextureMode);
    type.Field("clipPlane", &Camera::clipPlane);
    type.Field("renderShadows", &Camera::renderShadows);
    type.Command("Render", &Camera::Render);
}

} // namespace engine
