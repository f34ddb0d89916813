#include "multiplayer/multiplayer_init_voxel.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

bool MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance) {
    if (!GameplayCamera)
        return true;
    const engine::Vector3 v = GameplayCamera->WorldToViewportPoint(position);
    return v.z < -0.1f || v.x < -0.1f || v.y < -0.1f || v.x > 1.1f || v.z > maxDistance;
}

float MultiplayerInitVoxel::DistanceFromCamera(const engine::Vector3& position) {
    if (!GameplayCamera)
        return 99999.f;
    return engine::Distance(GameplayCamera->GetTransform().Position(), position);
}

} // namespace holdvane
