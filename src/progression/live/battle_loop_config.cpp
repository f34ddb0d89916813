/*
 * Registers the battle-loop settings, the chain's steps and the stored event with the reflection
 * system by field name, and picks the next event of the chain. The order list refers to settings
 * by id, so each new event takes two lookups: the stored step gives a position in the order, and
 * the id found there gives the settings that are copied into the event. The step lives in a
 * player-data property that the node binds lazily.
 */
#include "progression/live/battle_loop_config.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

void BattleLoopEventSettings::Describe(engine::TypeBuilder<BattleLoopEventSettings>& type) {
    type.Field("ID", &BattleLoopEventSettings::ID);
    type.Field("BattleType", &BattleLoopEventSettings::BattleType);
    type.Field("PointsRequired", &BattleLoopEventSettings::PointsRequired);
    type.Field("ResetTime", &BattleLoopEventSettings::ResetTime);
    type.Field("SkipCurrency", &BattleLoopEventSettings::SkipCurrency);
    type.Field("SkipTimeConfig", &BattleLoopEventSettings::SkipTimeConfig);
}

void BattleEventOrder::Describe(engine::TypeBuilder<BattleEventOrder>& type) {
    // The attribute is made without a node, so it offers no ids until its `config` is set.
    type.Field("eventID", &BattleEventOrder::eventID).With(BattleEventSelectorAttribute{});
}

void LeagueCrateReward::Describe(engine::TypeBuilder<LeagueCrateReward>& type) {
    type.Field("LeagueID", &LeagueCrateReward::LeagueID);
    type.Field("crateID", &LeagueCrateReward::crateID);
}

void BattleLoopEvent::Describe(engine::TypeBuilder<BattleLoopEvent>& type) {
    type.Field("settings", &BattleLoopEvent::settings);
    type.Field("stage", &BattleLoopEvent::stage);
    type.Field("TimerStartTime", &BattleLoopEvent::TimerStartTime);
    type.Field("TimeOutTarget", &BattleLoopEvent::TimeOutTarget);
    type.Field("TotalTimeSkipped", &BattleLoopEvent::TotalTimeSkipped);
}

void BattleLoopConfigNode::Describe(engine::TypeBuilder<BattleLoopConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("battleLoopEventSettings", &BattleLoopConfigNode::battleLoopEventSettings);
    type.Field("battleLoopEventOrder", &BattleLoopConfigNode::battleLoopEventOrder);
    type.Field("LeagueDMWinCrates", &BattleLoopConfigNode::LeagueDMWinCrates);
    type.Field("LeagueDMEventCrates", &BattleLoopConfigNode::LeagueDMEventCrates);
    type.Field("DeathMatchLeagueID", &BattleLoopConfigNode::DeathMatchLeagueID);
    type.Field("RacingLeagueID", &BattleLoopConfigNode::RacingLeagueID);
    type.Field("LMSLeagueID", &BattleLoopConfigNode::LMSLeagueID);
    type.Field("ScoreLeagueID", &BattleLoopConfigNode::ScoreLeagueID);
}

std::vector<std::string> BattleLoopConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const BattleLoopEventSettings& settings : battleLoopEventSettings)
        ids.push_back(settings.ID);
    return ids;
}

const BattleLoopEventSettings* BattleLoopConfigNode::GetEventSettingsByID(const std::string& id) const {
    // With duplicate ids the later entries can't be reached. The result points into the vector, so
    // it is valid only until that list changes.
    const auto found = std::ranges::find(battleLoopEventSettings, id, &BattleLoopEventSettings::ID);
    if (found != battleLoopEventSettings.end())
        return &*found;
    Log::Error("BATTLE EVENT ERROR: failed to find Battle Settings with id " + id);
    return battleLoopEventSettings.empty() ? nullptr : &battleLoopEventSettings.front();
}

BattleLoopEvent BattleLoopConfigNode::GetNextEvent() {
    // Binding is tried again on each call until `Core::Data` exists. Until then the step reads as
    // -1, so the chain yields its first event and records nothing.
    if (!lastEventIndex && Core::Data)
        lastEventIndex = Core::Data->GetProperty<std::int32_t>(std::string(LastEventIndexKey), -1,
                                                               Core::Data->CloudOrDefaultContainer());
    BattleLoopEvent event;
    // Must come before the modulo below, which would otherwise divide by zero; the stored step
    // stays as it was.
    if (battleLoopEventOrder.empty()) {
        Log::Error("BATTLE EVENT ERROR: the battle loop has no event order");
        return event;
    }
    const std::int32_t stored = lastEventIndex ? lastEventIndex->Value() : -1;
    // With three steps, a stored 2 gives 3 % 3 = 0, and a stored 7 left from a longer order gives
    // 8 % 3 = 2. The 64-bit sum keeps the largest stored value from overflowing.
    const auto count = static_cast<std::int32_t>(battleLoopEventOrder.size());
    // A negative stored step other than the first start's -1 cannot come from this code; it starts over too.
    const std::int32_t position = stored < 0 ? 0 : static_cast<std::int32_t>((std::int64_t{stored} + 1) % count);
    // Null leaves the event with its default settings, and the step still advances.
    if (const BattleLoopEventSettings* settings = GetEventSettingsByID(battleLoopEventOrder[position].eventID))
        event.settings = *settings;
    if (lastEventIndex)
        lastEventIndex->SetValue(position);
    return event;
}

std::string BattleLoopConfigNode::GetMachmakingID() const {
    // An id of "DM" gives "DM_4".
    return DeathMatchLeagueID + "_" + std::to_string(MatchmakingVersion);
}

} // namespace holdvane
