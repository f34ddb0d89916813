#include "level/multiplayer_spawn_point_voxel.h"

#include "engine/reflect/type_builder.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

void MultiplayerSpawnPointVoxel::OnCreate() {
    MultiplayerInitVoxel::RegisterSpawnPoint(*this);
}

void MultiplayerSpawnPointVoxel::OnDestroy() {
    MultiplayerInitVoxel::UnregisterSpawnPoint(*this);
}

void MultiplayerSpawnPointVoxel::Describe(engine::TypeBuilder<MultiplayerSpawnPointVoxel>& type) {
    type.Base<engine::Component>();
    type.Field("index", &MultiplayerSpawnPointVoxel::index);
    type.Field("intros", &MultiplayerSpawnPointVoxel::intros);
}

} // namespace holdvane
