/*
 * Gathers the follower cars below this component at start and, on the `EnableBots` command, sends
 * up to `limit` of them after the match's vehicle.
 */
#include "multiplayer/bots_enabler.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "presentation/visuals/environment_components.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace holdvane {

void BotsEnabler::OnStart() {
    // Inactive children count too, since a follower's object may stay switched off until
    // `EnableBots` activates it.
    followers = GetComponentsInChildren<FollowVehicle>(engine::Inactive::Include);
}

void BotsEnabler::EnableBots() {
    const auto match = GameManager::Instance();
    const auto vehicle = match ? match->Vehicle() : engine::Ref<Vehicle>();
    if (!vehicle)
        return;
    // A negative limit becomes 0 before the cast, which would turn -1 into a huge count. With 5
    // followers and a limit of 3, the first three places are taken, and an empty reference among
    // them still uses one up.
    const std::size_t count = std::min(followers.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        const auto& follower = followers[i];
        if (!follower)
            continue;
        follower->target = vehicle->GetTransform();
        if (const auto body = follower->GetComponent<engine::Rigidbody>())
            body->SetKinematic(false);
        follower->Object().SetActive(true);
    }
    enabled = true;
}

void BotsEnabler::Describe(engine::TypeBuilder<BotsEnabler>& type) {
    type.Base<engine::Component>();
    type.Field("followers", &BotsEnabler::followers);
    type.Field("enabled", &BotsEnabler::enabled);
    type.Field("limit", &BotsEnabler::limit);
    type.Command("EnableBots", &BotsEnabler::EnableBots);
}

} // namespace holdvane
