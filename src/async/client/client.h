#pragma once

#include "async/client/error_codes.h"
#include "async/client/request.h"
#include "async/client/response_records.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

struct GetApplicationInfoArgs;

/// The one client of the game server for this process: it owns the serial request queue, opens a session, fetches
/// the server's settings, registers a guest or takes the stored player into use, keeps the player's data on the
/// server, reports scores, checks and confirms server rewards and reacts to the server's error codes.
///
/// Nothing here runs until `Initialize` and `Start`: a game without a server never creates it.
class Client : public engine::Tracked {
public:
    /// Looks up a remote parameter of the plug-in layer; none when it has none.
    using RemoteParameters = std::function<std::optional<std::string>(std::string_view)>;

    /// Creates the client once; a second call gives the same one.
    static Client& Initialize();
    /// None before `Initialize`.
    static Client* Instance();
    /// Ends the client, its routines and its queue: for an engine that stops.
    static void Destroy();

    /// Chooses the server and, unless the framework is blocked, starts the start-up routine. False with the error
    /// line when the address, id or code is missing. The salt and the reward code come only from the remote
    /// parameters "QORVX_salt" and "QORVX_rewardCode" (which the settings file shared with the server fills).
    bool OnPluginsInitialized(const RemoteParameters& remote);

    std::shared_ptr<Request> StartSessionRequest(std::function<void()> callback);
    std::shared_ptr<Request> GetApplicationInfoRequest();
    void TryInit();
    void SetPlayerAccount();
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
    std::shared_ptr<Request> SetStatus(UserStatus status, std::optional<std::string> category);

    /// The queued best-score request, or none: additive reports, and best scores that do not beat the local best,
    /// return none. The local best is put back when the report fails, so that the score can be sent again.
    std::shared_ptr<Request> ReportScore(float score, std::optional<std::string> primaryData,
                                         std::optional<std::string> category, bool isAdditive);
    /// One check at a time; none without the reward code of the settings or with `checkRewards` off.
    void GetRewardRequest();

    /// The client's handler of every failed call.
    void OnError(ErrorType errorType, const std::string& msg, Request& request);
    /// Resets the queue; the reward check that it drops can run again.
    void ResetQueue();
    void TryAgain();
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
    UserStatus userStatus = UserStatus::Busy;

    Signal<> InitializationProcessStarted, SessionStarted, ConnectionWithServerEstablished, UserRegistered,
        ServerUnavailable, PlayerBanned;
    Signal<const std::string&> PlayerDataSet;
    static inline engine::Event<> Initialized;
    static inline engine::Event<const std::string&, const ReportScoreArgs&> HighscoreAchieved;
    /// The rewards text, boss text, check value and stamp of a reward check, before it is verified.
    Signal<const std::string&, const std::string&, const std::string&, const std::string&> RewardReceivedFromServer;
    /// The confirmed rewards.
    Signal<const CheckRewardArgs&> RewardReceived;

    /// Leaves the answers of calls still on their way unheard, since their handlers are this client's.
    ~Client() override;

private:
    Client();
    void OnBackFromBackground();
    engine::Routine InitRoutine();
    engine::Routine RefreshWeekRoutine();
    void GetApplicationInfoSuccessful(const GetApplicationInfoArgs& args);
    void GetRewardSuccesful(const CheckRewardArgs& args, const std::string& stamp);
    void AuthRewardSuccesful(const AuthRewardArgs& args, const std::string& stamp2);
    void ClearHighscorePrefs();
    ErrorHandler Errors();
    template <class T>
    std::shared_ptr<QORVXRecordRequest<T>> Call(std::string_view name, const class AnonymousFormBase& form,
                                                std::function<void(const T&)> onRecord);

    engine::Routine refreshRoutine;
    std::optional<CheckRewardArgs> pendingRewards;
    std::shared_ptr<Request> rewardCheck;
};

} // namespace QORVX
