#pragma once

#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace holdvane {

class FollowVehicle;

/// Holds the scene's follower cars back until `EnableBots` releases them, up to `limit`, to chase the player's car.
class BotsEnabler : public engine::Component {
public:
    void EnableBots();

    std::vector<engine::Ref<FollowVehicle>> followers;
    bool enabled = false;
    std::int32_t limit = 100;

    static void Describe(engine::TypeBuilder<BotsEnabler>& type);

protected:
    void OnStart() override;
};

} // namespace holdvane
