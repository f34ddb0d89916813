#pragma once

#include "engine/scene/component.h"
#include "worldmap/progress/level_config.h"

#include <optional>
#include <string>

namespace holdvane::VoxelLevel {

/// The piece of the world map that stands for one level group; each registers with the level manager.
class WorldGroup : public engine::Component {
public:
    /// Resolved from `groupName` when the piece is initialised; none before.
    std::optional<LevelGroup> group;
    /// The group's position in the configuration and its page in the frame's carousel.
    int groupIndex = 0;
    std::string groupName;

    static void Describe(engine::TypeBuilder<WorldGroup>& type);
};

} // namespace holdvane::VoxelLevel
