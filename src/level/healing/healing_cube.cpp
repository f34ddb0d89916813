/*
 * Flies a cube from a fixed start to a moving target, then heals the car there and gives the cube
 * back. The sender must fill in the fields before it starts FollowTarget, which reads them
 * throughout the flight.
 */
#include "level/healing/healing_cube.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "menus/widgets/auto.h"
#include "multiplayer/pool_object.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>

namespace holdvane {

engine::Routine HealingCube::FollowTarget() {
    GetTransform().SetPosition(startPosition);
    float elapsed = 0;
    bool arrived = false;
    while (target && !arrived) {
        // Capped at flightTime, so the last step has t at exactly 1. A flightTime of 0 arrives in
        // the first pass and takes t as 1 instead of dividing by zero.
        elapsed = std::min(elapsed + engine::Time::Delta(), flightTime);
        arrived = elapsed >= flightTime;
        // The offset turns with the target but is not scaled by it.
        const engine::Vector3 end = target->Position() + target->Rotation() * targetPositionOffset;
        const float t = flightTime > 0 ? elapsed / flightTime : 1.f;
        GetTransform().SetPosition(startPosition + (end - startPosition) * AutoEase::BackIn(t));
        // Arrival skips the wait, so the healing follows in the same frame as the last move.
        if (!arrived)
            co_await engine::NextFrame();
    }
    // The car the cube flew to is healed, whoever drives it; a cube whose target vanished heals nothing.
    if (arrived && target && CarDamageManager::Exists())
        if (const auto chunk = target->GetComponent<Chunk>())
            if (const auto body = chunk->Parent()) {
                GameplayTextManager::Showtext(
                    Velmoran::TextUtils::NumberFormat(healingAmount), GameplayTextManager::Type::DefaultText,
                    ScreenPosition::WorldPositionToScreen(GetTransform().Position()) + engine::Vector2(0, 100),
                    [](GameplayText& text) {
                        text.SetColor({0, 1, 0, 1});
                    });
                CarDamageManager::Instance()->HealCar(body->Data()->viewID.load(), healingAmount, false, true);
            }
    // Reached whether the cube arrived or lost its target, so neither end leaves it hanging in the
    // air.
    if (const auto pooled = GetComponent<PoolObject>())
        pooled->PoolRecycle();
    else
        Object().SetActive(false);
}

void HealingCube::Describe(engine::TypeBuilder<HealingCube>& type) {
    type.Base<engine::Component>();
    // The other fields are filled in for each flight by the tower that sends the cube.
    type.Field("flightTime", &HealingCube::flightTime);
}

} // namespace holdvane
