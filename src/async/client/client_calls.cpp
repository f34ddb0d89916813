// The client's calls beyond the start-up, the best scores and the reward check: player data, league management,
// further reports, ghosts, battles, account merges and devices.

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/facebook_client.h"
#include "async/client/json.h"
#include "async/client/multiplayer_state.h"
#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "async/client/promotion_events.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/client/reward_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"

#include <algorithm>

namespace QORVX {

namespace {

/// A boss fight's answer says the boss has no hit points left.
bool BossBeaten(const JsonValue& answer) {
    const JsonValue* hp = answer.Find("hp");
    // A missing hp, or one that is not a number, counts as not beaten, so such an answer leads to
    // no reward request. An hp of 0 or -5 counts as beaten, 0.5 does not.
    if (!hp || !(hp->IsInteger() || hp->IsDouble()))
        return false;
    return (hp->IsInteger() ? static_cast<double>(hp->AsInteger()) : hp->AsDouble()) <= 0;
}

} // namespace

// Takes over the server's answer to a player data request. Link, level, league and shopping data
// are stored before OnPlayerDataSet runs, so whatever it starts finds them up to date; the clan
// league changes are passed to Betting last.
void Client::SetPlayerDataSuccessful(const SetPlayerDataArgs& args) {
    PlayerProfile::SetMyLink(args.pub.value_or(""));
    // The server's level only ever raises the local one.
    if (args.userLevel && *args.userLevel > LevellingManager::level())
        LevellingManager::SetLevel(*args.userLevel);
    // An answer without a league marks the player as unassigned but leaves the league stored in
    // the profile as it was.
    PlayerProfile::isAssignedToLeague = args.league.has_value();
    if (args.league)
        PlayerProfile::SetLeague(*args.league);
    MultiplayerState::SetShoppingData(args.shoppingData);
    OnPlayerDataSet();
    // The change's category may be missing, and Betting then gets an empty string for it.
    if (args.leagueChanges)
        for (const auto& change : *args.leagueChanges)
            Betting::OnPromotedToClanLeague({change.currentLeague, change.previousLegue, change.category.value_or(""),
                                             change.lastClanPoints, change.lastPlayerPoints});
}

std::shared_ptr<Request> Client::SetLevelRequest(int level) {
    // Without a Facebook client this stays nullopt, which is not the same as an empty list: the
    // request then carries no statement about friends.
    std::optional<std::vector<std::string>> friends;
    // The friends of the last download: none after a logout, which the server then learns too.
    if (const auto* social = FacebookClient::Instance())
        friends = social->friendsArray;
    return SetPlayerDataRequest(PlayerProfile::myNickname(), friends, level);
}

// Passes none of the three optional values, whereas SetLevelRequest passes nickname, friends and
// level.
std::shared_ptr<Request> Client::UpdateUserDataRequest() {
    return SetPlayerDataRequest(std::nullopt, std::nullopt, std::nullopt);
}

// Keeps the profile setters usable before the start-up is through: until isInitialized is set they
// change the local profile and send nothing.
void Client::UpdateIfInitialized() {
    if (MultiplayerState::isInitialized)
        UpdateUserDataRequest();
}

void Client::SetAvatar(int avatarId) {
    PlayerProfile::SetAvatarId(avatarId);
    UpdateIfInitialized();
}

void Client::SetCustomDataJson(const std::string& customData) {
    PlayerProfile::SetCustomDataJson(customData);
    UpdateIfInitialized();
}

// Writing the same text again costs no request. A changed text is stored first and then sent,
// without the isInitialized test that UpdateIfInitialized makes.
void Client::UpdateShopingData(const std::string& shoppingdata) {
    if (shoppingdata == MultiplayerState::shoppingData())
        return;
    MultiplayerState::SetShoppingData(shoppingdata);
    UpdateUserDataRequest();
}

// --- Leagues ----------------------------------------------------------------------------------------------------

std::shared_ptr<Request> Client::ManageLeagueRequest(std::optional<int> league) {
    // The flag placing remembers whether this request already names a league. The first call
    // usually goes out with nullopt; if the answer finds the player unassigned,
    // OnManageLeagueSuccessful sends a second one with a league, and placing keeps that one's
    // answer from starting a third.
    auto request = QORVXRequests::ManageLeague(
        [this, placing = league.has_value()](const ManageLeagueArgs& args) { OnManageLeagueSuccessful(args, placing); },
        league, std::nullopt);
    requestQueue.Add(request);
    return request;
}

void Client::OnManageLeagueSuccessful(const ManageLeagueArgs& args, bool placing) {
    PlayerProfile::isAssignedToLeague = args.isPlayerAssigned();
    // Stored ahead of the league handling because the promotion report at the end of this method
    // reads previousLeagueWeek() and needs the week of this answer. The results are copied, so
    // they outlive args.
    if (args.lastWeekResults) {
        PlayerProfile::SetPreviousLeagueWeek(args.lastWeekResults->week);
        PlayerProfile::SetPreviousWeekResults(std::make_shared<LeagueResult>(*args.lastWeekResults));
    }
    if (PlayerProfile::isAssignedToLeague) {
        // Both dereferences rest on isPlayerAssigned(): it may be true only for an answer that has
        // current week results with a league in them. Keep that in step when changing either side.
        PlayerProfile::SetLeague(*args.currentWeekResults->league);
        return;
    }
    // Not in a league this week: the client places the player from last week's result, and the answer to that
    // comes back here to find him assigned. A server that does not place him is not asked again and again.
    if (placing) {
        engine::LogWarning("The server did not place the player in the league he asked for");
        return;
    }
    // A player without a result from last week is passed as a null pointer, so CalculateLeague has
    // to cope with that case.
    const int league = LeagueCalculator::CalculateLeague(args.lastWeekResults ? &*args.lastWeekResults : nullptr);
    auto request = ManageLeagueRequest(league);
    // The switch is turned off once the placement has succeeded; a failed request leaves it as it
    // was, and the promotion can be tried again.
    request->RequestSucceeded.Add([] { LeagueCalculator::SetPromotionAllowed(false); });
    // Reported at once, without waiting for the placement's answer. It needs a former league to
    // compare with, so a player who has none from last week causes no report.
    if (args.lastWeekResults && args.lastWeekResults->league)
        Betting::OnPromotedToLeague({league, *args.lastWeekResults->league, PlayerProfile::previousLeagueWeek()});
}

std::shared_ptr<Request> Client::ReportDirectPromotion(std::function<void(const ReportDirectPromotionArgs&)> callback,
                                                       bool winner, std::optional<std::string> category) {
    auto request = QORVXRequests::ReportDirectPromotion(
        [this, callback](const ReportDirectPromotionArgs& args) {
            // The profile is brought up to date before the caller's callback runs, so a callback
            // that reads PlayerProfile::league() sees the new league.
            OnReportDirectPromotionSuccessful(args);
            if (callback)
                callback(args);
        },
        winner, std::move(category), std::nullopt);
    requestQueue.Add(request);
    return request;
}

void Client::OnReportDirectPromotionSuccessful(const ReportDirectPromotionArgs& args) {
    // Read before SetLeague overwrites it, as the report needs both values. With league 3 stored,
    // an answer of 4 stores 4 and reports {4, 3, week}; an answer of 3 changes and reports
    // nothing.
    const int former = PlayerProfile::league();
    if (args.currentLeague == former)
        return;
    PlayerProfile::SetLeague(args.currentLeague);
    Betting::OnPromotedToLeague({args.currentLeague, former, PlayerProfile::previousLeagueWeek()});
}

std::shared_ptr<Request> Client::AddLeaguePointsRequest(int points, std::optional<std::string> opponentId) {
    // No handler is given, so the points in the answer change nothing here; a caller who wants the
    // outcome listens on the returned request.
    auto request = QORVXRequests::AddLeaguePoints(nullptr, points, std::move(opponentId), std::nullopt);
    requestQueue.Add(request);
    return request;
}

// --- Reports and ghosts -----------------------------------------------------------------------------------------

std::string Client::CheckedCategory(const std::optional<std::string>& category, bool asError) const {
    // Turns whatever the caller passed into a category that can be reported. With the configured
    // list {a, b}, "a" stays "a", while "c", a missing category or a missing list all end as
    // "open". The flag asError changes the log level, not the result.
    const auto& categories = Betting::Config().categories;
    if (category && categories && std::ranges::find(*categories, *category) != categories->end())
        return *category;
    // No category is in the list either.
    if (asError)
        engine::LogError("WRONG CATEGORY! Can't find category: {}", category.value_or(""));
    else
        engine::LogInfo("WRONG CATEGORY! Can't find category: {}", category.value_or(""));
    return "open";
}

void Client::ReportHighscoreSuccessful(const std::string& category, const ReportScoreArgs& args) {
    // An empty category is filed under "open", the same name CheckedCategory falls back to. The
    // ranks are stored before the event is raised, so its listeners can already read them from
    // MultiplayerStats.
    const std::string shown = category.empty() ? std::string("open") : category;
    MultiplayerStats::SetRanks(shown, args.globalRank, args.oldGlobalRank, args.countryRank, args.oldCountryRank);
    HighscoreAchieved.Raise(shown, args);
}

std::shared_ptr<Request> Client::ReportTransitiveResult(const std::string& opponentId, bool winner, float score,
                                                        int roundStamp, std::optional<std::string> primaryData,
                                                        const Bytes& additionalData,
                                                        std::optional<std::string> category) {
    // The checked name, not the caller's, is used for the preference key, the request and the
    // answer's handler, so that the three agree on one category.
    const std::string reported = CheckedCategory(category, false);
    engine::LogInfo("Reporting score {} {}", score, reported);
    const std::string key = "Highscore" + reported;
    auto& prefs = engine::Preferences::Shared();
    // Keeps the local best score per category. With 120 stored, a score of 95 is not written
    // unless allowHighscoreLowering is set; a first score is written whatever its value, even a
    // negative one. The server gets the score in either case.
    if (Betting::Config().allowHighscoreLowering || !prefs.Has(key) || score > prefs.GetFloat(key, 0)) {
        prefs.SetFloat(key, score);
        prefs.FlushInBackground();
    }
    auto request = QORVXRequests::ReportTransitiveResult(
        [this, reported](const ReportScoreArgs& args) { ReportHighscoreSuccessful(reported, args); }, reported,
        opponentId, winner ? "me" : "opponent", score, roundStamp, std::move(primaryData));
    // The ghost has to wait for the answer, because the address to upload it to comes with it. The
    // bytes are captured by value, since the caller's reference may be gone by then.
    if (additionalData)
        request->RecordReceived.Add(
            [this, additionalData](const ReportScoreArgs& args) { UploadGhost(args.ghostServerUrl, additionalData); });
    requestQueue.Add(request);
    return request;
}

void Client::UploadGhost(const std::optional<std::string>& url, const Bytes& data) {
    // Callers hand over the address just as the answer gave it, so a missing or empty one is an
    // ordinary case that ends the upload without an error.
    if (!data || !url || url->empty())
        return;
    const Ghost ghost(*data);
    // The version goes along with the compressed bytes, so that a reader can tell which layout
    // they have.
    const std::string json =
        JsonText::Write(JsonValue(JsonObject{{"AD", ghost.CompressedData()}, {"GV", ghost.version}}));
    requestQueue.Add(QORVXRequests::SetGhostData(*url, json));
}

void Client::ReportEloResultRequest(const std::optional<std::string>& opponentId, const std::string& winner) {
    // A result without an opponent has nothing to be rated against and is dropped without a
    // request.
    if (!opponentId)
        return;
    requestQueue.Add(QORVXRequests::ReportEloResult(nullptr, opponentId, winner));
}

// --- Battles ------------------------------------------------------------------------------------------------------

std::shared_ptr<Request> Client::RefreshBattlesRequest() {
    auto request = QORVXRequests::GetBattlesInfo(nullptr, std::nullopt, true);
    // The player's turns first. This is the answer's first listener, so every later one reads the sorted list; the
    // record itself is the request's own, not a constant.
    request->RecordReceived.Add([](const GetBattlesInfoArgs& args) {
        // An answer without a list leaves the excluded friends of an earlier answer in place.
        if (!args.battles)
            return;
        QORVXUtil::SortBattles(const_cast<std::vector<Battle>&>(*args.battles));
        // Friends already in a battle with the player are not offered again in the friend selector.
        if (auto* social = FacebookClient::Instance()) {
            // Battles without a Facebook id add nothing here. The list is handed over even when it
            // stays empty, so an answer with no such opponents is passed on too.
            std::vector<std::string> opponents;
            for (const Battle& battle : *args.battles)
                if (battle.facebookId && !battle.facebookId->empty())
                    opponents.push_back(*battle.facebookId);
            social->SetExcludedFriends(opponents);
        }
    });
    requestQueue.Add(request);
    return request;
}

void Client::CancelBattleRequest(const Battle& battle) {
    requestQueue.Add(QORVXRequests::CancelBattle(nullptr, battle.opponentId));
}

void Client::ReportDuelScoreRequest(std::function<void(const Battle&)> callback, const Battle& battle, float score,
                                    std::optional<std::string> scoreText, std::optional<std::string> primaryData,
                                    const Bytes& additionalData) {
    // The stamp moves on by one round, or by two when isAba is set: a battle at stamp 4 is
    // reported as 5, or as 6 with isAba.
    const int roundStamp = battle.roundStamp + (MultiplayerSettings::isAba ? 2 : 1);
    // Sends the score first, with a flag that says whether ghost data exists. The data itself
    // follows in a second request, to the address the answer brings in SAD, after the caller's
    // callback has run.
    auto request = QORVXRequests::ReportDuelScore(
        [this, callback, additionalData](const Battle& answer) {
            if (callback)
                callback(answer);
            if (additionalData)
                UploadGhost(answer.SAD, additionalData);
        },
        battle.opponentId, score, std::move(scoreText), roundStamp, std::move(primaryData), additionalData.has_value());
    requestQueue.Add(request);
}

void Client::ReportRandomBattleRequest(std::function<void(const ReportRandomBattleArgs&)> callback, int totalRounds,
                                       std::optional<float> score, std::optional<std::string> scoreText,
                                       std::optional<std::string> primaryData, const Bytes& additionalData) {
    // Works as ReportDuelScoreRequest does, but starts from a number of rounds instead of an
    // existing battle, may go without a score, and finds the upload address in serverUrl.
    auto request = QORVXRequests::ReportRandomBattle(
        [this, callback, additionalData](const ReportRandomBattleArgs& answer) {
            if (callback)
                callback(answer);
            if (additionalData)
                UploadGhost(answer.serverUrl, additionalData);
        },
        totalRounds, score, std::move(scoreText), std::move(primaryData));
    requestQueue.Add(request);
}

void Client::OnStarTransitiveBattleSuccessful(const TransitiveDataCallback& onSucceed,
                                              const PlayRandomBattleArgs& args) {
    // An answer without a battle is treated as a default Battle. The copy is needed as well: the
    // ghost may arrive after args is gone, so the callbacks below hold the battle by value.
    const Battle battle = args.battle.value_or(Battle{});
    // With no link there is nothing to fetch, and the caller goes on at once with nullopt for the
    // ghost.
    if (!battle.additionalDataLink || battle.additionalDataLink->empty()) {
        if (onSucceed)
            onSucceed(battle, std::nullopt);
        return;
    }
    // A ghost that cannot be fetched or read still lets the battle start, without it.
    GhostCache::GetGhost(
        *battle.additionalDataLink,
        [onSucceed, battle](const GhostCache::Result& ghost) {
            if (onSucceed)
                onSucceed(battle, ghost.result);
        },
        [onSucceed, battle](const GhostCache::Error&) {
            if (onSucceed)
                onSucceed(battle, std::nullopt);
        });
}

std::shared_ptr<Request> Client::StartTransitiveBattle(TransitiveDataCallback onSucceed, std::function<void()> onFailed,
                                                       std::optional<std::string> opponentId,
                                                       std::optional<std::string> category) {
    // Success has two stages: the request's answer gives the battle, then
    // OnStarTransitiveBattleSuccessful fetches the ghost, and only after that does onSucceed run.
    auto request = QORVXRequests::StartTransitiveBattles(
        [this, onSucceed](const PlayRandomBattleArgs& args) { OnStarTransitiveBattleSuccessful(onSucceed, args); },
        std::move(opponentId), std::move(category));
    // Checked before adding, because calling an empty std::function throws. It hears of a failed
    // request; a ghost that fails to load reaches onSucceed instead.
    if (onFailed)
        request->RequestFailed.Add(onFailed);
    requestQueue.Add(request);
    return request;
}

std::shared_ptr<Request> Client::QuickRace(TransitiveDataCallback onSucceed, std::function<void()> onFailed) {
    // Shares the answer handling of StartTransitiveBattle but names neither opponent nor category.
    auto request = QORVXRequests::QuickRace(
        [this, onSucceed](const PlayRandomBattleArgs& args) { OnStarTransitiveBattleSuccessful(onSucceed, args); });
    if (onFailed)
        request->RequestFailed.Add(onFailed);
    requestQueue.Add(request);
    return request;
}

std::shared_ptr<Request> Client::ReportBossFightResult(float score, bool paid) {
    auto request = QORVXRequests::ReportBossFightResult(
        [this](const ReportBossFightResultArgs& args) {
            // The reward is asked for once the answer shows the boss beaten; an answer with hit
            // points left ends here. The caller gets the report's request, not the reward's.
            if (BossBeaten(args.data))
                GetRewardRequest();
        },
        score, paid);
    requestQueue.Add(request);
    return request;
}

std::shared_ptr<Request> Client::ReportBossFightResultV2(std::optional<std::string> bossId, float score, bool paid) {
    auto request = QORVXRequests::ReportBossFightResultV2(
        [this](const ReportBossFightResultV2Args& args) {
            // The same rule as in ReportBossFightResult, for a report that can name its boss.
            if (BossBeaten(args.data))
                GetRewardRequest();
        },
        std::move(bossId), score, paid);
    requestQueue.Add(request);
    return request;
}

// --- Account and devices ------------------------------------------------------------------------------------------

std::shared_ptr<Request> Client::MergePlayerRequest(const std::string& oldId, const std::string& newId,
                                                    std::optional<std::string> nickname) {
    // The log names no player id: an id is the account's key.
    engine::LogInfo("merging: ***  ***");
    // The prefix marks a guest id. It decides whether the profile takes the new id over, both on
    // success and in the error handler, so it is worked out once and captured.
    const bool guest = newId.starts_with("g_");
    auto request = QORVXRequests::MergePlayer(
        [newId, guest] {
            if (guest)
                PlayerProfile::SetPlayerId(newId);
        },
        oldId, newId, std::move(nickname));
    // The server cannot merge an old player it does not know; the new id is taken all the same.
    request->errorHandlers.push_back([newId, guest](ErrorType, const std::string& error, Request&) {
        // Errors arrive as text. Any other code leaves both stored ids untouched, so a merge that
        // failed for another reason does not switch the account.
        if (error != "310")
            return;
        Configuration::SetPlayerId(newId);
        if (guest)
            PlayerProfile::SetPlayerId(newId);
    });
    // Returned without being put into requestQueue, unlike the other requests here that are handed
    // back; sending it is up to the caller.
    return request;
}

std::shared_ptr<Request> Client::RegisterDeviceRequest(std::optional<std::string> deviceId) {
    auto request = QORVXRequests::RegisterDevice(nullptr, std::move(deviceId));
    requestQueue.Add(request);
    return request;
}

void Client::UnregisterDeviceRequest(std::optional<std::string> deviceId) {
    requestQueue.Add(QORVXRequests::UnregisterDevice(nullptr, std::move(deviceId)));
}

void Client::DeviceRegistered(const std::string& token) {
    // The prefix names the push service by the look of the token: "amzn1.x" becomes
    // "amazon:amzn1.x", and "abc" becomes "android:abc". The prefixed form is what is stored and
    // sent.
    const std::string deviceId = (token.starts_with("amzn") ? "amazon:" : "android:") + token;
    // Stored before the connection is checked, so a token that arrives offline is kept in
    // MultiplayerState.
    MultiplayerState::SetDeviceId(deviceId);
    // Queues a function rather than a finished request, so the request is built when the queue
    // calls it. The id is captured by value because this method has long returned by then.
    if (connectedToServer)
        requestQueue.Add(
            [deviceId]() -> std::shared_ptr<Request> { return QORVXRequests::RegisterDevice(nullptr, deviceId); });
}

void Client::DeviceUnregistered(const std::string&) {
    // The id stored by DeviceRegistered is used, since it carries the prefix; the parameter is
    // ignored. This is a copy, so it stays valid when the stored id is cleared below.
    const auto deviceId = MultiplayerState::deviceId();
    if (!deviceId || deviceId->empty())
        return;
    // The server is told only once the player data is set, but the local id is cleared either way.
    if (playerDataSet)
        UnregisterDeviceRequest(deviceId);
    MultiplayerState::ClearDeviceId();
}

// --- Confirmed rewards --------------------------------------------------------------------------------------------

void Client::OnRewardReceived(const std::optional<std::vector<Reward>>& list) {
    if (!list)
        return;
    // New rewards are appended to those still waiting, so an unclaimed one is not lost. With two
    // waiting and one new, three are stored and the event carries the one. Storing comes first, so
    // listeners find the full list in RewardManager.
    std::vector<Reward> all = RewardManager::Rewards().value_or(std::vector<Reward>{});
    all.insert(all.end(), list->begin(), list->end());
    RewardManager::SetRewards(all);
    RewardReceived.Raise(*list);
}

void Client::OnBossRewardReceived(const std::optional<BossReward>& reward) {
    if (!reward)
        return;
    // The same steps as in OnRewardReceived for a single boss reward: append, store the whole
    // list, then raise the event with the new one.
    std::vector<BossReward> all = RewardManager::BossRewards().value_or(std::vector<BossReward>{});
    all.push_back(*reward);
    RewardManager::SetBossRewards(all);
    BossRewardReceived.Raise(*reward);
}

} // namespace QORVX
