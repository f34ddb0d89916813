#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "services/analytics/crm_sdk.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {
class CarSequence;
class GameManager;
} // namespace holdvane

namespace ExponeaImplementation {

/// What a level attempt started with.
struct LevelStartData {
    std::string game_mode;
    std::string steering_mode;
    std::string hand;
    std::string metrics; ///< "mph" or "kmh"; gathered, not reported
    std::string car1_name;
    std::string car2_name;
    std::string car3_name;
    std::string car4_name;
    std::string start_cause;
    std::string map_name;
    std::int32_t level_group = 0; ///< reported, but nothing fills it
    std::int32_t level_number = 0;
    std::int32_t mission_attempts = 0; ///< neither filled nor reported

    /// The "level_start" properties.
    CrmProperties GetParams() const;
    void GetPriorityOne(CrmProperties& properties) const;
    void GetPriorityTwo(CrmProperties&) const {}
};

/// How a level attempt ended.
struct LevelEndData {
    std::string result;
    std::string fail_cause;
    std::int32_t result_points = 0;
    std::int32_t result_placement = 0;
    std::int32_t mission_duration = 0; ///< whole seconds
    std::int32_t damageDealt = 0;
    std::int32_t damageTaken = 0;
    std::int32_t playerKills = 0;
    std::int32_t powerUps = 0;
    std::int32_t powerUpsUsed = 0;

    /// The start's properties followed by the end's.
    CrmProperties GetParams(const LevelStartData& startData) const;
    void GetPriorityOne(CrmProperties& properties) const;
    void GetPriorityTwo(CrmProperties&) const {}
};

/// Reports one "level_start" and one "level_end" per level attempt, with what started and what ended it. The causes
/// are stored, so that an attempt ended by leaving the app still says why on the next run.
class ExponeaInGameTracker : public Velmoran::DelayedCoreModule {
public:
    ~ExponeaInGameTracker() override;
    /// The initialised tracker, or null. The static operations below do nothing without one.
    static ExponeaInGameTracker* Instance() { return instance; }

    void Initialize() override;
    void Deinitialize() override;

    /// The gameplay state unloads: the attempt ends as "quit", and the next one starts from the menu.
    static void WillUnloadGame();
    /// A level restarts or another one loads.
    static void WillUnloadLevel();
    /// The cars that the player takes into the match, for the start event. Also makes sure that the running match's
    /// events reach the tracker.
    static void SetPlayersCarSequence(std::shared_ptr<holdvane::CarSequence> sequence);
    /// A level picked on the world map during a match.
    static void LevelChangedByPlayerMidGame();
    static void SummaryScreenNext();

    /// Opens an attempt; an empty cause takes the stored one.
    void TrackStartLevelEvent(const std::string& start_cause = {});
    /// Closes the open attempt; an empty result is worked out from the local player's result.
    void TrackEndLevelEvent(const std::string& result = {});
    /// `regathering` only refreshes the steering fields, which the player may change during the attempt.
    void GetStartData(const std::string& start_cause, bool regathering);
    void GetEndData(const std::string& result);

    bool IsActive() const { return isActive; }
    const LevelStartData& StartData() const { return startData; }
    const LevelEndData& EndData() const { return endData; }

    /// The stored causes; null before initialisation. The referee sets the fail cause "outOfLives".
    const std::shared_ptr<Velmoran::SmartProperty<std::string>>& StartCause() const { return startCause; }
    const std::shared_ptr<Velmoran::SmartProperty<std::string>>& EndCause() const { return endCause; }
    const std::shared_ptr<Velmoran::SmartProperty<std::string>>& FailCause() const { return failCause; }

    static void Describe(engine::TypeBuilder<ExponeaInGameTracker>& type);

private:
    void SubscribeTo(holdvane::GameManager& manager);
    void OnLevelLoaded();
    void OnGameRestart();
    void OnGameFinished();
    static void SetCause(const std::shared_ptr<Velmoran::SmartProperty<std::string>>& cause, const std::string& value);

    bool isActive = false;
    float timeStart = 0; ///< s of game time
    LevelStartData startData;
    LevelEndData endData;
    std::shared_ptr<holdvane::CarSequence> playersCars;
    std::shared_ptr<Velmoran::SmartProperty<bool>> mphSpeedUnit;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> startCause;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> endCause;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> failCause;

    static inline ExponeaInGameTracker* instance = nullptr;
};

} // namespace ExponeaImplementation
