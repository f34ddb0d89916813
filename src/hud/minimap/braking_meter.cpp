/*
 * Stretches a bar image along x to show a braking value. The per-frame hook redraws it while the
 * game manager has a vehicle; otherwise the last width stays.
 */
#include "hud/minimap/braking_meter.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"

namespace holdvane {

namespace {

constexpr float FullWidth = 502; ///< the bar's scale at full braking, matching its frame

} // namespace

void BrakingMeter::OnFrame() {
    const auto manager = GameManager::Instance();
    if (manager && manager->Vehicle() && brakingBar)
        UpdateBar();
}

void BrakingMeter::UpdateBar() {
    // A currentValue of 0.5 gives an x scale of 0.5 * 502 = 251; nothing clamps the value here.
    if (brakingBar)
        brakingBar->GetTransform().SetLocalScale({currentValue * FullWidth, 1, 1});
}

void BrakingMeter::Describe(engine::TypeBuilder<BrakingMeter>& type) {
    type.Base<engine::Component>();
    type.Field("brakingBar", &BrakingMeter::brakingBar);
    type.Field("currentValue", &BrakingMeter::currentValue);
    type.Field("smooth", &BrakingMeter::smooth);
    type.Field("smoothTime", &BrakingMeter::smoothTime);
}

} // namespace holdvane
