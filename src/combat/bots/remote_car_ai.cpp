/*
 * Copies the shared throttle into each remote bot at its step and tracks the enabled bots, with
 * path refresh and obstacle distance reduced to fixed answers.
 */
#include "combat/bots/remote_car_ai.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace holdvane {

engine::Routine RemoteCarAI::RefreshPath() {
    co_return;
}

bool RemoteCarAI::CalculateObstalce(float& distanceToObstacle) {
    distanceToObstacle = 10;
    return false;
}

void RemoteCarAI::Step() {
    throttleInput = Throttle;
    NitroUsage(Throttle > 0.2f);
}

void RemoteCarAI::OnEnable() {
    PathAI::OnEnable();
    Remotes.emplace_back(this);
}

void RemoteCarAI::OnDisable() {
    PathAI::OnDisable();
    // Entries whose reference has gone empty are dropped together with this bot.
    std::erase_if(Remotes, [this](const auto& remote) { return !remote || remote.Get() == this; });
}

void RemoteCarAI::Describe(engine::TypeBuilder<RemoteCarAI>& type) {
    type.Base<PathAI>();
}

} // namespace holdvane
