#include "level/healing/healing_cube.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/pool_object.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>

namespace holdvane {

engine::Routine HealingCube::FollowTarget() {
    float elapsed = 0;
    GetTransform().SetPosition(startPosition);
    while (target && elapsed < flightTime) {
        co_await engine::NextFrame();
        elapsed += engine::Time::Delta();
        const engine::Vector3 end = target->TransformPoint(targetPositionOffset);
        const float t = std::clamp(elapsed / flightTime, 0.f, 1.f);
        GetTransform().SetPosition(startPosition + (end - startPosition) * t);
    }
    if (target && CarDamageManager::Exists())
        if (const auto chunk = target->GetComponent<Chunk>())
            if (const auto body = chunk->Parent())
                CarDamageManager::Instance()->HealCar(body->Data()->viewID.load(), healingAmount, true, true);
    if (const auto pooled = GetComponent<PoolObject>())
        pooled->PoolRecycle();
    else
        Object().SetActive(false);
}

void HealingCube::Describe(engine::TypeBuilder<HealingCube>& type) {
    type.Base<engine::Component>();
    type.Field("flightTime", &HealingCube::flightTime);
}

} // namespace holdvane
