/*
 * Answers what a level group or one of its levels is configured with, and keeps the loaded
 * configuration for the whole game. Each TryGet query of GameConfig empties its output first, so a
 * failed one leaves no old value behind; a level's entry is consulted before its group's where a
 * level is given. GameConfigDataManager owns the configuration and also holds modeConfig, a bare
 * pointer into it, so the two have to be replaced or dropped together.
 */
#include "match/game_config.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"

namespace holdvane {

namespace {

bool IsConfiguredVehicle(const std::string& id) {
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    // Without a vehicle configuration no id counts as configured. TryGetVehicleType then fails,
    // and GameManager::LoadLevel keeps the vehicle type it was called with.
    return !id.empty() && vehicles && vehicles->Find(id);
}

template <class Map, class Value>
bool Lookup(const Map& map, const std::string& key, Value& out) {
    // The output is written on a hit only; the callers clear it beforehand.
    const auto found = map.find(key);
    if (found == map.end())
        return false;
    out = found->second;
    return true;
}

} // namespace

void TimeSettings::Describe(engine::TypeBuilder<TimeSettings>& type) {
    type.Field("TimeoutBehaviour", &TimeSettings::TimeoutBehaviour);
    type.Field("TimeFlow", &TimeSettings::TimeFlow);
    type.Field("TimeLimitMultiplier", &TimeSettings::TimeLimitMultiplier);
    type.Field("ContinueTimeIncrease", &TimeSettings::ContinueTimeIncrease);
}

void CommonConfig::Describe(engine::TypeBuilder<CommonConfig>& type) {
    type.Field("SceneryName", &CommonConfig::SceneryName);
    type.Field("VehicleType", &CommonConfig::VehicleType);
    type.Field("CustomParameters", &CommonConfig::CustomParameters);
    type.Field("CustomViewParameters", &CommonConfig::CustomViewParameters);
}

void ModeLevelConfig::Describe(engine::TypeBuilder<ModeLevelConfig>& type) {
    type.Base<CommonConfig>();
}

const ModeLevelConfig* GameModeConfig::Level(const std::string& levelName) const {
    const auto found = LevelsConfig.find(levelName);
    // Null stands for an empty name, an unknown level and an entry that holds no object alike, so
    // callers need just one check.
    return levelName.empty() || found == LevelsConfig.end() ? nullptr : found->second.get();
}

void GameModeConfig::Describe(engine::TypeBuilder<GameModeConfig>& type) {
    type.Base<CommonConfig>();
    type.Field("LevelsConfig", &GameModeConfig::LevelsConfig);
}

const GameModeConfig* GameConfig::Group(const std::string& levelGroup) const {
    const auto found = ModeConfigs.find(levelGroup);
    // An empty id gives null even if the map has an entry under the empty text;
    // TryGetGroupViewParameter is the query that reaches that one.
    return levelGroup.empty() || found == ModeConfigs.end() ? nullptr : found->second.get();
}

bool GameConfig::TryGetSceneryName(const std::string& levelGroup, const std::string& levelName,
                                   std::string& sceneryName) const {
    sceneryName.clear();
    const GameModeConfig* group = Group(levelGroup);
    if (!group)
        return false;
    // A level entry that names no scenery falls through to the group's, just as a level without an
    // entry does.
    if (const ModeLevelConfig* level = group->Level(levelName); level && !level->SceneryName.empty())
        sceneryName = level->SceneryName;
    else
        sceneryName = group->SceneryName;
    // Success means that a name was found, not merely that the group exists.
    return !sceneryName.empty();
}

bool GameConfig::TryGetVehicleType(const std::string& levelGroup, const std::string& levelName,
                                   std::string& vehicleType) const {
    vehicleType.clear();
    const GameModeConfig* group = Group(levelGroup);
    if (!group)
        return false;
    // Each candidate is checked by itself: a level naming a vehicle that is not configured gets
    // the group's vehicle instead of failing.
    if (const ModeLevelConfig* level = group->Level(levelName); level && IsConfiguredVehicle(level->VehicleType))
        vehicleType = level->VehicleType;
    else if (IsConfiguredVehicle(group->VehicleType))
        vehicleType = group->VehicleType;
    return !vehicleType.empty();
}

bool GameConfig::TryGetCustomParameter(const std::string& levelGroup, const std::string& levelName,
                                       const std::string& name, std::string& text) const {
    text.clear();
    const GameModeConfig* group = Group(levelGroup);
    if (!group || name.empty())
        return false;
    const ModeLevelConfig* level = group->Level(levelName);
    // The map is chosen by whether the level has an entry, not by whether that entry has the
    // parameter. With "Lives" set on the group and a level entry holding just "RaceLaps", asking
    // for that level's "Lives" fails. An empty level name has no entry and so reads the group's
    // map, which GameManager::UnlockNextLevelCheck relies on.
    return Lookup(level ? level->CustomParameters : group->CustomParameters, name, text);
}

bool GameConfig::TryGetCustomViewParameter(const std::string& levelGroup, const std::string& levelName,
                                           const std::string& name, engine::Boxed& value) const {
    value = {};
    const GameModeConfig* group = Group(levelGroup);
    if (!group || name.empty())
        return false;
    const ModeLevelConfig* level = group->Level(levelName);
    // Chosen as for the text parameters: an existing level entry hides all of the group's view
    // parameters.
    return Lookup(level ? level->CustomViewParameters : group->CustomViewParameters, name, value);
}

bool GameConfig::TryGetGroupViewParameter(const std::string& levelGroup, const std::string& name,
                                          engine::Boxed& value) const {
    value = {};
    // Searches the map directly because Group() refuses the empty id. The null check that Group()
    // leaves to its callers is therefore made on the entry here.
    const auto found = ModeConfigs.find(levelGroup);
    if (found == ModeConfigs.end() || !found->second)
        return false;
    return Lookup(found->second->CustomViewParameters, name, value);
}

bool GameConfig::TryGetLevelGroupWithDefaultVehicle(const std::string& vehicleType, std::string& levelGroup) const {
    levelGroup.clear();
    // The order of LevelGroups decides which group wins when several share a vehicle, not the
    // order of ModeConfigs. The group's own text is compared, without the vehicle configuration
    // and without its levels' entries, so an empty vehicle type matches the first group that names
    // none.
    for (const std::string& id : LevelGroups::GetAllIDs())
        if (const GameModeConfig* group = Group(id); group && group->VehicleType == vehicleType) {
            levelGroup = id;
            return true;
        }
    return false;
}

void GameConfig::Describe(engine::TypeBuilder<GameConfig>& type) {
    type.Field("EndGameAtCrash", &GameConfig::EndGameAtCrash);
    type.Field("ScoringMode", &GameConfig::ScoringMode);
    type.Field("TimeSettings", &GameConfig::TimeSettings);
    type.Field("GameModeOrder", &GameConfig::GameModeOrder);
    type.Field("CustomParameterNames", &GameConfig::CustomParameterNames);
    type.Field("ModeConfigs", &GameConfig::ModeConfigs);
}

GameConfigDataManager& GameConfigDataManager::Instance() {
    static GameConfigDataManager manager;
    // Config() dereferences the pointer unchecked, so the load happens before the manager is
    // handed out. Testing on every call rather than loading once in the static's construction is
    // what makes the next use after Reset() read the file again.
    if (!manager.config)
        manager.LoadGameConfig();
    return manager;
}

void GameConfigDataManager::Reset() {
    GameConfigDataManager& manager = Instance();
    // The manager gives up its ownership here, so references from Config() and pointers from
    // Group() or Level() must not be kept across a reset.
    manager.config.reset();
    manager.modeConfig = nullptr;
}

GameConfig& GameConfigDataManager::LoadGameConfig() {
    config = LoadData<GameConfig>(PathBase, true);
    // The default object also keeps the pointer set, so Instance() does not try the file again on
    // each call after a failed load; only Reset() or another LoadGameConfig() does.
    if (!config)
        config = std::make_shared<GameConfig>();
    // The old selection pointed into the configuration just replaced. It stays null until
    // LoadGameModeConfig selects a group again.
    modeConfig = nullptr;
    return *config;
}

const GameModeConfig* GameConfigDataManager::LoadGameModeConfig(const std::string& levelGroup) {
    if (const GameModeConfig* group = Config().Group(levelGroup))
        modeConfig = group;
    // May be the group selected earlier, so a result that is not null does not prove that the
    // requested group has an entry.
    return modeConfig;
}

bool GameConfigDataManager::TryGetCustomParameterForCurrentLevel(const std::string& name, std::string& value) {
    // Follows the gameplay settings at the moment of the call, independently of the group held in
    // modeConfig.
    return Instance().Config().TryGetCustomParameter(GameplaySettings::LevelGroup.Value(),
                                                     GameplaySettings::LevelName.Value(), name, value);
}

void Describe(engine::TypeBuilder<ScoringMode>& type) {
    type.Name("Holdvane.ScoringMode");
    type.Value("DefaultTime", ScoringMode::DefaultTime)
        .Value("ReversedTime", ScoringMode::ReversedTime)
        .Value("Drift", ScoringMode::Drift)
        .Value("Comfort", ScoringMode::Comfort);
}

void Describe(engine::TypeBuilder<TimeoutBehaviour>& type) {
    type.Name("Holdvane.TimeoutBehaviour");
    type.Value("DoNothing", TimeoutBehaviour::DoNothing).Value("EndGame", TimeoutBehaviour::EndGame);
}

void Describe(engine::TypeBuilder<TimeFlow>& type) {
    type.Name("Holdvane.TimeFlow");
    type.Value("Increase", TimeFlow::Increase).Value("Decrease", TimeFlow::Decrease);
}

} // namespace holdvane
