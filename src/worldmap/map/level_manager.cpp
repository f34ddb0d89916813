/*
 * Answers lookups over two sources: the configured level groups, read through `config`, and the
 * map pieces, which add themselves through `RegisterWorldGroup`. `OnCreate` has to run first,
 * since it sets `config` and picks the starting group from the stored index; until then the group
 * lookups see an empty list. Choosing a map piece raises an event with that piece's group. The
 * lists of maps and path markers are read from the scene on first use and then kept until
 * `ResetCollections`.
 */
#include "worldmap/map/level_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "worldmap/map/world_anchor.h"
#include "worldmap/map/world_group.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

namespace {

std::vector<engine::Ref<WorldAnchor>> ActiveAnchorsUnder(const engine::Ref<engine::Transform>& root) {
    if (!root)
        return {};
    return root->Object().GetComponentsInChildren<WorldAnchor>();
}

} // namespace

void LevelManager::OnCreate() {
    Instance = this;
    config = &LevelConfig::Instance();
    const std::vector<LevelGroup>& groups = config->groups;
    // A stored index that no longer fits the configured groups stands for the first one.
    int index = WorldHandler::GetLastGroup();
    // With three groups, a stored 2 is kept, while 3 or -1 becomes 0.
    if (index < 0 || index >= static_cast<int>(groups.size()))
        index = 0;
    // The group is copied. With no groups configured the static keeps whatever it held before this
    // scene.
    if (!groups.empty())
        CurrentLevelGroup = groups[static_cast<std::size_t>(index)];
}

void LevelManager::OnDestroy() {
    // Another manager may have taken `Instance` already; clearing it then would drop the live one.
    if (Instance.Get() == this)
        Instance = {};
}

void LevelManager::SetCurrentWorldGroup(engine::Ref<WorldGroup> piece) {
    // The piece is stored before the event, so a listener that asks for `CurrentWorldGroup` gets
    // the new one. An empty piece clears the current one and raises nothing; setting the same
    // piece again raises again.
    currentWorldGroup = piece;
    if (piece && piece->group)
        LevelGroupChanged.Raise(*piece->group);
}

// Lookups.

const std::vector<LevelGroup>& LevelManager::GetLevelGroups() const {
    // Static, so that the returned reference stays valid when there is no configuration.
    static const std::vector<LevelGroup> none;
    return config ? config->groups : none;
}

std::vector<std::string> LevelManager::LevelGroupsName() const {
    std::vector<std::string> names;
    for (const LevelGroup& group : GetLevelGroups())
        names.push_back(group.name);
    return names;
}

std::optional<LevelGroup> LevelManager::GetLevelGroupById(const std::string& id) const {
    const std::vector<LevelGroup>& groups = GetLevelGroups();
    // Counting the matches first lets the log tell a missing group from a duplicated one.
    const auto count = std::ranges::count_if(groups, [&](const LevelGroup& group) { return group.name == id; });
    if (count != 1) {
        engine::LogError("Was Looking for ID: {} {}", id,
                         count == 0 ? "Sequence contains no matching element"
                                    : "Sequence contains more than one matching element");
        return std::nullopt;
    }
    return *std::ranges::find_if(groups, [&](const LevelGroup& group) { return group.name == id; });
}

int LevelManager::GetLevelGroupIndex(const std::string& groupName) const {
    const std::vector<LevelGroup>& groups = GetLevelGroups();
    const auto found = std::ranges::find_if(groups, [&](const LevelGroup& group) { return group.name == groupName; });
    if (found == groups.end()) {
        engine::LogError("Group index not found");
        // The same value as for the first group, so only the log tells a caller that the name was
        // unknown.
        return 0;
    }
    return static_cast<int>(found - groups.begin());
}

std::string LevelManager::GetWorldGroupName(int index) const {
    for (const auto& piece : worldGroups)
        if (piece && piece->groupIndex == index)
            return piece->groupName;
    return {};
}

engine::Ref<WorldGroup> LevelManager::GetWorldGroup(int index) const {
    // Goes by way of the name, so a piece whose index matches still gives none when its name is
    // empty or shared with another piece.
    const std::string name = GetWorldGroupName(index);
    if (name.empty()) {
        engine::LogError("Group not found with index: {}", index);
        return {};
    }
    return GetWorldGroup(name);
}

engine::Ref<WorldGroup> LevelManager::GetWorldGroup(const std::string& groupName) const {
    engine::Ref<WorldGroup> found;
    for (const auto& piece : worldGroups) {
        if (!piece || piece->groupName != groupName)
            continue;
        // The scan runs on past the first match to catch a second. Finding none at all is not
        // logged here.
        if (found) {
            engine::LogError("Make sure each group has unique ID. Look for: {}. {}", groupName,
                             "Sequence contains more than one matching element");
            return {};
        }
        found = piece;
    }
    return found;
}

bool LevelManager::Unlocked() const {
    return WorldHandler::GroupUnlocked();
}

void LevelManager::RegisterWorldGroup(WorldGroup& piece) {
    const engine::Ref<WorldGroup> ref(&piece);
    // Registering a piece twice keeps one entry. The order of registration decides which piece
    // `GetWorldGroupName` gives when two share an index.
    if (std::ranges::find(worldGroups, ref) == worldGroups.end())
        worldGroups.push_back(ref);
}

// The map's lists.

const std::vector<engine::Ref<engine::Transform>>& LevelManager::Maps() {
    // An unset optional means not built yet, so an empty result is kept too and is not built again
    // on each call.
    if (!maps)
        maps = mapsAnchor ? mapsAnchor->Children() : std::vector<engine::Ref<engine::Transform>>{};
    return *maps;
}

const std::vector<engine::Ref<WorldAnchor>>& LevelManager::CameraAnchors() {
    if (!cameraAnchors)
        cameraAnchors = ActiveAnchorsUnder(cameraAnchor);
    return *cameraAnchors;
}

const std::vector<engine::Ref<WorldAnchor>>& LevelManager::CarAnchors() {
    if (!carAnchors)
        carAnchors = ActiveAnchorsUnder(carAnchor);
    return *carAnchors;
}

void LevelManager::ResetCollections() {
    // References handed out earlier by the three list methods dangle after this; callers must
    // fetch the lists again.
    maps.reset();
    cameraAnchors.reset();
    carAnchors.reset();
}

void LevelManager::Describe(engine::TypeBuilder<LevelManager>& type) {
    // The registry, `config` and the three built lists are left out, since they are filled at run
    // time.
    type.Name("VoxelLevel.LevelManager");
    type.Base<engine::Component>();
    type.Field("mapsAnchor", &LevelManager::mapsAnchor);
    type.Field("cameraAnchor", &LevelManager::cameraAnchor);
    type.Field("carAnchor", &LevelManager::carAnchor);
    type.Field("map", &LevelManager::map);
    type.Field("camY", &LevelManager::camY);
    type.Field("radius", &LevelManager::radius);
    type.Field("camAnchorDis", &LevelManager::camAnchorDis);
    type.Field("carAnchorDis", &LevelManager::carAnchorDis);
    type.Command("Unlocked", &LevelManager::Unlocked);
}

} // namespace holdvane::VoxelLevel
