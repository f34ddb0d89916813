#pragma once

#include "engine/math/bounds.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"

#include <string>

namespace holdvane {

/// The base of the authoring tools' settings assets, which live in the settings folder of the project.
class ToolSettings : public engine::Asset {
public:
    static constexpr const char* SETTINGS_FOLDER = "/Settings/";

    static void Describe(engine::TypeBuilder<ToolSettings>& type);
};

/// What the level manager of the authoring tools last had selected and which of its panels show. The game reads
/// none of it.
class LevelManagerSettings : public ToolSettings {
public:
    static constexpr const char* settingsAsset = "LevelManagerSettings.asset";

    struct LevelElementSwitches {
        bool mainPanel = true;
        bool showSave = true;
        bool showLoad = true;
        bool showSettings = true;
        bool showMisc = false;
        bool modeConfig = false;

        static void Describe(engine::TypeBuilder<LevelElementSwitches>& type);
    };

    float timeLimit = 0;
    int lastSelectedLevel = 0;
    int lastSelectedScene = 0;
    bool showDifferentType = false;
    std::string selectedLevelType;
    std::string lastLevelParametersSerialized;
    std::string lastSelectedLevelView;
    std::string levelName;
    float targetTime = 1000;
    std::string gameMode;
    std::string vehicleType;
    std::string gameDifficulty;
    bool autoLoadSelection = false;
    int gameplayTier = 0;
    LevelElementSwitches levelSwitches;

    static void Describe(engine::TypeBuilder<LevelManagerSettings>& type);
};

/// Shows the world bounds of its object's renderer, kept current every frame, for the authoring tools' inspector.
class MeshSizeDisplay : public engine::Component {
public:
    engine::Bounds rendererBounds;

    static void Describe(engine::TypeBuilder<MeshSizeDisplay>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Refresh();
};

} // namespace holdvane
