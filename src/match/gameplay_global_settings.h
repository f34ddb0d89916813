#pragma once

#include "engine/math/vector.h"
#include "engine/physics/physics_material.h"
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
    /// Scales the arena's force triggers, per axis.
    engine::Vector3 ForceMultiplier{1, 1, 1};
    /// The car's own surface, which a changed surface returns to when it ends.
    engine::MaterialCombine bounceCombine = engine::MaterialCombine::Average;
    engine::MaterialCombine frictionCombine = engine::MaterialCombine::Average;
    float bounciness = 0;
    float dynamicFriction = 0;
    float staticFriction = 0;

    static void Describe(engine::TypeBuilder<GameplayGlobalSettingsConfigNode>& type);
};

} // namespace holdvane
