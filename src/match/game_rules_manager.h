#pragma once

#include "engine/math/curve.h"
#include "engine/scene/component.h"
#include "match/game_mode_type.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace holdvane {

enum class TimeFlow : std::int32_t;

/// The rules of the current match: its mode, how many lives and cars a driver has, how many laps a race has, its
/// time limit, whether falling off the arena kills, what a reset costs and the share of its health at which a car
/// is destroyed. A match starts from the mode defaults (`SetRelatedSettings`) and then takes its level's parameters
/// (`ApplyLevelOverrides`), in that order, so that a level's own values win.
class GameRules {
public:
    /// The defaults every mode starts from; the car damage registry takes the death threshold from them.
    void SetRelatedSettings();
    /// The level's target time and its parameters "RaceLaps", "ResetCost", "Lives" and "CarSequenceID".
    void ApplyLevelOverrides(const std::string& levelGroup, const std::string& levelName);
    /// Caps the car count at the length of the configured sequence.
    void RefreshCarSequenceCount();
    /// The mode named in the group of the gameplay settings ("Single_DeathMatch"); a group that names none keeps
    /// the mode. With `upload` the level's rules go to the other peers.
    void UpdateGameModeBasedOnLevelGroup(bool upload);
    /// New rules with the defaults set.
    static std::shared_ptr<GameRules> GetDefault();

    /// The running game mode, as the session holds it (kept until a session exists).
    static GameModeType GetGameModeType();
    /// The same mode, read through the rules of the match.
    static GameModeType GetGameMode() { return GetGameModeType(); }
    /// Logged, as mode changes are rare and decide the whole match.
    static void SetGameModeType(GameModeType type);
    bool IsDailyChallenge() const { return GetGameModeType() == GameModeType::DailyChallenge; }
    bool IsFreedrive() const { return GetGameModeType() == GameModeType::FreeDrive; }
    /// Free driving and tutorials have no end.
    bool IsGameplayEndless() const;
    bool IsCarSequenceBased() const { return !CarSequenceID.empty() && CarSequenceCount() > 0; }
    /// Every match clock counts down; the configuration is made to agree.
    TimeFlow GetTimeFlow() const;
    /// The mode names in order, after "None" when `includeEmpty`.
    static std::vector<std::string> GetGameModesList(bool includeEmpty);

    /// The level's "MaxCarCount" when it sets one, else the rules' count.
    int CarSequenceCount() const;
    void SetCarSequenceCount(int count) { carSequenceCount = count; }

    /// The car sequence every match drives after the defaults.
    static constexpr const char* DefaultSequenceID = "DeathMatch";

    std::string CarSequenceID;
    int LivesLimit = 5;
    int RaceLaps = 1;
    /// -1 leaves the reset button's configured cost of the mode.
    int ResetBaseCost = 0;
    int ResetPenalty = 0;
    /// A car counts as destroyed once it has lost this share of its health.
    float DeathThreshold = 0.4f;
    float TimeLimit = 0; ///< s
    bool DestructibleFloor = false;
    bool FallingKills = true;

    static void Describe(engine::TypeBuilder<GameRules>& type);

private:
    int carSequenceCount = 0;
};

/// The match's rules and the curves that shape how the cars push, hit and steady themselves. One lives in a match
/// scene; outside a match there is none.
class GameRulesManager : public engine::Component {
public:
    /// The registered manager, else the first in the loaded scenes; null outside a match.
    static engine::Ref<GameRulesManager> Instance();
    static bool Exists() { return static_cast<bool>(instance); }
    /// Online, the master shares the level's laps, reset cost and lives through the session.
    static void UploadRules();
    /// The running match's rules; outside a match, those that the picked level will be played by, built as the
    /// match will build them. A line-up made before the match scene loads (a session's car records) reads these.
    static std::shared_ptr<GameRules> RulesOfNextMatch();

    /// Made with the defaults when the scene gives none.
    std::shared_ptr<GameRules> CurrentRules;
    /// Of a collision's head-on share, for the damage of a ram.
    engine::Curve damageDistributionCurve;
    /// Of the speed over the arcade top speed, for the extra push of every car.
    engine::Curve accelerationDistributionCurve;
    /// Of the time aloft, for a car's stabiliser after a stunt.
    engine::Curve stabilizerDistributionCurve;

    static void Describe(engine::TypeBuilder<GameRulesManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<GameRulesManager> instance;
};

} // namespace holdvane
