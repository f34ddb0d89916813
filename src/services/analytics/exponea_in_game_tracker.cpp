/*
 * Reports each level attempt to the analytics wrapper as a `level_start` and a `level_end` event.
 * The tracker follows the match managers: a loaded level opens an attempt, and finishing,
 * unloading or changing the level closes it. `isActive` marks the open attempt, and the places
 * that close one check it first, so an attempt is ended once. The reasons for a start, an end or a
 * failure travel through stored properties, which static calls from elsewhere in the game set
 * before the events are built. `startData` is kept for the whole attempt, since the end event
 * repeats it.
 */
#include "services/analytics/exponea_in_game_tracker.h"

#include "app/widgets/speed_unit_settings.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "garage/cars/car_sequence.h"
#include "hud/frame/hud_controller.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "services/analytics/exponea_wrapper.h"
#include "services/remoteconfig/remote_parameters.h"

#include <cmath>
#include <limits>

namespace ExponeaImplementation {

using Velmoran::Core;

namespace {

// Marks a HUD layout for the left hand; `GetStartData` cuts it off the layout's name.
constexpr std::string_view MirrorSuffix = "_Mirror";

/// A score or a duration that is not a finite number reports the lowest integer, as the CRM's readers expect.
std::int32_t ReportedInt(double value) {
    // Covers NaN and both infinities, none of which has a 32-bit integer value.
    if (!std::isfinite(value))
        return std::numeric_limits<std::int32_t>::min();
    return engine::ToInt(value);
}

template <class T>
std::shared_ptr<Velmoran::SmartProperty<T>> LocalProperty(const std::string& key, T defaultValue) {
    // Gives null while there is no data service, which is why `SetCause`, `Value` and the speed
    // unit check below all accept a missing property.
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<T>(key, std::move(defaultValue),
                                      Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
}

std::string SummaryName(holdvane::ResultSummary summary) {
    // Indexed by the enum's numeric value, so the order must follow `ResultSummary`: 1 gives
    // "Failed". A value past the end gives an empty string, and so does a negative one, which
    // turns into a huge index.
    static constexpr std::string_view names[] = {"InProgress", "Failed", "Finished"};
    const auto index = static_cast<std::size_t>(summary);
    return index < std::size(names) ? std::string(names[index]) : std::string();
}

std::string Value(const std::shared_ptr<Velmoran::SmartProperty<std::string>>& property) {
    return property ? property->Value() : std::string();
}

} // namespace

// Records

void LevelStartData::GetPriorityOne(CrmProperties& properties) const {
    properties.emplace_back("game_mode", game_mode);
    properties.emplace_back("steering_mode", steering_mode);
    properties.emplace_back("hand", hand);
    properties.emplace_back("car1_name", car1_name);
    properties.emplace_back("car2_name", car2_name);
    properties.emplace_back("car3_name", car3_name);
    properties.emplace_back("car4_name", car4_name);
    properties.emplace_back("start_cause", start_cause);
    // The names sent are not always the members' names: `map_type` carries `map_name` here, and
    // `level_duration` carries `mission_duration` in the end record.
    properties.emplace_back("map_type", map_name);
    properties.emplace_back("map_number", level_group);
    properties.emplace_back("level_number", level_number);
}

CrmProperties LevelStartData::GetParams() const {
    CrmProperties properties;
    GetPriorityOne(properties);
    GetPriorityTwo(properties);
    return properties;
}

void LevelEndData::GetPriorityOne(CrmProperties& properties) const {
    properties.emplace_back("result", result);
    properties.emplace_back("fail_cause", fail_cause);
    properties.emplace_back("result_points", result_points);
    properties.emplace_back("result_placement", result_placement);
    properties.emplace_back("level_duration", mission_duration);
    properties.emplace_back("damage_dealt", damageDealt);
    properties.emplace_back("damage_received", damageTaken);
    properties.emplace_back("player_kills", playerKills);
    properties.emplace_back("powerups_gathered", powerUps);
    properties.emplace_back("powerups_used", powerUpsUsed);
}

CrmProperties LevelEndData::GetParams(const LevelStartData& start) const {
    // The end event opens with the full set of start properties, so it can be read without its
    // start event. The list does not merge equal names: one used by both records would appear
    // twice.
    CrmProperties properties = start.GetParams();
    GetPriorityOne(properties);
    GetPriorityTwo(properties);
    return properties;
}

// Module

ExponeaInGameTracker::~ExponeaInGameTracker() {
    // Its handlers end with it. The module may outlive the match manager's events at exit, so it does not touch them
    // here; `Deinitialize` takes them off while they exist.
    if (instance == this)
        instance = nullptr;
}

void ExponeaInGameTracker::Initialize() {
    // Leaves before anything is bound, so `instance` stays unset and the static calls do nothing
    // until a later call gets through.
    if (DelayInit())
        return;
    instance = this;
    // Bound now so that the settings exist with their defaults; only the speed unit is reported.
    LocalProperty<bool>("carSteeringHand", false);
    mphSpeedUnit = holdvane::SpeedUnitSettings::Property();
    LocalProperty<bool>("carRotateWheelSteering", false);
    LocalProperty<bool>("carWheelSteering", false);
    LocalProperty<bool>("carButtonsSteering", true);
    LocalProperty<bool>("carTiltSteering", false);
    startCause = LocalProperty<std::string>("levelStartCause", "menu");
    endCause = LocalProperty<std::string>("levelEndCause", "win");
    failCause = LocalProperty<std::string>("levelFailCause", "");
    // Set outright, because the "menu" given above is only a default and the property may still
    // hold a cause from before.
    SetCause(startCause, "menu");
    // Every match manager, also one made before this module started, reports its level to the tracker.
    holdvane::GameManager::InstanceInit.Add(this, [this](holdvane::GameManager& manager) { SubscribeTo(manager); });
    if (const auto manager = holdvane::GameManager::Instance())
        SubscribeTo(*manager);
    SetIsInitialized(true);
}

// Takes the handlers off both the manager event and the current match. An attempt still open is
// not reported, and the static calls have no effect afterwards.
void ExponeaInGameTracker::Deinitialize() {
    holdvane::GameManager::InstanceInit.RemoveAll(this);
    if (const auto manager = holdvane::GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
        manager->GameFinished.RemoveAll(this);
    }
    // Cleared only when it is this tracker, so that another one that has taken over stays in
    // place.
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

void ExponeaInGameTracker::SubscribeTo(holdvane::GameManager& manager) {
    // Removed first, so that a manager reached twice reports each event once.
    manager.LevelLoaded.Remove(this, &ExponeaInGameTracker::OnLevelLoaded);
    manager.GameRestart.Remove(this, &ExponeaInGameTracker::OnGameRestart);
    manager.GameFinished.Remove(this, &ExponeaInGameTracker::OnGameFinished);
    manager.LevelLoaded.Add(this, &ExponeaInGameTracker::OnLevelLoaded);
    manager.GameRestart.Add(this, &ExponeaInGameTracker::OnGameRestart);
    manager.GameFinished.Add(this, &ExponeaInGameTracker::OnGameFinished);
}

void ExponeaInGameTracker::SetCause(const std::shared_ptr<Velmoran::SmartProperty<std::string>>& cause,
                                    const std::string& value) {
    if (cause)
        cause->SetValue(value);
}

// Static operations

void ExponeaInGameTracker::WillUnloadGame() {
    if (!instance)
        return;
    // The end cause has to be set before the event is built, as `GetEndData` reads it. The "menu"
    // below is for the next attempt; the closing event keeps the start cause already held in
    // `startData`.
    SetCause(instance->endCause, "quit");
    if (instance->isActive)
        instance->TrackEndLevelEvent();
    SetCause(instance->startCause, "menu");
}

void ExponeaInGameTracker::WillUnloadLevel() {
    if (instance && instance->isActive)
        instance->TrackEndLevelEvent();
}

void ExponeaInGameTracker::SetPlayersCarSequence(std::shared_ptr<holdvane::CarSequence> sequence) {
    if (!instance)
        return;
    // May be called repeatedly: subscribing again is harmless, as `SubscribeTo` removes the old
    // handlers first.
    instance->playersCars = std::move(sequence);
    if (const auto manager = holdvane::GameManager::Instance())
        instance->SubscribeTo(*manager);
}

void ExponeaInGameTracker::LevelChangedByPlayerMidGame() {
    // A level picked outside of gameplay is no change in mid-game and leaves the causes as they
    // are.
    if (!instance || !holdvane::LevelLoader::IsGameplayState())
        return;
    if (instance->isActive) {
        SetCause(instance->endCause, "changedInPauseMenu");
        instance->TrackEndLevelEvent();
    }
    // Set even when no attempt was open, so the level loaded next reports how it was chosen.
    SetCause(instance->startCause, "changedInPauseMenu");
}

void ExponeaInGameTracker::SummaryScreenNext() {
    if (instance)
        SetCause(instance->startCause, "summaryNext");
}

// Attempts

void ExponeaInGameTracker::TrackStartLevelEvent(const std::string& start_cause) {
    GetStartData(start_cause, false);
    // `GetEndData` only fills in a fail cause when there is none, so one left from the previous
    // attempt would be reported again for this one.
    SetCause(failCause, "");
    ExponeaWrapper::ExponeaCall("level_start", startData.GetParams());
    // Start of the time that `GetEndData` reports as the duration.
    timeStart = engine::Time::Now();
    isActive = true;
}

// Does not check `isActive` itself; the callers in this class do.
void ExponeaInGameTracker::TrackEndLevelEvent(const std::string& result) {
    // Must come before the event is sent: the player may have changed the controls or the speed
    // unit during the level, so these are read again while the rest of the start record stays.
    GetStartData({}, true);
    GetEndData(result);
    ExponeaWrapper::ExponeaCall("level_end", endData.GetParams(startData));
    // Closes the attempt, so that unloading a level after it has finished sends no second
    // `level_end`.
    isActive = false;
}

void ExponeaInGameTracker::GetStartData(const std::string& start_cause, bool regathering) {
    // Fixed at the start of an attempt. By its end the selection or the stored start cause may
    // already belong to the next level, so regathering skips this part.
    if (!regathering) {
        startData.game_mode = engine::EnumName(holdvane::GameRules::GetGameModeType());
        startData.start_cause = start_cause.empty() ? Value(startCause) : start_cause;
        startData.map_name = holdvane::GameplaySettings::SceneryName.Value();
        startData.level_number = holdvane::GameplaySettings::LevelNumber(holdvane::GameplaySettings::LevelName.Value());
        std::string* names[] = {&startData.car1_name, &startData.car2_name, &startData.car3_name, &startData.car4_name};
        std::size_t filled = 0;
        // Empty names are skipped and the others move up: "A", "", "B" gives car1 "A" and car2
        // "B". A fifth name is left out.
        if (playersCars)
            for (const std::string& car : playersCars->Cars)
                if (!car.empty() && filled < std::size(names))
                    *names[filled++] = car;
        // The record is reused, so slots not filled now would otherwise keep the cars of the
        // previous attempt.
        for (; filled < std::size(names); ++filled)
            names[filled]->clear();
    }
    std::string layout = holdvane::HUDController::CurrentLayout();
    // Without a current HUD layout, the steering variant from the remote parameters stands in.
    if (layout.empty())
        layout = holdvane::RemoteParametersUtility::GetSteeringVariant();
    // Splits the layout into hand and steering mode: "Wheel_Mirror" gives "left" and "Wheel",
    // plain "Wheel" gives "right" and "Wheel".
    const std::size_t mirror = layout.find(MirrorSuffix);
    startData.hand = mirror != std::string::npos ? "left" : "right";
    if (mirror != std::string::npos)
        layout.erase(mirror, MirrorSuffix.size());
    startData.steering_mode = layout;
    // The `||` binds before the `?:`, so a missing property reports "mph", just as a true one
    // does.
    startData.metrics = !mphSpeedUnit || mphSpeedUnit->Value() ? "mph" : "kmh";
}

void ExponeaInGameTracker::GetEndData(const std::string& result) {
    using holdvane::GameplayMonitor;
    // Without a result the counts of the previous attempt stay: the record is reused.
    const holdvane::GameModeResult* local =
        GameplayMonitor::Exists() ? GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity) : nullptr;
    if (local) {
        endData.result_placement = local->FinalPlace;
        endData.result_points = ReportedInt(local->SortingValue());
        const auto count = [local](const char* key) { return engine::ToInt(local->CollectedAmount(key)); };
        endData.damageDealt = count("DamageDealt");
        endData.damageTaken = count("DamageTaken");
        endData.playerKills = count("KillingBlow");
        endData.powerUps = count("PowerUp");
        endData.powerUpsUsed = count("PowerUpUsed");
    }
    // The sources in order of rank: the caller's result, the monitor's summary, the stored end
    // cause, then "Finished". With "quit" stored and a summary of "Failed", "Failed" is sent;
    // without a monitor result, "quit" is.
    if (!result.empty()) {
        endData.result = result;
    } else {
        endData.result = "Finished";
        if (const std::string stored = Value(endCause); !stored.empty())
            endData.result = stored;
        if (local)
            endData.result = SummaryName(local->Summary);
    }
    // Overrides even a result given by the caller. Leaving early ranks before a lost connection,
    // and a fail cause that was set during the attempt is kept in both cases.
    if (local && local->LeftEarly()) {
        if (Value(failCause).empty())
            SetCause(failCause, "leftBeforeFinish");
        endData.result = "Failed";
    } else if (local && local->Disconnected) {
        if (Value(failCause).empty())
            SetCause(failCause, "disconnected");
        endData.result = "Failed";
    }
    if (Value(failCause).empty())
        SetCause(failCause, "outOfTime");
    // Read back from the property, so it is empty when there is no property to hold the cause.
    endData.fail_cause = Value(failCause);
    // Cut to whole units, not rounded: 83.9 is reported as 83.
    endData.mission_duration = ReportedInt(std::trunc(engine::Time::Now() - timeStart));
}

// Match events

void ExponeaInGameTracker::OnLevelLoaded() {
    TrackStartLevelEvent();
}

void ExponeaInGameTracker::OnGameRestart() {
    // Sends nothing itself: the causes are picked up by the events that follow.
    SetCause(startCause, "restart");
    SetCause(endCause, "restart");
    if (!Core::Data)
        return;
    // One counter per level group: for a group "City" the key is "City_tries". It starts at 0 and
    // goes up on restarts, so the first attempt is not counted and the first restart writes 1.
    const std::string key = holdvane::GameplaySettings::LevelGroup.Value() + "_tries";
    if (const auto tries = Core::Data->GetProperty<std::int32_t>(key, 0, Core::Data->CloudOrDefaultContainer()))
        tries->SetValue(tries->Value() + 1);
}

void ExponeaInGameTracker::OnGameFinished() {
    // An attempt already closed, for instance by a level change in the pause menu, is not reported
    // again.
    if (isActive)
        TrackEndLevelEvent();
}

void ExponeaInGameTracker::Describe(engine::TypeBuilder<ExponeaInGameTracker>& type) {
    type.Name("ExponeaImplementation.ExponeaInGameTracker");
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace ExponeaImplementation
