#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "foundation/modules/delayed_core_module.h"
#include "progression/live/battle_loop_config.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}
namespace QORVX {
struct PromotedToLeagueEventArgs;
}

namespace holdvane {

class LootCrate;
class TimerTracker;

/// Runs the endless chain of battle events and keeps the player's standing in the deathmatch league.
///
/// An event counts points of a store currency won in league battles; reaching them leaves a crate to claim; the
/// claim starts a reset wait (once-a-second countdown, shortened by a video or paid off), after which the next event
/// of the configured order begins. The running event is stored whole after every change. The league tier comes
/// from the game server when that framework is on, else from the number of cars owned.
class BattleLoopHandler : public Velmoran::DelayedCoreModule {
public:
    ~BattleLoopHandler() override {
        // A module dropped without being stopped must not be reached through a stale pointer.
        if (instance == this)
            instance = nullptr;
    }
    static constexpr std::string_view ActiveEventKey = "ActiveBattleEvent";
    static constexpr std::string_view LeaguePromotionKey = "LeaguePromotion";
    static constexpr std::string_view LeagueTierCacheKey = "LeagueTierCache";
    static constexpr std::string_view LeagueScoreKey = "CurrentLeagueScore";
    static constexpr std::string_view LastKnownEloKey = "LastKnownELO";
    static constexpr std::string_view WonLastLeagueGameKey = "WonLastLeagueGame";
    /// Owned cars that reach the reward tiers; the last one never makes a tier of its own.
    static constexpr std::array<int, 5> TierRequirements{10, 25, 40, 55, 70};

    static BattleLoopHandler* Instance() { return instance; }
    static inline std::shared_ptr<BattleLoopConfigNode> config;
    /// At start-up, when the stored event waits for its claim.
    static inline engine::Event<const BattleLoopEvent&> EventRewardAvailable;

    void Initialize() override;
    void Deinitialize() override;

    // The event chain.
    bool IsEventActive() const { return CurrentEvent.has_value(); }
    bool IsCurrentEventCompleted() const { return CurrentEvent && !CurrentEvent->IsInProgress(); }
    bool WasCurrentEventRewardClaimed() const { return CurrentEvent && CurrentEvent->IsRewardClaimed(); }
    bool IsTimerRunning() const { return timer != nullptr; }
    bool IsSkipForVideoPossible() const { return timer != nullptr; }
    bool IsSkipForCurrencyPossible() const;
    /// The count of the event's currency, at most the points required; 0 without an event.
    std::int64_t GetEventProgressValue() const;
    std::int32_t GetEventRequiredValue() const { return CurrentEvent ? CurrentEvent->settings.PointsRequired : 0; }
    /// The price of paying off the rest of the wait, at least 1 while one is due; `calculatedValue` gets the price
    /// before that floor.
    std::int32_t GetCurrencySkipCost(std::int32_t& calculatedValue) const;
    std::int32_t GetCurrencySkipCost() const {
        std::int32_t unused = 0;
        return GetCurrencySkipCost(unused);
    }
    std::shared_ptr<TimerTracker> GetTimer() const { return timer; }
    /// The crate of a completed event, once; the caller awards it. Null when there is nothing to claim.
    std::shared_ptr<LootCrate> ClaimEventReward();
    void SkipTimeForVideo();
    void SkipTimeForCurrency();
    void StopTimer();
    /// Adds points of the current event's currency; nothing without an event.
    static void AddBattleCurrency(std::int32_t amount = 3);
    static void SkipTimeForVideo2();
    static void SkipTimeForCurrency2();
    static void ClaimEventReward2();
    /// Raise the event of that name with the current event (nothing without one), or the static
    /// `EventRewardAvailable`.
    void OnEventStarted();
    void OnEventProgress();
    void OnEventCompleted();
    void OnEventRewardClaimed();
    void OnEventTimerStarted();
    void OnEventTimerFinished();
    void OnEventRewardAvailable();

    // The league.
    int GetCurrentLeague() const;
    std::int32_t GetLeagueScore() const;
    void SetLeagueScore(std::int32_t value);
    /// Score + 1000 per league + 1000.
    std::int32_t GetLeagueCombinedScore() const { return GetLeagueScore() + 1000 * GetCurrentLeague() + 1000; }
    bool HasWonLastLeagueGame() const;
    void SetHasWonLastLeagueGame(bool won);
    void CachePlayersELO();
    std::int32_t GetLeagueELOScore() const;
    /// Shows a pending promotion or demotion, then forgets it.
    void HandleLeaguePromotion();
    /// The crate of a league deathmatch win: the special event's while one runs.
    std::string GetDMLeagueAppropriateCrateForWin() const;
    std::optional<LeagueCrateReward> GetDMLeagueRewardAppropriateForEvent() const;
    void CheckTier();
    void RewardTierUpdate(int tier);
    int CarsToNextTier() const;
    bool IsMaxTier() const;
    /// Reports a finished online deathmatch room to the game server, once, and counts its result in the player's
    /// statistics.
    void ReportBattleQORVXScore();

    std::optional<BattleLoopEvent> CurrentEvent;

    engine::Event<const BattleLoopEvent&> EventStarted;
    /// After `EventStarted`, and after every change of the event currency's count.
    engine::Event<const BattleLoopEvent&> EventProgress;
    engine::Event<const BattleLoopEvent&> EventCompleted;
    engine::Event<const BattleLoopEvent&> EventRewardClaimed;
    engine::Event<const BattleLoopEvent&> EventTimerStarted;
    engine::Event<const BattleLoopEvent&> EventTimerFinished;
    engine::Event<int> RewardTierChanged;
    engine::Event<int> CarCountChanged;

    static void Describe(engine::TypeBuilder<BattleLoopHandler>& type);

private:
    void RestoreEvent(BattleLoopEvent event);
    void NewEvent();
    void StartEvent();
    void CompleteEvent();
    void SerializeEvent();
    void StartTimer();
    void TimerFinished();
    engine::Routine Track(std::shared_ptr<TimerTracker> tracker);
    void OnCurrencyCountChanged(const std::string& currencyID, std::int64_t count);
    void OnItemPurchased(const std::string& itemID);
    void OnPromotedToLeague(const QORVX::PromotedToLeagueEventArgs& args);
    /// The announcement and the new tier, stored and saved; shown at once when the menu is up.
    void ChangeLeague(int newLeague, int oldLeague);
    int CachedTier() const;

    static inline BattleLoopHandler* instance = nullptr;
    std::shared_ptr<TimerTracker> timer;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> EventProperty;
    std::shared_ptr<Velmoran::SmartProperty<std::optional<bool>>> AnnounceLeagePromotion;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> LeagueTierCache;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> CurrentLeagueScore;
    std::shared_ptr<Velmoran::SmartProperty<float>> LastKnownELO;
    std::shared_ptr<Velmoran::SmartProperty<bool>> WonLastLeagueGame;
    /// A league change heard before the promotion property was bound.
    std::optional<bool> earlyPromotionCall;
};

} // namespace holdvane
