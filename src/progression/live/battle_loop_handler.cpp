/*
 * Drives the battle event from stage to stage, tracks the league tier and turns finished battles
 * into statistics and server reports. Control moves mostly through callbacks: CurrencyCountChanged
 * completes an event, ClaimEventReward opens the wait, the Track coroutine counts it down, and
 * TimerFinished leads through NewEvent back to StartEvent. Those steps share CurrentEvent, which
 * SerializeEvent stores, and `timer`, which marks the one countdown in force. Initialize must bind
 * EventProperty before it restores or starts an event, because SerializeEvent does nothing without
 * it. League changes from the server and from car purchases meet in ChangeLeague, while
 * ReportBattleQORVXScore is a separate path fed by the referee.
 */
#include "progression/live/battle_loop_handler.h"

#include "app/states/menu_state.h"
#include "async/client/client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/qorvx_requests.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/game_mode_progression.h"
#include "match/game_rules_manager.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/live/battle_event_widgets.h"
#include "progression/live/features.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_event_module.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "store/video_skip_time.h"
#include "tutorial/tutorial_handler.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using namespace Velmoran;
using engine::DateTime;
using engine::TimeSpan;

namespace {

/// Owned cars as the analytics module counts them, or counted here while it does not run.
int OwnedCars() {
    if (auto* analytics = ExponeaImplementation::ExponeaWrapper::Instance())
        return analytics->GetRefreshedCarCount();
    return GameModeProgression::OwnedCarCount();
}

/// Who won a stake battle: the pot lies between the two friends alone, so the bots that fill the room do not count,
/// and a friend who left before the end loses to the one who stayed.
QORVX::EloWinner StakeWinner(GameplayMonitor& referee) {
    // The local result is used below without a null check; RecordBattleResult has already returned
    // if there is none.
    const GameModeResult* mine = referee.GetResult(GameplayMonitor::LocalEntity);
    const GameModeResult* rival = nullptr;
    for (const GameModeResult* other : referee.GetResults()) {
        const auto& entity = other ? other->Entity() : nullptr;
        // Keeps the best placed player entity other than the local one, where a lower FinalPlace
        // is better; on equal places the first one found stays.
        if (other && other != mine && entity && entity->IsPlayer() && (!rival || other->FinalPlace < rival->FinalPlace))
            rival = other;
    }
    // Tested before the rival's leaving, so if both friends left early the local player loses.
    if (mine->LeftEarly())
        return QORVX::EloWinner::Opponent;
    // With bots in places 1 and 2, the local player third and the friend fifth, this is still a
    // win, because 3 < 5 and the bots were never considered. A missing rival counts as a win too.
    if (!rival || rival->LeftEarly() || mine->FinalPlace < rival->FinalPlace)
        return QORVX::EloWinner::Player;
    return mine->FinalPlace == rival->FinalPlace ? QORVX::EloWinner::Draw : QORVX::EloWinner::Opponent;
}

/// Counts the local player's result in the player's own statistics, which the profile shows and which go to the
/// server with the player's data: a win for first place alone, a draw for a first place shared, a loss otherwise.
void RecordBattleResult(GameplayMonitor& referee) {
    const GameModeResult* mine = referee.GetResult(GameplayMonitor::LocalEntity);
    if (!mine)
        return;
    const auto results = referee.GetResults();
    // Only another entry in first place matters here; a tie further down is a loss anyway, since
    // `lost` is tested before `shared`.
    const bool shared = std::ranges::any_of(
        results, [mine](const GameModeResult* other) { return other && other != mine && other->FinalPlace == 1; });
    // Leaving early turns even a first place into a loss.
    const bool lost = mine->FinalPlace != 1 || mine->LeftEarly();
    const QORVX::EloWinner winner = lost     ? QORVX::EloWinner::Opponent
                                    : shared ? QORVX::EloWinner::Draw
                                             : QORVX::EloWinner::Player;
    // A stake battle settles its pot, and counts the result in the statistics with it.
    const bool opponentLeft = std::ranges::any_of(
        results, [mine](const GameModeResult* other) { return other && other != mine && other->LeftEarly(); });
    // The local player's own exit takes precedence when several participants left.
    const QORVX::RageQuit quit = mine->LeftEarly() ? QORVX::RageQuit::Player
                                 : opponentLeft    ? QORVX::RageQuit::Opponent
                                                   : QORVX::RageQuit::None;
    if (QORVX::BettingManager::isStakeBattle && QORVX::BettingManager::SettleStakeBattle(StakeWinner(referee), quit))
        return;
    if (QORVX::BettingManager::SettleStakeBattle(winner, quit))
        return;
    // Reached only when no settlement above returned true, so a result counted with the pot is not
    // counted a second time.
    if (winner == QORVX::EloWinner::Opponent)
        QORVX::BettingStatistics::Lose();
    else if (winner == QORVX::EloWinner::Draw)
        QORVX::BettingStatistics::Draw(true);
    else
        QORVX::BettingStatistics::Win();
}

} // namespace

void BattleLoopHandler::Describe(engine::TypeBuilder<BattleLoopHandler>& type) {
    type.Base<DelayedCoreModule>();
    // Initialize subscribes to Core::Store and NewEvent resets its currencies, hence the wait for
    // the store service.
    type.Attribute(InitializeAfterServices{{"OstivStore.StoreService"}});
    // The registered commands are static and look the handler up through `instance`, so they do
    // nothing while no handler is set.
    type.Command("ClaimEventReward2", &BattleLoopHandler::ClaimEventReward2);
    type.Command("SkipTimeForCurrency2", &BattleLoopHandler::SkipTimeForCurrency2);
    type.Command("AddBattleCurrency", &BattleLoopHandler::AddBattleCurrency);
}

void BattleLoopHandler::Initialize() {
    if (DelayInit())
        return;
    instance = this;
    config =
        Core::Config ? Core::Config->GetConfigNode<BattleLoopConfigNode>(BattleLoopConfigNode::ConfigKey) : nullptr;
    // An empty config stands in for a missing one, because NewEvent and the crate lookups
    // dereference `config` unchecked.
    if (!config)
        config = std::make_shared<BattleLoopConfigNode>();
    // Exactly one source may move the league. With the server framework on, purchases are not
    // listened to, so the car count cannot overwrite the server's tier.
    if (Features::State(Features::QORVXID))
        QORVX::Betting::PromotedToLeague.Add(this, &BattleLoopHandler::OnPromotedToLeague);
    else if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &BattleLoopHandler::OnItemPurchased);

    CurrentLeagueScore = StoredProgressProperty<std::int32_t>(std::string(LeagueScoreKey), 0);
    EventProperty = StoredProgressProperty<std::string>(std::string(ActiveEventKey), std::string());
    LastKnownELO = StoredProgressProperty<float>(std::string(LastKnownEloKey), 0);
    WonLastLeagueGame = StoredProgressProperty<bool>(std::string(WonLastLeagueGameKey), false);

    bool restored = false;
    if (!EventProperty->Value().empty()) {
        try {
            // `restored` is set only after RestoreEvent returns, so an exception thrown while the
            // event is being resumed also ends in a new event, just like unreadable text.
            RestoreEvent(ObjectSerializer::Deserialize<BattleLoopEvent>(EventProperty->Value()));
            restored = true;
        } catch (const std::exception& error) {
            // The old event's progress is lost; a new one starts.
            Log::Info(std::string("Battle Event: the stored event cannot be read: ") + error.what());
        }
    }
    // Also the path of a first start, when the stored text is empty.
    if (!restored)
        NewEvent();

    AnnounceLeagePromotion = StoredProgressProperty<std::optional<bool>>(std::string(LeaguePromotionKey), std::nullopt);
    LeagueTierCache = StoredProgressProperty<std::int32_t>(std::string(LeagueTierCacheKey), 0);
    // A league change that came before the property existed was parked in earlyPromotionCall;
    // handing it over here lets the next HandleLeaguePromotion show it.
    if (earlyPromotionCall) {
        AnnounceLeagePromotion->SetValue(earlyPromotionCall);
        earlyPromotionCall.reset();
    }
    SetIsInitialized(true);
}

void BattleLoopHandler::Deinitialize() {
    // Stored first, while the event and its property are still in place.
    SerializeEvent();
    QORVX::Betting::PromotedToLeague.RemoveAll(this);
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->CurrencyCountChanged.RemoveAll(this);
    }
    // A Track loop still running compares its tracker with `timer` and leaves once they differ.
    timer.reset();
    // Another handler may have registered itself meanwhile; its pointer must stay.
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

// The event chain.

void BattleLoopHandler::RestoreEvent(BattleLoopEvent event) {
    CurrentEvent = std::move(event);
    switch (CurrentEvent->stage) {
    case BattleEventStage::InProgress:
        // GetEventProgressValue is capped at PointsRequired, so "not less" means the goal is
        // reached. The balance can already be full although the stored stage still says
        // InProgress; the event then goes straight to its claim.
        if (GetEventProgressValue() < CurrentEvent->settings.PointsRequired)
            StartEvent();
        else
            CompleteEvent();
        break;
    case BattleEventStage::ClaimReward: OnEventRewardAvailable(); break;
    case BattleEventStage::Timer: {
        // With instant events on, a stored wait is not resumed: it ends here and the next event
        // starts.
        if (Features::State(Features::InstantBattleEventID)) {
            TimerFinished();
            break;
        }
        // The countdown runs again only once a server time has come, and at most once for this event.
        const DateTime target = CurrentEvent->TimeOutTarget;
        // Shared by all copies of the callback, so only the first matching answer acts, even if
        // the callback is invoked again.
        auto used = std::make_shared<bool>(false);
        ServerTimeHandler::RequestServerTime(*this, [this, target, used](DateTime now) {
            if (*used || !CurrentEvent || CurrentEvent->TimeOutTarget != target)
                return;
            *used = true;
            if (CurrentEvent->stage != BattleEventStage::Timer)
                return;
            // Skipped time is not part of this test; Track adds it. With the target at 12:00, now
            // 11:50 and 15 minutes skipped, the timer starts, and its first tick reaches 12:05 and
            // finishes the wait.
            if (now > target) {
                TimerFinished();
            } else {
                // Track measures elapsed time from its own start, so the start time has to be
                // moved to now; with the old one, the time spent away would be missing from the
                // countdown.
                CurrentEvent->TimerStartTime = now;
                StartTimer();
            }
        });
        break;
    }
    case BattleEventStage::Idle: StartEvent(); break;
    }
}

void BattleLoopHandler::NewEvent() {
    Log::Error("Battle Event: NewEvent");
    Log::Info("Battle Event: Reset Currencies");
    // Balances are cleared before StartEvent raises its first progress, so the new event reports
    // zero and points left from an earlier event of the same currency cannot complete it.
    if (Core::Store)
        for (const BattleLoopEventSettings& settings : config->battleLoopEventSettings)
            Core::Store->SetCurrencyCount(settings.BattleType, 0);
    CurrentEvent = config->GetNextEvent();
    StartEvent();
    // Stored after StartEvent, so the saved copy already has the InProgress stage.
    SerializeEvent();
}

void BattleLoopHandler::StartEvent() {
    CurrentEvent->stage = BattleEventStage::InProgress;
    if (Core::Store) {
        // StartEvent runs again for every event in the chain on the same handler. Without the
        // removal, subscriptions would pile up and each count change would be handled several
        // times.
        Core::Store->CurrencyCountChanged.RemoveAll(this);
        Core::Store->CurrencyCountChanged.Add(this, &BattleLoopHandler::OnCurrencyCountChanged);
    }
    OnEventStarted();
    OnEventProgress();
}

void BattleLoopHandler::OnCurrencyCountChanged(const std::string& currencyID, std::int64_t count) {
    if (!CurrentEvent || currencyID != CurrentEvent->settings.BattleType)
        return;
    // The stage test keeps further points from completing the event twice. With 10 points
    // required, a jump from 9 to 12 completes it, and a later 13 only raises progress.
    if (CurrentEvent->IsInProgress() && count >= CurrentEvent->settings.PointsRequired)
        CompleteEvent();
    // Raised after a completion, so progress listeners already see the ClaimReward stage, and the
    // save that follows contains it.
    OnEventProgress();
    SerializeEvent();
}

void BattleLoopHandler::CompleteEvent() {
    CurrentEvent->stage = BattleEventStage::ClaimReward;
    OnEventCompleted();
}

void BattleLoopHandler::SerializeEvent() {
    // There is nothing to write before Initialize has bound the property or while no event exists.
    if (!CurrentEvent || !EventProperty)
        return;
    EventProperty->SetValue(ObjectSerializer::Serialize(*CurrentEvent));
    SaveStoredProperty(ActiveEventKey);
}

std::int64_t BattleLoopHandler::GetEventProgressValue() const {
    if (!CurrentEvent || !Core::Store)
        return 0;
    // A balance of 12 with 10 required is shown as 10. The type is spelled out because std::min
    // needs both arguments to have the same one.
    return std::min<std::int64_t>(Core::Store->GetCurrencyCount(CurrentEvent->settings.BattleType),
                                  CurrentEvent->settings.PointsRequired);
}

std::shared_ptr<LootCrate> BattleLoopHandler::ClaimEventReward() {
    if (!CurrentEvent || !CurrentEvent->IsCompleted() || CurrentEvent->IsRewardClaimed())
        return nullptr;
    // The stage changes and is stored before the crate is looked up, so a restart right after the
    // claim resumes the wait instead of offering the reward again.
    CurrentEvent->stage = BattleEventStage::Timer;
    CurrentEvent->TimerStartTime = DateTime::Now();
    // The device clock gives a provisional target that the server's time may replace below. With a
    // ResetTime of 30, a claim at 12:00 ends at 12:30.
    CurrentEvent->TimeOutTarget =
        CurrentEvent->TimerStartTime + TimeSpan::FromMinutes(CurrentEvent->settings.ResetTime);
    SerializeEvent();

    if (Features::State(Features::InstantBattleEventID)) {
        TimerFinished();
    } else {
        const DateTime claimed = CurrentEvent->TimeOutTarget;
        auto used = std::make_shared<bool>(false);
        // When the server time is known, this runs inside the request, before the countdown starts.
        ServerTimeHandler::RequestServerTime(*this, [this, claimed, used](DateTime now) {
            if (*used || !CurrentEvent || CurrentEvent->TimeOutTarget != claimed)
                return;
            *used = true;
            // Start and target move together, so the wait keeps its full ResetTime whatever the
            // device clock said. TotalTimeSkipped is left alone, which preserves a skip made
            // before the answer came.
            CurrentEvent->TimerStartTime = now;
            CurrentEvent->TimeOutTarget = now + TimeSpan::FromMinutes(CurrentEvent->settings.ResetTime);
            SerializeEvent();
        });
        StartTimer();
    }
    OnEventRewardClaimed();

    if (const auto reward = GetDMLeagueRewardAppropriateForEvent())
        return LootHandler::GetLootCrate(reward->crateID, 1.0f, 1);
    Log::Error("ERROR: Didn't get appropriate League Event reward crate");
    // The claim is already used up here, so a league without a configured crate falls back to the
    // first one.
    return LootHandler::GetLootCrateByIndex(0, 1.0f, 1);
}

void BattleLoopHandler::StartTimer() {
    CurrentEvent->stage = BattleEventStage::Timer;
    // A fresh tracker also retires any earlier countdown: its loop holds the old tracker and stops
    // at the comparison.
    timer = std::make_shared<TimerTracker>();
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(Track(timer));
    OnEventTimerStarted();
}

engine::Routine BattleLoopHandler::Track(std::shared_ptr<TimerTracker> tracker) {
    // The parameter is held by value in the coroutine, so the tracker outlives a reset of `timer`.
    // Elapsed time comes from the engine's clock, not from DateTime::Now, so changing the device's
    // time during the wait does not move the countdown.
    const double start = engine::Time::Realtime();
    for (;;) {
        // A tracker that is no longer the current one belongs to a wait that has ended another way.
        if (tracker != timer)
            co_return;
        // StopTimer is only looked at here, between ticks, so a paid or requested stop takes
        // effect within about a second.
        if (!CurrentEvent || tracker->StopTimer) {
            TimerFinished();
            co_return;
        }
        co_await engine::Seconds(1);
        if (tracker != timer || !CurrentEvent)
            continue;
        const TimeSpan elapsed = TimeSpan::FromSeconds(std::trunc(engine::Time::Realtime() - start));
        // Started at 12:00 with 10 minutes skipped and 300 seconds elapsed, the wait has reached
        // 12:15; with a target of 12:30, 15 minutes remain.
        const DateTime reached = CurrentEvent->TimerStartTime + CurrentEvent->TotalTimeSkipped + elapsed;
        tracker->UpdateTimer(CurrentEvent->TimeOutTarget - reached);
        // Strictly later than the target: at exact equality the remaining time is zero, and the
        // wait ends on the next tick.
        if (reached > CurrentEvent->TimeOutTarget) {
            TimerFinished();
            // TimerFinished has already replaced the event, so the loop must not touch it again.
            co_return;
        }
    }
}

void BattleLoopHandler::TimerFinished() {
    // Reset first, so listeners of the event below find IsTimerRunning false. They still receive
    // the old event, because NewEvent replaces it only afterwards.
    timer.reset();
    OnEventTimerFinished();
    NewEvent();
}

void BattleLoopHandler::OnEventStarted() {
    if (CurrentEvent)
        EventStarted.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventProgress() {
    if (CurrentEvent)
        EventProgress.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventCompleted() {
    if (CurrentEvent)
        EventCompleted.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventRewardClaimed() {
    if (CurrentEvent)
        EventRewardClaimed.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventTimerStarted() {
    if (CurrentEvent)
        EventTimerStarted.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventTimerFinished() {
    if (CurrentEvent)
        EventTimerFinished.Raise(*CurrentEvent);
}
void BattleLoopHandler::OnEventRewardAvailable() {
    if (CurrentEvent)
        EventRewardAvailable.Raise(*CurrentEvent);
}

void BattleLoopHandler::SkipTimeForVideo() {
    if (!CurrentEvent || !timer)
        return;
    const auto minutes = static_cast<int>(VideoSkipTime::GetSkipTime(CurrentEvent->settings.SkipTimeConfig));
    // The skip is added up separately instead of moving TimeOutTarget, because pending server time
    // answers recognise their wait by that target. Track picks the sum up on its next tick, and
    // storing it carries the skip over a restart.
    CurrentEvent->TotalTimeSkipped = CurrentEvent->TotalTimeSkipped + TimeSpan::FromMinutes(minutes);
    SerializeEvent();
}

std::int32_t BattleLoopHandler::GetCurrencySkipCost(std::int32_t& calculatedValue) const {
    calculatedValue = 0;
    // A remaining time of zero gives a price of 0, not the floor of 1.
    if (!CurrentEvent || !timer || timer->value.ticks == 0)
        return 0;
    const float perMinute = VideoSkipTime::GetSkipTimePerMinuteCost(CurrentEvent->settings.SkipTimeConfig);
    // The added minute charges for a started one: 12.5 minutes left become 13. At 0.5 per minute
    // that is 6.5, cut to 6. With 30 seconds left it is 1 minute and 0.5, so calculatedValue is 0
    // and the returned price is 1.
    const auto minutes = static_cast<std::int32_t>(timer->value.TotalMinutes() + 1);
    const auto cost = static_cast<std::int32_t>(perMinute * static_cast<float>(minutes));
    calculatedValue = cost;
    return cost > 1 ? cost : 1;
}

bool BattleLoopHandler::IsSkipForCurrencyPossible() const {
    return timer && CurrentEvent && Core::Store &&
           Core::Store->GetCurrencyCount(CurrentEvent->settings.SkipCurrency) > GetCurrencySkipCost();
}

void BattleLoopHandler::SkipTimeForCurrency() {
    if (!CurrentEvent)
        return;
    // A successful payment only raises the flag. Track sees it on its next pass and calls
    // TimerFinished there, so the next event has not begun when this returns.
    if (CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(CurrentEvent->settings.SkipCurrency,
                                                               GetCurrencySkipCost(), "") &&
        timer)
        timer->StopTimer = true;
}

void BattleLoopHandler::StopTimer() {
    if (timer)
        timer->StopTimer = true;
}

void BattleLoopHandler::AddBattleCurrency(std::int32_t amount) {
    if (instance && instance->CurrentEvent && Core::Store)
        Core::Store->AddCurrency(instance->CurrentEvent->settings.BattleType, amount);
}

void BattleLoopHandler::SkipTimeForVideo2() {
    if (instance)
        instance->SkipTimeForVideo();
}

void BattleLoopHandler::SkipTimeForCurrency2() {
    if (instance)
        instance->SkipTimeForCurrency();
}

void BattleLoopHandler::ClaimEventReward2() {
    if (!instance)
        return;
    // The claim starts the reset wait, so a crate not awarded here would be lost for good.
    const auto crate = instance->ClaimEventReward();
    if (!crate) {
        Log::Error("Crate was null");
        return;
    }
    // Set before the award, so the source is in place while AwardCrate runs.
    ExponeaImplementation::ExponeaWrapper::SetCrateSource(ExponeaImplementation::CrateSources::BattleEvent);
    if (LootHandler::Instance)
        LootHandler::Instance->AwardCrate(crate->crateID);
}

// The league.

int BattleLoopHandler::CachedTier() const {
    // Reads as tier 0 until Initialize has bound the property, which happens after the stored
    // event is restored.
    return LeagueTierCache ? LeagueTierCache->Value() : 0;
}

int BattleLoopHandler::GetCurrentLeague() const {
    // The demo flag wins over the debug flag, and both override any cached or server tier.
    if (Features::State(Features::DemoID))
        return 0;
    if (Features::State(Features::DebugID))
        return 1;
    const int cached = CachedTier();
    // With the server framework on and no tier cached yet, the server's league counts once the framework has started.
    if (Features::State(Features::QORVXID) && cached < 0 && QORVX::MultiplayerState::isInitialized)
        return QORVX::PlayerProfile::league();
    return cached;
}

std::int32_t BattleLoopHandler::GetLeagueScore() const {
    return CurrentLeagueScore ? CurrentLeagueScore->Value() : 0;
}

void BattleLoopHandler::SetLeagueScore(std::int32_t value) {
    // A score set before Initialize has bound the property is dropped.
    if (!CurrentLeagueScore)
        return;
    CurrentLeagueScore->SetValue(value);
    SaveStoredProperty(LeagueScoreKey);
}

bool BattleLoopHandler::HasWonLastLeagueGame() const {
    return WonLastLeagueGame && WonLastLeagueGame->Value();
}

void BattleLoopHandler::SetHasWonLastLeagueGame(bool won) {
    if (WonLastLeagueGame)
        WonLastLeagueGame->SetValue(won);
}

void BattleLoopHandler::CachePlayersELO() {
    QORVX::Client* client = QORVX::Client::Instance();
    if (!QORVX::MultiplayerState::isInitialized || !client) {
        // Once the client has started; it stays subscribed for later starts too.
        QORVX::QORVXHandler::Initialized.Remove(this, &BattleLoopHandler::CachePlayersELO);
        QORVX::QORVXHandler::Initialized.Add(this, &BattleLoopHandler::CachePlayersELO);
        return;
    }
    const std::string category = config ? config->DeathMatchLeagueID : std::string();
    // The module lives as long as the framework, so the answer can reach it through the instance.
    client->requestQueue.Add(QORVX::QORVXRequests::GetHighscores(
        [](const QORVX::GetRankingsArgs& answer) {
            // An answer that carries no ranking for the player leaves the last known score as it
            // was.
            if (BattleLoopHandler* battles = Instance(); battles && battles->LastKnownELO && answer.userRanking) {
                battles->LastKnownELO->SetValue(answer.userRanking->score);
                SaveStoredProperty(LastKnownEloKey);
            }
        },
        category, "0", "0", false, false));
}

std::int32_t BattleLoopHandler::GetLeagueELOScore() const {
    // Cut toward zero, not rounded: 1234.9 gives 1234.
    return LastKnownELO ? static_cast<std::int32_t>(std::trunc(LastKnownELO->Value())) : 0;
}

void BattleLoopHandler::OnPromotedToLeague(const QORVX::PromotedToLeagueEventArgs& args) {
    // A change reported during the tutorial is dropped: it is neither cached nor announced.
    if (!TutorialHandler::TutorialCompleted() || args.newLeague == args.oldLeague)
        return;
    ChangeLeague(args.newLeague, args.oldLeague);
}

void BattleLoopHandler::ChangeLeague(int newLeague, int oldLeague) {
    // Equal leagues would count as a demotion, so both callers rule them out first. From 2 to 3
    // gives true, from 3 to 2 false.
    const bool promotion = oldLeague < newLeague;
    if (AnnounceLeagePromotion)
        AnnounceLeagePromotion->SetValue(promotion);
    else
        earlyPromotionCall = promotion;
    if (LeagueTierCache)
        LeagueTierCache->SetValue(newLeague);
    SaveStoredProperty(LeaguePromotionKey);
    SaveStoredProperty(LeagueTierCacheKey);
    // Comes last, because the popup reads the new league from CachedTier.
    if (MenuState::MenuLoaded())
        HandleLeaguePromotion();
}

void BattleLoopHandler::HandleLeaguePromotion() {
    // Tests whether an announcement is pending, not its direction: a stored false is a demotion
    // and still gets shown, while an empty value means there is nothing to show.
    if (!AnnounceLeagePromotion || !AnnounceLeagePromotion->Value())
        return;
    if (auto* ui = UI::UIService::Current())
        if (auto* popup = dynamic_cast<NewLeaguePopup*>(ui->GetWindow("NewLeaguePopup")))
            popup->Show(*AnnounceLeagePromotion->Value(), CachedTier());
    AnnounceLeagePromotion->SetValue(std::nullopt);
}

std::string BattleLoopHandler::GetDMLeagueAppropriateCrateForWin() const {
    // A special event without a crate of its own falls through to the league's crate; an empty
    // result means the config lists none for this league.
    if (const auto* events = SpecialEventModule::Instance())
        if (const SpecialEventData* event = events->GetEventData(); event && !event->crateID.empty())
            return event->crateID;
    const int league = GetCurrentLeague();
    for (const LeagueCrateReward& reward : config->LeagueDMWinCrates)
        if (reward.LeagueID == league)
            return reward.crateID;
    return {};
}

std::optional<LeagueCrateReward> BattleLoopHandler::GetDMLeagueRewardAppropriateForEvent() const {
    const int league = GetCurrentLeague();
    for (const LeagueCrateReward& reward : config->LeagueDMEventCrates)
        if (reward.LeagueID == league)
            return reward;
    return std::nullopt;
}

void BattleLoopHandler::OnItemPurchased(const std::string& itemID) {
    if (itemID.find("vehicle") == std::string::npos)
        return;
    // This frame's count may predate the purchase.
    if (auto* analytics = ExponeaImplementation::ExponeaWrapper::Instance())
        analytics->UpdateCarCount();
    // Needs the refreshed count above, since OwnedCars asks the analytics module whenever it runs.
    CheckTier();
    CarCountChanged.Raise(OwnedCars());
}

void BattleLoopHandler::CheckTier() {
    const int count = OwnedCars();
    int tier = 0;
    // Counts the requirements met: 27 cars pass 10 and 25, so the tier is 2.
    while (tier < static_cast<int>(TierRequirements.size()) && count >= TierRequirements[tier])
        ++tier;
    // With 70 cars all five requirements are met, and the result is cut from 5 to 4, the highest
    // tier.
    RewardTierUpdate(std::min(tier, static_cast<int>(TierRequirements.size()) - 1));
}

void BattleLoopHandler::RewardTierUpdate(int tier) {
    if (!TutorialHandler::TutorialCompleted() || tier == CachedTier())
        return;
    // Listeners of the event below can already read the new tier, because ChangeLeague caches it
    // first.
    ChangeLeague(tier, CachedTier());
    RewardTierChanged.Raise(tier);
}

bool BattleLoopHandler::IsMaxTier() const {
    // The highest tier is 4, reached with 55 cars.
    return CachedTier() >= static_cast<int>(TierRequirements.size()) - 1;
}

int BattleLoopHandler::CarsToNextTier() const {
    if (IsMaxTier())
        return 0;
    // The current tier is also the index of the next requirement: in tier 1 with 18 cars it is 25
    // - 18 = 7. The early return above keeps the highest tier from asking for a requirement it
    // never needs.
    return TierRequirements[std::clamp<std::size_t>(CachedTier(), 0, TierRequirements.size() - 1)] - OwnedCars();
}

void BattleLoopHandler::ReportBattleQORVXScore() {
    // A friend's challenge meets in a room of its own, which the server did not fill, but its stake is settled all
    // the same.
    const bool serverRoom = MultiplayerInitVoxel::QORVXGame();
    if (!serverRoom && !QORVX::BettingManager::isStakeBattle)
        return;
    // Other game modes report nothing and only give up the room below.
    if (GameRules::GetGameModeType() == GameModeType::DeathMatch) {
        // Without a referee, or before it knows the player, there is nothing to report yet; the room stays ours.
        if (!GameplayMonitor::Exists())
            return;
        const engine::Ref<GameplayMonitor> referee = GameplayMonitor::Instance();
        // Returning before the flag is cleared lets a later call try again once the result exists.
        if (!referee->GetResult(GameplayMonitor::LocalEntity))
            return;
        RecordBattleResult(*referee);
        // A friend's room was counted above but has no server room to report to, so the request is
        // sent for server rooms only.
        if (serverRoom && referee->CanSendResults())
            if (QORVX::Client* client = QORVX::Client::Instance())
                client->requestQueue.Add(QORVX::QORVXRequests::ReportRoomScore(
                    [] {}, MultiplayerInitVoxel::QORVXRoomID(), referee->ResultsToQORVXResults(),
                    config ? std::optional(config->GetMachmakingID()) : std::nullopt));
    }
    // This makes the report happen once: for a server room without a stake, the next call stops at
    // the first check.
    MultiplayerInitVoxel::SetQORVXGame(false);
}

} // namespace holdvane
