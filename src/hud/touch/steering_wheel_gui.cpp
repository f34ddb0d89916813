/*
 * Turns sideways finger travel into a wheel angle and a steering value. OnDrag sets the target
 * angle, and OnFrame eases the drawn angle towards it and writes the value. While held, the value
 * comes from the target, so steering does not wait for the picture; after release it comes from
 * the drawn angle as that returns to zero.
 */
#include "hud/touch/steering_wheel_gui.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/touch/touch_steering.h"
#include "match/game_manager.h"
#include "ui/input/player_input.h"
#include "vehicle/control/car_controller.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

void SteeringWheelGUI::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        manager->VehicleLoaded.Add(this, &SteeringWheelGUI::OnVehicleLoaded);
        manager->GameFinished.Add(this, &SteeringWheelGUI::OnGameFinished);
    }
}

void SteeringWheelGUI::OnDestroy() {
    if (const auto manager = GameManager::Instance()) {
        manager->VehicleLoaded.RemoveAll(this);
        manager->GameFinished.RemoveAll(this);
    }
}

void SteeringWheelGUI::OnDisable() {
    // Hidden under a finger: it comes back straight, and steers no more.
    currentAngle = visualAngle = 0;
    // Without this, the next OnFrame would still treat the wheel as held.
    rotateBack = true;
    value = 0;
}

void SteeringWheelGUI::OnVehicleLoaded() {
    returnTime = SteerReleaseTime(MatchCarController().Get());
}

void SteeringWheelGUI::OnGameFinished() {
    // The value is not touched here: with both angles at zero, the next OnFrame works out zero in
    // either branch.
    currentAngle = 0;
    visualAngle = 0;
}

void SteeringWheelGUI::OnBeginDrag(engine::PointerEventData& data) {
    Velmoran::PlayerInput::Instance().RegisterControll(*this);
    rotateBack = false;
    touchStartPosition = data.position.x;
}

void SteeringWheelGUI::OnDrag(engine::PointerEventData& data) {
    if (maxRange <= 0)
        return;
    // Travel to the right gives a negative d and a negative angle, and OnFrame flips the sign.
    // With the defaults, 50 px to the right gives -85 degrees and a value of 0.5.
    const float d = std::clamp(touchStartPosition - data.position.x, -maxRange, maxRange);
    currentAngle = std::copysign(maximumAngle * curve.Evaluate(std::fabs(d) / maxRange), d);
}

void SteeringWheelGUI::OnEndDrag(engine::PointerEventData&) {
    rotateBack = true;
}

void SteeringWheelGUI::OnFrame() {
    const float delta = engine::Time::Delta();
    if (maximumAngle != 0) {
        if (!rotateBack) {
            // A frame of 0.02 s at speed 5 closes a tenth of the gap. The clamp keeps a long frame
            // from overshooting the target.
            visualAngle += (currentAngle - visualAngle) * std::clamp(delta * rotationSpeed, 0.f, 1.f);
            value = -currentAngle / maximumAngle;
        } else {
            // The share is taken from what remains, so the return slows as it nears the middle. A
            // returnTime of zero or less snaps the wheel straight.
            const float step = returnTime > 0 ? std::clamp(delta / returnTime, 0.f, 1.f) : 1.f;
            visualAngle += (0 - visualAngle) * step;
            value = -visualAngle / maximumAngle;
            // Steering ends below a tenth of full lock, 17 degrees of 170, while the picture goes
            // on turning to zero.
            if (std::fabs(value) < 0.1f)
                value = 0;
        }
    }
    if (model)
        model->SetLocalEulerAngles({0, 0, visualAngle});
}

void SteeringWheelGUI::Describe(engine::TypeBuilder<SteeringWheelGUI>& type) {
    type.Name("Holdvane.UI.SteeringWheelGUI");
    type.Base<Velmoran::InputControll>();
    type.Field("model", &SteeringWheelGUI::model);
    type.Field("maximumAngle", &SteeringWheelGUI::maximumAngle);
    type.Field("rotationSpeed", &SteeringWheelGUI::rotationSpeed);
    type.Field("returnTime", &SteeringWheelGUI::returnTime);
    type.Field("curve", &SteeringWheelGUI::curve);
    type.Field("maxRange", &SteeringWheelGUI::maxRange);
    type.Command("VisualAngle", &SteeringWheelGUI::VisualAngle);
}

} // namespace holdvane
