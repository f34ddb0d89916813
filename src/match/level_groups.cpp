/*
 * Fills a registry of level groups from the configuration and turns a "group/level" text into the
 * settings of the next match. When the service initializes, it hands the configured node to the
 * registry that its static lookups ask, so they find the configured groups only after that step.
 * The level reference works apart from the registry: it checks the shape of its text, not whether
 * the group exists.
 */
#include "match/level_groups.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "match/gameplay_settings.h"

namespace holdvane {

void LevelGroupParams::Describe(engine::TypeBuilder<LevelGroupParams>& type) {
    type.Field("isSandbox", &LevelGroupParams::isSandbox);
}

void LevelGroup::Describe(engine::TypeBuilder<LevelGroup>& type) {
    type.Name("Holdvane.LevelGroup");
    type.Field("id", &LevelGroup::id);
    type.Field("sceneryStoreKey", &LevelGroup::sceneryStoreKey);
    type.Field("levelGroupNameLocaleKey", &LevelGroup::levelGroupNameLocaleKey);
    type.Field("parameters", &LevelGroup::parameters);
}

// The search runs in list order, so the first of two groups with the same id wins. Null entries
// are skipped, and an unknown id gives null.
std::shared_ptr<LevelGroup> LevelGroupsConfigNode::GetGroup(const std::string& groupID) const {
    for (const auto& group : items)
        if (group && group->ID() == groupID)
            return group;
    return nullptr;
}

std::vector<std::string> LevelGroupsConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const auto& group : items)
        if (group)
            ids.push_back(group->ID());
    return ids;
}

void LevelGroupsConfigNode::Describe(engine::TypeBuilder<LevelGroupsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("items", &LevelGroupsConfigNode::items);
}

std::shared_ptr<LevelGroup> LevelGroups::GetItem(const std::string& groupID) {
    return Velmoran::Items::ItemsGroup<LevelGroup>::GetItem(groupID);
}

std::vector<std::string> LevelGroups::GetAllIDs() {
    return Velmoran::Items::ItemsGroup<LevelGroup>::GetAllIDs();
}

void LevelGroups::OnInitialize() {
    // A missing configuration service ends like a missing node: one log line, and nothing is
    // loaded into the registry.
    const auto node =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<LevelGroupsConfigNode>(LevelGroupsConfigNode::ConfigKey)
            : nullptr;
    if (!node) {
        Velmoran::Log::Info("Deserialization error");
        return;
    }
    Velmoran::Items::ItemsGroup<LevelGroup>::LoadItems(node.get());
}

void LevelGroups::Describe(engine::TypeBuilder<LevelGroups>& type) {
    type.Name("Holdvane.LevelGroups");
    type.Base<Velmoran::CoreService>();
}

LevelGroupAndName::LevelGroupAndName(std::string_view category) {
    // Just one slash may occur: "a/b" gives "a" and "b", while "a" and "a/b/c" leave both parts
    // empty. "a/" passes with an empty level name.
    const std::size_t slash = category.find('/');
    if (slash == std::string_view::npos || category.find('/', slash + 1) != std::string_view::npos)
        return;
    LevelGroup = std::string(category.substr(0, slash));
    LevelName = std::string(category.substr(slash + 1));
}

// Both group settings receive the same value, so the visual group follows the group that is
// played.
void LevelGroupAndName::Use() const {
    GameplaySettings::VisualLevelGroup.SetValue(LevelGroup);
    GameplaySettings::LevelGroup.SetValue(LevelGroup);
    GameplaySettings::LevelName.SetValue(LevelName);
}

void LevelGroupAndName::Describe(engine::TypeBuilder<LevelGroupAndName>& type) {
    type.Field("LevelGroup", &LevelGroupAndName::LevelGroup);
    type.Field("LevelName", &LevelGroupAndName::LevelName);
}

} // namespace holdvane
