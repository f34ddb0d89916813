#pragma once

#include "async/client/application_info.h"
#include "async/client/request.h"
#include "async/client/request_params.h"
#include "async/client/response_records.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// The server's calls. Only a member's name is sent; its number never leaves the program. The named league calls
/// come last.
enum class URL {
    GetApplicationInfo,
    CheckReward,
    AuthReward,
    GetBattlesInfo,
    InitBattle,
    ReportScore,
    ReportTransitiveResult,
    ReportBossFightResult,
    ReportAdditiveHighscore,
    ReportEloResult,
    SimScore,
    ReportHighscore,
    GetHighscores,
    GetHighscoresByScore,
    GetFriends,
    GetFriendsHighscores,
    GetRankings,
    GetFriendsRankings,
    GetHighscoreInfo,
    GetChallenges,
    GetFriendsChallenges,
    IsBattleStarted,
    GetAdditionalInfo,
    SetBattleData,
    GetGuestId,
    NarrowRandom,
    Random,
    StartTransitiveBattle,
    Invited,
    CancelBattle,
    MergePlayer,
    Poke,
    RegisterDevice,
    UnregisterDevice,
    SetPlayerData,
    GetUTC,
    GetEloChallenges,
    GetFriendsEloChallenges,
    RandomSlot,
    SetStatus,
    RandomForceConnection,
    NotifyFriend,
    AddLeaguePoints,
    GetLeagueList,
    GetLeagueHighscoresWeekly,
    GetFriendsLeagueHighscoresWeekly,
    GetHighscoreLeagueList,
    GetTransitiveHighscores,
    ManageHighscoreLeague,
    ManageLeagueLevel,
    LeagueRandomSlot,
    LeagueRandomForce,
    GetSeasonPrevBest,
    GetChallengesTotal,
    GetLeagueTotal,
    GetClanInfo,
    GetClanRanking,
    GetClanBossRanking,
    GetClans,
    GetClansByName,
    CreateClan,
    AbandonClan,
    JoinClan,
    RejectJoinClan,
    UpdateClan,
    ManageClanLeagueLevel,
    GetClanLeagueList,
    GetClanMembersInfo,
    AddClanLeaguePoints,
    PromoteMember,
    DemoteMember,
    RemoveMember,
    WarnMember,
    DonateClanUpgrade,
    ApproveMembershipRequest,
    GetPlayerProfile,
    StartSession,
    AddPlayerDeck,
    BurnCard,
    CreateNewCard,
    GetActiveDeck,
    GetPlayerDecks,
    RemoveDeck,
    RenameDeck,
    GetCardsConfig,
    SetActiveDeck,
    GetPlayerCollection,
    AddPacksToPlayer,
    GetPlayerDust,
    GetPlayerPacksNumber,
    OpenNewPack,
    GetPlayerCardsData,
    AddExpToPlayer,
    EditPlayerDeck,
    FillUpRoom,
    AddGemsForMission,
    AcquireAchiv,
    SetAchivAndMissionProgress,
    CompleteTutorial,
    QuickRace,
    ChallengeDirectPromotion,
    ReportDirectPromotion,
    ReportRoomScore,
    DebugGems,
    CreateReport,
    SetAvatarId,
    GetClanBattleground,
    SetCharacterBattleground,
    StartFight,
    ReportFightResult,
    ReportBossFightResultV2,
    GetCurrencies,
    GetFilteredClans,
    GetArenasTrophies,
    CancelRandomSlot,
    GetBasicUserProfile,
    StartArenaGame,
    ArenaCompleteDeck,
    GetArenaPrize,
    GetSeasonPrize,
    GetWorldBossInfo,
    StartWorldBossFight,
    ReportWorldBossFightResultAndGetHighscores,
    DebugArenaData,
    BuyReverse,
    ChangeReverse,
    ChangeAllDeckReverse,
    SelectRealm,
    GetAllRealms,
    GetNewDayFlag,
    ResetNewDayFlag,
    GetLastBattleResults,
    GetNamedLeagueTotal,
    ManageNamedLeagueLevel,
    NamedLeagueRandomSlot,
    NamedLeagueRandomForce,
    AddNamedLeaguePoints,
    GetNamedLeagueList,
    GetNamedLeagueHighscoresWeekly,
    GetFriendsNamedLeagueHighscoresWeekly
};
inline constexpr int URLCount = 140;
/// The name that the call is sent under.
std::string_view URLName(URL url);

/// The plain forms of the ghost transfers: only their own field, none of the framework's.
class RequestCreator {
public:
    /// "V" = "1".
    static WebFormRequest::Form GetGhostData();
    /// "AD" = the data, with the session, the player, the call's number and his key's signature for the slot at
    /// `url`; empty for no data.
    static WebFormRequest::Form SetGhostData(const std::optional<std::string>& data, std::string_view url);
};

/// Where every call of the game server is put together. A builder fills the call's form, picks its name and
/// returns the request unsent, for the caller to queue (the session start alone is sent directly). The form's stamp,
/// signature, session and player are fixed when the builder runs.
class QORVXRequests {
public:
    template <class T>
    using Record = std::shared_ptr<QORVXRecordRequest<T>>;
    using Plain = std::shared_ptr<QORVXRequest>;
    template <class T>
    using OnRecord = std::function<void(const T&)>;
    using OnDone = std::function<void()>;
    using Text = FormText;
    using List = FormList;

    /// The league builders send their named calls while this is set.
    static inline bool alphaAPI = false;
    /// The error handlers that every request built from now on is given; a request keeps the handlers present when
    /// it was built. The client adds its own once, when it starts.
    static inline std::vector<ErrorHandler> errorDelegate;
    /// The configured player id.
    static std::optional<std::string> playerID();

    /// The address of a call: the configured server, "/api/" and the call's name.
    static std::string Address(URL url);

    // Start-up, player and device.
    static Record<GetApplicationInfoArgs> GetApplicationInfo(OnRecord<GetApplicationInfoArgs> callback);
    /// Stores the answer's session id before the callback.
    static Record<StartSessionArgs> StartSession(OnRecord<StartSessionArgs> callback);
    /// Stores the answer's guest id as the configured player id before the callback.
    static Record<GetGuestIdArgs> GetGuestId(OnRecord<GetGuestIdArgs> callback, Text nickname, Text additionalData,
                                             Text deviceID);
    /// Stores `newPlayerId` as the configured player id before the callback.
    static Plain MergePlayer(OnDone callback, Text oldPlayerId, Text newPlayerId, Text nickname);
    static Record<SetPlayerDataArgs> SetPlayerData(OnRecord<SetPlayerDataArgs> callback, Text nickname, Text facebookId,
                                                   List friendsIds, Text realName, Text additionalData, Text deviceId,
                                                   Text shoppingData, std::optional<int> userLevel, Text avatar,
                                                   Text smallCustomDataJson);
    static Plain RegisterDevice(OnDone callback, Text deviceId);
    static Plain UnregisterDevice(OnDone callback, Text deviceId);
    static Plain SetStatus(OnDone callback, UserStatus status, Text category);

    // Battles and score reports.
    static Record<GetBattlesInfoArgs> GetBattlesInfo(OnRecord<GetBattlesInfoArgs> callback, Text deviceId,
                                                     bool withAdditionalData);
    static Record<ReportScoreArgs> ReportHighscore(OnRecord<ReportScoreArgs> callback, Text category, float score,
                                                   Text primaryData);
    /// ReportAdditiveHighscore.
    static Record<ReportScoreArgs> AddScore(OnRecord<ReportScoreArgs> callback, Text category, float score);
    /// ReportScore.
    static Record<Battle> ReportDuelScore(OnRecord<Battle> callback, Text opponentId, float score, Text scoreText,
                                          int roundStamp, Text primaryData, bool withAD);
    static Record<ReportScoreArgs> ReportTransitiveResult(OnRecord<ReportScoreArgs> callback, Text category,
                                                          Text opponentId, Text winner, float score, int roundStamp,
                                                          Text primaryData);
    static Plain ReportEloResult(OnDone callback, Text opponentId, Text winner);
    static Record<AddLeaguePointsArgs> AddLeaguePoints(OnRecord<AddLeaguePointsArgs> callback, int score,
                                                       Text opponentId, Text leagueCategory);
    static Record<ReportBossFightResultArgs> ReportBossFightResult(OnRecord<ReportBossFightResultArgs> callback,
                                                                   float score, bool paid);
    static Record<ReportBossFightResultV2Args> ReportBossFightResultV2(OnRecord<ReportBossFightResultV2Args> callback,
                                                                       Text bossId, float score, bool paid);
    /// StartTransitiveBattle.
    static Record<PlayRandomBattleArgs> StartTransitiveBattles(OnRecord<PlayRandomBattleArgs> callback, Text opponentId,
                                                               Text category);
    /// Random.
    static Record<ReportRandomBattleArgs> ReportRandomBattle(OnRecord<ReportRandomBattleArgs> callback, int totalRounds,
                                                             std::optional<float> score, Text scoreText,
                                                             Text primaryData);
    static Plain CancelBattle(OnDone callback, Text opponentId);
    static Record<PlayRandomBattleArgs> QuickRace(OnRecord<PlayRandomBattleArgs> callback);
    static Record<ReportDirectPromotionArgs> ReportDirectPromotion(OnRecord<ReportDirectPromotionArgs> callback,
                                                                   bool winner, Text category, Text leagueCategory);

    // Rewards.
    static Record<CheckRewardArgs> CheckReward(OnRecord<CheckRewardArgs> callback);
    static Record<AuthRewardArgs> AuthReward(OnRecord<AuthRewardArgs> callback, Text previousHashstamp);

    // Leagues.
    /// ManageLeagueLevel.
    static Record<ManageLeagueArgs> ManageLeague(OnRecord<ManageLeagueArgs> callback, std::optional<int> level,
                                                 Text leagueCategory);
    static Record<GetLeagueTotalArgs> GetLeagueTotal(OnRecord<GetLeagueTotalArgs> callback, Text leagueCategory);
    /// Gives every returned ranking the list's league, present or not, before the callback.
    static Record<GetRankingsArgs> GetLeagueList(OnRecord<GetRankingsArgs> callback, std::optional<int> weeksAgo,
                                                 Text leagueCategory, bool noUD);
    static Record<GetRankingsArgs> GetLeagueHighscoresWeekly(OnRecord<GetRankingsArgs> callback, int top,
                                                             std::optional<int> from, bool country,
                                                             Text leagueCategory);
    static Record<GetRankingsArgs> GetFriendsLeagueHighscoresWeekly(OnRecord<GetRankingsArgs> callback,
                                                                    Text leagueCategory);
    static Record<GetHighscoreLeagueListArgs> GetHighscoreLeagueList(OnRecord<GetHighscoreLeagueListArgs> callback,
                                                                     Text category);
    static Record<ManageHighscoreLeagueArgs> ManageHighscoreLeague(OnRecord<ManageHighscoreLeagueArgs> callback,
                                                                   Text category, std::optional<int> level);

    // Friends and rankings.
    static Record<GetFriendsArgs> GetFriends(OnRecord<GetFriendsArgs> callback);
    static Record<GetRankingsArgs> GetHighscores(OnRecord<GetRankingsArgs> callback, Text category, Text top, Text from,
                                                 bool country, bool noUserData);
    static Record<GetRankingsArgs> GetFriendsHighscores(OnRecord<GetRankingsArgs> callback, Text category);
    static Record<GetRankingsArgs> GetTransitiveHighscores(OnRecord<GetRankingsArgs> callback, Text from, Text to,
                                                           Text category);
    static Record<GetRankingsArgs> GetChallenges(OnRecord<GetRankingsArgs> callback, Text from, Text to, bool country,
                                                 Text category);
    static Record<GetRankingsArgs> GetEloChallenges(OnRecord<GetRankingsArgs> callback, Text from, Text to,
                                                    bool country, Text category);
    static Record<GetRankingsArgs> GetFriendsChallenges(OnRecord<GetRankingsArgs> callback, Text category);
    static Record<GetRankingsArgs> GetFriendsEloChallenges(OnRecord<GetRankingsArgs> callback);
    static Record<GetChallengesTotalArgs> GetChallengesTotal(OnRecord<GetChallengesTotalArgs> callback);

    // Matchmaking, invitations and rooms.
    /// RandomSlot, or RandomForceConnection when forced.
    static Record<GameConnectionData> GetRandomConnection(OnRecord<GameConnectionData> callback, bool force,
                                                          Text category, Text eloCategory, bool forceBot);
    /// LeagueRandomSlot, or LeagueRandomForce when forced.
    static Record<GameConnectionData> GetLeagueRandomConnection(OnRecord<GameConnectionData> callback, bool force,
                                                                Text leagueCategory, Text eloCategory, bool forceBot);
    static Plain CancelRandomSlot(OnDone callback, Text pastRequestID, Text pastActionURL);
    static Record<BaseClanConnectionData> NotifyFriend(OnRecord<BaseClanConnectionData> callback, Text opponentId,
                                                       Text roomId, Text category);
    static Record<FillUpRoomArgs> FillUpRoom(OnRecord<FillUpRoomArgs> callback, int maxPlayers, Text category,
                                             Text eloCategory, bool roomClose);
    /// FillUpRoom with the room-close flag.
    static Record<FillUpRoomArgs> CloseRoom(OnRecord<FillUpRoomArgs> callback, int maxPlayers, Text category,
                                            Text eloCategory);
    static Plain ReportRoomScore(OnDone callback, Text roomId,
                                 const std::vector<ReportRoomScoreParams::Result>& results, Text eloCategory);

    // Plain transfers, outside the server's API.
    /// The bot list "nicks.txt" in the bots' folder, three retries; the callback has the bots in line order.
    static std::shared_ptr<WebFormRequest>
    GetAvatarsForBots(std::function<void(const std::vector<BotAvatar>&)> callback);
    /// The folder of the bot list: on the test host in the test environment, else on the content host.
    static std::string BotsFolder();
    static std::shared_ptr<WebFormRequest> GetGhostData(OnRecord<Ghost> callback, std::string url);
    static std::shared_ptr<WebFormRequest> SetGhostData(std::string url, std::optional<std::string> data);
};

} // namespace QORVX
