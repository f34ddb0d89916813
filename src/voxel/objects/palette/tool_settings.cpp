/*
 * Registers the tool settings and the bounds display with the engine's type descriptions, and
 * copies a renderer's world bounds into a field at the start and on every frame. Each description
 * pairs a field's name as text with a member pointer, and a derived type names its base before its
 * own fields.
 */
#include "voxel/objects/palette/tool_settings.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

void ToolSettings::Describe(engine::TypeBuilder<ToolSettings>& type) {
    type.Base<engine::Asset>();
}

// Described on its own, with no base, because `LevelManagerSettings` holds the switches as one
// nested field, `levelSwitches`.
void LevelManagerSettings::LevelElementSwitches::Describe(engine::TypeBuilder<LevelElementSwitches>& type) {
    type.Field("mainPanel", &LevelElementSwitches::mainPanel);
    type.Field("showSave", &LevelElementSwitches::showSave);
    type.Field("showLoad", &LevelElementSwitches::showLoad);
    type.Field("showSettings", &LevelElementSwitches::showSettings);
    type.Field("showMisc", &LevelElementSwitches::showMisc);
    type.Field("modeConfig", &LevelElementSwitches::modeConfig);
}

void LevelManagerSettings::Describe(engine::TypeBuilder<LevelManagerSettings>& type) {
    type.Base<ToolSettings>();
    type.Field("timeLimit", &LevelManagerSettings::timeLimit);
    type.Field("lastSelectedLevel", &LevelManagerSettings::lastSelectedLevel);
    type.Field("lastSelectedScene", &LevelManagerSettings::lastSelectedScene);
    type.Field("showDifferentType", &LevelManagerSettings::showDifferentType);
    type.Field("selectedLevelType", &LevelManagerSettings::selectedLevelType);
    type.Field("lastLevelParametersSerialized", &LevelManagerSettings::lastLevelParametersSerialized);
    type.Field("lastSelectedLevelView", &LevelManagerSettings::lastSelectedLevelView);
    type.Field("levelName", &LevelManagerSettings::levelName);
    type.Field("targetTime", &LevelManagerSettings::targetTime);
    type.Field("gameMode", &LevelManagerSettings::gameMode);
    type.Field("vehicleType", &LevelManagerSettings::vehicleType);
    type.Field("gameDifficulty", &LevelManagerSettings::gameDifficulty);
    type.Field("autoLoadSelection", &LevelManagerSettings::autoLoadSelection);
    type.Field("gameplayTier", &LevelManagerSettings::gameplayTier);
    type.Field("levelSwitches", &LevelManagerSettings::levelSwitches);
}

void MeshSizeDisplay::OnStart() {
    Refresh();
}

void MeshSizeDisplay::OnFrame() {
    Refresh();
}

// Looks the renderer up on each call instead of keeping a pointer, so one added or removed after
// the start is noticed at the next frame. Without a renderer the bounds keep their last value,
// which is the default one if there has never been a renderer.
void MeshSizeDisplay::Refresh() {
    if (const auto renderer = GetComponent<engine::Renderer>())
        rendererBounds = renderer->WorldBounds();
}

void MeshSizeDisplay::Describe(engine::TypeBuilder<MeshSizeDisplay>& type) {
    type.Base<engine::Component>();
    type.Field("rendererBounds", &MeshSizeDisplay::rendererBounds);
}

} // namespace holdvane
