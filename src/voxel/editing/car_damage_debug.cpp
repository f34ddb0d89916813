/*
 * Steps a damage point through the bounding box of a car body in a timed routine, healing through
 * the damage manager after each hit. Enabling the component starts it, unless size is zero.
 */
#include "voxel/editing/car_damage_debug.h"

#include "engine/core/log.h"
#include "engine/math/bounds.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

void CarDamageDebug::OnEnable() {
    if (size != 0)
        StartRoutine(Sweep());
}

engine::Routine CarDamageDebug::Sweep() {
    const engine::Ref<CarVoxelCollision> collision = GetComponent<CarVoxelCollision>();
    if (!collision || !collision->carBody)
        co_return;
    const engine::Bounds bounds = collision->carBody->GetBounds();
    const engine::Vector3 low = bounds.Min(), high = bounds.Max();
    // Steps whole units and includes the high end: bounds from 1.5 to 3.7 visit 1, 2 and 3. Each
    // point takes two waits of 0.07 seconds, so 1000 points last about 140 seconds.
    for (float x = std::trunc(low.x); x <= high.x; ++x)
        for (float y = std::trunc(low.y); y <= high.y; ++y)
            for (float z = std::trunc(low.z); z <= high.z; ++z) {
                // The collision component may be destroyed during a wait, so it is tested again
                // before each hit.
                if (!collision)
                    co_return;
                collision->ApplyDamageToCar(-1, {x, y, z}, size, {});
                engine::LogInfo("Damage at {} / {} / {}", x, y, z);
                co_await engine::Seconds(0.07f);
                if (const engine::Ref<CarDamageManager> manager = CarDamageManager::Instance())
                    manager->HealCar(20000, false);
                co_await engine::Seconds(0.07f);
            }
}

void CarDamageDebug::Describe(engine::TypeBuilder<CarDamageDebug>& type) {
    type.Base<engine::Component>();
    type.Field("position", &CarDamageDebug::position);
    type.Field("size", &CarDamageDebug::size);
}

} // namespace holdvane
