#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <string_view>

namespace holdvane {

/// Gameplay tuning shared by every car of a match: the node "holdvane_GlobalSettings".
class GameplayGlobalSettingsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_GlobalSettings";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The node of the shipped configuration, or one with the defaults.
    static std::shared_ptr<GameplayGlobalSettingsConfigNode> Get();

    /// Weight of the air control's torques.
    float AirRotationMultiplier = 1;
    /// Scales every jump's strength.
    float JumpMultiplier = 1;

    static void Describe(engine::TypeBuilder<GameplayGlobalSettingsConfigNode>& type);
};

} // namespace holdvane
