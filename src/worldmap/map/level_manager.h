#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "worldmap/progress/level_config.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane::VoxelLevel {

class WorldAnchor;
class WorldGroup;

/// The world map's registry of level groups: the group and the map piece now shown, every map piece, and lookups of
/// configured groups by name and of map pieces by index or name. A lookup that finds nothing, or more than one,
/// logs why and gives none. One lives in the world map scene; the current group and piece outlast it.
class LevelManager : public engine::Component {
public:
    /// The group chosen on the map.
    static inline std::string levelGroup = "Challenges01";
    /// With which the world frame loads the level data of its pages.
    static inline std::string difficulty = "Normal";
    static inline engine::Ref<LevelManager> Instance;
    /// The configured group now shown.
    static inline std::optional<LevelGroup> CurrentLevelGroup;
    /// Raised when the current map piece is set to one whose group is resolved.
    static inline engine::Event<const LevelGroup&> LevelGroupChanged;

    static engine::Ref<WorldGroup> CurrentWorldGroup() { return currentWorldGroup; }
    static void SetCurrentWorldGroup(engine::Ref<WorldGroup> piece);

    /// The one group of that name; none, with the reason logged, for no such group or several.
    std::optional<LevelGroup> GetLevelGroupById(const std::string& id) const;
    /// The first group of that name; 0, logged, when there is none.
    int GetLevelGroupIndex(const std::string& groupName) const;
    /// The name of the registered piece of that index; empty when none has it.
    std::string GetWorldGroupName(int index) const;
    engine::Ref<WorldGroup> GetWorldGroup(int index) const;
    /// The one registered piece of that name; none, logged when several share it.
    engine::Ref<WorldGroup> GetWorldGroup(const std::string& groupName) const;
    const std::vector<LevelGroup>& GetLevelGroups() const;
    std::vector<std::string> LevelGroupsName() const;
    /// Whether the group at the stored last group index is open.
    bool Unlocked() const;
    LevelConfig* Config() const { return config; }

    /// A map piece joins the registry when it is initialised.
    void RegisterWorldGroup(WorldGroup& piece);
    const std::vector<engine::Ref<WorldGroup>>& WorldGroups() const { return worldGroups; }

    /// The direct children of `mapsAnchor`, in child order; built on first use.
    const std::vector<engine::Ref<engine::Transform>>& Maps();
    /// The active path markers under `cameraAnchor` and under `carAnchor`, nested ones too; built on first use.
    const std::vector<engine::Ref<WorldAnchor>>& CameraAnchors();
    const std::vector<engine::Ref<WorldAnchor>>& CarAnchors();
    /// The next use of the three lists builds them again.
    void ResetCollections();

    engine::Ref<engine::Transform> mapsAnchor, cameraAnchor, carAnchor;
    engine::Ref<engine::SceneObject> map;
    // Layout of the map, kept with the scene.
    float camY = 20;
    float radius = 300;
    float camAnchorDis = 0.7f;
    float carAnchorDis = 0.9f;

    static void Describe(engine::TypeBuilder<LevelManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    LevelConfig* config = nullptr; ///< the configuration's node, which outlives the scene
    std::vector<engine::Ref<WorldGroup>> worldGroups;
    std::optional<std::vector<engine::Ref<engine::Transform>>> maps;
    std::optional<std::vector<engine::Ref<WorldAnchor>>> cameraAnchors, carAnchors;

    static inline engine::Ref<WorldGroup> currentWorldGroup;
};

} // namespace holdvane::VoxelLevel
