/*
 * Lookups shared by the touch steering controls, with a fallback where the canvas, match or car is
 * absent.
 */
#include "hud/touch/touch_steering.h"

#include "engine/canvas/canvas.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/vehicle.h"

namespace holdvane {

engine::Vector3 OnCanvas(engine::Component& element, engine::Vector2 screen) {
    if (const auto canvas = element.GetComponentInParent<engine::Canvas>())
        if (const auto world = canvas->ScreenToWorld(screen))
            return *world;
    // Also reached when the canvas cannot convert the point; the pixels then serve as the
    // position.
    return {screen.x, screen.y, 0};
}

engine::Ref<CarController> MatchCarController() {
    if (const auto manager = GameManager::Instance())
        if (const auto vehicle = manager->Vehicle())
            return vehicle->GetComponent<CarController>();
    return {};
}

float SteerReleaseTime(const CarController* car) {
    // Zero or a negative time counts as unset: 0.25 stays 0.25, 0 becomes 0.1.
    return car && car->steerReleaseTime > 0 ? car->steerReleaseTime : 0.1f;
}

} // namespace holdvane
