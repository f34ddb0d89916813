/*
 * Rewrites the object's world pose every late frame, so the parent's pitch and roll never tilt the
 * shadow.
 */
#include "vehicle/visuals/blob_shadow_controller.h"

#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

namespace holdvane {

void BlobShadowController::OnLateFrame() {
    engine::Transform& transform = GetTransform();
    const engine::Ref<engine::Transform> parent = transform.Parent();
    if (!parent)
        return;
    transform.SetPosition(parent->Position() + engine::Axis::up * 10.f);
    // The view is vertical, so world up cannot settle its roll; the parent's reversed forward
    // does.
    transform.SetRotation(engine::LookRotation(-engine::Axis::up, -parent->Forward()));
}

void BlobShadowController::Describe(engine::TypeBuilder<BlobShadowController>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
