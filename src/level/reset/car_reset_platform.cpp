#include "level/reset/car_reset_platform.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

void CarResetPlatform::OnStart() {
    Object().SetActive(false);
}

void CarResetPlatform::SetForReset(const engine::Transform& spawnPoint, const engine::Vector3& carSize) {
    engine::Transform& transform = GetTransform();
    transform.SetPosition(spawnPoint.Position());
    transform.SetRotation(spawnPoint.Rotation());
    (platformVisual ? *platformVisual : transform).SetLocalScale(carSize);
    Object().SetActive(true);
    hide.Stop();
    hide = StartRoutine(HideAfterDelay());
}

engine::Routine CarResetPlatform::HideAfterDelay() {
    co_await engine::Seconds(showTime);
    Object().SetActive(false);
}

void CarResetPlatform::Describe(engine::TypeBuilder<CarResetPlatform>& type) {
    type.Base<engine::Component>();
    type.Field("viewID", &CarResetPlatform::viewID);
    type.Field("myCar", &CarResetPlatform::myCar);
    type.Field("platformVisual", &CarResetPlatform::platformVisual);
    type.Field("showTime", &CarResetPlatform::showTime);
}

} // namespace holdvane
