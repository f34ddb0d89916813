#pragma once

#include "app/persistence/resources_data_manager.h"
#include "engine/core/ordered_map.h"
#include "engine/reflect/boxed.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// Which score keeper a level uses.
enum class ScoringMode : std::int32_t { DefaultTime = 0, ReversedTime = 1, Drift = 2, Comfort = 3 };
enum class TimeoutBehaviour : std::int32_t { DoNothing = 0, EndGame = 1 };
/// Whether the match clock is shown counting up or down.
enum class TimeFlow : std::int32_t { Increase = 0, Decrease = 1 };

/// The names of a mission's parameters in the game configuration. "comfort" is declared for the level authors;
/// the game does not read it.
struct MissionConfigurationParameters {
    static constexpr std::string_view Description = "description";
    static constexpr std::string_view Distance = "distance";
    static constexpr std::string_view Reward = "reward";
    static constexpr std::string_view ComfortPoints = "comfort";
};

/// The names of a level group's parameters in the game configuration.
struct SimpleConfigurationParameters {
    /// Levels unlock in blocks of this many.
    static constexpr std::string_view LevelUnlockInterval = "levelUnlockInterval";
};

struct TimeSettings {
    holdvane::TimeoutBehaviour TimeoutBehaviour = holdvane::TimeoutBehaviour::DoNothing;
    holdvane::TimeFlow TimeFlow = holdvane::TimeFlow::Increase;
    /// Scales a level's reference time limit; the remote value of the same name overrides it.
    float TimeLimitMultiplier = 1;
    float ContinueTimeIncrease = 10; ///< s

    static void Describe(engine::TypeBuilder<TimeSettings>& type);
};

/// What a level group or a level names: its scenery, vehicle type and free-form parameters.
struct CommonConfig {
    std::string SceneryName;
    std::string VehicleType;
    /// Text parameters ("Lives", "RaceLaps", "SceneryVariant"); their readers parse them.
    engine::OrderedMap<std::string, std::string> CustomParameters;
    /// Parameters of any stored type, mostly shown by screens.
    engine::OrderedMap<std::string, engine::Boxed> CustomViewParameters;

    static void Describe(engine::TypeBuilder<CommonConfig>& type);
};

struct ModeLevelConfig : CommonConfig {
    static void Describe(engine::TypeBuilder<ModeLevelConfig>& type);
};

struct GameModeConfig : CommonConfig {
    engine::OrderedMap<std::string, std::shared_ptr<ModeLevelConfig>> LevelsConfig;

    const ModeLevelConfig* Level(const std::string& levelName) const;
    static void Describe(engine::TypeBuilder<GameModeConfig>& type);
};

/// The shipped game configuration "GameConfig/GameConfig", by level group and level. A level's entry shadows its
/// group's parameters whole; only the scenery and the vehicle type fall back to the group's.
struct GameConfig {
    bool EndGameAtCrash = false;
    holdvane::ScoringMode ScoringMode = holdvane::ScoringMode::DefaultTime;
    holdvane::TimeSettings TimeSettings;
    /// Level group ids in play order.
    std::vector<std::string> GameModeOrder;
    std::vector<std::string> CustomParameterNames;
    engine::OrderedMap<std::string, std::shared_ptr<GameModeConfig>> ModeConfigs;

    const GameModeConfig* Group(const std::string& levelGroup) const;

    bool TryGetSceneryName(const std::string& levelGroup, const std::string& levelName, std::string& sceneryName) const;
    /// Only vehicles that the vehicle configuration lists count.
    bool TryGetVehicleType(const std::string& levelGroup, const std::string& levelName, std::string& vehicleType) const;
    bool TryGetCustomParameter(const std::string& levelGroup, const std::string& levelName, const std::string& name,
                               std::string& text) const;
    bool TryGetCustomViewParameter(const std::string& levelGroup, const std::string& levelName, const std::string& name,
                                   engine::Boxed& value) const;
    /// The group's own view parameter; an empty group id looks up the entry named "".
    bool TryGetGroupViewParameter(const std::string& levelGroup, const std::string& name, engine::Boxed& value) const;
    /// The first configured level group whose vehicle type is `vehicleType`.
    bool TryGetLevelGroupWithDefaultVehicle(const std::string& vehicleType, std::string& levelGroup) const;

    static void Describe(engine::TypeBuilder<GameConfig>& type);
};

/// Loads the game configuration once, on first use, and answers for the current level.
class GameConfigDataManager : public BinaryResourcesDataManager {
public:
    static constexpr std::string_view PathBase = "GameConfig/GameConfig";

    static GameConfigDataManager& Instance();
    /// Drops the loaded configuration, so that the next use reads it again.
    static void Reset();

    GameConfig& Config() { return *config; }
    /// A configuration with default fields when the file is missing or unreadable.
    GameConfig& LoadGameConfig();
    /// The group's entry becomes the selected one; the previous one stays for a group without entry.
    const GameModeConfig* LoadGameModeConfig(const std::string& levelGroup);
    const GameModeConfig* ModeConfig() const { return modeConfig; }

    /// The text parameter of the level and group in the gameplay settings.
    static bool TryGetCustomParameterForCurrentLevel(const std::string& name, std::string& value);

private:
    std::shared_ptr<GameConfig> config;
    const GameModeConfig* modeConfig = nullptr;
};

void Describe(engine::TypeBuilder<ScoringMode>& type);
void Describe(engine::TypeBuilder<TimeoutBehaviour>& type);
void Describe(engine::TypeBuilder<TimeFlow>& type);

} // namespace holdvane
