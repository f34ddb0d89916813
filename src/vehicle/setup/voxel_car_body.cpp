#include "vehicle/setup/voxel_car_body.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

void VoxelCarBody::OnStart() {
    const engine::Ref<Volume> volume = GetComponent<Volume>();
    if (!volume)
        return void(engine::LogError("{}: a car body needs its voxel volume first", Object().Name()));
    volume->RemoveColliders();
    const engine::Ref<CarVoxelCollision> car = GetComponentInParent<CarVoxelCollision>();
    const int layer = car ? car->Object().Layer() : Object().Layer();
    for (const engine::Ref<Chunk>& chunk : volume->Chunks())
        chunk->Object().SetLayer(layer);
    // The car may have started before its body was made; it takes the body and registers its health now.
    if (car && !car->carBody)
        car->InitCar(car->viewID);
}

void VoxelCarBody::Describe(engine::TypeBuilder<VoxelCarBody>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
