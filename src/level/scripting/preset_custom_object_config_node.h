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

    std::vector<std::shared_ptr<CustomAction>> actions;

    static void Describe(engine::TypeBuilder<PresetCustomObjectConfigNode>& type);
};

} // namespace holdvane
