#pragma once

#include "engine/math/date_time.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// One configured battle event: collect `PointsRequired` of the store currency `BattleType` in league battles, get
/// a crate, then wait `ResetTime` before the next event. The initialisers are the values of a field that the
/// configuration leaves out.
struct BattleLoopEventSettings {
    std::string ID;
    std::string BattleType = "BattlePoints";
    std::int32_t PointsRequired = 7;
    std::int32_t ResetTime = 240; ///< minutes
    std::string SkipCurrency = "Stars";
    /// Key of the rewarded-video time-skip entry that gives the minutes a video skips and the price of a minute.
    std::string SkipTimeConfig;

    static void Describe(engine::TypeBuilder<BattleLoopEventSettings>& type);
};

/// A step of the event chain: an event id; one id may come several times.
struct BattleEventOrder {
    std::string eventID;
    static void Describe(engine::TypeBuilder<BattleEventOrder>& type);
};

/// The crate of one league tier (0 is the first league).
struct LeagueCrateReward {
    std::int32_t LeagueID = 0;
    std::string crateID;
    static void Describe(engine::TypeBuilder<LeagueCrateReward>& type);
};

/// Only forward: Idle lasts while the event is created; a stored event is in one of the other three.
enum class BattleEventStage { Idle = 0, InProgress = 1, ClaimReward = 2, Timer = 3 };

/// The running event, stored whole in the player's data: its fields and their order are part of saved games. The
/// settings are a copy taken when the event was made, so a configuration update reaches only the next event.
struct BattleLoopEvent {
    BattleLoopEventSettings settings;
    BattleEventStage stage = BattleEventStage::Idle;
    /// Start of the reset wait, moved to "now" each time the wait is tracked anew.
    engine::DateTime TimerStartTime{};
    /// End of the reset wait: the claim time plus `ResetTime` minutes.
    engine::DateTime TimeOutTarget{};
    /// Skipped by rewarded videos during the wait.
    engine::TimeSpan TotalTimeSkipped{};

    bool IsInProgress() const { return stage == BattleEventStage::InProgress; }
    /// The points were reached: the reward waits, or was claimed.
    bool IsCompleted() const { return stage == BattleEventStage::ClaimReward || stage == BattleEventStage::Timer; }
    bool IsRewardClaimed() const { return stage == BattleEventStage::Timer; }

    static void Describe(engine::TypeBuilder<BattleLoopEvent>& type);
};

/// The chain of battle events and the league crates, from the configuration file; the lists must not be empty.
class BattleLoopConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_BattleLoopSettings";
    static constexpr std::string_view DefaultFileName = "BattleLoopSettingsConfig";
    static constexpr std::string_view LastEventIndexKey = "LastBattleEventIndex";
    /// Part of the matchmaking id; not configured.
    static constexpr std::int32_t MatchmakingVersion = 4;
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<BattleLoopEventSettings> battleLoopEventSettings;
    std::vector<BattleEventOrder> battleLoopEventOrder;
    std::vector<LeagueCrateReward> LeagueDMWinCrates;
    std::vector<LeagueCrateReward> LeagueDMEventCrates;
    /// The deathmatch league's ranking category on the game server.
    std::string DeathMatchLeagueID;
    /// Configured for the other modes; the game does not read them.
    std::string RacingLeagueID, LMSLeagueID, ScoreLeagueID;

    std::vector<std::string> GetAllIDs() const;
    /// The first entry with that id; the first entry of all, with an error, when none has it. Null only when the
    /// list is empty.
    const BattleLoopEventSettings* GetEventSettingsByID(const std::string& id) const;
    /// A new event (stage Idle) for the next step of the order, which wraps; the step is stored in the player's
    /// progress without a save of its own. An empty order gives an event with default settings.
    BattleLoopEvent GetNextEvent();
    /// `DeathMatchLeagueID` "_" `MatchmakingVersion`: the rating category of the league's reports.
    std::string GetMachmakingID() const;

    static void Describe(engine::TypeBuilder<BattleLoopConfigNode>& type);

private:
    /// The stored step, bound on first use.
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> lastEventIndex;
};

/// Marks a field whose value is one of the configured battle events' ids, for the authoring tools.
struct BattleEventSelectorAttribute : Velmoran::SelectorAttribute {
    /// The node whose events are offered; with none set the list is empty.
    std::shared_ptr<BattleLoopConfigNode> config;
    std::vector<std::string> Elements() const { return config ? config->GetAllIDs() : std::vector<std::string>{}; }
};

} // namespace holdvane
