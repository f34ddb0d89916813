#pragma once

#include "async/client/error_codes.h"
#include "async/client/player_profile.h"
#include "async/client/request.h"
#include "async/client/response_records.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

struct GetApplicationInfoArgs;

/// The one client of the game server for this process: it owns the serial request queue, opens a session, fetches
/// the server's settings, registers a guest or takes the stored player into use, keeps the player's data on the
/// server, reports scores, checks and confirms server rewards and reacts to the server's error codes.
///
/// It is a component of the persistent object "QORVX", which `Initialize` makes on first use and which lasts until
/// the engine stops. Nothing here runs before that: a game without a server never creates it.
class Client : public engine::Component {
public:
    /// Looks up a remote parameter of the plug-in layer; none when it has none.
    using RemoteParameters = std::function<std::optional<std::string>(std::string_view)>;

    /// Made only by `Initialize`; public for the engine, which makes components.
    Client();

    /// Creates the object "QORVX" with the client once and sets it up; later calls give the same client.
    static Client& Initialize();
    /// None before `Initialize`, and after the client's object has gone.
    static Client* Instance();
    /// Destroys the client's object at once, so that `Initialize` makes a new one: for a test's next start.
    static void Destroy();

    /// Once: subscribes the client to the framework's moments and, when the framework is ready, starts it.
    void Init();
    /// The framework has (re)started: waits for the data container and the plug-ins, then chooses the server.
    void OnCoreInitialized();
    /// A data container was loaded; a later load of the framework's own one may hold another account.
    void OnContainerInitialized(const std::string& key);
    /// Chooses the server from `QORVXHandler::Parameter` and the "QORVX" node.
    bool OnPluginsInitialized();
    /// Chooses the server and, unless the framework is blocked, starts the start-up routine. False with the error
    /// line when the address, id or code is missing. The salt and the reward code come only from the remote
    /// parameters "QORVX_salt" and "QORVX_rewardCode" (which the settings file shared with the server fills).
    bool OnPluginsInitialized(const RemoteParameters& remote);

    std::shared_ptr<Request> StartSessionRequest(std::function<void()> callback);
    std::shared_ptr<Request> GetApplicationInfoRequest();
    void TryInit();
    void SetPlayerAccount();
    /// The social-network plug-in's login, taken over once the player is registered and connected: his id there,
    /// and the social-network picture as his avatar when the settings say so.
    void OnLoginToFacebookSuccessful();
    /// Back to the guest's own name, and no social-network identity or picture.
    void OnLogoutFromFacebookSuccessful();
    /// Asks for a guest id under the typed name or a generated one.
    void RegisterNewPlayer();
    /// The games service's player name when the player is logged in there, else a framework guest name; at most 12
    /// characters, stored as the nickname and the generated name.
    std::string GenerateGuestName();
    std::shared_ptr<Request> GetGuestIdRequest(const std::string& nickname);
    /// A null nickname or friends list and no level are left out, so the server keeps what it has.
    std::shared_ptr<Request> SetPlayerDataRequest(std::optional<std::string> nickname,
                                                  std::optional<std::vector<std::string>> friendsIds,
                                                  std::optional<int> userLevel);
    /// The call as `SetPlayerDataRequest` builds it, not queued.
    std::shared_ptr<Request> BuildSetPlayerData(std::optional<std::string> nickname,
                                                std::optional<std::vector<std::string>> friendsIds,
                                                std::optional<int> userLevel);
    void OnPlayerDataSet();
    /// The player-data update with the player's nickname, friends and this 0-based level.
    std::shared_ptr<Request> SetLevelRequest(int level);
    /// The player-data update with what the profile holds now.
    std::shared_ptr<Request> UpdateUserDataRequest();
    /// -1 shows the social-network picture. The server hears of it once the framework is initialised.
    void SetAvatar(int avatarId);
    void SetCustomDataJson(const std::string& customData);
    template <class T>
    void SetCustomData(const T& customData) {
        PlayerProfile::SetCustomData(customData);
        UpdateIfInitialized();
    }
    /// Sent only when it differs from what the server last gave.
    void UpdateShopingData(const std::string& shoppingdata);

    using Bytes = std::optional<std::vector<std::uint8_t>>;
    /// Takes a battle and the opponent's ghost, which is none when there is none or it could not be fetched.
    using TransitiveDataCallback = std::function<void(const Battle&, const std::optional<Ghost>&)>;

    /// The league management call; without a league the server says where the player stands.
    std::shared_ptr<Request> ManageLeagueRequest(std::optional<int> league);
    /// Sent in every case; the local best is replaced only by a better score (or any, when lowering is allowed).
    std::shared_ptr<Request> ReportTransitiveResult(const std::string& opponentId, bool winner, float score,
                                                    int roundStamp, std::optional<std::string> primaryData,
                                                    const Bytes& additionalData, std::optional<std::string> category);
    /// Sends the recorded run to the address that a report gave; nothing without data or address.
    void UploadGhost(const std::optional<std::string>& url, const Bytes& data);

    void ReportEloResultRequest(const std::optional<std::string>& opponentId, const std::string& winner);
    std::shared_ptr<Request> AddLeaguePointsRequest(int points, std::optional<std::string> opponentId);
    std::shared_ptr<Request> RefreshBattlesRequest();
    void CancelBattleRequest(const Battle& battle);
    void ReportDuelScoreRequest(std::function<void(const Battle&)> callback, const Battle& battle, float score,
                                std::optional<std::string> scoreText, std::optional<std::string> primaryData,
                                const Bytes& additionalData);
    void ReportRandomBattleRequest(std::function<void(const ReportRandomBattleArgs&)> callback, int totalRounds,
                                   std::optional<float> score, std::optional<std::string> scoreText,
                                   std::optional<std::string> primaryData, const Bytes& additionalData);
    std::shared_ptr<Request> StartTransitiveBattle(TransitiveDataCallback onSucceed, std::function<void()> onFailed,
                                                   std::optional<std::string> opponentId,
                                                   std::optional<std::string> category);
    std::shared_ptr<Request> QuickRace(TransitiveDataCallback onSucceed, std::function<void()> onFailed);
    std::shared_ptr<Request> ReportDirectPromotion(std::function<void(const ReportDirectPromotionArgs&)> callback,
                                                   bool winner, std::optional<std::string> category);
    /// A beaten boss (no hit points left) makes the client look for rewards.
    std::shared_ptr<Request> ReportBossFightResult(float score, bool paid);
    std::shared_ptr<Request> ReportBossFightResultV2(std::optional<std::string> bossId, float score, bool paid);
    std::shared_ptr<Request> RegisterDeviceRequest(std::optional<std::string> deviceId);
    void UnregisterDeviceRequest(std::optional<std::string> deviceId);
    /// Built, not queued: the caller sends it. A guest's new id becomes the profile's; an old player the server does
    /// not know ("310") still hands the new id over.
    std::shared_ptr<Request> MergePlayerRequest(const std::string& oldId, const std::string& newId,
                                                std::optional<std::string> nickname);
    /// The push-message layer's device token.
    void DeviceRegistered(const std::string& token);
    void DeviceUnregistered(const std::string& token);

    /// Appends confirmed rewards to the reward store and announces them.
    void OnRewardReceived(const std::optional<std::vector<Reward>>& list);
    void OnBossRewardReceived(const std::optional<BossReward>& reward);
    std::shared_ptr<Request> SetStatus(UserStatus status, std::optional<std::string> category);

    /// The queued best-score request, or none: additive reports, and best scores that do not beat the local best,
    /// return none. The local best is put back when the report fails, or when a reset of the queue drops it, which
    /// then fails the request as well: a score counts as sent only once the server answered it. With
    /// `additionalData`, the recorded run goes to the address that the answer names.
    std::shared_ptr<Request> ReportScore(float score, std::optional<std::string> primaryData,
                                         const Bytes& additionalData, std::optional<std::string> category,
                                         bool isAdditive);
    /// One check at a time; none without the reward code of the settings or with `checkRewards` off.
    void GetRewardRequest();

    /// The client's handler of every failed call.
    void OnError(ErrorType errorType, const std::string& msg, Request& request);
    /// Resets the queue: every call that it drops fails for its caller, as an unanswered one does.
    void ResetQueue();
    /// After a connectivity problem: sends the queue's head again, unless the internet cannot be reached.
    void TryAgain();
    void OnConnectionWithServerEstablished();
    void OnNetworkUnreachable();
    /// Also slows the start-up attempts to one per 900 s.
    void OnServerUnavailable();
    void Deinitialize();
    /// Takes another player id into use, as when a container with another account is loaded.
    void ForceAccountChange(const std::string& id);
    /// With the player's data confirmed: a new day checks the rewards, a new week also updates the player data.
    void OnDayEnded();
    void OnWeekEnded();

    /// The presence follows the application: offline in the background, as before when it returns.
    void OnApplicationPause(bool paused);
    /// When the application quits.
    void OnApplicationQuit();
    UserStatus prePauseStatus = UserStatus::Busy;

    RequestQueue requestQueue;
    /// Sent with every score report when set.
    static inline std::optional<std::string> packedSecondaryData;
    bool connectedToServer = false;
    bool playerDataSet = false;
    bool blockRewardCheck = false;
    float initializationRetryTime = 10; ///< s
    /// The longest wait between two tries of the initialization, as after a server's answers without a session.
    static constexpr float maxInitializationRetryTime = 900; ///< s
    UserStatus userStatus = UserStatus::Busy;
    /// Guest names from the bot names instead of the framework's guest-name rule.
    bool useFakeGuestNames = false;

    engine::Event<> InitializationProcessStarted, SessionStarted, ConnectionWithServerEstablished, UserRegistered,
        NetworkUnreachable, ServerUnavailable, PlayerBanned;
    /// With the player id, at every confirmation of the player's data.
    engine::Event<const std::string&> PlayerDataSet;
    static inline engine::Event<> Initialized;
    /// A social-network login or logout was taken over.
    static inline engine::Event<> FBLoggedIn, FBLoggedOut;
    static inline engine::Event<const std::string&, const ReportScoreArgs&> HighscoreAchieved;
    /// The rewards text, boss text, check value and stamp of a reward check, before it is verified.
    engine::Event<const std::string&, const std::string&, const std::string&, const std::string&>
        RewardReceivedFromServer;
    /// The confirmed rewards, after they joined the reward store.
    engine::Event<const std::vector<Reward>&> RewardReceived;
    engine::Event<const BossReward&> BossRewardReceived;

    static void Describe(engine::TypeBuilder<Client>& type);

    /// Leaves the answers of calls still on their way unheard, since their handlers are this client's.
    ~Client() override;

protected:
    /// The process's client goes with its object, when the engine stops.
    void OnDestroy() override;

private:
    void OnBackFromBackground();
    engine::Routine InitRoutine();
    engine::Routine RefreshWeekRoutine();
    void GetApplicationInfoSuccessful(const GetApplicationInfoArgs& args);
    void SetPlayerDataSuccessful(const SetPlayerDataArgs& args);
    /// `placing`: the request named the league to place the player in.
    void OnManageLeagueSuccessful(const ManageLeagueArgs& args, bool placing);
    void OnReportDirectPromotionSuccessful(const ReportDirectPromotionArgs& args);
    void ReportHighscoreSuccessful(const std::string& category, const ReportScoreArgs& args);
    void OnStarTransitiveBattleSuccessful(const TransitiveDataCallback& onSucceed, const PlayRandomBattleArgs& args);
    /// A configured category, else "open"; the line about a wrong one at error or info level.
    std::string CheckedCategory(const std::optional<std::string>& category, bool asError) const;
    void UpdateIfInitialized();
    void GetRewardSuccesful(const CheckRewardArgs& args, const std::string& stamp);
    void AuthRewardSuccesful(const AuthRewardArgs& args, const std::string& stamp2);
    void ClearHighscorePrefs();
    ErrorHandler Errors();

    static inline engine::Ref<Client> instance;
    /// `Init` has run: the process's client is set up.
    static inline bool initialized = false;

    engine::Routine refreshRoutine;
    std::shared_ptr<Request> rewardCheck;
    /// The kinds of failure whose whole line, answer and all, the log already has.
    std::set<std::string> toldFailures;
};

} // namespace QORVX
