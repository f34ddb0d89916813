/*
 * Gives access to the tuning values shared by the cars, read from the configuration under one
 * fixed key. Callers of `Get` receive a node in either case, so they need no null check.
 */
#include "match/gameplay_global_settings.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace holdvane {

std::shared_ptr<GameplayGlobalSettingsConfigNode> GameplayGlobalSettingsConfigNode::Get() {
    if (Velmoran::Core::Config)
        if (auto node = Velmoran::Core::Config->GetConfigNode<GameplayGlobalSettingsConfigNode>(ConfigKey))
            return node;
    // Reached when the configuration service is not running or has no such node. Each call makes a
    // separate object, so a value changed on it is not seen by the next caller, and neutral
    // multipliers of 1 apply.
    return std::make_shared<GameplayGlobalSettingsConfigNode>();
}

void GameplayGlobalSettingsConfigNode::Describe(engine::TypeBuilder<GameplayGlobalSettingsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("AirRotationMultiplier", &GameplayGlobalSettingsConfigNode::AirRotationMultiplier);
    type.Field("JumpMultiplier", &GameplayGlobalSettingsConfigNode::JumpMultiplier);
    type.Field("ForceMultiplier", &GameplayGlobalSettingsConfigNode::ForceMultiplier);
    type.Field("bounceCombine", &GameplayGlobalSettingsConfigNode::bounceCombine);
    type.Field("frictionCombine", &GameplayGlobalSettingsConfigNode::frictionCombine);
    type.Field("bounciness", &GameplayGlobalSettingsConfigNode::bounciness);
    type.Field("dynamicFriction", &GameplayGlobalSettingsConfigNode::dynamicFriction);
    type.Field("staticFriction", &GameplayGlobalSettingsConfigNode::staticFriction);
}

} // namespace holdvane
