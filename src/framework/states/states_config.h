#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::States {

namespace Internal {
/// A sub-state that a full state preloads and keeps while it is current.
struct PreloadedSubstateInfo {
    std::string key;
    static void Describe(engine::TypeBuilder<PreloadedSubstateInfo>& type);
};
} // namespace Internal

/// One full state of the configuration.
struct StateData {
    /// The full class name of the state's class.
    std::string type;
    std::string identifier;
    /// Scene names that the state holds, in the order they load.
    std::vector<std::string> scenes;
    /// Scene paths for which this state is the one to start in when the game is launched from that scene.
    std::vector<std::string> defaultForEditorScene;
    std::vector<Internal::PreloadedSubstateInfo> substatesConfig;
    bool showLoadingWindow = true;
    /// Index into `scenes` of the scene that becomes the engine's active one.
    int activeSceneIndex = 0;
    bool automaticallyHideLoadingWindow = true;
    /// Free memory after its scenes were released early on leaving it.
    bool clearMemoryImmediately = false;
    /// On leaving it, unload its scenes before the next state's scenes load.
    bool releaseScenesBeforeLoadingNewState = false;
    /// Keep the object after it is left, rather than making it anew next time.
    bool reuseInstanceObject = false;
    bool disableFreeMemoryOnUnload = false;

    static void Describe(engine::TypeBuilder<StateData>& type);
};

/// One sub-state of the configuration.
struct SubStateData {
    std::string type;
    std::string key;
    std::vector<std::string> scenes;
    bool showLoadingWindow = false;
    /// Loaded with the first state after start-up and never unloaded by a switch.
    bool preloadOnApplicationStart = false;

    static void Describe(engine::TypeBuilder<SubStateData>& type);
};

/// Told when the authoring tool moves a scene file.
class ISceneModificationCallback {
public:
    virtual ~ISceneModificationCallback() = default;
    virtual void ScenePathChanged(const std::string& oldPath, const std::string& newPath) = 0;
};

/// Which states and sub-states exist, the class of each, the scenes each needs and how its switch behaves: the
/// configuration node "states".
class StatesConfigNode : public Config::ConfigNode, public ISceneModificationCallback {
public:
    static constexpr std::string_view ConfigKey = "states";
    static constexpr std::string_view DefaultNodeFileName = "States Config Node";
    /// The keys of the built-in states, which no record may claim.
    static constexpr std::string_view CoreInternalStateKeys[] = {"CoreInit", "CoreIdle", "CoreTransition"};

    std::string Key() const override { return std::string(ConfigKey); }
    bool SupportsCache() const override { return false; }

    /// Replaces the first launch-scene entry, over all records in order, that equals `oldPath`.
    void ScenePathChanged(const std::string& oldPath, const std::string& newPath) override;

    /// Set only by whatever makes a built-in default node; reading the node clears it.
    bool IsDefaultConfig = false;

    /// Empty makes the machine idle at start-up.
    std::string initialState;
    bool showLoadingWindowOnShutdown = false;
    std::vector<StateData> states;
    std::vector<SubStateData> subStates;

    static void Describe(engine::TypeBuilder<StatesConfigNode>& type);
};

/// More sub-states for the node, merged by the tools that produce the configuration, after those already present.
struct StatesConfigNodeExtension : Config::ConfigNodeExtension {
    static constexpr std::string_view DefaultNodeFileName = "States Extension Config Node";
    std::vector<SubStateData> subStates;

    const engine::TypeInfo& ExtendedType() const override;
    void MergeTo(Config::ConfigNode& node) const override;
    void MergeTo(StatesConfigNode& node) const;
    static void Describe(engine::TypeBuilder<StatesConfigNodeExtension>& type);
};

/// Answers the state service's questions about the node "states", read once when it is made. Lookups compare
/// exactly; with two records of one key the first wins. A failed lookup is logged.
class ConfigReader {
public:
    /// Reads the node from `Core::Config`.
    ConfigReader();
    explicit ConfigReader(std::shared_ptr<StatesConfigNode> node) : ConfigNode(std::move(node)) {}

    /// For a built-in key, a fresh record with all defaults.
    std::optional<StateData> GetStateData(std::string_view key) const;
    std::optional<SubStateData> GetSubstateData(std::string_view key) const;
    /// Empty when no record names that class.
    std::string GetStateKeyForType(std::string_view typeName, bool isSubstate) const;
    /// The state that claims a scene path, by its launch scenes or else by its active scene's name.
    std::string GetStateKeyForLaunchScene(std::string_view scenePath) const;

    std::shared_ptr<StatesConfigNode> ConfigNode;
};

} // namespace Velmoran::States
