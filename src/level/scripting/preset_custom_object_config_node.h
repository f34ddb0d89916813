#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class CustomAction;

/// The scripting actions that levels share through the configuration rather than keep themselves. Each is named by
/// its id key; a preset action of a level copies the one it names and runs the copy. Only the registered action
/// classes can be read into it.
class PresetCustomObjectConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view configKey = "holdvane_PresetCustomObjects";
    std::string Key() const override { return std::string(configKey); }

    /// The first preset with that id; null for none.
    std::shared_ptr<CustomAction> FindAction(const std::string& id) const;
    int FindActionIndex(const std::string& id) const;
    std::vector<std::string> GetActionIDs() const;
    /// Drops, with an error each, every entry that is missing or not of a class of the scripting action table, and
    /// preset actions themselves: the configuration can be patched remotely, so it may name only those classes.
    void KeepScriptingActionsOnly();

    std::vector<std::shared_ptr<CustomAction>> actions;

    static void Describe(engine::TypeBuilder<PresetCustomObjectConfigNode>& type);
};

} // namespace holdvane
