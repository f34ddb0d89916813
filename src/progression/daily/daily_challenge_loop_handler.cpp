/*
 * Follows the daily challenge from the level the server names to the popup that announces a
 * placement. RefreshDailyChallenge matches the server's ID with the configuration and sets
 * `current`; launching, reporting and the rank query call it first, so that they act on the
 * present day. The day's best and reported scores are stored properties that start again when the
 * day's key changes. Rewards from the server are stored as announcements and then shown one by
 * one. Initialize creates the properties and listens to the client, and until then the methods
 * that use a property find it null and do without.
 */
#include "progression/daily/daily_challenge_loop_handler.h"

#include "ads/policy/interstitial_behaviour.h"
#include "app/states/menu_state.h"
#include "async/client/client.h"
#include "async/client/data_records.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_requests.h"
#include "data/properties/value_codecs.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "match/game_rules_commands.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_popup.h"
#include "progression/daily/daily_challenge_widgets.h"
#include "progression/records/achievements.h"
#include "tutorial/tutorial_handler.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"

#include <limits>

namespace holdvane {

using Velmoran::CloudProperty;
using Velmoran::Core;
using Velmoran::Log;
using Velmoran::SaveStoredProperty;

namespace {

// Each key serves twice, to open its property in Initialize and to save it after a change, so both
// places must use the same constant.
constexpr std::string_view CurrencyKey = "DailyChallengeCurrency";
constexpr std::string_view ReportedKey = "DailyChallengeScoreReported";
constexpr std::string_view LastPlayedKey = "LastDailyPlayed";
constexpr std::string_view WorldAnnouncementKey = "AnnounceWorldReward";
constexpr std::string_view CountryAnnouncementKey = "AnnounceCountryReward";

/// The last reason a refresh found no challenge. The menu asks every second, so one reason is logged once in a row.
std::string& LastRefreshProblem() {
    static std::string problem;
    return problem;
}

/// A client that is not running is an error; a server that names no day is only noted.
void RefreshProblem(const std::string& problem, bool error = false) {
    // Only the latest text is compared: the problems A, A, B, A in a row write three lines.
    if (LastRefreshProblem() == problem)
        return;
    LastRefreshProblem() = problem;
    if (error)
        Log::Error(problem);
    else
        Log::Info(problem);
}

} // namespace

// The check leaves `instance` alone when another handler has taken the place since.
DailyChallengeLoopHandler::~DailyChallengeLoopHandler() {
    if (instance == this)
        instance = nullptr;
}

void DailyChallengeLoopHandler::Initialize() {
    // When the start is put off, nothing below has run, so the properties may still be null; that
    // is why their users test them.
    if (DelayInit())
        return;
    instance = this;
    // Without a configuration `config` is null: no challenge is then found and no reward counts as
    // a daily one.
    config = Core::Config
                 ? Core::Config->GetConfigNode<DailyChallengeLoopConfigNode>(DailyChallengeLoopConfigNode::ConfigKey)
                 : nullptr;
    current = nullptr;
    // The text is static and outlives a handler, so it is cleared to let a new start log its first
    // problem again.
    LastRefreshProblem().clear();
    announceWorldReward = CloudProperty<std::shared_ptr<RewardData>>(WorldAnnouncementKey, nullptr);
    announceCountryReward = CloudProperty<std::shared_ptr<RewardData>>(CountryAnnouncementKey, nullptr);
    dailyCurrency = CloudProperty<float>(CurrencyKey, 0.f);
    dailyScoreReported = CloudProperty<float>(ReportedKey, 0.f);
    lastDailyPlayed = CloudProperty<std::string>(LastPlayedKey, {});
    // A client started anew later is listened to as well; the same one only once.
    QORVX::Client::Initialized.Add(this, &DailyChallengeLoopHandler::Subscribe);
    // The client may have started before this handler listened for it, in which case the event
    // above has already passed.
    if (QORVX::MultiplayerState::isInitialized)
        Subscribe();
    SetIsInitialized(true);
}

void DailyChallengeLoopHandler::Deinitialize() {
    SetIsInitialized(false);
    QORVX::Client::Initialized.Remove(this, &DailyChallengeLoopHandler::Subscribe);
    if (instance == this)
        instance = nullptr;
}

void DailyChallengeLoopHandler::Subscribe() {
    QORVX::Client* client = QORVX::Client::Instance();
    // Subscribe can run both from Initialize and from the event. Without this check the same
    // client would get a second listener, and each reward would be handled twice.
    if (!client || subscribedClient.Get() == client)
        return;
    Log::Error("QORVX.MultiplayerState.weeklyMode: " + QORVX::MultiplayerState::dayMode);
    subscribedClient = client;
    client->RewardReceived.Add(this, [this](const std::vector<QORVX::Reward>& rewards) { OnRewardsReceived(rewards); });
}

// Today's challenge.

void DailyChallengeLoopHandler::RefreshDailyChallenge() {
    // Cleared first, so that each early return below leaves no challenge; it is set again only
    // when the configuration has the day's ID.
    current = nullptr;
    // A day set by DebugSetDailyChallenge stands in for a running client.
    if (!QORVX::MultiplayerState::isInitialized && !debugDay) {
        RefreshProblem("QORVXHandler is not initialized, can't start daily challenge", true);
        return;
    }
    const std::string& id = QORVX::MultiplayerState::dayMode;
    if (id.empty()) {
        RefreshProblem("Challenge ID is empty, can't start daily challenge");
        return;
    }
    // The list is searched here and not through FindChallengeByID, which writes an error line on
    // each miss, while a refresh may come every second.
    if (config)
        for (const auto& settings : config->levelsList)
            if (settings && settings->ID() == id) {
                current = settings;
                break;
            }
    if (!current) {
        // The missing ID itself is kept as the last problem, so it is reported once in a row.
        // FindChallengeByID is called just for its error line, and its result is not used.
        if (LastRefreshProblem() != id) {
            LastRefreshProblem() = id;
            if (config)
                config->FindChallengeByID(id);
            Log::Error(id + " not found the Daily Challenge Config, can't start daily challenge");
        }
        return;
    }
    // After a good refresh, a problem that comes back is logged anew.
    LastRefreshProblem().clear();
    // The server's levels come round again: the day's number tells a later day of the same level from today.
    const std::string day = id + "@" + std::to_string(QORVX::MultiplayerState::day());
    // For level "a/b" on day 12 the key is "a/b@12". Should the level return on day 15, "a/b@15"
    // differs and both scores start from 0 again, while further refreshes on that day find the
    // same key and change nothing.
    if (lastDailyPlayed && lastDailyPlayed->Value() != day) {
        // A new day's challenge: yesterday's best and report no longer count.
        if (dailyCurrency)
            dailyCurrency->SetValue(0);
        if (dailyScoreReported)
            dailyScoreReported->SetValue(0);
        lastDailyPlayed->SetValue(day);
        SaveStoredProperty(CurrencyKey);
        SaveStoredProperty(ReportedKey);
        SaveStoredProperty(LastPlayedKey);
    }
}

// More than a query: the refresh may move the handler to a new day and reset the stored scores.
bool DailyChallengeLoopHandler::IsDailyChallengeActive() {
    RefreshDailyChallenge();
    return current != nullptr;
}

std::string DailyChallengeLoopHandler::TryGetDailyChallengeID() {
    RefreshDailyChallenge();
    return current ? current->ID() : std::string();
}

std::int32_t DailyChallengeLoopHandler::TryGetDailyTimeLeft() {
    // The result 0 can mean that there is no challenge as well as that its time is up.
    return IsDailyChallengeActive() ? QORVX::MultiplayerState::remainingDayTime() : 0;
}

void DailyChallengeLoopHandler::DebugSetDailyChallenge(std::string id) {
    // The flag lets the refresh pass without a client. The ID goes into the shared multiplayer
    // state, where the next refresh reads it like one from the server, and it must name a
    // configured level to be found.
    debugDay = true;
    QORVX::MultiplayerState::dayMode = std::move(id);
    QORVX::MultiplayerState::SetRemainingDayTime(6 * 3600);
}

// Progress and reports.

float DailyChallengeLoopHandler::DailyCurrency() {
    return dailyCurrency ? dailyCurrency->Value() : 0.f;
}

void DailyChallengeLoopHandler::SetDailyCurrency(float value) {
    if (!dailyCurrency)
        return;
    // The smallest positive normal float, about 1.2e-38, and not the most negative one. The test
    // below thus asks whether the best rises from zero to above zero, which counts a participation
    // at the first positive result after a reset and not at later improvements.
    constexpr float tiny = std::numeric_limits<float>::min();
    if (value > tiny && dailyCurrency->Value() < tiny)
        AchievementsHandler::UpdateMenuAchievements(VoxelAchievements::AchievementMenu::DailyChallengesParticipatedIn,
                                                    1);
    // The value replaces the old one without a comparison, so the caller decides whether it is
    // better.
    dailyCurrency->SetValue(value);
}

// The refresh comes first because the day may have turned during the match; a result of another
// level must not become today's best.
void DailyChallengeLoopHandler::SetDailyCurrency(float value, const std::string& playedLevel) {
    RefreshDailyChallenge();
    if (current && current->ID() == playedLevel)
        SetDailyCurrency(value);
    else
        Log::InfoFormat("The daily best {0} of {1} is not kept: it is not today's challenge", value, playedLevel);
}

float DailyChallengeLoopHandler::DailyScoreReported() {
    return dailyScoreReported ? dailyScoreReported->Value() : 0.f;
}

// For callers that do not name a level: the value is taken to belong to today's challenge.
void DailyChallengeLoopHandler::SetDailyScoreReported(float value) {
    RefreshDailyChallenge();
    if (current)
        ReportDailyScore(value, current->ID());
}

void DailyChallengeLoopHandler::ReportDailyScore(float value, const std::string& playedLevel) {
    RefreshDailyChallenge();
    if (!current || current->ID() != playedLevel) {
        // The day turned, or the server forgot its challenge, while the match ran: the score belongs to no
        // challenge that is open now.
        Log::InfoFormat("The daily score {0} of {1} is not reported: today's challenge is '{2}'", value, playedLevel,
                        current ? current->ID() : std::string());
        return;
    }
    // Only a strictly better value goes on: with 12.75 reported, another 12.75 stops here and 12.9
    // is sent. As a new day starts from 0, a result of 0 is not sent.
    if (!dailyScoreReported || value <= dailyScoreReported->Value())
        return;
    QORVX::Client* client = QORVX::Client::Instance();
    if (!client) {
        // Kept unreported, so that the next better run of the day still reaches the server.
        Log::Info("The daily score is not reported: the game server's client is not running");
        return;
    }
    const auto request = client->ReportScore(value, std::string(), std::nullopt, current->ID(), false);
    if (!request)
        return; // the client holds as good a score of this level, sent or on its way
    // The score is the day's reported one only once the server has it: a report that fails, or that a reset of the
    // client's queue drops, leaves the day's reported score as it was, so that the next run sends its score again.
    const std::string day = lastDailyPlayed ? lastDailyPlayed->Value() : std::string();
    // The answer may come after the day has turned, so the callback carries the day's key as it
    // was at sending. It captures no `this`, which works because OnScoreReported is static, as are
    // the refresh and the properties it uses.
    request->RequestSucceeded.Add([value, day] { OnScoreReported(value, day); });
    request->RequestFailed.Add([value] {
        Log::InfoFormat("The daily score {0} did not reach the server; the next run of the day sends its own", value);
    });
}

void DailyChallengeLoopHandler::OnScoreReported(float value, const std::string& day) {
    // Refreshing first brings lastDailyPlayed up to date; otherwise a late answer could be
    // compared with the key of the day before and be accepted.
    RefreshDailyChallenge();
    if (!dailyScoreReported || !lastDailyPlayed || lastDailyPlayed->Value() != day)
        return; // a score of a day that has ended since
    // Two reports can be under way at once and be answered in either order: once 20 is confirmed,
    // a later answer for 15 must not lower it.
    if (value <= dailyScoreReported->Value())
        return;
    dailyScoreReported->SetValue(value);
    SaveStoredProperty(ReportedKey);
}

// The callback runs before this method returns when there is no challenge or no client, and
// otherwise when the ranking arrives, so a caller must be ready for both.
void DailyChallengeLoopHandler::GetDailyRankDisplayValue(std::function<void(const std::string&)> callback, bool world) {
    if (!callback)
        return;
    const std::string id = TryGetDailyChallengeID();
    QORVX::Client* client = QORVX::Client::Instance();
    if (id.empty() || !client) {
        callback(std::string(NoRank));
        return;
    }
    // The inner lambda copies `callback`, because this method has returned by the time the answer
    // comes. An answer without a ranking for the user gives NoRank.
    client->requestQueue.Add(QORVX::QORVXRequests::GetChallenges(
        [callback](const QORVX::GetRankingsArgs& answer) {
            callback(answer.userRanking ? std::to_string(answer.userRanking->rank) : std::string(NoRank));
        },
        std::string("0"), std::string("0"), !world, id));
}

// Launching.

void DailyChallengeLoopHandler::TryLaunchDailyChallenge() {
    RefreshDailyChallenge();
    if (!current)
        return;
    // The interstitial's end, or its absence, launches the level, once.
    InterstitialBehaviour::TryPlayInterstitial([challenge = current](bool) { Launch(challenge); });
}

// The challenge is the one held since the launch was asked for, so a refresh during the
// interstitial that changes or clears `current` does not alter the level. It must not be null,
// which TryLaunchDailyChallenge has checked.
void DailyChallengeLoopHandler::Launch(std::shared_ptr<DailyChallengeSettings> challenge) {
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* leaderboards = ui->GetWindow("BasicLeaderboardsWindow"))
            leaderboards->Drop();
    VoxelLevel::World::Hide();
    // Back from the match, the menu opens on the challenges again.
    VoxelLevel::WorldFrame::IsChallenge = true;
    // Game type, mode and level are all chosen before LoadLevel, which comes last so that the load
    // starts with them in place.
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    GameRulesCommands::SetGameModeTypeToDailyChallenge();
    challenge->level.Use();
    LevelLoader::LoadLevel();
}

// Server rewards.

void DailyChallengeLoopHandler::OnRewardsReceived(std::span<const QORVX::Reward> rewards) {
    if (!TutorialHandler::TutorialCompleted()) {
        Log::Info("The server's rewards are dropped: the tutorial is not completed");
        return;
    }
    for (std::size_t index = 0; index < rewards.size(); ++index) {
        const QORVX::Reward& reward = rewards[index];
        // An entry without data is skipped by itself, and the rest of the list is still handled.
        if (!reward.info) {
            Log::Error(std::to_string(index) + " REWARD ERROR - empty data");
            continue;
        }
        const QORVX::RewardInfo& info = *reward.info;
        const std::string scope = info.scope.value_or("");
        Log::Info("REWARD INFO: rank " + std::to_string(info.rank) + " / scope " + scope);
        // League and other rewards also come this way; only a placement in a daily level is this module's.
        const bool daily =
            config && info.category && std::ranges::any_of(config->levelsList, [&](const auto& settings) {
                return settings && settings->ID() == *info.category;
            });
        if (daily) {
            // Any scope other than "global", a missing one included, counts as the country
            // ranking.
            const bool world = scope == "global";
            if (const ChallengeEventRewards* table =
                    config->FindRewards(world ? DailyChallengeLoopConfigNode::WorldRewardsID
                                              : DailyChallengeLoopConfigNode::CountryRewardsID)) {
                const std::size_t tier = table->TierOfRank(info.rank);
                Log::Info("country rank " + std::to_string(info.rank));
                Log::Info("country reward tier " + std::to_string(tier));
                // A rank beyond the last threshold gives the table's size as its tier: place 500
                // in a table that ends at 100 is logged but not announced.
                if (tier < table->challengeRewards.size())
                    Announce(world, info.rank, tier);
            }
        }
    }
    // Shown once the whole list is in, so that the world's popup comes first whatever the order of the list.
    if (MenuState::MenuLoaded())
        HandleDailyReward();
}

// Stores the placement and does not show it, so that it can wait until the menu is ready. Each
// ranking has one slot, and a newer placement takes the place of one still waiting there.
void DailyChallengeLoopHandler::Announce(bool world, std::int32_t rank, std::size_t tier) {
    const auto& announcement = world ? announceWorldReward : announceCountryReward;
    if (!announcement)
        return;
    announcement->SetValue(std::make_shared<RewardData>(RewardData{world, rank, static_cast<std::int32_t>(tier)}));
    SaveStoredProperty(world ? WorldAnnouncementKey : CountryAnnouncementKey);
    Log::Info(std::string(world ? "ADDED WORLD REWARD: rank " : "ADDED COUNTRY REWARD: rank ") + std::to_string(rank) +
              " / tier " + std::to_string(tier));
}

// Null means that no announcement waits or that the properties do not exist yet.
std::shared_ptr<DailyChallengeLoopHandler::RewardData> DailyChallengeLoopHandler::AnnouncedWorldReward() const {
    return announceWorldReward ? announceWorldReward->Value() : nullptr;
}

std::shared_ptr<DailyChallengeLoopHandler::RewardData> DailyChallengeLoopHandler::AnnouncedCountryReward() const {
    return announceCountryReward ? announceCountryReward->Value() : nullptr;
}

void DailyChallengeLoopHandler::HandleDailyReward() {
    // One popup at a time, the world's first: the next announcement waits in the save until the shown one closes.
    if (shownPopup && shownPopup->IsVisible())
        return;
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    // The order of this list is what puts the world's popup before the country's.
    for (const bool world : {true, false}) {
        const auto& announcement = world ? announceWorldReward : announceCountryReward;
        if (!announcement || !announcement->Value())
            continue;
        // A copy, so that the popup's values do not depend on the slot that is emptied below.
        const RewardData data = *announcement->Value();
        auto* popup = ui ? ui->GetWindow<DailyChallengePopup>(world ? WorldPopup : CountryPopup) : nullptr;
        if (popup) {
            popup->Show(world, data.rewardTier, data.rank);
            shownPopup = popup;
            popup->Hidden.Add(this, &DailyChallengeLoopHandler::OnPopupHidden);
        }
        // Emptied and saved at once, so that a later call does not announce the same placement
        // again.
        announcement->SetValue(nullptr);
        SaveStoredProperty(world ? WorldAnnouncementKey : CountryAnnouncementKey);
        // With a popup open the loop ends, and a waiting country announcement keeps its slot until
        // OnPopupHidden calls this method again.
        if (popup)
            return;
    }
}

void DailyChallengeLoopHandler::OnPopupHidden() {
    // The listener is added at each showing, so it is removed at each closing; otherwise a window
    // shown twice would call back twice.
    if (shownPopup)
        shownPopup->Hidden.Remove(this, &DailyChallengeLoopHandler::OnPopupHidden);
    // Set to null before the next call, whose first check would return if the closing popup still
    // counted as visible.
    shownPopup = nullptr;
    HandleDailyReward();
}

// Descriptions.

void DailyChallengeLoopHandler::RewardData::Describe(engine::TypeBuilder<RewardData>& type) {
    type.Name("Holdvane.DailyChallengeLoopHandler.RewardData");
    type.Field("world", &RewardData::world)
        .Field("rank", &RewardData::rank)
        .Field("rewardTier", &RewardData::rewardTier);
}

void DailyChallengeLoopHandler::Describe(engine::TypeBuilder<DailyChallengeLoopHandler>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("TryLaunchDailyChallenge", &DailyChallengeLoopHandler::TryLaunchDailyChallenge);
    type.Command("TryGetDailyTimeLeft", &DailyChallengeLoopHandler::TryGetDailyTimeLeft);
    type.Command("DailyScoreReported", &DailyChallengeLoopHandler::DailyScoreReported);
    type.Command("DebugSetDailyChallenge", &DailyChallengeLoopHandler::DebugSetDailyChallenge);
}

void RegisterDailyTypes() {
    engine::TypeRegistry::Add<ChallengeScoreType, CurrencyReward, ChallengeEventReward, ChallengeEventRewards,
                              DailyChallengeSettings, DailyChallengeLoopConfigNode,
                              DailyChallengeLoopHandler::RewardData, DailyChallengeLoopHandler, DailyChallengePopup,
                              DailyChallengeButton>();
    // The codec is for the shared pointer and not for RewardData itself, because that is the value
    // type of the two announcement properties.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<DailyChallengeLoopHandler::RewardData>>();
}

} // namespace holdvane
