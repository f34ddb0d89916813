/*
 * Describes the records of the "states" configuration node to the reflection system and answers
 * lookups on them. The Describe functions bind field names to members, MergeTo appends an
 * extension's sub-states to the node, and ConfigReader searches the node's lists from front to
 * back. The reader shares the node rather than copying it, so later changes to the node show in
 * its answers, while the records it returns are copies.
 */
#include "framework/states/states_config.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/authoring_attributes.h"

#include <algorithm>

namespace Velmoran::States {

void Internal::PreloadedSubstateInfo::Describe(engine::TypeBuilder<PreloadedSubstateInfo>& type) {
    type.Field("key", &PreloadedSubstateInfo::key).With(DisplayAsLabelAttribute{});
}

void StateData::Describe(engine::TypeBuilder<StateData>& type) {
    type.Field("type", &StateData::type);
    type.Field("identifier", &StateData::identifier).With(HighlightIfNullOrEmptyAttribute{});
    type.Field("scenes", &StateData::scenes);
    type.Field("defaultForEditorScene", &StateData::defaultForEditorScene).With(DisplayAsLabelAttribute{});
    type.Field("substatesConfig", &StateData::substatesConfig);
    type.Field("showLoadingWindow", &StateData::showLoadingWindow);
    type.Field("activeSceneIndex", &StateData::activeSceneIndex);
    type.Field("automaticallyHideLoadingWindow", &StateData::automaticallyHideLoadingWindow);
    type.Field("clearMemoryImmediately", &StateData::clearMemoryImmediately);
    type.Field("releaseScenesBeforeLoadingNewState", &StateData::releaseScenesBeforeLoadingNewState);
    type.Field("reuseInstanceObject", &StateData::reuseInstanceObject);
    type.Field("disableFreeMemoryOnUnload", &StateData::disableFreeMemoryOnUnload);
}

void SubStateData::Describe(engine::TypeBuilder<SubStateData>& type) {
    type.Field("type", &SubStateData::type);
    type.Field("key", &SubStateData::key).With(HighlightIfNullOrEmptyAttribute{});
    type.Field("scenes", &SubStateData::scenes);
    type.Field("showLoadingWindow", &SubStateData::showLoadingWindow);
    type.Field("preloadOnApplicationStart", &SubStateData::preloadOnApplicationStart);
}

void StatesConfigNode::Describe(engine::TypeBuilder<StatesConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("initialState", &StatesConfigNode::initialState);
    type.Field("showLoadingWindowOnShutdown", &StatesConfigNode::showLoadingWindowOnShutdown);
    type.Field("states", &StatesConfigNode::states);
    type.Field("subStates", &StatesConfigNode::subStates);
    type.AfterRead([](StatesConfigNode& node) { node.IsDefaultConfig = false; });
}

void StatesConfigNode::ScenePathChanged(const std::string& oldPath, const std::string& newPath) {
    for (StateData& state : states) {
        const auto found = std::find(state.defaultForEditorScene.begin(), state.defaultForEditorScene.end(), oldPath);
        if (found != state.defaultForEditorScene.end()) {
            *found = newPath;
            return;
        }
    }
}

const engine::TypeInfo& StatesConfigNodeExtension::ExtendedType() const {
    return engine::TypeOf<StatesConfigNode>();
}

// Entry point for a node known only by its base type: it narrows the node and hands over to the
// typed overload. When Extended yields null, nothing is merged.
void StatesConfigNodeExtension::MergeTo(Config::ConfigNode& node) const {
    if (auto* states = Extended<StatesConfigNode>(node))
        MergeTo(*states);
}

void StatesConfigNodeExtension::MergeTo(StatesConfigNode& node) const {
    // Appending matters because GetSubstateData returns the first match: with key "Shop" in both
    // lists, the node's own record wins. Duplicates are not filtered, so merging one extension
    // twice adds its records twice.
    node.subStates.insert(node.subStates.end(), subStates.begin(), subStates.end());
}

void StatesConfigNodeExtension::Describe(engine::TypeBuilder<StatesConfigNodeExtension>& type) {
    type.Field("subStates", &StatesConfigNodeExtension::subStates);
}

ConfigReader::ConfigReader() {
    if (Core::Config)
        ConfigNode = Core::Config->GetConfigNode<StatesConfigNode>(StatesConfigNode::ConfigKey);
    // Without a configuration or without the node, an empty node stands in, so the lookups can
    // dereference ConfigNode and simply find nothing.
    if (!ConfigNode)
        ConfigNode = std::make_shared<StatesConfigNode>();
}

std::optional<StateData> ConfigReader::GetStateData(std::string_view key) const {
    // Built-in keys are answered before the records are searched, so a record named "CoreIdle" is
    // never returned here.
    if (std::ranges::find(StatesConfigNode::CoreInternalStateKeys, key) !=
        std::end(StatesConfigNode::CoreInternalStateKeys))
        return StateData{};
    for (const StateData& state : ConfigNode->states)
        if (state.identifier == key)
            return state;
    Log::ErrorFormat("Can't find state with key in StateConfig ('{0}')", key);
    return std::nullopt;
}

std::optional<SubStateData> ConfigReader::GetSubstateData(std::string_view key) const {
    for (const SubStateData& subState : ConfigNode->subStates)
        if (subState.key == key)
            return subState;
    Log::ErrorFormat("Can't find substate with key in StateConfig ('{0}')", key);
    return std::nullopt;
}

std::string ConfigReader::GetStateKeyForType(std::string_view typeName, bool isSubstate) const {
    // The two kinds live in separate lists, so a type configured only as the other kind counts as
    // not found.
    if (isSubstate) {
        for (const SubStateData& subState : ConfigNode->subStates)
            if (subState.type == typeName)
                return subState.key;
    } else {
        for (const StateData& state : ConfigNode->states)
            if (state.type == typeName)
                return state.identifier;
    }
    Log::ErrorFormat("Can't find state key corresponding type ('{0}')", typeName);
    return {};
}

std::string ConfigReader::GetStateKeyForLaunchScene(std::string_view scenePath) const {
    // Explicit launch scenes are checked over all states before any name is compared, so a later
    // state that lists the path beats an earlier one whose active scene merely has the same name.
    for (const StateData& state : ConfigNode->states)
        if (std::ranges::find(state.defaultForEditorScene, scenePath) != state.defaultForEditorScene.end())
            return state.identifier;
    // Without a '/', rfind gives npos and adding 1 wraps to 0, so the whole text is taken.
    // "Scenes/Game.json" ends up as "Game", which is then compared with the entries of `scenes`.
    std::string_view name = scenePath.substr(scenePath.rfind('/') + 1);
    // Scene sources are JSON files; the extension is not part of the scene's name.
    if (name.ends_with(".json"))
        name.remove_suffix(5);
    // An empty name, as from a path ending in '/', would otherwise match an empty scene entry.
    if (!name.empty()) {
        for (const StateData& state : ConfigNode->states) {
            // A negative index turns into a huge value here, but the sign test below rejects it.
            // The size test guards the access, so a state without scenes is passed over.
            const auto index = static_cast<std::size_t>(state.activeSceneIndex);
            if (state.activeSceneIndex >= 0 && index < state.scenes.size() && state.scenes[index] == name)
                return state.identifier;
        }
    }
    Log::WarningFormat("Can't find scene in StateConfig ('{0}')", scenePath);
    return {};
}

} // namespace Velmoran::States
