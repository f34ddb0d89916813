/*
 * Builds the client's calls to the game server. A request method picks a URL value, fills a
 * parameter form and hands both, with the callback, to Build or BuildPlain, which name the call
 * through URLName and return a shared request. The answers to StartSession, GetGuestId and
 * MergePlayer first update Configuration and then run the caller's callback, so that calls made
 * from it already see the new session or player. The bot list and the ghosts are plain texts at
 * addresses of their own and use WebFormRequest directly.
 */
#include "async/client/qorvx_requests.h"

#include "async/client/configuration.h"
#include "engine/core/log.h"

#include <array>

namespace QORVX {

namespace {

// The position in this table is the call's number: URLName reads the entry at the enumerator's
// value, so the names must stand in the order of URL. "GetApplicationInfo" answers value 0,
// "CheckReward" value 1. A name left out in the middle would shift the later calls to their
// neighbour's name and still compile, with an empty name at the end; one name more than URLCount
// does not compile.
constexpr std::array<std::string_view, URLCount> urlNames{"GetApplicationInfo",
                                                          "CheckReward",
                                                          "AuthReward",
                                                          "GetBattlesInfo",
                                                          "InitBattle",
                                                          "ReportScore",
                                                          "ReportTransitiveResult",
                                                          "ReportBossFightResult",
                                                          "ReportAdditiveHighscore",
                                                          "ReportEloResult",
                                                          "SimScore",
                                                          "ReportHighscore",
                                                          "GetHighscores",
                                                          "GetHighscoresByScore",
                                                          "GetFriends",
                                                          "GetFriendsHighscores",
                                                          "GetRankings",
                                                          "GetFriendsRankings",
                                                          "GetHighscoreInfo",
                                                          "GetChallenges",
                                                          "GetFriendsChallenges",
                                                          "IsBattleStarted",
                                                          "GetAdditionalInfo",
                                                          "SetBattleData",
                                                          "GetGuestId",
                                                          "NarrowRandom",
                                                          "Random",
                                                          "StartTransitiveBattle",
                                                          "Invited",
                                                          "CancelBattle",
                                                          "MergePlayer",
                                                          "Poke",
                                                          "RegisterDevice",
                                                          "UnregisterDevice",
                                                          "SetPlayerData",
                                                          "GetUTC",
                                                          "GetEloChallenges",
                                                          "GetFriendsEloChallenges",
                                                          "RandomSlot",
                                                          "SetStatus",
                                                          "RandomForceConnection",
                                                          "NotifyFriend",
                                                          "AddLeaguePoints",
                                                          "GetLeagueList",
                                                          "GetLeagueHighscoresWeekly",
                                                          "GetFriendsLeagueHighscoresWeekly",
                                                          "GetHighscoreLeagueList",
                                                          "GetTransitiveHighscores",
                                                          "ManageHighscoreLeague",
                                                          "ManageLeagueLevel",
                                                          "LeagueRandomSlot",
                                                          "LeagueRandomForce",
                                                          "GetSeasonPrevBest",
                                                          "GetChallengesTotal",
                                                          "GetLeagueTotal",
                                                          "GetClanInfo",
                                                          "GetClanRanking",
                                                          "GetClanBossRanking",
                                                          "GetClans",
                                                          "GetClansByName",
                                                          "CreateClan",
                                                          "AbandonClan",
                                                          "JoinClan",
                                                          "RejectJoinClan",
                                                          "UpdateClan",
                                                          "ManageClanLeagueLevel",
                                                          "GetClanLeagueList",
                                                          "GetClanMembersInfo",
                                                          "AddClanLeaguePoints",
                                                          "PromoteMember",
                                                          "DemoteMember",
                                                          "RemoveMember",
                                                          "WarnMember",
                                                          "DonateClanUpgrade",
                                                          "ApproveMembershipRequest",
                                                          "GetPlayerProfile",
                                                          "StartSession",
                                                          "AddPlayerDeck",
                                                          "BurnCard",
                                                          "CreateNewCard",
                                                          "GetActiveDeck",
                                                          "GetPlayerDecks",
                                                          "RemoveDeck",
                                                          "RenameDeck",
                                                          "GetCardsConfig",
                                                          "SetActiveDeck",
                                                          "GetPlayerCollection",
                                                          "AddPacksToPlayer",
                                                          "GetPlayerDust",
                                                          "GetPlayerPacksNumber",
                                                          "OpenNewPack",
                                                          "GetPlayerCardsData",
                                                          "AddExpToPlayer",
                                                          "EditPlayerDeck",
                                                          "FillUpRoom",
                                                          "AddGemsForMission",
                                                          "AcquireAchiv",
                                                          "SetAchivAndMissionProgress",
                                                          "CompleteTutorial",
                                                          "QuickRace",
                                                          "ChallengeDirectPromotion",
                                                          "ReportDirectPromotion",
                                                          "ReportRoomScore",
                                                          "DebugGems",
                                                          "CreateReport",
                                                          "SetAvatarId",
                                                          "GetClanBattleground",
                                                          "SetCharacterBattleground",
                                                          "StartFight",
                                                          "ReportFightResult",
                                                          "ReportBossFightResultV2",
                                                          "GetCurrencies",
                                                          "GetFilteredClans",
                                                          "GetArenasTrophies",
                                                          "CancelRandomSlot",
                                                          "GetBasicUserProfile",
                                                          "StartArenaGame",
                                                          "ArenaCompleteDeck",
                                                          "GetArenaPrize",
                                                          "GetSeasonPrize",
                                                          "GetWorldBossInfo",
                                                          "StartWorldBossFight",
                                                          "ReportWorldBossFightResultAndGetHighscores",
                                                          "DebugArenaData",
                                                          "BuyReverse",
                                                          "ChangeReverse",
                                                          "ChangeAllDeckReverse",
                                                          "SelectRealm",
                                                          "GetAllRealms",
                                                          "GetNewDayFlag",
                                                          "ResetNewDayFlag",
                                                          "GetLastBattleResults",
                                                          "GetNamedLeagueTotal",
                                                          "ManageNamedLeagueLevel",
                                                          "NamedLeagueRandomSlot",
                                                          "NamedLeagueRandomForce",
                                                          "AddNamedLeaguePoints",
                                                          "GetNamedLeagueList",
                                                          "GetNamedLeagueHighscoresWeekly",
                                                          "GetFriendsNamedLeagueHighscoresWeekly"};

} // namespace

// Turns a call into the name used for its address and its form. A value beyond the table gives an
// empty name instead of reading past the end. The view refers to a string literal, so it may be
// kept for the whole run.
std::string_view URLName(URL url) {
    const auto index = static_cast<std::size_t>(url);
    return index < urlNames.size() ? urlNames[index] : std::string_view();
}

// The form for fetching a ghost is one fixed field. It carries no session, player or call number,
// so it can be built before the client has any of them.
WebFormRequest::Form RequestCreator::GetGhostData() {
    return {{"V", "1"}};
}

// Builds the upload form for a recorded run. The address is needed only for its last part, which
// names the slot in the proof; it is not itself a field of the form.
WebFormRequest::Form RequestCreator::SetGhostData(const std::optional<std::string>& data, std::string_view url) {
    // Leaves before NextCallNumber is reached, so a call without data takes no number.
    if (!data)
        return {};
    // A missing session or player id is sent as an empty text, so the same four fields are present
    // either way. The proof below is computed from this form, so a field that it should cover has
    // to be added before that step.
    WebFormRequest::Form form{{"AD", *data},
                              {"sessid", Configuration::SessionId.value_or("")},
                              {"P", Configuration::PlayerId.value_or("")},
                              {"n", AnonymousFormBase::NextCallNumber()}};
    // The slot that the score's answer named takes the run of the player's own game alone: his key signs it as a
    // call of its own, under the slot's name.
    if (const auto& key = Configuration::PlayerKey; key && !key->empty()) {
        // The text after the last slash: an address ending in "/up/a7" gives "a7", and the proof
        // is made for "ghost/a7". Without a slash, rfind returns npos, adding 1 wraps to 0, and
        // the whole address is the slot.
        const std::string_view slot = url.substr(url.rfind('/') + 1);
        // The proof is computed as an argument, before the new field joins the form, so it covers
        // the four fields above and not itself. With no key, or an empty one, the form goes
        // without this field.
        form.emplace_back("Pk", AnonymousFormBase::SignedCallProof(*key, "ghost/" + std::string(slot), form));
    }
    return form;
}

namespace {

using Requests = QORVXRequests;

/// A call with an answer record; it keeps the error handlers of the moment.
template <class T>
Requests::Record<T> Build(URL url, const AnonymousFormBase& form, std::function<void(const T&)> callback) {
    // The form is turned into its HTTP fields here, at once, so what the call sends is settled
    // when the request is built and the parameter object may be a temporary. T is deduced from a
    // callback that is already a std::function; a caller that passes a lambda must name the
    // record, as StartSession does with Build<StartSessionArgs>.
    auto request = std::make_shared<QORVXRecordRequest<T>>(URLName(url), form.ToHttpForm(URLName(url)),
                                                           std::move(callback), nullptr);
    request->errorHandlers = Requests::errorDelegate;
    return request;
}

/// A call without an answer record: the callback runs once the answer reports success.
Requests::Plain BuildPlain(URL url, const AnonymousFormBase& form, std::function<void()> callback) {
    // Stays empty when the caller gave no callback. Wrapping an empty function in the lambda would
    // make a callback that looks set and throws std::bad_function_call when the answer arrives.
    std::function<void(const JsonValue&)> onData;
    if (callback)
        onData = [callback = std::move(callback)](const JsonValue&) { callback(); };
    auto request =
        std::make_shared<QORVXRequest>(URLName(url), form.ToHttpForm(URLName(url)), std::move(onData), nullptr);
    request->errorHandlers = Requests::errorDelegate;
    return request;
}

// Chooses between the two names of a league call. The flag is read when the request is built, so
// switching it later affects new requests and not those already made. Callers pass the same
// parameter form for both names, which therefore has to suit either.
URL LeagueCall(URL plain, URL named) {
    return Requests::alphaAPI ? named : plain;
}

/// The test server and the content host of the bot list. The game reaches no host but its own server: the test
/// server is that server, the content host its folder of static files.
std::string BotsHost() {
    // With the server "S" the test environment gives "S/" and the others "S/content/". The result
    // ends in a slash, which BotsFolder relies on when it appends its folder name.
    const std::string server = Configuration::ServerUrl.value_or("");
    return MultiplayerSettings::GetEnviroment() == Enviroment::Test ? server + "/" : server + "/content/";
}

} // namespace

// Reads Configuration at each call, so it follows a change made by GetGuestId or MergePlayer.
std::optional<std::string> QORVXRequests::playerID() {
    return Configuration::PlayerId;
}

// Gives the address without building a request, from the same name that Build and BuildPlain use.
std::string QORVXRequests::Address(URL url) {
    return QORVXRequest::GetURL(URLName(url));
}

// Built on the plain AnonymousForm, whereas the other calls without parameters, such as QuickRace
// or GetFriends, use SignedForm.
Requests::Record<GetApplicationInfoArgs> QORVXRequests::GetApplicationInfo(OnRecord<GetApplicationInfoArgs> callback) {
    return Build(URL::GetApplicationInfo, AnonymousForm(), std::move(callback));
}

// Wraps the caller's callback, so the session is taken over even when the caller passes none.
Requests::Record<StartSessionArgs> QORVXRequests::StartSession(OnRecord<StartSessionArgs> callback) {
    return Build<StartSessionArgs>(URL::StartSession, StartSessionParams(),
                                   [callback = std::move(callback)](const StartSessionArgs& args) {
                                       // Stored before the callback runs: forms read the session
                                       // from Configuration when they are built, as SetGhostData
                                       // does, so a call made inside the callback would otherwise
                                       // still carry the old one.
                                       Configuration::SetSessionId(args.sessionId);
                                       if (callback)
                                           callback(args);
                                   });
}

// Makes the player of the answer the current one. Both the id and the key are in place before the
// caller hears of it, so its callback can go straight on with calls for the new player.
Requests::Record<GetGuestIdArgs> QORVXRequests::GetGuestId(OnRecord<GetGuestIdArgs> callback, Text nickname,
                                                           Text additionalData, Text deviceID) {
    return Build<GetGuestIdArgs>(URL::GetGuestId,
                                 GetGuestIdParams(std::move(deviceID), std::move(nickname), std::move(additionalData)),
                                 [callback = std::move(callback)](const GetGuestIdArgs& args) {
                                     Configuration::SetPlayerId(args.guestId);
                                     // Assigned without a check, after the id. An answer without a
                                     // key thus replaces the key of an earlier player, and
                                     // SetGhostData then leaves out its proof instead of signing
                                     // for the new id with the old key.
                                     Configuration::PlayerKey = args.key;
                                     if (callback)
                                         callback(args);
                                 });
}

// The answer carries no record, so the id to switch to has to be remembered from the request
// itself.
Requests::Plain QORVXRequests::MergePlayer(OnDone callback, Text oldPlayerId, Text newPlayerId, Text nickname) {
    // Copied before newPlayerId is moved into the form below; the callback would otherwise capture
    // a moved-from value and store that as the player's id.
    const Text merged = newPlayerId;
    return BuildPlain(URL::MergePlayer,
                      MergePlayerParams(std::move(oldPlayerId), std::move(newPlayerId), std::move(nickname)),
                      [merged, callback = std::move(callback)] {
                          // Runs only after the server reported success, so a failed merge leaves
                          // the current id as it was. It comes before the callback for the same
                          // reason as in StartSession.
                          Configuration::SetPlayerId(merged);
                          if (callback)
                              callback();
                      });
}

// Eight of the values are of the type Text, so two of them swapped still compile. The arguments
// must keep the order of SetPlayerDataParams, which is also the order of this method's parameters.
// Values the caller does not give are handed on as none and not filled in from the stored profile.
Requests::Record<SetPlayerDataArgs> QORVXRequests::SetPlayerData(OnRecord<SetPlayerDataArgs> callback, Text nickname,
                                                                 Text facebookId, List friendsIds, Text realName,
                                                                 Text additionalData, Text deviceId, Text shoppingData,
                                                                 std::optional<int> userLevel, Text avatar,
                                                                 Text smallCustomDataJson) {
    return Build(URL::SetPlayerData,
                 SetPlayerDataParams(std::move(nickname), std::move(facebookId), friendsIds, std::move(realName),
                                     std::move(additionalData), std::move(deviceId), std::move(shoppingData), userLevel,
                                     std::move(avatar), std::move(smallCustomDataJson)),
                 std::move(callback));
}

// The answer holds nothing but success or failure, so the callback takes no argument and is not
// called after a failure. The same goes for UnregisterDevice.
Requests::Plain QORVXRequests::RegisterDevice(OnDone callback, Text deviceId) {
    return BuildPlain(URL::RegisterDevice, RegisterDeviceParams(std::move(deviceId)), std::move(callback));
}

Requests::Plain QORVXRequests::UnregisterDevice(OnDone callback, Text deviceId) {
    return BuildPlain(URL::UnregisterDevice, UnregisterDeviceParams(std::move(deviceId)), std::move(callback));
}

// The status is passed on as the enumerator; the form decides how it is written.
Requests::Plain QORVXRequests::SetStatus(OnDone callback, UserStatus status, Text category) {
    return BuildPlain(URL::SetStatus, SetStatusParams(status, std::move(category)), std::move(callback));
}

// The flag goes into the form and does not change the answer's type: both variants are read as
// GetBattlesInfoArgs.
Requests::Record<GetBattlesInfoArgs> QORVXRequests::GetBattlesInfo(OnRecord<GetBattlesInfoArgs> callback, Text deviceId,
                                                                   bool withAdditionalData) {
    return Build(URL::GetBattlesInfo, GetBattlesInfoParams(std::move(deviceId), withAdditionalData),
                 std::move(callback));
}

// Unlike AddScore it can carry primary data. Both answer with ReportScoreArgs, so one callback can
// serve the two ways of reporting.
Requests::Record<ReportScoreArgs> QORVXRequests::ReportHighscore(OnRecord<ReportScoreArgs> callback, Text category,
                                                                 float score, Text primaryData) {
    return Build(URL::ReportHighscore, ReportHighscoreParams(std::move(category), score, std::move(primaryData)),
                 std::move(callback));
}

// On the server this call is "ReportAdditiveHighscore", the name to look for in addresses and
// logs.
Requests::Record<ReportScoreArgs> QORVXRequests::AddScore(OnRecord<ReportScoreArgs> callback, Text category,
                                                          float score) {
    return Build(URL::ReportAdditiveHighscore, AddScoreParams(std::move(category), score), std::move(callback));
}

// Uses the server call "ReportScore", although a category's best score is reported through
// ReportHighscore. The answer is the duel itself as a Battle, not the ReportScoreArgs of the other
// score calls.
Requests::Record<Battle> QORVXRequests::ReportDuelScore(OnRecord<Battle> callback, Text opponentId, float score,
                                                        Text scoreText, int roundStamp, Text primaryData, bool withAD) {
    return Build(URL::ReportScore,
                 ReportScoreParams(std::move(opponentId), score, std::move(scoreText), roundStamp,
                                   std::move(primaryData), withAD),
                 std::move(callback));
}

// The opponent and the winner are both texts and stand next to each other, so a swap compiles and
// reports another result. The winner is named by the caller here, while ReportDirectPromotion
// takes a yes or no.
Requests::Record<ReportScoreArgs> QORVXRequests::ReportTransitiveResult(OnRecord<ReportScoreArgs> callback,
                                                                        Text category, Text opponentId, Text winner,
                                                                        float score, int roundStamp, Text primaryData) {
    return Build(URL::ReportTransitiveResult,
                 ReportTransitiveResultParams(std::move(category), std::move(opponentId), std::move(winner), score,
                                              roundStamp, std::move(primaryData)),
                 std::move(callback));
}

// Carries neither score nor category, and the answer has no record: a caller that needs the new
// rating has to ask for it with another call.
Requests::Plain QORVXRequests::ReportEloResult(OnDone callback, Text opponentId, Text winner) {
    return BuildPlain(URL::ReportEloResult, ReportEloResultParams(std::move(opponentId), std::move(winner)),
                      std::move(callback));
}

// One of the calls with two names: with alphaAPI set it goes to "AddNamedLeaguePoints", else to
// "AddLeaguePoints". The league category is handed to the form in both cases.
Requests::Record<AddLeaguePointsArgs> QORVXRequests::AddLeaguePoints(OnRecord<AddLeaguePointsArgs> callback, int score,
                                                                     Text opponentId, Text leagueCategory) {
    return Build(LeagueCall(URL::AddLeaguePoints, URL::AddNamedLeaguePoints),
                 AddLeaguePointsParams(score, std::move(opponentId), std::move(leagueCategory)), std::move(callback));
}

// The form names no boss. A result for a particular one goes through ReportBossFightResultV2,
// which has its own server call and its own answer record, so callbacks of the two cannot be
// exchanged.
Requests::Record<ReportBossFightResultArgs>
QORVXRequests::ReportBossFightResult(OnRecord<ReportBossFightResultArgs> callback, float score, bool paid) {
    return Build(URL::ReportBossFightResult, ReportBossFightResultParams(score, paid), std::move(callback));
}

Requests::Record<ReportBossFightResultV2Args>
QORVXRequests::ReportBossFightResultV2(OnRecord<ReportBossFightResultV2Args> callback, Text bossId, float score,
                                       bool paid) {
    return Build(URL::ReportBossFightResultV2, ReportBossFightResultV2Params(std::move(bossId), score, paid),
                 std::move(callback));
}

// The method's name is in the plural, the server call is "StartTransitiveBattle". It answers with
// the same record as QuickRace.
Requests::Record<PlayRandomBattleArgs> QORVXRequests::StartTransitiveBattles(OnRecord<PlayRandomBattleArgs> callback,
                                                                             Text opponentId, Text category) {
    return Build(URL::StartTransitiveBattle, StartTransitiveBattlesParams(std::move(opponentId), std::move(category)),
                 std::move(callback));
}

// Goes to the server call named just "Random". The score is optional, so a call without one is
// possible and is distinct from a score of 0; totalRounds has to be given in either case.
Requests::Record<ReportRandomBattleArgs> QORVXRequests::ReportRandomBattle(OnRecord<ReportRandomBattleArgs> callback,
                                                                           int totalRounds, std::optional<float> score,
                                                                           Text scoreText, Text primaryData) {
    return Build(URL::Random,
                 ReportRandomBattleParams(totalRounds, score, std::move(scoreText), std::move(primaryData)),
                 std::move(callback));
}

// The battle is identified by the opponent alone; no round or category is sent with it.
Requests::Plain QORVXRequests::CancelBattle(OnDone callback, Text opponentId) {
    return BuildPlain(URL::CancelBattle, CancelBattleParams(std::move(opponentId)), std::move(callback));
}

// Takes no opponent or category, so the SignedForm has nothing added to it; the answer has the
// type that StartTransitiveBattles gives for a chosen opponent.
Requests::Record<PlayRandomBattleArgs> QORVXRequests::QuickRace(OnRecord<PlayRandomBattleArgs> callback) {
    return Build(URL::QuickRace, SignedForm(), std::move(callback));
}

// Takes a league category but has a single server name, so alphaAPI makes no difference here. The
// category and the league category are separate values of the same type and must stay in this
// order.
Requests::Record<ReportDirectPromotionArgs>
QORVXRequests::ReportDirectPromotion(OnRecord<ReportDirectPromotionArgs> callback, bool winner, Text category,
                                     Text leagueCategory) {
    return Build(URL::ReportDirectPromotion,
                 ReportDirectPromotionParams(winner, std::move(category), std::move(leagueCategory)),
                 std::move(callback));
}

Requests::Record<CheckRewardArgs> QORVXRequests::CheckReward(OnRecord<CheckRewardArgs> callback) {
    return Build(URL::CheckReward, SignedForm(), std::move(callback));
}

// Differs from CheckReward in its server call, its answer record and the previous stamp, which the
// caller has to supply; nothing is remembered here between the two calls.
Requests::Record<AuthRewardArgs> QORVXRequests::AuthReward(OnRecord<AuthRewardArgs> callback, Text previousHashstamp) {
    return Build(URL::AuthReward, AuthRewardParams(std::move(previousHashstamp)), std::move(callback));
}

// The level is optional, and none is handed on as none, so a caller can make the call without
// naming a level. A level of 0 is a given value and not the same thing.
Requests::Record<ManageLeagueArgs> QORVXRequests::ManageLeague(OnRecord<ManageLeagueArgs> callback,
                                                               std::optional<int> level, Text leagueCategory) {
    return Build(LeagueCall(URL::ManageLeagueLevel, URL::ManageNamedLeagueLevel),
                 ManageLeagueParams(level, std::move(leagueCategory)), std::move(callback));
}

// The category decides nothing about the address: a call without one still goes to
// "GetNamedLeagueTotal" while alphaAPI is set.
Requests::Record<GetLeagueTotalArgs> QORVXRequests::GetLeagueTotal(OnRecord<GetLeagueTotalArgs> callback,
                                                                   Text leagueCategory) {
    return Build(LeagueCall(URL::GetLeagueTotal, URL::GetNamedLeagueTotal),
                 GetLeagueTotalParams(std::move(leagueCategory)), std::move(callback));
}

// The one league query here that changes its answer before passing it on. A caller that reads the
// league of a row can therefore rely on it here, but gets the rows as received from
// GetLeagueHighscoresWeekly.
Requests::Record<GetRankingsArgs> QORVXRequests::GetLeagueList(OnRecord<GetRankingsArgs> callback,
                                                               std::optional<int> weeksAgo, Text leagueCategory,
                                                               bool noUD) {
    return Build<GetRankingsArgs>(LeagueCall(URL::GetLeagueList, URL::GetNamedLeagueList),
                                  GetLeagueListParams(weeksAgo, std::move(leagueCategory), noUD),
                                  [callback = std::move(callback)](const GetRankingsArgs& answer) {
                                      // The rows of a league list belong to the list's league, even when the
                                      // list names none.
                                      GetRankingsArgs args = answer;
                                      // The rows are optional: without them the loop is skipped
                                      // and the callback still gets the answer. A row's own value
                                      // is overwritten, so in a list of league 3 a row that says 2
                                      // and one that says nothing both end up with 3.
                                      if (args.rankings)
                                          for (Ranking& row : *args.rankings)
                                              row.league = args.league;
                                      if (callback)
                                          callback(args);
                                  });
}

// The range is given in numbers, with the start optional, while GetHighscores takes both as texts.
Requests::Record<GetRankingsArgs> QORVXRequests::GetLeagueHighscoresWeekly(OnRecord<GetRankingsArgs> callback, int top,
                                                                           std::optional<int> from, bool country,
                                                                           Text leagueCategory) {
    return Build(LeagueCall(URL::GetLeagueHighscoresWeekly, URL::GetNamedLeagueHighscoresWeekly),
                 GetLeagueHighscoresWeeklyParams(top, from, country, std::move(leagueCategory)), std::move(callback));
}

// Has no range and no country: the friends' table is asked for as a whole. It needs its own pair
// of names in LeagueCall, as the friends' call is separate in both sets.
Requests::Record<GetRankingsArgs> QORVXRequests::GetFriendsLeagueHighscoresWeekly(OnRecord<GetRankingsArgs> callback,
                                                                                  Text leagueCategory) {
    return Build(LeagueCall(URL::GetFriendsLeagueHighscoresWeekly, URL::GetFriendsNamedLeagueHighscoresWeekly),
                 GetFriendsLeagueHighscoresWeeklyParams(std::move(leagueCategory)), std::move(callback));
}

// These leagues belong to a score category and not to the player's weekly league, so the call
// bypasses LeagueCall, and the answer has a record of its own instead of GetRankingsArgs.
Requests::Record<GetHighscoreLeagueListArgs>
QORVXRequests::GetHighscoreLeagueList(OnRecord<GetHighscoreLeagueListArgs> callback, Text category) {
    return Build(URL::GetHighscoreLeagueList, GetHighscoreLeagueListParams(std::move(category)), std::move(callback));
}

// Counterpart of ManageLeague for one score category. The category comes before the level here,
// while ManageLeague takes the level first.
Requests::Record<ManageHighscoreLeagueArgs>
QORVXRequests::ManageHighscoreLeague(OnRecord<ManageHighscoreLeagueArgs> callback, Text category,
                                     std::optional<int> level) {
    return Build(URL::ManageHighscoreLeague, ManageHighscoreLeagueParams(std::move(category), level),
                 std::move(callback));
}

Requests::Record<GetFriendsArgs> QORVXRequests::GetFriends(OnRecord<GetFriendsArgs> callback) {
    return Build(URL::GetFriends, SignedForm(), std::move(callback));
}

// The limits are texts, so a caller that counts in numbers has to convert them. The two flags
// stand side by side and are both bool, so their order has to be watched: country first, then
// noUserData.
Requests::Record<GetRankingsArgs> QORVXRequests::GetHighscores(OnRecord<GetRankingsArgs> callback, Text category,
                                                               Text top, Text from, bool country, bool noUserData) {
    return Build(URL::GetHighscores,
                 GetHighscoresParams(std::move(category), std::move(top), std::move(from), country, noUserData),
                 std::move(callback));
}

Requests::Record<GetRankingsArgs> QORVXRequests::GetFriendsHighscores(OnRecord<GetRankingsArgs> callback,
                                                                      Text category) {
    return Build(URL::GetFriendsHighscores, GetFriendsHighscoresParams(std::move(category)), std::move(callback));
}

// Takes a range from and to, not a count and a start as GetHighscores does, so the two texts
// cannot be carried over from one call to the other unchanged.
Requests::Record<GetRankingsArgs> QORVXRequests::GetTransitiveHighscores(OnRecord<GetRankingsArgs> callback, Text from,
                                                                         Text to, Text category) {
    return Build(URL::GetTransitiveHighscores,
                 GetTransitiveHighscoresParams(std::move(from), std::move(to), std::move(category)),
                 std::move(callback));
}

Requests::Record<GetRankingsArgs> QORVXRequests::GetChallenges(OnRecord<GetRankingsArgs> callback, Text from, Text to,
                                                               bool country, Text category) {
    return Build(URL::GetChallenges, GetChallengesParams(std::move(from), std::move(to), country, std::move(category)),
                 std::move(callback));
}

// Shares GetChallengesParams with GetChallenges: the two differ in the server call alone, so a
// field added to that form changes both.
Requests::Record<GetRankingsArgs> QORVXRequests::GetEloChallenges(OnRecord<GetRankingsArgs> callback, Text from,
                                                                  Text to, bool country, Text category) {
    return Build(URL::GetEloChallenges,
                 GetChallengesParams(std::move(from), std::move(to), country, std::move(category)),
                 std::move(callback));
}

// Narrowed by a category, which the Elo variant below does not offer; that one sends a bare
// SignedForm.
Requests::Record<GetRankingsArgs> QORVXRequests::GetFriendsChallenges(OnRecord<GetRankingsArgs> callback,
                                                                      Text category) {
    return Build(URL::GetFriendsChallenges, GetFriendsChallengesParams(std::move(category)), std::move(callback));
}

Requests::Record<GetRankingsArgs> QORVXRequests::GetFriendsEloChallenges(OnRecord<GetRankingsArgs> callback) {
    return Build(URL::GetFriendsEloChallenges, SignedForm(), std::move(callback));
}

// Takes no filter, in contrast to GetLeagueTotal, which counts for a league category.
Requests::Record<GetChallengesTotalArgs> QORVXRequests::GetChallengesTotal(OnRecord<GetChallengesTotalArgs> callback) {
    return Build(URL::GetChallengesTotal, SignedForm(), std::move(callback));
}

// The force flag picks the server call and is not a field of the form: true goes to
// "RandomForceConnection", false to "RandomSlot". The bot flag is the opposite case, sent in the
// form and without effect on the address.
Requests::Record<GameConnectionData> QORVXRequests::GetRandomConnection(OnRecord<GameConnectionData> callback,
                                                                        bool force, Text category, Text eloCategory,
                                                                        bool forceBot) {
    return Build(force ? URL::RandomForceConnection : URL::RandomSlot,
                 RegisterRandomSlotParams(std::move(category), std::move(eloCategory), forceBot), std::move(callback));
}

Requests::Record<GameConnectionData> QORVXRequests::GetLeagueRandomConnection(OnRecord<GameConnectionData> callback,
                                                                              bool force, Text leagueCategory,
                                                                              Text eloCategory, bool forceBot) {
    // Two choices give four names. With force off and alphaAPI on, the result is
    // "NamedLeagueRandomSlot"; with force on and alphaAPI off, "LeagueRandomForce". The form is
    // the same for the four.
    const URL url = force ? LeagueCall(URL::LeagueRandomForce, URL::NamedLeagueRandomForce)
                          : LeagueCall(URL::LeagueRandomSlot, URL::NamedLeagueRandomSlot);
    return Build(url, LeagueRandomSlotParams(std::move(leagueCategory), std::move(eloCategory), forceBot),
                 std::move(callback));
}

// The caller has to keep the id and the address of the request it wants to cancel:
// GetRandomConnection and GetLeagueRandomConnection hand out their request without recording it
// here.
Requests::Plain QORVXRequests::CancelRandomSlot(OnDone callback, Text pastRequestID, Text pastActionURL) {
    return BuildPlain(URL::CancelRandomSlot, CancelRandomSlotParams(std::move(pastRequestID), std::move(pastActionURL)),
                      std::move(callback));
}

// The answer is a BaseClanConnectionData, so a callback written for the random connections, which
// get GameConnectionData, does not fit.
Requests::Record<BaseClanConnectionData> QORVXRequests::NotifyFriend(OnRecord<BaseClanConnectionData> callback,
                                                                     Text opponentId, Text roomId, Text category) {
    return Build(URL::NotifyFriend, NotifyFriendParams(std::move(opponentId), std::move(roomId), std::move(category)),
                 std::move(callback));
}

// With roomClose set this is the call that CloseRoom makes; the server name is "FillUpRoom" in
// both cases, so the two are told apart by the form and not by the address.
Requests::Record<FillUpRoomArgs> QORVXRequests::FillUpRoom(OnRecord<FillUpRoomArgs> callback, int maxPlayers,
                                                           Text category, Text eloCategory, bool roomClose) {
    return Build(URL::FillUpRoom, FillUpRoomParams(maxPlayers, std::move(category), std::move(eloCategory), roomClose),
                 std::move(callback));
}

// Still needs the number of players and both categories, because they go into the same form. The
// callback gets the same record as for filling a room.
Requests::Record<FillUpRoomArgs> QORVXRequests::CloseRoom(OnRecord<FillUpRoomArgs> callback, int maxPlayers,
                                                          Text category, Text eloCategory) {
    return FillUpRoom(std::move(callback), maxPlayers, std::move(category), std::move(eloCategory), true);
}

// The results are read while the request is being built and turned into form fields before this
// method returns, so the caller's vector need not outlive the call.
Requests::Plain QORVXRequests::ReportRoomScore(OnDone callback, Text roomId,
                                               const std::vector<ReportRoomScoreParams::Result>& results,
                                               Text eloCategory) {
    return BuildPlain(URL::ReportRoomScore, ReportRoomScoreParams(std::move(roomId), results, std::move(eloCategory)),
                      std::move(callback));
}

// With the server "S" this is "S/content/multibotsnicks/", and in the test environment
// "S/multibotsnicks/". The closing slash lets a file name be appended directly.
std::string QORVXRequests::BotsFolder() {
    return BotsHost() + "multibotsnicks/";
}

std::shared_ptr<WebFormRequest>
QORVXRequests::GetAvatarsForBots(std::function<void(const std::vector<BotAvatar>&)> callback) {
    // Fixed once and captured by the callback, so the lines are parsed with the folder that the
    // list came from, even if the server's address changes before the answer arrives.
    const std::string folder = BotsFolder();
    auto request = std::make_shared<WebFormRequest>(
        folder + "nicks.txt", std::nullopt,
        [folder, callback = std::move(callback)](const std::string& text) {
            std::vector<BotAvatar> bots;
            // Walks the text line by line. For "ab", an empty line and "cd", from takes the values
            // 0, 3, 4 and 7: the first and third pass give a bot, the second is skipped, and 7
            // lies past the size of 6. An empty text makes one pass and gives no bots.
            for (std::size_t from = 0; from <= text.size();) {
                // The last line may have no line break. Then find returns npos, and min turns that
                // into the end of the text; without it, end + 1 would wrap to 0 and the loop would
                // start over for ever.
                const std::size_t end = std::min(text.find('\n', from), text.size());
                if (end > from)
                    bots.push_back(BotAvatar::Parse(folder, std::string_view(text).substr(from, end - from)));
                from = end + 1;
            }
            // Also called for a list without bots, with an empty vector, so the caller has to
            // allow for having none to choose from.
            if (callback)
                callback(bots);
        },
        nullptr);
    // Set for this request alone; the others built here keep the default of their class.
    request->maxRetries = 3;
    // Build does this for the calls it makes. Requests created directly, like this one and those
    // for ghosts, have to copy the handlers themselves or they would report failures to nobody.
    request->errorHandlers = errorDelegate;
    return request;
}

// The caller supplies the complete address, so neither the URL table nor BotsHost is involved. The
// answer is the ghost's bare JSON text, which is why it is parsed here and not by a record
// request.
std::shared_ptr<WebFormRequest> QORVXRequests::GetGhostData(OnRecord<Ghost> callback, std::string url) {
    auto request = std::make_shared<WebFormRequest>(
        std::move(url), RequestCreator::GetGhostData(),
        [callback = std::move(callback)](const std::string& text) {
            const auto json = JsonText::Parse(text);
            // Text that does not parse ends in the log and not in the callback. A caller waiting
            // for the ghost gets no sign of this through the callback and must not depend on it
            // being called.
            if (!json) {
                engine::LogError("the ghost is no JSON text");
                return;
            }
            // Declared outside the try block so that the callback can run after it. An exception
            // thrown by the callback is then not caught here and logged as an unreadable ghost.
            std::optional<Ghost> ghost;
            try {
                ghost = Ghost::FromJson(*json);
            } catch (const std::exception& error) {
                engine::LogError("the ghost cannot be read: {}", error.what());
                return;
            }
            // Reached only with a ghost that was read, so the optional holds a value; the callback
            // gets a reference that is valid during the call, and has to copy what it wants to
            // keep.
            if (callback)
                callback(*ghost);
        },
        nullptr);
    request->errorHandlers = errorDelegate;
    return request;
}

// The address serves twice, as the target and as the source of the slot's name in the proof, so
// both have to be given the same one. Without data a request is still returned, with an empty
// form. No callback is passed for the answer, so the caller learns nothing here of a successful
// upload; the copied error handlers are there for failures.
std::shared_ptr<WebFormRequest> QORVXRequests::SetGhostData(std::string url, std::optional<std::string> data) {
    auto request = std::make_shared<WebFormRequest>(url, RequestCreator::SetGhostData(data, url), nullptr, nullptr);
    request->errorHandlers = errorDelegate;
    return request;
}

} // namespace QORVX
