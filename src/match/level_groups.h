#pragma once

#include "framework/core/core_service.h"
#include "progression/items/items_group.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

struct LevelGroupParams {
    bool isSandbox = false;

    static void Describe(engine::TypeBuilder<LevelGroupParams>& type);
};

/// A configured level group: its id is also the folder of its level files.
class LevelGroup : public Velmoran::Items::Item {
public:
    std::string id;
    /// The store item unlocked when this group becomes the next one.
    std::string sceneryStoreKey = "scenery01";
    std::string levelGroupNameLocaleKey;
    LevelGroupParams parameters;

    std::string ID() const override { return id; }
    std::string DisplayNameKey() const override { return levelGroupNameLocaleKey; }

    static void Describe(engine::TypeBuilder<LevelGroup>& type);
};

/// The node "holdvane_levelGroups".
class LevelGroupsConfigNode : public Velmoran::Items::ItemsConfigNode<LevelGroup> {
public:
    static constexpr std::string_view ConfigKey = "holdvane_levelGroups";
    static constexpr std::string_view DefaultNodeFileName = "LevelGroupsConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    std::shared_ptr<LevelGroup> GetGroup(const std::string& groupID) const;
    std::vector<std::string> GetAllIDs() const;

    static void Describe(engine::TypeBuilder<LevelGroupsConfigNode>& type);
};

/// Enters the configured level groups into their item registry when the framework starts.
class LevelGroups : public Velmoran::CoreService {
public:
    static std::shared_ptr<LevelGroup> GetItem(const std::string& groupID);
    /// In configuration order.
    static std::vector<std::string> GetAllIDs();

    static void Describe(engine::TypeBuilder<LevelGroups>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}
};

/// "group/level", as challenges and level sequences name a level.
struct LevelGroupAndName {
    std::string LevelGroup;
    std::string LevelName;

    LevelGroupAndName() = default;
    LevelGroupAndName(std::string group, std::string name) : LevelGroup(std::move(group)), LevelName(std::move(name)) {}
    /// Both stay empty unless the text has exactly two parts.
    explicit LevelGroupAndName(std::string_view category);

    std::string ID() const { return LevelGroup + "/" + LevelName; }
    /// Makes it the level of the next match.
    void Use() const;

    static void Describe(engine::TypeBuilder<LevelGroupAndName>& type);
};

} // namespace holdvane
