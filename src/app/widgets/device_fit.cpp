/*
 * Adapts objects to the screen's size class, which is asked of Util once in each component's start
 * or create hook. A later change of screen is not followed.
 */
#include "app/widgets/device_fit.h"

#include "app/widgets/util.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

void EnableObjectForDevice::OnStart() {
    // The comparison works both ways: with `enabledInHD` false the object is active on screens
    // that are not HD and inactive on HD ones.
    Object().SetActive(Util::IsScreenHD() == enabledInHD);
}

void MoveObjectOnDevice::OnCreate() {
    if (!Util::IsScreenBig())
        GetTransform().SetPosition(GetTransform().Position() + positionChangeVector);
}

void ScaleObjectToDevice::OnCreate() {
    // Recorded before the early return, so that the field holds the real scale on big screens too.
    originalScale = GetTransform().LocalScale();
    // Exactly 1 means that the author wants no change, not a flattened depth.
    if (Util::IsScreenBig() || newScale == 1.f)
        return;
    // With the default 1.6, a local scale of (2, 1, 3) becomes (3.2, 1.6, 1).
    GetTransform().SetLocalScale({newScale * originalScale.x, newScale * originalScale.y, 1});
}

void EnableObjectForDevice::Describe(engine::TypeBuilder<EnableObjectForDevice>& type) {
    type.Base<engine::Component>();
    type.Field("enabledInHD", &EnableObjectForDevice::enabledInHD);
}

void MoveObjectOnDevice::Describe(engine::TypeBuilder<MoveObjectOnDevice>& type) {
    type.Base<engine::Component>();
    type.Field("positionChangeVector", &MoveObjectOnDevice::positionChangeVector);
}

void ScaleObjectToDevice::Describe(engine::TypeBuilder<ScaleObjectToDevice>& type) {
    type.Base<engine::Component>();
    type.Field("newScale", &ScaleObjectToDevice::newScale);
    type.Field("originalScale", &ScaleObjectToDevice::originalScale);
}

} // namespace holdvane
