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
    static constexpr std::string_view defaultNodeFileName = "PresetCustomObjectsConfig";
    std::string Key() const override { return std::string(configKey); }

    /// Fills the stored text from the presets, each made ready for storing first; no presets leave it as it was.
    void Serialize();
    /// Rebuilds the presets from the stored text when there is one; a text that does not read is reported and the
    /// presets listed as plain entries stay.
    void Deserialize();

    /// The first preset with that id; null for none.
    std::shared_ptr<CustomAction> FindAction(const std::string& id) const;
    int FindActionIndex(const std::string& id) const;
    std::vector<std::string> GetActionIDs() const;
    /// Drops, with an error each, every entry that is missing or not of a class of the scripting action table, and
    /// preset actions themselves: the configuration can be patched remotely, so it may name only those classes.
    void KeepScriptingActionsOnly();

    /// The presets in the stored binary object format, as Base64 text; empty when they are listed as entries.
    std::string actionsSerialized;
    std::vector<std::shared_ptr<CustomAction>> actions;

    static void Describe(engine::TypeBuilder<PresetCustomObjectConfigNode>& type);
};

} // namespace holdvane
