/*
 * Builds the rules of a match in layers: fixed defaults first, then the parameters of the level
 * picked in `GameplaySettings`, then, online, the values read from the session. The manager does
 * this when its component is created and hands the results on to the car damage registry and the
 * drivetrain. Ahead of a match, `RulesOfNextMatch` builds the first two layers, and the peer with
 * state authority writes them into the session. The game mode is no part of a rules object: it
 * stays in `SessionManager`, and the defaults read it to choose the car count.
 */
#include "match/game_rules_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "garage/cars/car_sequence.h"
#include "match/difficulty.h"
#include "match/game_config.h"
#include "match/gameplay_settings.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace holdvane {

namespace {

/// A level parameter of the gameplay settings' level, read as a decimal integer.
std::optional<int> LevelInteger(const std::string& levelGroup, const std::string& levelName, const std::string& name) {
    std::string text;
    if (!GameConfigDataManager::Instance().Config().TryGetCustomParameter(levelGroup, levelName, name, text))
        return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must take up the whole text: "3" and "-1" pass, while "3 laps", "3.5", " 3",
    // "+3", an empty text and a number too big for an int are logged and count as not set. A
    // parameter that the level lacks is passed over without a log line.
    if (error != std::errc() || stop != end) {
        engine::LogWarning("The level parameter {} of {}/{} is not a whole number: \"{}\"", name, levelGroup, levelName,
                           text);
        return std::nullopt;
    }
    return value;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

/// Tested in this order: "Daily" before "Challenge", and "Score" before "Race".
constexpr std::pair<std::string_view, GameModeType> ModesByGroupName[] = {
    {"Daily", GameModeType::DailyChallenge},
    {"Challenge", GameModeType::Challenge},
    {"Score", GameModeType::Score},
    {"Race", GameModeType::Race},
    {"LastManStanding", GameModeType::LastManStanding},
    {"DeathMatch", GameModeType::DeathMatch},
    {"Freedrive", GameModeType::FreeDrive},
};

} // namespace

GameModeType GameRules::GetGameModeType() {
    return SessionManager::GameMode();
}

void GameRules::SetGameModeType(GameModeType type) {
    SessionManager::SetGameMode(type);
    engine::LogError("##### mode changed {}", engine::EnumName(type));
}

void GameRules::SetRelatedSettings() {
    const std::string& group = GameplaySettings::LevelGroup.Value();
    FallingKills = !Contains(group, "Tutorial");
    LivesLimit = 5;
    DeathThreshold = 0.4f;
    CarSequenceID = DefaultSequenceID;
    // One car for the last man standing, four for the other modes. This must stand before the
    // refresh, which takes the count as its upper bound, and after the sequence ID, which the
    // refresh looks up.
    carSequenceCount = GetGameModeType() == GameModeType::LastManStanding ? 1 : 4;
    RefreshCarSequenceCount();
    CarDamageManager::Init(DeathThreshold);
}

void GameRules::ApplyLevelOverrides(const std::string& levelGroup, const std::string& levelName) {
    // The time comes from the level data loaded last, adjusted to the chosen difficulty, and not
    // from a lookup by the two arguments. With no level data loaded, `TimeLimit` keeps its value.
    if (const auto& data = LevelDataManager::Instance().LastLoadedLevelData())
        TimeLimit = LevelSettingsModifierManager::Instance()
                        .ModifySettings(data->Settings, GameplaySettings::Difficulty.Value())
                        .TargetTime;
    // Laps and reset cost are written even when the level sets neither, falling back to 1 and -1,
    // so values from before the call do not survive it. Lives and the car sequence below change
    // only when the level names them.
    RaceLaps = LevelInteger(levelGroup, levelName, "RaceLaps").value_or(1);
    ResetBaseCost = LevelInteger(levelGroup, levelName, "ResetCost").value_or(-1);
    if (const auto lives = LevelInteger(levelGroup, levelName, "Lives"))
        LivesLimit = *lives;
    std::string sequence;
    if (GameConfigDataManager::Instance().Config().TryGetCustomParameter(levelGroup, levelName, "CarSequenceID",
                                                                         sequence))
        CarSequenceID = sequence;
    // Repeated because the level may have named another sequence, with another length, than the
    // one the defaults were capped by.
    RefreshCarSequenceCount();
    CarDamageManager::Init(DeathThreshold);
}

// Looks the level up on each call, so the answer follows the level picked at that moment and a
// level's own count wins over the stored one.
int GameRules::CarSequenceCount() const {
    if (const auto levelCount =
            LevelInteger(GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value(), "MaxCarCount"))
        return *levelCount;
    return carSequenceCount;
}

void GameRules::RefreshCarSequenceCount() {
    if (CarSequenceID.empty() || !Velmoran::Core::Config)
        return;
    const auto config = Velmoran::Core::Config->GetConfigNode<CarSequenceConfig>(CarSequenceConfig::ConfigKey);
    if (!config)
        return;
    // A count of 4 with a sequence of 3 cars becomes 3, while a sequence of 6 leaves it at 4.
    // Without a sequence ID, a configuration or a record of that ID, the count stays as it was.
    if (const CarSequenceData* record = config->GetData(CarSequenceID))
        carSequenceCount = std::min(CarSequenceCount(), record->Count);
}

void GameRules::UpdateGameModeBasedOnLevelGroup(bool upload) {
    const std::string& group = GameplaySettings::LevelGroup.Value();
    if (group.empty())
        return;
    for (const auto& [part, mode] : ModesByGroupName)
        if (Contains(group, part)) {
            SetGameModeType(mode);
            // Only the first match may count: a group such as "Single_DailyChallenge" also
            // contains "Challenge", which would replace the daily mode if the loop went on.
            break;
        }
    if (upload)
        GameRulesManager::UploadRules();
}

bool GameRules::IsGameplayEndless() const {
    return IsFreedrive() || Contains(GameplaySettings::LevelGroup.Value(), "Tutorial");
}

TimeFlow GameRules::GetTimeFlow() const {
    // Although const, this writes to the shared configuration, so code that reads the time flow
    // there gets the same direction as the caller.
    GameConfigDataManager::Instance().Config().TimeSettings.TimeFlow = TimeFlow::Decrease;
    return TimeFlow::Decrease;
}

std::vector<std::string> GameRules::GetGameModesList(bool includeEmpty) {
    std::vector<std::string> names;
    if (includeEmpty)
        names.emplace_back("None");
    // Walks the numbers from 0 up to that of `DailyChallenge`, so a mode numbered above it would
    // not be listed.
    for (int mode = 0; mode <= static_cast<int>(GameModeType::DailyChallenge); ++mode)
        names.emplace_back(engine::EnumName(static_cast<GameModeType>(mode)));
    return names;
}

std::shared_ptr<GameRules> GameRules::GetDefault() {
    auto rules = std::make_shared<GameRules>();
    rules->SetRelatedSettings();
    return rules;
}

void GameRules::Describe(engine::TypeBuilder<GameRules>& type) {
    type.Field("CarSequenceID", &GameRules::CarSequenceID);
    type.Field("LivesLimit", &GameRules::LivesLimit);
    type.Field("RaceLaps", &GameRules::RaceLaps);
    type.Field("ResetBaseCost", &GameRules::ResetBaseCost);
    type.Field("ResetPenalty", &GameRules::ResetPenalty);
    type.Field("DeathThreshold", &GameRules::DeathThreshold);
    type.Field("TimeLimit", &GameRules::TimeLimit);
    type.Field("DestructibleFloor", &GameRules::DestructibleFloor);
    type.Field("FallingKills", &GameRules::FallingKills);
    type.Field("carSequenceCount", &GameRules::carSequenceCount);
}

void GameRulesManager::UploadRules() {
    const auto session = SessionManager::Instance();
    // Peers without state authority leave here, so callers need not check who they are.
    if (!session || !session->HasStateAuthority())
        return;
    session->WriteRules(*RulesOfNextMatch());
}

// In a match this hands out the manager's own object, so a change made to it changes the running
// rules. Otherwise each call builds a new one, which also sets the car damage registry's threshold
// on the way.
std::shared_ptr<GameRules> GameRulesManager::RulesOfNextMatch() {
    if (const auto manager = Instance(); manager && manager->CurrentRules)
        return manager->CurrentRules;
    std::shared_ptr<GameRules> rules = GameRules::GetDefault();
    rules->ApplyLevelOverrides(GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value());
    return rules;
}

engine::Ref<GameRulesManager> GameRulesManager::Instance() {
    // The search runs only while no manager is registered; its result is kept for later calls.
    if (!instance)
        instance = engine::Scenes::FindComponent<GameRulesManager>();
    return instance;
}

void GameRulesManager::OnCreate() {
    // Registered first, so that code reached from the steps below finds this manager without a
    // scene search.
    instance = this;
    if (!CurrentRules) {
        CurrentRules = GameRules::GetDefault();
        // A battle or race started from the menu opened its session there, before these rules existed, so the
        // session could not hand them the picked level's laps and reset price: they take them here.
        if (Networking::OfflineOrSingle())
            CurrentRules->ApplyLevelOverrides(GameplaySettings::LevelGroup.Value(),
                                              GameplaySettings::LevelName.Value());
    }
    // Online the master wrote the level's rules into the session before it launched the match, and every peer plays
    // by those: this match's own defaults would give a race one lap whatever the level says.
    // The reset price is no session value: every peer plays the same level, and takes the price from it.
    if (const auto session = SessionManager::Instance();
        session && session->IsSpawned() && !Networking::OfflineOrSingle()) {
        session->ReadRules(*CurrentRules);
        // Set after the session's values are read, so that the level's price is the one that
        // stays; a level without "ResetCost" gives -1.
        CurrentRules->ResetBaseCost =
            LevelInteger(GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value(), "ResetCost")
                .value_or(-1);
    }
    // Needed here as well, since rules given by the scene do not pass through the defaults, which
    // would otherwise set the threshold. The mode is then taken from the level group without an
    // upload. Further down, the acceleration curve replaces the drivetrain's only if its value at
    // 0.5 is above zero, so a curve that is flat at zero changes nothing.
    CarDamageManager::Init(CurrentRules->DeathThreshold);
    CurrentRules->UpdateGameModeBasedOnLevelGroup(false);
    // The match's rules shape every car's extra push from here on.
    if (accelerationDistributionCurve.Evaluate(0.5f) >= std::numeric_limits<float>::min())
        Drivetrain::accelerationDistribution = accelerationDistributionCurve;
}

void GameRulesManager::OnDestroy() {
    // A newer manager may have registered itself before this one goes; its registration must then
    // stay.
    if (instance.Get() == this)
        instance = {};
}

void GameRulesManager::Describe(engine::TypeBuilder<GameRulesManager>& type) {
    type.Base<engine::Component>();
    type.Field("CurrentRules", &GameRulesManager::CurrentRules);
    type.Field("damageDistributionCurve", &GameRulesManager::damageDistributionCurve);
    type.Field("accelerationDistributionCurve", &GameRulesManager::accelerationDistributionCurve);
    type.Field("stabilizerDistributionCurve", &GameRulesManager::stabilizerDistributionCurve);
}

} // namespace holdvane
